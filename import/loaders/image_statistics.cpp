#include "import/loaders/image_statistics.h"

#include <cmath>

StatisticsRule statisticsRule(StatisticsLoader loader)
{
    switch (loader) {
    case StatisticsLoader::Dicom: return {false, false, true, false};
    case StatisticsLoader::Ima: return {false, false, true, true};
    case StatisticsLoader::ForeignDirect: return {true, true, false, true};
    case StatisticsLoader::ForeignScaled: return {true, true, false, false};
    case StatisticsLoader::Mosaic: return {true, true, false, true};
    }
    return {true, true, false, true};
}

ImageStatistics computeImageStatistics(const std::uint16_t* pixels, int rows, int columns, const StatisticsRule& rule,
                                       int skipRows, quint16 threshold)
{
    ImageStatistics s;
    float sum = 0.0f;
    float sumSq = 0.0f;
    double counter = 1.0;
    const int firstRow = rule.rowStrict ? skipRows + 1 : skipRows;
    for (int r = 0; r < rows; ++r) {
        const std::uint16_t* row = pixels + qint64(r) * columns;
        const bool rowCounted = r >= firstRow;
        for (int c = 0; c < columns; ++c) {
            const std::uint16_t raw = row[c];
            const qint16 sv = static_cast<qint16>(raw);
            if (rule.trackMinMax) {
                if (sv < s.intensityMin)
                    s.intensityMin = sv;
                else if (sv > s.intensityMax)
                    s.intensityMax = sv;
            }
            if (!rowCounted)
                continue;
            const int v = rule.signedValues ? int(sv) : int(raw);
            const bool above = rule.thresholdStrict ? v > int(threshold) : v >= int(threshold);
            if (!above)
                continue;
            sum = static_cast<float>(double(sum) + v);
            sumSq = static_cast<float>(double(sumSq) + double(v) * v);
            counter += 1.0;
        }
    }
    s.intensityMean = static_cast<float>(double(sum) / counter);
    s.intensitySumSq = sumSq;
    const double variance = double(sumSq) / counter - double(s.intensityMean) * double(s.intensityMean);
    s.intensityStdDev = static_cast<float>(std::sqrt(variance > 0.0 ? variance : 0.0));
    return s;
}

quint16 cornerThreshold(const std::uint16_t* pixels, int rows, int columns, int s)
{
    if (s <= 0 || s > rows || s > columns)
        return 0;
    float sum = 0.0f;
    float sumSq = 0.0f;
    for (int r = 0; r < s; ++r)
        for (int c = 0; c < s; ++c) {
            const float v = pixels[qint64(r) * columns + c];
            sum += v;
            sumSq += v * v;
        }
    const float n = float(s) * float(s);
    const float mean = sum / n;
    const float var = sumSq / n - mean * mean;
    const float sd = std::sqrt(var > 0.0f ? var : 0.0f);
    const double t = std::trunc(double(5.0f * sd + mean));
    return static_cast<quint16>(static_cast<long long>(t) & 0xFFFF);
}
