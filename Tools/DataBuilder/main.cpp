/*
 * The command line of the data builder. main gathers the arguments into a DataBuilderOptions, then
 * either lets ListReference write the scene reference or calls BuildDataFolder. Mistakes in the
 * arguments end in UsageError with status 2, before the builder's classes are initialized; later
 * failures give status 1. Both paths point standard output at standard error before
 * InitializeDataBuilderClasses runs, and that call comes before the work itself.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/TorvuVersion.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/SceneList.h"

namespace
{
// Kept apart from 1, so that a calling script can tell a wrong command line from a failed build.
const int kUsageError = 2;

void PrintUsage(FILE* out)
{
    // The %s places are filled by position: content folder, the two game assemblies, assembly
    // folder. Moving one in the text means moving its argument too.
    fprintf(out,
            "usage: torvu-databuilder [--content DIR] [--scene-list FILE] [--assemblies DIR] [--shaders DIR]\n"
            "                         [--first-scene NAME] OUTDIR\n"
            "       torvu-databuilder [--content DIR] [--shaders DIR] --list-reference FILE\n"
            "\n"
            "Writes the player's data folder OUTDIR: mainData, level files, the built-in\n"
            "resource file with their SHA-256 digests (FileDigests.txt), and the assemblies\n"
            "and their debug symbols with theirs (AssemblyDigests.txt); the player checks\n"
            "each file against its list. The scenes are the descriptions the\n"
            "content folder's Scenes.json lists (Scenes/<Name>.json). The folder is built\n"
            "beside OUTDIR and only replaces it when every file was written. OUTDIR must be\n"
            "missing, empty or a data folder the builder wrote: a folder holding anything\n"
            "else, or the content or assemblies folder, is refused and left as it is.\n"
            "\n"
            "  --content DIR       the content folder (default: %s)\n"
            "  --scene-list FILE   another list of the content folder's scenes (and of the\n"
            "                      game's tags) to build in place of its Scenes.json\n"
            "  --assemblies DIR    where TorvuEngine.dll, TorvuDomainLoad.exe, %s and\n"
            "                      %s are (default: %s)\n"
            "  --shaders DIR       where the built-in shaders' texts are, each under its\n"
            "                      built-in resource name (default: the content folder's\n"
            "                      BuiltinShaders)\n"
            "  --first-scene NAME  the scene that becomes level 0 (default: the first that\n"
            "                      the list names)\n"
            "  --list-reference FILE\n"
            "                      builds nothing, but writes the scene reference into FILE\n"
            "                      (- for standard output): the built-in resources scenes\n"
            "                      can refer to and the values of the enumerated fields, as\n"
            "                      docs/SceneReference.md holds them\n"
            "  --version           the program's version\n"
            "  --help              this text\n"
            "\n"
            "Options take their value as --option VALUE or --option=VALUE.\n"
            "Exit status: 0 built, 1 the build failed, 2 usage error.\n",
            TORVU_DEFAULT_CONTENT_DIR, kGameScriptsAssembly, kGameSupportAssembly, TORVU_DEFAULT_ASSEMBLY_DIR);
}

std::string Join(const std::vector<std::string>& names)
{
    std::string joined;
    // The separator is added only once there is text before it, so A and B give "A, B" and a
    // single name stays bare.
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

// Returns the exit status, so that main can report and leave in one statement.
int UsageError(const std::string& message)
{
    fprintf(stderr, "torvu-databuilder: %s\n", message.c_str());
    fprintf(stderr, "Try 'torvu-databuilder --help' for the options.\n");
    return kUsageError;
}
// Writes the scene reference into `file` ("-": standard output). The
// engine's log, which carries the reason for a failure, goes to standard
// error, so that standard output holds the reference alone.
int ListReference(const DataBuilderOptions& options, const std::string& file)
{
    // Text still buffered must reach the real standard output before the descriptor changes.
    fflush(stdout);
    // dup2 below closes what descriptor 1 stood for, so this duplicate is the only way back to the
    // real standard output.
    const int output = dup(STDOUT_FILENO);
    if (output < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
    {
        fprintf(stderr, "torvu-databuilder: could not set standard output aside: %s\n", strerror(errno));
        return 1;
    }
    InitializeDataBuilderClasses();
    std::string text;
    // The whole text is made in memory before the target is opened, so a failure here leaves an
    // existing file as it was.
    if (!WriteSceneReference(options, text))
        return 1;
    if (file == "-")
    {
        FILE* out = fdopen(output, "w");
        const bool written = out != nullptr && fwrite(text.data(), 1, text.size(), out) == text.size();
        // fclose runs before the write's result is looked at, so the stream is closed even after a
        // short write. Its own result counts as well, because buffered text may fail only when it
        // is flushed here.
        if (out == nullptr || fclose(out) != 0 || !written)
        {
            fprintf(stderr, "torvu-databuilder: could not write the reference to standard output\n");
            return 1;
        }
        return 0;
    }
    close(output);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed by hand because the last flush can fail, and the destructor could not report that.
    // The test below also catches a file that could not be opened.
    out.close();
    if (!out)
    {
        fprintf(stderr, "torvu-databuilder: could not write %s\n", file.c_str());
        return 1;
    }
    return 0;
}
} // namespace

// The script runtime, started to read the assemblies' classes, keeps
// allocations until the process ends and never frees some of them; in a
// sanitizer build they are not the builder's leaks.
extern "C" const char* __lsan_default_suppressions()
{
    // The leak checker finds this function by its exact name, hence the C linkage. The pattern
    // drops leaks whose allocation stack passes through the named library.
    return "leak:libmonosgen-2.0.so\n";
}

// Without the table of suppressed blocks at exit: the builder's standard
// error holds its own messages only.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

int main(int argc, char** argv)
{
    DataBuilderOptions options;
    std::string referenceFile;
    options.assemblyFolder = TORVU_DEFAULT_ASSEMBLY_DIR;
    options.contentFolder = TORVU_DEFAULT_CONTENT_DIR;
    for (int i = 1; i < argc; i++)
    {
        std::string argument = argv[i];
        std::string value;
        // Split first, since the comparisons below need the bare option name without "=VALUE".
        const bool hasValue = SplitAttachedOptionValue(argument, value);
        const bool takesValue = argument == "--assemblies" || argument == "--shaders" || argument == "--first-scene" ||
                                argument == "--content" || argument == "--scene-list" || argument == "--list-reference";
        // Answered as soon as it is reached: a mistake before it on the command line is still
        // reported, and arguments after it are not looked at.
        if (argument == "--help" || argument == "--version")
        {
            if (hasValue)
                return UsageError(argument + " takes no value");
            if (argument == "--help")
                PrintUsage(stdout);
            else
                printf("torvu-databuilder %s\n", kTorvuVersionString);
            return 0;
        }
        if (takesValue)
        {
            if (!hasValue)
            {
                if (i + 1 >= argc)
                    return UsageError(argument + " needs a value");
                // The next argument is taken as it stands, even with a leading dash, which is what
                // lets "--list-reference -" name standard output.
                value = argv[++i];
            }
            // Catches both "--content=" and an empty argument after the option. The checks after
            // the loop rely on this, because they take an empty string to mean that the option was
            // not given.
            if (value.empty())
                return UsageError(argument + " needs a value");
            // A repeated option overwrites the earlier value. The last branch stands for
            // --first-scene, so an option added to takesValue needs a branch of its own here, or
            // its value would become the first scene.
            if (argument == "--assemblies")
                options.assemblyFolder = value;
            else if (argument == "--shaders")
                options.shaderFolder = value;
            else if (argument == "--content")
                options.contentFolder = value;
            else if (argument == "--scene-list")
                options.sceneList = value;
            else if (argument == "--list-reference")
                referenceFile = value;
            else
                options.firstScene = value;
            continue;
        }
        // A lone "-" is no option and counts as the output folder.
        if (argument.size() > 1 && argument[0] == '-')
            return UsageError("unknown option " + argument);
        if (!options.outputFolder.empty())
            return UsageError("one output folder only, not both " + options.outputFolder + " and " + argument);
        options.outputFolder = argument;
    }
    // Decided after the loop so that the options and the output folder may come in any order.
    if (!referenceFile.empty())
    {
        if (!options.outputFolder.empty())
            return UsageError("--list-reference builds nothing, so it takes no output folder " + options.outputFolder);
        return ListReference(options, referenceFile);
    }
    if (options.outputFolder.empty())
        return UsageError("no output folder given");
    if (!options.firstScene.empty())
    {
        // The content's own mistakes are the build's to report, below.
        std::string error;
        SceneList list;
        // An empty result from OrderScenes is taken as an unknown name and gives status 2. When
        // the list can't be read, the error text is dropped here and control goes on to the build.
        if (ReadSceneList(options.contentFolder, options.sceneList, list, error) &&
            OrderScenes(list.scenes, options.firstScene).empty())
            return UsageError("unknown scene " + options.firstScene + "; the scenes are " + Join(list.scenes));
    }

    // Once building starts nothing else is printed on standard output: the
    // engine's log, which carries the reason for a failure, goes to standard
    // error with the tool's other complaints.
    fflush(stdout);
    // Replaces the descriptor itself, so output that bypasses stdio is redirected too. No
    // duplicate is kept as in ListReference, because nothing has to reach the old standard output
    // any more.
    dup2(STDERR_FILENO, STDOUT_FILENO);

    InitializeDataBuilderClasses();
    return BuildDataFolder(options) ? 0 : 1;
}
