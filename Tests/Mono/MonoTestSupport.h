#pragma once

#include <string>

// Starts the embedded runtime for a test program, once per process: the
// compiled modules of the engine and of the test assemblies (ahead-of-time
// builds), the engine's internal calls (when the bindings are part of the
// build), then the root domain on the data folder. A program that runs the
// game's own assemblies leaves the test assemblies' modules out: some of the
// test assemblies are named like the game's.
enum TestAssemblyModules
{
    kWithTestAssemblyModules,
    kWithoutTestAssemblyModules
};
bool StartTestRuntime(const std::string& dataFolder, TestAssemblyModules modules = kWithTestAssemblyModules);
