#pragma once
// Positional reads and writes in pieces (preadv, pwritev): the pieces a call
// has moved are stepped over, the one it ended in shortened.

#if defined(__unix__)
#include <sys/uio.h>

#include <cstddef>
#include <vector>

// Moves piece k of `parts` past the `done` bytes a call moved from it on.
inline void stepOverMoved(std::vector<iovec>& parts, std::size_t& k, std::size_t done)
{
    while (done > 0) {
        if (done >= parts[k].iov_len) {
            done -= parts[k].iov_len;
            ++k;
        } else {
            parts[k].iov_base = static_cast<char*>(parts[k].iov_base) + done;
            parts[k].iov_len -= done;
            done = 0;
        }
    }
}
#endif
