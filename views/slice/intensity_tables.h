#pragma once

// The intensity colour tables of the slice view (entries 0 to 215 hold the
// grey-level display colours). The view fills them from the document's
// intensity colours when it is made; until then they hold a plain grey ramp.

#include <array>
#include <cstdint>

namespace detail {
inline std::array<std::uint8_t, 256> greyRamp()
{
    std::array<std::uint8_t, 256> t{};
    for (int k = 0; k < 256; ++k)
        t[size_t(k)] = std::uint8_t(k <= 215 ? (k * 255) / 215 : 255);
    return t;
}
}   // namespace detail

inline std::array<std::uint8_t, 256> g_intensity_lut_r = detail::greyRamp();
inline std::array<std::uint8_t, 256> g_intensity_lut_g = detail::greyRamp();
inline std::array<std::uint8_t, 256> g_intensity_lut_b = detail::greyRamp();
