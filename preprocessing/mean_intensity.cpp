/*
 * Brings signed 16-bit volumes to a common mean in place and turns measured means into the text of
 * a reference time course. scaleSamplesToMean measures first, then scaleSamples stores through
 * clampRoundSample, so the mean it returns is that of the stored samples and can miss the
 * reference where values were clamped. The functions share no state, and the file name and the
 * text are only built here, not written to disk.
 */
#include "preprocessing/mean_intensity.h"

#include <QFileInfo>

#include <cmath>

double sampleMean(const std::int16_t* samples, std::int64_t count)
{
    if (count <= 0)
        return 0.0;
    double sum = 0.0;
    for (std::int64_t i = 0; i < count; ++i)
        sum += samples[i];
    return sum / double(count);
}

std::int16_t clampRoundSample(double value)
{
    if (!(value > 0.0)) // also NaN
        return 0;
    if (value > 32767.0)
        return 32767;
    return std::int16_t(std::floor(value + 0.5));
}

double scaleSamples(std::int16_t* samples, std::int64_t count, double factor)
{
    double sum = 0.0;
    for (std::int64_t i = 0; i < count; ++i) {
        const float p = float(double(samples[i]) * factor);
        samples[i] = clampRoundSample(p);
        sum += samples[i];
    }
    return count > 0 ? sum / double(count) : 0.0;
}

double scaleSamplesToMean(std::int16_t* samples, std::int64_t count, double referenceMean)
{
    const double own = sampleMean(samples, count);
    if (own == 0.0)
        return own; // nothing to scale: an all-zero volume stays all zero
    // With an own mean of 50 and a reference of 100 the factor is 2; a sample of 20000 would
    // become 40000 and is stored as 32767.
    return scaleSamples(samples, count, referenceMean / own);
}

QString preprocessingSideFileName(const QString& projectFile, const QString& suffix)
{
    const QFileInfo info(projectFile);
    const QString name = info.fileName();
    // Only the last dot counts: "a.b.fmr" with "_MIA.rtc" gives "a.b_MIA.rtc", while "scan" gives
    // "MIA.rtc".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString folder = projectFile.left(projectFile.size() - name.size());
    if (dot < 0)
        return folder + (suffix.startsWith(QLatin1Char('_')) ? suffix.mid(1) : suffix);
    return folder + name.left(dot) + suffix;
}

QByteArray meanIntensityRtcText(std::vector<float>& means)
{
    const double n = double(means.size());
    double sum = 0.0, sumSq = 0.0;
    for (float v : means) {
        sum += v;
        sumSq += double(v) * v;
    }
    if (!means.empty()) {
        const double mean = sum / n;
        const double var = (sumSq - sum * sum / n) / n;
        // Rounding can leave the variance of equal values slightly below 0, which the square root
        // must not see. For 1, 2, 3 it is (14 - 36 / 3) / 3 = 0.667, so 3 becomes about 1.2247.
        const double sd = var > 0.0 ? std::sqrt(var) : 0.0;
        if (sd > 0.01)
            for (float& v : means)
                v = float((v - mean) / sd);
    }
    QByteArray text;
    text += "FileVersion:     2\n";
    text += "Type:            DesignMatrix\n";
    text += "NrOfPredictors:  1\n";
    text += "NrOfDataPoints:  " + QByteArray::number(qulonglong(means.size())) + "\n";
    text += "\n";
    text += "\"Volume Intensity\"\n";
    for (float v : means)
        text += QString::asprintf("%8.6f\n", double(v)).toLatin1();
    return text;
}
