#pragma once
// A recorded marker movie (DMP text): for every sample one raw triple per
// digitizer channel, millimetres as the device reported them; an x outside
// +-9000 means the marker was not seen. Version 2 also gives the samples
// (1-based, 0 for none) at which the eight fiducials were taken with the pen.
//
//   MarkerMovie movie;
//   if (!readDmpFile(name, movie, why)) showWarningMessageBox(why);
//   const C3dVector m = averagedMarker(movie, sample, channel);

#include "foundation/3dmath/c3d_vector.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

// The value the reader stores for a coordinate that reads as 0 (or no number).
inline constexpr float kMarkerNotSeen = 9999.0f;
inline bool markerSeen(float x) { return x >= -9000.0f && x <= 9000.0f; }

// Fiducial indexes: 0 nasion, 1 left and 2 right preauricular, 3..7 coil fiducials 1..5; 8 all taken.
inline constexpr int kFiducialCount = 8;

struct MarkerMovie {
    int version = 0;
    int channels = 0;
    int samples = 0;
    std::vector<float> data;   // (s * channels + c) * 3 + axis
    // Version 2: sample numbers of nasion, left, right, coil 1..5 (1-based, 0 none).
    std::array<int, kFiducialCount> fiducialSamples{};

    bool loaded() const { return samples > 0; }
    C3dVector raw(int sample, int channel) const
    {
        const size_t i = (size_t(sample) * size_t(channels) + size_t(channel)) * 3;
        return C3dVector(data[i], data[i + 1], data[i + 2]);
    }
};

// Reads a DMP text into a fresh record. Every refusal gives its reason: a
// header that ends early, an unknown version, no channels or more than
// eight, no samples, a text that ends before its first complete sample. A
// text that ends inside a later sample keeps the samples before it.
[[nodiscard]] bool parseDmp(const QByteArray& text, MarkerMovie& out, QString& why);
[[nodiscard]] bool readDmpFile(const QString& fileName, MarkerMovie& out, QString& why);

// The channel's position at `sample`: the mean of its seen triples (x, y and
// z within +-9000) over that sample and the two before it; the raw triple
// itself when none of them is seen.
C3dVector averagedMarker(const MarkerMovie& movie, int sample, int channel);
