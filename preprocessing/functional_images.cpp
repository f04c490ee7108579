/*
 * Turns 16-bit slices into colour images and back, and derives the intensity window used for
 * display. measureDisplayRange supplies low and high; rawIndex scales a value between them and
 * finalIndex limits it to a usable table index, which picks the colour from the lookup table. The
 * resizing path works on the raw index in between, to replace the background and invert. The
 * functions keep no state of their own, and output buffers must be sized by the caller.
 */
#include "preprocessing/functional_images.h"

#include "views/slice/intensity_tables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kTopIndex = 215.0f;

// (value - low) / (high - low) x 215; a zero range gives +-infinity, or
// not-a-number for a value equal to low (mapped to 0 at the end).
float rawIndex(float value, int low, int high)
{
    if (high == low) {
        if (value > float(low))
            return std::numeric_limits<float>::infinity();
        if (value < float(low))
            return -std::numeric_limits<float>::infinity();
        return std::numeric_limits<float>::quiet_NaN();
    }
    // With low 100 and high 500 a value of 300 gives 107.5, which finalIndex cuts to 107. Values
    // outside the window give results below 0 or above 215.
    return (value - float(low)) / float(high - low) * kTopIndex;
}

int finalIndex(float t)
{
    // Not-a-number has to be caught first: clamp would let it through, and converting it to int is
    // undefined. The infinities are clamped to 0 and 215.
    if (std::isnan(t))
        return 0;
    return int(std::clamp(t, 0.0f, kTopIndex));
}

}   // namespace

IntensityLut intensityLut()
{
    IntensityLut lut{};
    for (size_t k = 0; k < lut.size(); ++k)
        lut[k] = qRgba(g_intensity_lut_r[k], g_intensity_lut_g[k], g_intensity_lut_b[k], 255);
    return lut;
}

SliceDisplayStats measureDisplayRange(const std::int16_t* samples, qint64 count, unsigned short blackThreshold,
                                      float stdDevScale)
{
    SliceDisplayStats st;
    float sum = 0.0f;
    float sumSquares = 0.0f;
    float counter = 1.0f;   // one, not zero: an empty volume gives mean 0
    int maximum = 0;
    for (qint64 i = 0; i < count; ++i) {
        // Samples are read as unsigned, so a stored -1 counts as 65535. The maximum covers all
        // samples, the mean and deviation those at or above the threshold.
        const int v = int(std::uint16_t(samples[i]));
        maximum = std::max(maximum, v);
        if (v >= int(blackThreshold)) {
            sum += float(v);
            sumSquares += float(v) * float(v);
            counter += 1.0f;
        }
    }
    const float mean = sum / counter;
    const float variance = sumSquares / counter - mean * mean;
    // Rounding can push the variance slightly below zero, where the square root would give
    // not-a-number.
    const float deviation = variance > 0.0f ? std::sqrt(variance) : 0.0f;
    st.volumeIntensityMin = -1;
    st.volumeIntensityMax = maximum;
    st.volumeIntensityMean = mean;
    st.volumeIntensityStdDev = deviation;
    st.volumeIntensitySumSquares = sumSquares;
    // Three samples of 100 with threshold 0 give mean 300 / 4 = 75 and deviation 43.3; a scale of
    // 2 makes half 86 and the window -11 to 161.
    const int half = int(deviation * stdDevScale);
    st.low = int(mean) - half;
    st.high = int(mean) + half;
    return st;
}

int intensityLutIndex(float value, int low, int high)
{
    return finalIndex(rawIndex(value, low, high));
}

QImage sliceToImage(const std::int16_t* image, int rows, int columns, int low, int high, const IntensityLut& lut)
{
    QImage out(columns, rows, QImage::Format_RGB32);
    for (int r = 0; r < rows; ++r) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(r));
        const std::int16_t* src = image + qint64(r) * columns;
        for (int c = 0; c < columns; ++c)
            line[c] = lut[size_t(intensityLutIndex(float(std::uint16_t(src[c])), low, high))];
    }
    return out;
}

QImage sliceToResizedImage(const std::int16_t* image, int rows, int columns, int low, int high,
                           const SliceImageResize& z, const IntensityLut& lut)
{
    QImage out(z.newColumns, z.newRows, QImage::Format_RGB32);
    const auto s = [image, columns](int r, int c) { return float(image[qint64(r) * columns + c]); };
    // The two paths keep their own constants for background and inversion.
    const float top = z.bilinear ? 225.0f : kTopIndex;
    const float background = z.invertBackground ? top : 10.0f;
    for (int y = 0; y < z.newRows; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < z.newColumns; ++x) {
            float value = 0.0f;
            if (z.bilinear) {
                // Pixel centres are mapped onto each other: enlarging 64 columns to 128 puts x = 1
                // at 0.25.
                const float fx = (float(x) + 0.5f) * float(columns) / float(z.newColumns) - 0.5f;
                const float fy = (float(y) + 0.5f) * float(rows) / float(z.newRows) - 0.5f;
                const int ix = int(fx);   // toward zero: -0.4 gives 0 and dx becomes negative
                const int iy = int(fy);
                const float dx = fx - float(ix);
                const float dy = fy - float(iy);
                // All four neighbours must exist; at the last row or column the single clamped
                // sample is used instead.
                if (ix >= 0 && ix + 1 < columns && iy >= 0 && iy + 1 < rows)
                    value = (1 - dx) * (1 - dy) * s(iy, ix) + dx * (1 - dy) * s(iy, ix + 1) +
                            dx * dy * s(iy + 1, ix + 1) + (1 - dx) * dy * s(iy + 1, ix);
                else
                    value = s(std::clamp(iy, 0, rows - 1), std::clamp(ix, 0, columns - 1));
            } else {
                const int ix = std::clamp(int(qint64(x) * columns / z.newColumns), 0, columns - 1);
                const int iy = std::clamp(int(qint64(y) * rows / z.newRows), 0, rows - 1);
                value = s(iy, ix);
            }
            float t = rawIndex(value, low, high);
            // Inversion comes after the background is set, so it applies to the background too: 10
            // becomes 205 on the nearest-sample path. Not-a-number fails this comparison and ends
            // as index 0.
            if (t < z.backgroundThreshold)
                t = background;
            if (z.invertIntensities)
                t = top - t;
            line[x] = lut[size_t(finalIndex(t))];
        }
    }
    return out;
}

ContrastBrightness applyContrastBrightness(const std::int16_t* samples, qint64 count, int lo, int hi, float mean,
                                           ContrastBrightness setting, std::int16_t* out)
{
    const auto clampSetting = [](int v) { return v < 1 ? 0 : std::min(v, 100); };
    setting.contrast = clampSetting(setting.contrast);
    setting.brightness = clampSetting(setting.brightness);
    const float range = float(std::int16_t(hi) - std::int16_t(lo));
    const float scale = range < 2.0f ? 1.0f : range;
    // Contrast narrows the window, and the floor of 1 keeps the division below valid at contrast
    // 100. Brightness 50 centres the window on the mean; more brightness moves it down and so
    // raises the output.
    const float width = std::max(1.0f, range * (1.0f - float(setting.contrast) / 100.0f));
    const float offset = mean - (float(setting.brightness) / 50.0f - 1.0f) * width - width / 2.0f;
    for (qint64 i = 0; i < count; ++i) {
        // With lo 0, hi 1000, mean 400 and both settings 50, width is 500 and offset 150: sample
        // 400 becomes 500, while 150 and below become 0.
        const float o = (float(samples[i]) - offset) / width * scale;
        out[i] = std::int16_t(std::clamp(o, 0.0f, scale));
    }
    return setting;
}

void imageToSlice(const QImage& image, int rows, int columns, std::int16_t* out)
{
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            // An image without pixels leaves k at 0, so the slice is filled with zeros.
            int k = 0;
            if (w > 0 && h > 0) {
                const int sx = std::clamp(int(qint64(x) * w / columns), 0, w - 1);
                const int sy = std::clamp(int(qint64(y) * h / rows), 0, h - 1);
                k = qRed(image.pixel(sx, sy));
            }
            // Red values up to 11 become 0, 12 becomes 32 and 255 becomes 7808, which fits 16
            // bits.
            out[qint64(y) * columns + x] = std::int16_t(k - 11 < 1 ? 0 : (k - 11) * 32);
        }
}
