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

// Number of processors this thread may run on (its CPU set); at least 1.
int usableProcessorCount();

// Whether a processor this thread may run on (its CPU set) stands idle for
// a helper, and the set has more than one. Where the set holds every
// processor: fewer threads are running or waiting to run than it has. Where
// it holds some: what runs on processors outside the set does not count; the
// kernel's idle time of the set's processors since the last question, with
// what this process's own threads took, leaves one for the caller and half of
// one more on average (the first question, with nothing to measure from, is
// answered as for the whole machine). A few reads, whatever the machine
// runs. A helper thread that is started only then takes no processor from
// anyone (on processors that are busy, or on one, it would only take turns
// with the thread it helps).
bool processorIsFree();

// The idle time (idle and I/O wait, in clock ticks) that the per-processor
// lines of `stat` give each of `processors`, in their order; false where the
// file can not be read or a processor has no line.
bool processorIdleTicks(const std::vector<int>& processors, std::vector<long long>& ticks,
                        const char* stat = "/proc/stat");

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
