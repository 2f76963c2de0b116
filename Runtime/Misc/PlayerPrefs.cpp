/*
 * Keeps named values in one in-memory map and moves them to and from a text file. Reads and writes
 * of keys go through GetValues, which loads the file on the first access after start, Reload or a
 * folder change; the text format itself is left to ParsePlayerPrefs and WritePlayerPrefs. Setters
 * change memory only, so values outlast the process only after a successful Sync. The folder is
 * picked lazily if nobody chose one, so SetProductName or SetStoreFolder belongs before the first
 * use. The shared state has no lock, so callers must not use it from several threads at once.
 */
#include "Runtime/Misc/PlayerPrefs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Misc/PlayerPrefsFile.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

const char* const kGraphicsQuality = "TorvuGraphicsQuality";
const char* const kResolutionWidth = "Screenmanager Resolution Width";
const char* const kResolutionHeight = "Screenmanager Resolution Height";
const char* const kIsFullScreen = "Screenmanager Is Fullscreen mode";

namespace
{
const char kStoreFileName[] = "playerprefs";
const char kDefaultProductName[] = "TorvuPlayer";

struct PrefsState
{
    std::string folder;
    // Separate from the string, so that an empty folder set on purpose still counts as chosen.
    bool folderChosen = false;
    bool loaded = false;
    PlayerPrefMap values;
};

PrefsState& GetState()
{
    static PrefsState state;
    return state;
}

// HOME is taken only when absolute; otherwise the user database is asked. Empty when neither gives
// a folder.
std::string GetHomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    struct passwd entry;
    struct passwd* result = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr)
        return result->pw_dir;
    return std::string();
}

// A product name becomes exactly one folder, whatever it holds.
std::string MakeFolderName(const std::string& productName)
{
    // A slash would make a second folder, and a NUL would cut the path short in the system calls;
    // "a/b" becomes "a_b".
    std::string name;
    for (char c : productName)
        name += (c == '/' || c == '\0') ? '_' : c;
    // "." and ".." would name the base folder or its parent instead of a folder of the product's
    // own.
    if (name.empty() || name == "." || name == "..")
        name = kDefaultProductName;
    return name;
}

// Makes each missing level in turn: "/a/b" tries "/a", then "/a/b"; the empty text before the
// leading slash is skipped.
bool MakeFolders(const std::string& folder)
{
    std::string path;
    size_t position = 0;
    while (position <= folder.size())
    {
        size_t slash = folder.find('/', position);
        if (slash == std::string::npos)
            slash = folder.size();
        path = folder.substr(0, slash);
        position = slash + 1;
        if (path.empty())
            continue;
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also what a plain file of that name gives, so the end result is checked to be a
    // folder.
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteAll(int descriptor, const std::string& text)
{
    size_t written = 0;
    while (written < text.size())
    {
        const ssize_t result = write(descriptor, text.data() + written, text.size() - written);
        if (result < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<size_t>(result);
    }
    return true;
}

// Flushes the folder entry, so that the rename in Sync survives a power loss; failure here is
// ignored, since the new file is already in place.
void SyncFolder(const std::string& folder)
{
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0)
    {
        fsync(descriptor);
        close(descriptor);
    }
}

PlayerPrefMap& GetValues()
{
    PrefsState& state = GetState();
    if (state.loaded)
        return state.values;
    // Set before reading, so a missing or unreadable file is tried once, not on every access.
    state.loaded = true;
    state.values.clear();

    const std::string path = PlayerPrefs::GetStorePath();
    if (!IsFileCreated(path))
        return state.values;
    std::string text;
    if (!ReadStringFromFile(&text, path))
    {
        WarningString("The player preferences '" + path + "' can't be read; starting with none.");
        return state.values;
    }
    int skipped = 0;
    if (!ParsePlayerPrefs(text, state.values, skipped))
    {
        WarningString("The player preferences '" + path + "' are not in a known format; starting with none.");
        state.values.clear();
    }
    else if (skipped > 0)
        WarningString("The player preferences '" + path + "' have " + std::to_string(skipped) +
                      " lines that can't be read; they are dropped.");
    return state.values;
}

const PlayerPrefValue* FindValue(const std::string& key)
{
    const PlayerPrefMap& values = GetValues();
    PlayerPrefMap::const_iterator found = values.find(key);
    return found != values.end() ? &found->second : nullptr;
}
} // namespace

bool PlayerPrefs::SetInt(const std::string& key, int value)
{
    // operator[] adds a missing key; resetting the value first drops what another type left, such
    // as an old string.
    PlayerPrefValue& stored = GetValues()[key];
    stored = PlayerPrefValue();
    stored.type = PlayerPrefValue::kInt;
    stored.intValue = value;
    return true;
}

bool PlayerPrefs::SetFloat(const std::string& key, float value)
{
    PlayerPrefValue& stored = GetValues()[key];
    stored = PlayerPrefValue();
    stored.type = PlayerPrefValue::kFloat;
    stored.floatValue = value;
    return true;
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    PlayerPrefValue& stored = GetValues()[key];
    stored = PlayerPrefValue();
    stored.type = PlayerPrefValue::kString;
    stored.stringValue = value;
    return true;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    const PlayerPrefValue* value = FindValue(key);
    if (value == nullptr)
        return defaultValue;
    if (value->type == PlayerPrefValue::kInt)
        return value->intValue;
    // A stored float 2.75 has the text "2.75" and reads as 2; a stored string "abc" gives 0, not
    // the default.
    return PlayerPrefTextToInt(value->ToText());
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue)
{
    const PlayerPrefValue* value = FindValue(key);
    if (value == nullptr)
        return defaultValue;
    if (value->type == PlayerPrefValue::kFloat)
        return value->floatValue;
    return PlayerPrefTextToFloat(value->ToText());
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    const PlayerPrefValue* value = FindValue(key);
    return value != nullptr ? value->ToText() : defaultValue;
}

bool PlayerPrefs::HasKey(const std::string& key)
{
    return FindValue(key) != nullptr;
}

void PlayerPrefs::DeleteKey(const std::string& key)
{
    GetValues().erase(key);
}

void PlayerPrefs::DeleteAll()
{
    GetValues().clear();
}

bool PlayerPrefs::Sync()
{
    // Loads the file first if nothing was accessed yet, so a Sync straight after start-up rewrites
    // the old values instead of an empty store.
    const PlayerPrefMap& values = GetValues();
    const std::string folder = GetStoreFolder();
    const std::string path = GetStorePath();
    if (!MakeFolders(folder))
    {
        ErrorString("The player preferences can't be saved: the folder '" + folder + "' can't be made (" +
                    std::strerror(errno) + ").");
        return false;
    }

    // Written beside the old file and renamed over it: readers see either
    // the old or the new preferences, never a part.
    const std::string temporary = path + ".tmp-" + std::to_string(static_cast<long>(getpid()));
    // The process id in the name keeps two players saving at once from writing into the same
    // temporary file.
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
    {
        ErrorString("The player preferences can't be saved to '" + temporary + "' (" + std::strerror(errno) + ").");
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    const bool written = WriteAll(descriptor, WritePlayerPrefs(values)) && fsync(descriptor) == 0;
    // close may overwrite errno, so the write's error is kept; a failed rename reports its own.
    const int writeError = errno;
    close(descriptor);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0)
    {
        const int error = written ? errno : writeError;
        unlink(temporary.c_str());
        ErrorString("The player preferences can't be saved to '" + path + "' (" + std::strerror(error) + ").");
        return false;
    }
    SyncFolder(folder);
    return true;
}

void PlayerPrefs::SetProductName(const std::string& productName)
{
    SetStoreFolder(GetDefaultStoreFolder(productName));
}

void PlayerPrefs::SetStoreFolder(const std::string& folder)
{
    PrefsState& state = GetState();
    state.folder = folder;
    state.folderChosen = true;
    state.loaded = false;
    state.values.clear();
}

const std::string& PlayerPrefs::GetStoreFolder()
{
    PrefsState& state = GetState();
    if (!state.folderChosen)
    {
        state.folder = GetDefaultStoreFolder(kDefaultProductName);
        state.folderChosen = true;
    }
    return state.folder;
}

std::string PlayerPrefs::GetStorePath()
{
    return AppendPathName(GetStoreFolder(), kStoreFileName);
}

std::string PlayerPrefs::GetDefaultStoreFolder(const std::string& productName)
{
    // Test, benchmark and CI runs keep their preferences away from the
    // user's own file.
    const char* runFolder = std::getenv("TORVU_PREFS_DIR");
    // Returned as it is, without the product name, so all products of such a run share one folder.
    if (runFolder != nullptr && runFolder[0] == '/')
        return runFolder;
    // XDG says relative values are to be ignored.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (configHome != nullptr && configHome[0] == '/')
        base = configHome;
    else
        base = AppendPathName(GetHomeFolder(), ".config");
    return AppendPathName(base, MakeFolderName(productName));
}

void PlayerPrefs::Reload()
{
    PrefsState& state = GetState();
    state.loaded = false;
    state.values.clear();
}
