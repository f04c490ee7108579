#pragma once
// Small layer over the operating system services the program needs: where
// the program lives, how many processors there are, the user's Documents
// folder, case-insensitive look-up of companion files and the plug-in suffix.
//
//   const QString plugins = platform::documentsFolder() + "/CXZNExtensions/Plugins";
//   const QString hdr = platform::findFileCaseInsensitive(dir, "scan.HDR");

#include <QString>

#include <vector>

namespace platform {

// Folder that holds the running program (no trailing "/").
QString applicationFolder();

// Number of processors; at least 1.
int processorCount();

// Whether a processor this thread may run on (its CPU set) stands idle at
// this moment: fewer threads are running or waiting to run on the processors
// of the set than it has, and it has more than one. What runs on processors
// outside the set does not count. A helper thread that is started only then
// takes no processor from anyone (on processors that are busy, or on one, it
// would only take turns with the thread it helps).
bool processorIsFree();

// The threads running or waiting to run on one of `processors` at this
// moment, counted up to `enough`, as the stat files of the tasks below `proc`
// tell (state and last processor); -1 where `proc` can not be read.
// processorIsFree's count where the process may not use every processor.
int runnableThreadsOn(const std::vector<int>& processors, int enough, const char* proc = "/proc");

// The user's home folder; empty when the system reports none.
QString homeFolder();

// The user's Documents folder: home + "/Documents".
QString documentsFolder();

// Finds a file named `name` in `folder`, ignoring letter case; the exact name
// wins when it exists. Returns the full path, or an empty string.
QString findFileCaseInsensitive(const QString& folder, const QString& name);

// Same for a full path: looks the file part up in the path's folder.
QString findPathCaseInsensitive(const QString& path);

// File suffix of plug-in libraries, with its dot (".so" here).
QString pluginSuffix();

}  // namespace platform
