#include "foundation/replacement_file.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

int openReplacementFile(const std::string& target, const std::string& stem, std::string& temp)
{
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    static std::atomic<unsigned> serial{0};
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = stem + std::to_string(serial++);
        do {
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST)
            return -1;
    }
    if (fd < 0)
        return -1;
    if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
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
