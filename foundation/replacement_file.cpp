/*
 * Creates the temporaries that replacing writes go into and recognises them again by name. A new
 * temporary's folder goes into one process-wide list behind a mutex, and callers get a copy of
 * that list. Host name and process number form the tag, and the matching test refuses a tag that
 * runs on into a longer number. Placement records are read as lists of bare names, so that removal
 * stays in the record's own folder.
 */
#include "foundation/replacement_file.h"

#include <atomic>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

int openReplacementFile(const std::string& target, const std::string& stem, std::string& temp)
{
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    // Shared by all threads and stems, so the numbers of one stem can have gaps.
    static std::atomic<unsigned> serial{0};
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = stem + std::to_string(serial++);
        do {
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        // Only a taken name is worth another number. After 100 taken names errno is still EEXIST
        // for the caller.
        if (fd < 0 && errno != EEXIST)
            return -1;
    }
    if (fd < 0)
        return -1;
    noteTemporaryFolderOf(temp);
    // open() lowers its mode by the umask, so the old mode is set afterwards. The mask drops the
    // file type bits: 0100640 becomes 0640.
    if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        // close() and unlink() may change errno, and the caller reports it.
        errno = error;
        return -1;
    }
    return fd;
}

std::string temporaryTagOf(const std::string& host, long long pid)
{
    std::string reduced;
    for (const char c : host) {
        if (reduced.size() == 32)
            break;
        const auto u = static_cast<unsigned char>(c);
        if ((u & 0xC0) == 0x80)
            continue; // the rest of a character already given its "-"
        // In UTF-8 "bü.lan" the two bytes of "ü" give one "-" and the dot another: "b--lan", and
        // with pid 42 the tag ".b--lan-42".
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-';
        reduced += kept ? c : '-';
    }
    return "." + reduced + "-" + std::to_string(pid);
}

std::string thisProcessTemporaryTag()
{
    struct utsname u {};
    return temporaryTagOf(::uname(&u) == 0 ? u.nodename : "", ::getpid());
}

bool isTaggedTemporaryName(std::string_view fileName, std::string_view tag)
{
    // An empty tag would be found in every name.
    if (tag.empty())
        return false;
    // A hit followed by a digit does not end the search: ".pc-47" in "a.pc-471.pc-47_0" fails at
    // the first place and matches at the second.
    for (size_t at = fileName.find(tag); at != std::string_view::npos; at = fileName.find(tag, at + 1)) {
        const size_t after = at + tag.size();
        if (after == fileName.size() || fileName[after] < '0' || fileName[after] > '9')
            return true;
    }
    return false;
}

namespace {

std::mutex g_temporaryFoldersMutex;
// Never freed: the exit after a signal reads it after static objects may be gone.
std::vector<std::string>* g_temporaryFolders = nullptr;

} // namespace

void noteTemporaryFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/")
                                                                                   : path.substr(0, slash);
    // Made absolute now, because a later change of the current folder would give a relative name
    // another meaning.
    if (folder[0] != '/') {
        char here[4096];
        if (::getcwd(here, sizeof here) == nullptr)
            return;
        folder = std::string(here) + '/' + folder;
    }
    const std::lock_guard<std::mutex> lock(g_temporaryFoldersMutex);
    if (!g_temporaryFolders)
        g_temporaryFolders = new std::vector<std::string>;
    for (const std::string& known : *g_temporaryFolders)
        if (known == folder)
            return;
    g_temporaryFolders->push_back(std::move(folder));
}

std::vector<std::string> notedTemporaryFolders()
{
    const std::lock_guard<std::mutex> lock(g_temporaryFoldersMutex);
    return g_temporaryFolders ? *g_temporaryFolders : std::vector<std::string>();
}

bool isPlacementRecordName(std::string_view fileName)
{
    constexpr std::string_view end = "_placing";
    // The comparison is strict, so the bare name "_placing" is no record.
    return fileName.size() > end.size() && fileName.substr(fileName.size() - end.size()) == end;
}

std::vector<std::string> placementRecordNames(const std::string& record)
{
    // Plain system calls: the end after a signal calls it.
    std::vector<std::string> found;
    // A record name that is itself a link is not opened and yields no names.
    const int fd = ::open(record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return found;
    std::string names;
    char chunk[4096];
    // The 1 MiB bound is tested before each read, so the text can pass it by less than one chunk.
    for (ssize_t n; names.size() < (size_t(1) << 20) && (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        names.append(chunk, size_t(n));
    }
    ::close(fd);
    // Empty lines are skipped and the last line needs no newline: "a\n\nb" gives "a" and "b".
    for (size_t at = 0; at < names.size();) {
        size_t end = names.find('\n', at);
        if (end == std::string::npos)
            end = names.size();
        std::string name = names.substr(at, end - at);
        if (!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos)
            found.push_back(std::move(name));
        at = end + 1;
    }
    return found;
}

void removePlacementRecord(const std::string& record)
{
    const size_t slash = record.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : record.substr(0, slash + 1);
    // The record goes last, so if this is interrupted it still names what is left. A name already
    // gone only makes its unlink() fail, which is ignored.
    for (const std::string& name : placementRecordNames(record))
        ::unlink((folder + name).c_str());
    ::unlink(record.c_str());
}
