#pragma once
// The temporary file of a write that replaces another, made without reading
// or changing the process's umask (a process-wide setting that another
// thread may be creating files under): created anew with mode 0666, which
// the system lowers by the umask as for every new file, then given the mode
// of the file it replaces, if there is one. Without Qt: the plug-ins build
// it too.
//
//   std::string temp;
//   const int fd = openReplacementFile(target, target + ".4711_", temp);   // "<target>.4711_<n>"

#include <string>

// A new file named stem + n (the first n not taken), open for writing
// (close-on-exec), with the mode of target when target exists. -1 with
// errno set when none could be made or the mode not given; nothing is left
// behind then.
int openReplacementFile(const std::string& target, const std::string& stem, std::string& temp);

// The tag of process `pid` on `host` in the names of its temporaries,
// ".<host>-<pid>": the host name reduced to letters, digits and "-" (one "-"
// for each other character), at most 32 characters of it.
std::string temporaryTagOf(const std::string& host, long long pid);

// The tag of this process, with the host name the system gives.
std::string thisProcessTemporaryTag();
