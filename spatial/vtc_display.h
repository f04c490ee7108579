#pragma once

// One volume of a VTC spread back over the anatomical grid as display bytes
// (10..225): the volume's intensity window and the spreading, nearest or
// with the zero corners of the trilinear neighbourhood left out.
//
//   const VtcWindow w = vtcVolumeWindow(values, g_BlackIntensityThreshold, StdDevScale);
//   upmixVtcVolume(values.data(), box, w.low, w.high, true, {dimX, dimY, dimZ}, secondary.data());

#include <array>
#include <cstdint>
#include <vector>

// A VTC's box on the anatomical grid (VTC names: Y the first axis, Z the
// second, X the third; ends exclusive) and its resolution.
struct VtcBox {
    int yStart = 0, yEnd = 0, zStart = 0, zEnd = 0, xStart = 0, xEnd = 0;
    int resolution = 3;
    int dimY() const { return resolution > 0 ? (yEnd - yStart) / resolution : 0; }
    int dimZ() const { return resolution > 0 ? (zEnd - zStart) / resolution : 0; }
    int dimX() const { return resolution > 0 ? (xEnd - xStart) / resolution : 0; }
};

struct VtcWindow {
    int low = 0;
    int high = 0;
};

// mean -+ stdDevScale SD of the values of at least `black` (the count starts
// at 1), each part truncated toward zero.
[[nodiscard]] VtcWindow vtcVolumeWindow(const std::vector<std::int16_t>& values, int black, float stdDevScale);

// (v - low) / (high - low) 215, limited to 0..215, truncated, plus 10; a
// window without width gives 225 above it and 10 elsewhere.
[[nodiscard]] unsigned char vtcDisplayByte(float v, int low, int high);

// Spreads values (y fastest, then z, then x, the box's own dimensions) into
// the grid's byte volume (first axis fastest) inside the box, whose ends are
// limited to the grid size minus 2.
void upmixVtcVolume(const std::int16_t* values, const VtcBox& box, int low, int high, bool interpolate,
                    const std::array<int, 3>& grid, unsigned char* target);
