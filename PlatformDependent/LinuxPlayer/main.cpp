#include "PlatformDependent/LinuxPlayer/PlayerShell.h"

#include <malloc.h>

int main(int argc, char** argv)
{
    // Large blocks come from the heap and freed memory stays there: by
    // default every block above the allocator's threshold is mapped fresh and
    // returned on free, so the buffers the software rasteriser allocates and
    // releases while drawing cost page faults and zeroing again and again,
    // which showed as frames of 5 to 15 ms in a steady scene.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    return RunPlayerShell(argc, argv);
}
