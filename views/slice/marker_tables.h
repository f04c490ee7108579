#pragma once

// The 20 marker colours of the slice images (AMR colour indices 226 to 245).
// Reading an AMR slice takes them from its colour table; writing one uses them.
// Until a file is read they hold the overlay ramp: red to yellow, blue to cyan.

#include <array>
#include <cstdint>

namespace detail {
inline std::array<std::uint8_t, 20> markerRamp(int channel)
{
    std::array<std::uint8_t, 20> t{};
    for (int k = 0; k < 10; ++k) {
        const auto step = std::uint8_t(k * 255 / 9);
        t[size_t(k)] = channel == 0 ? 255 : channel == 1 ? step : 0;
        t[size_t(k + 10)] = channel == 0 ? 0 : channel == 1 ? step : 255;
    }
    return t;
}
}   // namespace detail

inline std::array<std::uint8_t, 20> g_lut_r = detail::markerRamp(0);
inline std::array<std::uint8_t, 20> g_lut_g = detail::markerRamp(1);
inline std::array<std::uint8_t, 20> g_lut_b = detail::markerRamp(2);
