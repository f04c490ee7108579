/*
 * Allocates a zeroed target volume, then copies the box shared with the source row by row, so
 * cropping and padding can differ per axis.
 */
#include "document/vmr_framing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

bool frameVolumeInDims(const unsigned char* source, int sx, int sy, int sz, int tx, int ty, int tz,
                       std::vector<unsigned char>& out)
{
    std::vector<unsigned char> framed;
    try {
        framed.assign(size_t(std::int64_t(tx) * ty * tz), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A negative shift crops: sx 256 and tx 160 give -48, so x0 is 0, x1 is 160 and reading starts
    // at source column 48.
    const int shiftX = (tx - sx) / 2, shiftY = (ty - sy) / 2, shiftZ = (tz - sz) / 2;
    // Copy one row run at a time: the x range that lies in both volumes.
    const int x0 = std::max(0, shiftX), x1 = std::min(tx, sx + shiftX);
    if (x1 > x0) {
        for (int z = std::max(0, shiftZ); z < std::min(tz, sz + shiftZ); ++z)
            for (int y = std::max(0, shiftY); y < std::min(ty, sy + shiftY); ++y) {
                const unsigned char* src =
                    source + (std::int64_t(z - shiftZ) * sy + (y - shiftY)) * sx + (x0 - shiftX);
                unsigned char* dst = framed.data() + (std::int64_t(z) * ty + y) * tx + x0;
                std::memcpy(dst, src, size_t(x1 - x0));
            }
    }
    // Swapped in only once complete, so source may point into out's own buffer.
    out.swap(framed);
    return true;
}
