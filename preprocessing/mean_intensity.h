#pragma once
// Mean intensity adjustment: each volume (or slice image) is scaled so that
// its mean equals a reference mean, and the measured means of a run are kept
// as a one-predictor reference time course ("_MIA.rtc").
//
//   const double m0 = sampleMean(volume0, n);
//   const double corrected = scaleSamplesToMean(volumeI, n, m0);

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Sum of the samples in double precision divided by their count (0 for none).
double sampleMean(const std::int16_t* samples, std::int64_t count);

// Stores a computed sample: clamped to 0 .. 32767, rounded half up.
std::int16_t clampRoundSample(double value);

// Scales every sample by factor: p = v * factor held in single precision,
// clamped to 0 .. 32767 and rounded half up. Returns the mean of the results.
double scaleSamples(std::int16_t* samples, std::int64_t count, double factor);

// Scales samples by referenceMean / own mean (a volume of mean 0 stays as it
// is); returns the corrected mean.
double scaleSamplesToMean(std::int16_t* samples, std::int64_t count, double referenceMean);

// The side file of a project: its file name up to the last "." followed by
// suffix (e.g. "_MIA.rtc"), beside the project; without a "." in the file
// name, suffix without its leading "_" in the project's folder.
QString preprocessingSideFileName(const QString& projectFile, const QString& suffix);

// The "_MIA.rtc" text for the measured means. When their population standard
// deviation exceeds 0.01 the values are first normalised in place
// ((value - mean) / sd), so the caller's copy shows what was written.
QByteArray meanIntensityRtcText(std::vector<float>& means);
