#pragma once

// Positions of the arguments the main program passes to the updater (after
// the program path). Both programs use this one layout.
namespace UpdaterArgument {
constexpr int InstallFolder = 1;
constexpr int InstalledVersion = 2;
constexpr int PluginsFolder = 3;
constexpr int ScriptsFolder = 4;
constexpr int Platform = 5;
constexpr int BuildNumber = 6;
constexpr int Count = 6;
} // namespace UpdaterArgument
