#pragma once

// Functional volumes as grey slice images and back: the display range from a
// volume's intensity statistics, the mapping of samples through the intensity
// colour table (entries 0 to 215) at the same or another size, contrast and
// brightness, and slice images turned back into samples.
//
//   const SliceDisplayStats st = measureDisplayRange(vol, n, g_BlackIntensityThreshold, StdDevScale);
//   QImage img = sliceToImage(vol + s * R * C, R, C, st.low, st.high, intensityLut());

#include <QImage>
#include <QRgb>

#include <array>
#include <cstdint>

// Half-width of the display range in standard deviations.
inline float StdDevScale = 2.0f;

// The intensity colour table as 256 opaque colours (from g_intensity_lut_r/g/b).
using IntensityLut = std::array<QRgb, 256>;
IntensityLut intensityLut();

struct SliceDisplayStats {
    int volumeIntensityMin = -1;     // always -1 after a measurement
    int volumeIntensityMax = 0;      // largest sample as unsigned 16 bit
    float volumeIntensityMean = 0.0f;
    float volumeIntensityStdDev = 0.0f;
    float volumeIntensitySumSquares = 0.0f;
    int low = 0;                     // display range
    int high = 0;
};

// Statistics over every sample at or above blackThreshold (read as unsigned 16 bit).
SliceDisplayStats measureDisplayRange(const std::int16_t* samples, qint64 count, unsigned short blackThreshold,
                                      float stdDevScale);

// Table index 0..215 of a value for the range low..high.
int intensityLutIndex(float value, int low, int high);

// One R x C image (samples read as unsigned 16 bit), same size.
QImage sliceToImage(const std::int16_t* image, int rows, int columns, int low, int high, const IntensityLut& lut);

struct SliceImageResize {
    int newRows = 256;
    int newColumns = 256;
    bool bilinear = true;
    bool invertIntensities = false;
    bool invertBackground = false;
    float backgroundThreshold = 40.0f;
};

// One R x C image (signed samples) resampled to newColumns x newRows.
QImage sliceToResizedImage(const std::int16_t* image, int rows, int columns, int low, int high,
                           const SliceImageResize& resize, const IntensityLut& lut);

struct ContrastBrightness {
    int contrast = 50;     // 0..100
    int brightness = 50;   // 0..100
};

// Maps `count` samples through the contrast window into `out`; lo and hi are
// volumeIntensityMin and volumeIntensityMax, mean the volume's mean. Returns the
// clamped setting.
ContrastBrightness applyContrastBrightness(const std::int16_t* samples, qint64 count, int lo, int hi, float mean,
                                           ContrastBrightness setting, std::int16_t* out);

// One slice image back to R x C samples: red k gives (k - 11) * 32, 0 for k <= 11.
void imageToSlice(const QImage& image, int rows, int columns, std::int16_t* out);
