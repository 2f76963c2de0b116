#include <cstdio>
#include <cstring>
#include <string>

#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
void PrintUsage(FILE* out)
{
    fprintf(out,
            "usage: torvu-databuilder [--assemblies DIR] [--first-scene NAME] OUTDIR\n"
            "\n"
            "Writes the player's data folder OUTDIR: mainData, level files, the built-in\n"
            "resource file and the assemblies.\n"
            "\n"
            "  --assemblies DIR    where TorvuEngine.dll, TorvuDomainLoad.exe and %s are\n"
            "                      (default: %s)\n"
            "  --first-scene NAME  the scene that becomes level 0 (First, Second or Bench;\n"
            "                      default First)\n"
            "  --help              this text\n",
            kGameScriptsAssembly, TORVU_DEFAULT_ASSEMBLY_DIR);
}
} // namespace

int main(int argc, char** argv)
{
    DataBuilderOptions options;
    options.assemblyFolder = TORVU_DEFAULT_ASSEMBLY_DIR;
    for (int i = 1; i < argc; i++)
    {
        const char* argument = argv[i];
        if (strcmp(argument, "--help") == 0)
        {
            PrintUsage(stdout);
            return 0;
        }
        if (strcmp(argument, "--assemblies") == 0 && i + 1 < argc)
        {
            options.assemblyFolder = argv[++i];
            continue;
        }
        if (strcmp(argument, "--first-scene") == 0 && i + 1 < argc)
        {
            options.firstScene = argv[++i];
            continue;
        }
        if (argument[0] == '-' || !options.outputFolder.empty())
        {
            PrintUsage(stderr);
            return 2;
        }
        options.outputFolder = argument;
    }
    if (options.outputFolder.empty())
    {
        PrintUsage(stderr);
        return 2;
    }

    InitializeDataBuilderClasses();
    return BuildDataFolder(options) ? 0 : 1;
}
