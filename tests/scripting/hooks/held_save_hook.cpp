/* Loaded into the program by a test (LD_PRELOAD) to hold a save where a
 * slow or hung disk holds it, and to stand for a folder that makes no
 * unnamed file:
 *   HELD_SAVE_AT=rename  a rename whose target ends in HELD_SAVE_NAME waits
 *   HELD_SAVE_AT=fsync   an fsync of a file whose name holds HELD_SAVE_NAME waits
 *   HELD_SAVE_MARK       a file made when the wait begins
 *   HELD_SAVE_NO_TMPFILE=1  every open with O_TMPFILE fails with EOPNOTSUPP
 * A held call waits a minute, then goes on. */
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {

void hold()
{
    const char* mark = getenv("HELD_SAVE_MARK");
    if (mark) {
        const int fd = ((int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open"))(mark, O_WRONLY | O_CREAT | O_CLOEXEC,
                                                                                   0644);
        if (fd >= 0)
            close(fd);
    }
    // Signals do not cut the wait short: a hung disk does not answer them either.
    timespec left{60, 0};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

int heldHere(const char* at)
{
    const char* where = getenv("HELD_SAVE_AT");
    return where && strcmp(where, at) == 0 && getenv("HELD_SAVE_NAME");
}

int endsWith(const char* text, const char* end)
{
    const size_t n = strlen(text), m = strlen(end);
    return n >= m && strcmp(text + n - m, end) == 0;
}

} // namespace

extern "C" int rename(const char* from, const char* to) noexcept
{
    if (heldHere("rename") && endsWith(to, getenv("HELD_SAVE_NAME")))
        hold();
    return ((int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename"))(from, to);
}

extern "C" int fsync(int fd)
{
    if (heldHere("fsync")) {
        char link[64], path[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, path, sizeof path - 1);
        if (n > 0) {
            path[n] = 0;
            if (strstr(path, getenv("HELD_SAVE_NAME")))
                hold();
        }
    }
    return ((int (*)(int))dlsym(RTLD_NEXT, "fsync"))(fd);
}

namespace {

int refusedUnnamed(int flags)
{
    return (flags & O_TMPFILE) == O_TMPFILE && getenv("HELD_SAVE_NO_TMPFILE");
}

} // namespace

#define OPEN_WITH(name)                                                                     \
    extern "C" int name(const char* path, int flags, ...)                                          \
    {                                                                                       \
        mode_t mode = 0;                                                                    \
        if (flags & (O_CREAT | O_TMPFILE)) {                                                \
            va_list args;                                                                   \
            va_start(args, flags);                                                          \
            mode = va_arg(args, mode_t);                                                    \
            va_end(args);                                                                   \
        }                                                                                   \
        if (refusedUnnamed(flags)) {                                                        \
            errno = EOPNOTSUPP;                                                             \
            return -1;                                                                      \
        }                                                                                   \
        return ((int (*)(const char*, int, ...))dlsym(RTLD_NEXT, #name))(path, flags, mode); \
    }

OPEN_WITH(open)
OPEN_WITH(open64)
