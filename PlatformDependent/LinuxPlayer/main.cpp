#include "PlatformDependent/LinuxPlayer/PlayerShell.h"

int main(int argc, char** argv)
{
    return RunPlayerShell(argc, argv);
}
