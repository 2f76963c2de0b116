/*
 * Passes the command line to RunFileDumper and returns its exit status.
 */
#include <iostream>

#include "Tools/FileDumper/FileDumper.h"

int main(int argc, char** argv)
{
    const int result = RunFileDumper(argc, argv, std::cout, std::cerr);
    std::cout.flush();
    return result;
}
