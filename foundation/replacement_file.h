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
#include <string_view>
#include <vector>

// A new file named stem + n (the first n not taken), open for writing
// (close-on-exec), with the mode of target when target exists. -1 with
// errno set when none could be made or the mode not given; nothing is left
// behind then. Its folder is noted (noteTemporaryFolderOf).
int openReplacementFile(const std::string& target, const std::string& stem, std::string& temp);

// The tag of process `pid` on `host` in the names of its temporaries,
// ".<host>-<pid>": the host name reduced to letters, digits and "-" (one "-"
// for each other character), at most 32 characters of it.
std::string temporaryTagOf(const std::string& host, long long pid);

// The tag of this process, with the host name the system gives.
std::string thisProcessTemporaryTag();

// Whether a file name (without its folder) carries `tag` as the names of
// that process's temporaries do: the tag followed by anything but a digit
// (".host-4711" is in "a.stc.host-4711_0" and "$temp$.host-4711-r3.stc",
// not in "a.stc.host-47110_0"). The one rule of temporary names; allocates
// nothing.
bool isTaggedTemporaryName(std::string_view fileName, std::string_view tag);

// Notes the folder of a temporary this process makes (`path` names the
// file; a relative one is taken from the current folder): the exit after a
// signal removes what this process left in every folder noted, open or
// closed.
void noteTemporaryFolderOf(const std::string& path);
// The folders noted so far.
std::vector<std::string> notedTemporaryFolders();

// A placement record: a temporary of the run (its name ends in "_placing")
// naming, one bare name a line, the outputs beside it that a step puts in
// place one after another and that did not exist before. While it exists
// the step's output is not whole: removePlacementRecord takes away what it
// names (in its own folder only), then the record.
bool isPlacementRecordName(std::string_view fileName);
// The bare names a record holds (none that is "." or ".." or holds a "/").
std::vector<std::string> placementRecordNames(const std::string& record);
void removePlacementRecord(const std::string& record);
