// Runs a fuzzer's entry point over files, as libFuzzer runs a corpus, without
// libFuzzer: the ordinary build (any compiler, sanitizers or not) replays the
// seeds and every crashing input once found, so each stays a test case.
//
// Usage: <Name>FuzzerReplay FILE-OR-FOLDER...
// A folder stands for the files directly in it, in name order; hidden files
// and READMEs are skipped. It exits 1 when an argument cannot be read or when
// there is no input at all; an input that breaks the fuzzer's checks aborts.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Only some fuzzers have one.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{
bool IsInput(const std::string& name)
{
    return !name.empty() && name[0] != '.' && name.compare(0, 6, "README") != 0;
}

bool Collect(const std::string& path, std::vector<std::string>& files)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return false;
    if (!S_ISDIR(status.st_mode))
    {
        files.push_back(path);
        return true;
    }
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr)
        return false;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        if (!IsInput(name))
            continue;
        struct stat entryStatus;
        const std::string entryPath = path + "/" + name;
        if (stat(entryPath.c_str(), &entryStatus) == 0 && S_ISREG(entryStatus.st_mode))
            names.push_back(name);
    }
    closedir(folder);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        files.push_back(path + "/" + name);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<std::string> files;
    for (int i = 1; i < argc; i++)
    {
        if (!Collect(argv[i], files))
        {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
    }
    if (files.empty())
    {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }

    for (const std::string& path : files)
    {
        // Printed first, so that the name of an input that crashes is the last line.
        std::printf("replaying %s\n", path.c_str());
        std::fflush(stdout);
        std::ifstream file(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (file.bad())
        {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        // Never a null pointer, as libFuzzer gives an empty input.
        const uint8_t empty = 0;
        LLVMFuzzerTestOneInput(bytes.empty() ? &empty : reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replayed %zu inputs\n", files.size());
    return 0;
}
