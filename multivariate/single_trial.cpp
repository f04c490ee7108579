/*
 * Fits a two-column model, a constant and a trial predictor, to a short window around each trial
 * onset at each voxel. The predictor is built once, its window is turned into a design with a
 * precomputed inverse, and that design is shared by all fits, so a fit needs only a few sums. The
 * map computation reads time courses from memory or a file, in chunks on workers, and writes one
 * value per trial and voxel. The remaining functions turn a protocol into the onsets and map names
 * used for this and group map names back into conditions. Onsets and names are matched by
 * position, so both must visit the intervals in the same order.
 */
#include "multivariate/single_trial.h"

#include "glm/glm_fit.h"
#include "glm/hrf_convolution.h"
#include "preprocessing/worker_pool.h"
#include "scripting/script_document_values.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

// The time axis is that of the window, with the onset right after the pre volumes. Pre 5 and
// duration 9 set volumes 6 to 15, which are indices 5 to 14, cut at the end of the run. An empty
// hrf leaves the plain box.
std::vector<float> singleTrialPredictor(int volumes, int pre, int duration, const std::vector<float>& hrf)
{
    std::vector<float> values(static_cast<size_t>(std::max(0, volumes)), 0.0f);
    const int first = std::max(1, pre + 1);
    const int last = std::min(volumes, pre + duration + 1);
    for (int v = first; v <= last; ++v)
        values[static_cast<size_t>(v - 1)] = 1.0f;
    return hrf.empty() ? values : convolveVolumes(values, hrf);
}

// The design is assembled in a local and moved out at the end, so a refusal leaves the caller's
// design unchanged. At least 3 volumes are required because the error variance is later divided by
// n - 2.
bool prepareSingleTrialDesign(const std::vector<float>& predictor, int pre, int post, SingleTrialDesign& design)
{
    const int n = pre + post + 1;
    if (pre < 0 || post < 0 || n < 3 || static_cast<int>(predictor.size()) < n)
        return false;
    SingleTrialDesign d;
    d.pre = pre;
    d.post = post;
    d.n = n;
    d.X.resize(static_cast<size_t>(n) * 2);
    for (int t = 0; t < n; ++t) {
        d.X[static_cast<size_t>(t) * 2] = 1.0f;
        d.X[static_cast<size_t>(t) * 2 + 1] = predictor[static_cast<size_t>(t)];
    }
    std::vector<double> inverse;
    if (glmDesignInverse(d.X.data(), n, 2, {0, 1}, 0.0f, inverse) < 0)
        return false;   // a predictor constant over the window, or not a finite number
    // The inverse arrives as four values row by row. V[1][1] scales the variance of the trial beta
    // in fitSingleTrialWindow.
    d.V[0][0] = inverse[0];
    d.V[0][1] = inverse[1];
    d.V[1][0] = inverse[2];
    d.V[1][1] = inverse[3];
    design = std::move(d);
    return true;
}

// Expects n values in y and a design that prepareSingleTrialDesign has accepted. Betas and percent
// betas return early; the sums for the error are needed for t values alone.
float fitSingleTrialWindow(const SingleTrialDesign& d, SingleTrialKind kind, const float* y)
{
    const int n = d.n;
    double xy0 = 0.0, xy1 = 0.0;
    for (int k = 0; k < n; ++k) {
        xy0 += y[k];
        xy1 += static_cast<double>(d.X[static_cast<size_t>(k) * 2 + 1]) * y[k];
    }
    // The betas are the inverse times the products of the columns with the data; xy0 is the plain
    // sum because the first column is all ones.
    const double b0 = d.V[0][0] * xy0 + d.V[0][1] * xy1;
    const double b1 = d.V[1][0] * xy0 + d.V[1][1] * xy1;
    if (kind == SingleTrialKind::Betas)
        return static_cast<float>(b1);
    if (kind == SingleTrialKind::PercentBetas)
        return static_cast<float>(b0 > 0.0 ? 100.0 * b1 / b0 : b1);
    double sy = 0.0, syy = 0.0, sf = 0.0, sff = 0.0;
    for (int k = 0; k < n; ++k) {
        const float sq = y[k] * y[k];
        sy += y[k];
        syy += sq;
        const double f = b0 + d.X[static_cast<size_t>(k) * 2 + 1] * b1;
        sf += f;
        sff += f * f;
    }
    // Both sums of squares are taken about the mean, which fits here because the model contains a
    // constant; their difference is the residual.
    double ssTotal = syy - sy * sy / n;
    // The negated comparison also catches NaN, which a plain test for values below zero would let
    // through.
    if (!(ssTotal > 0.0))
        ssTotal = 0.0;
    const double ssModel = std::max(0.0, sff - sf * sf / n);
    float variance = static_cast<float>((ssTotal - ssModel) / (n - 2));
    // Rounding can make the residual negative: no error, no value.
    if (!(variance > 0.0f))
        return 0.0f;
    // With b1 = 10, a variance of 400 and V[1][1] = 0.01 the standard error is 2 and t is 5. A
    // nearly vanishing error gives 0 instead of a huge t.
    const double se = std::sqrt(static_cast<double>(variance) * d.V[1][1]);
    if (!(se >= 0.000001))
        return 0.0f;
    return static_cast<float>(b1 / se);
}

// On failure the reason goes to why, while maps and estimatedVoxels keep their earlier contents,
// since results are handed over only at the end. The source is laid out voxel by voxel, with all
// volumes of a voxel side by side as 16-bit values.
bool computeSingleTrialMaps(const SingleTrialRun& run, const TimeCourseSource& source, int threads,
                            std::vector<std::vector<float>>& maps, int& estimatedVoxels, QString& why)
{
    const SingleTrialDesign& d = run.design;
    const int volumes = source.volumes;
    if (volumes < 1 || d.n >= volumes || static_cast<int>(d.X.size()) != d.n * 2) {
        why = QStringLiteral("The trial window of %1 volumes does not fit a run of %2 volumes.").arg(d.n).arg(volumes);
        return false;
    }
    if (source.voxels < 0 || (!source.memory && source.path.isEmpty())) {
        why = QStringLiteral("No time courses to read.");
        return false;
    }
    const std::int64_t voxels = source.voxels;
    const std::int64_t bytesPerVoxel = static_cast<std::int64_t>(volumes) * 2;
    if (!source.memory) {
        QFile probe(source.path);
        if (!probe.open(QIODevice::ReadOnly)) {
            why = QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(source.path);
            return false;
        }
        // The length is checked before any memory is reserved for the maps, so a short file is
        // refused without starting the workers.
        if (source.dataOffset < 0 || probe.size() < source.dataOffset + voxels * bytesPerVoxel) {
            why = QStringLiteral("The file \"%1\" is shorter than its %2 time courses.").arg(source.path).arg(voxels);
            return false;
        }
    }
    const size_t trials = run.onsets.size();
    // Voxels left out by the threshold keep this 0 in every trial map.
    std::vector<std::vector<float>> out(trials, std::vector<float>(static_cast<size_t>(voxels), 0.0f));
    const int workers = std::max(1, threads);
    // At least one chunk is made even for zero voxels, as the chunk count is a divisor below.
    const int chunks = static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(voxels, 1), workers * 16));
    // Each chunk writes its own slot, so counting needs no lock; the slots are added up after the
    // workers are done.
    std::vector<int> counted(static_cast<size_t>(chunks), 0);
    std::mutex errorMutex;
    QString readError;
    forEachIndexOnWorkers(workers, chunks, [&](int c) {
        const std::int64_t first = voxels * c / chunks;
        const std::int64_t end = voxels * (c + 1) / chunks;
        // Every chunk opens its own file object, because the read position is part of it and
        // chunks run at the same time.
        QFile file;
        if (!source.memory) {
            file.setFileName(source.path);
            if (!file.open(QIODevice::ReadOnly) || !file.seek(source.dataOffset + first * bytesPerVoxel)) {
                std::lock_guard lock(errorMutex);
                readError = QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(source.path);
                return;
            }
        }
        std::vector<unsigned char> raw(static_cast<size_t>(bytesPerVoxel));
        std::vector<float> values(static_cast<size_t>(volumes));
        std::vector<float> y(static_cast<size_t>(d.n));
        int count = 0;
        for (std::int64_t v = first; v < end; ++v) {
            if (source.memory) {
                const std::int16_t* s = source.memory + v * volumes;
                for (int t = 0; t < volumes; ++t)
                    values[static_cast<size_t>(t)] = s[t];
            } else {
                // The read comes before the threshold test, so a skipped voxel still moves the
                // file on to the next one.
                if (file.read(reinterpret_cast<char*>(raw.data()), bytesPerVoxel) != bytesPerVoxel) {
                    std::lock_guard lock(errorMutex);
                    readError = QStringLiteral("The file \"%1\" could not be read.").arg(source.path);
                    return;
                }
                // The low byte comes first: bytes 16 and 39 give 16 + 39 * 256 = 10000.
                for (int t = 0; t < volumes; ++t)
                    values[static_cast<size_t>(t)] =
                        static_cast<float>(raw[static_cast<size_t>(t) * 2] | (raw[static_cast<size_t>(t) * 2 + 1] << 8));
            }
            // The first volume alone decides whether a voxel is fitted; a value equal to the
            // threshold is kept.
            if (values[0] < run.excludeBelow)
                continue;
            ++count;
            for (size_t trial = 0; trial < trials; ++trial) {
                // Protocol volumes count from 1, the time course from 0.
                const int start = run.onsets[trial] - 1 - d.pre;
                // Onset 11 with 5 pre volumes starts at index 5, which puts the onset, index 10,
                // at k = 5. Past the ends of the run the edge value is repeated: onset 3 starts at
                // -3, so k = 0 to 3 all read index 0.
                for (int k = 0; k < d.n; ++k)
                    y[static_cast<size_t>(k)] = values[static_cast<size_t>(std::clamp(start + k, 0, volumes - 1))];
                out[trial][static_cast<size_t>(v)] = fitSingleTrialWindow(d, run.kind, y.data());
            }
        }
        counted[static_cast<size_t>(c)] = count;
    });
    if (!readError.isEmpty()) {
        why = readError;
        return false;
    }
    int total = 0;
    for (int c : counted)
        total += c;
    maps.swap(out);
    estimatedVoxels = total;
    return true;
}

// Goes condition by condition, not in order of time, and skips condition 0 as the baseline. The
// interval count is also limited by the stored starts.
std::vector<int> singleTrialOnsets(const std::vector<ProtocolCondition>& conditions)
{
    std::vector<int> onsets;
    for (size_t c = 1; c < conditions.size(); ++c)
        for (int i = 0; i < conditions[c].nrOfIntervals && i < static_cast<int>(conditions[c].from.size()); ++i)
            onsets.push_back(conditions[c].from[static_cast<size_t>(i)]);
    return onsets;
}

QStringList singleTrialMapNames(const std::vector<ProtocolCondition>& conditions)
{
    QStringList names;
    for (size_t c = 1; c < conditions.size(); ++c)
        for (int i = 0; i < conditions[c].nrOfIntervals && i < static_cast<int>(conditions[c].from.size()); ++i) {
            QString name = conditions[c].name + QStringLiteral("_Trial-") + QString::number(i + 1);
            // A name of 100 characters stays whole, while one of 101 is cut to 99 and may lose
            // part of its trial suffix.
            if (name.size() > 100)
                name.truncate(99);
            names << name;
        }
    return names;
}

// Cutting at the last underscore keeps underscores inside the condition name: Face_Left_Trial-3
// gives Face_Left.
QString conditionOfMapName(const QString& mapName)
{
    const qsizetype cut = mapName.lastIndexOf(QLatin1Char('_'));
    return cut < 0 ? mapName : mapName.left(cut);
}

// Names appear in the order first met, and counts runs parallel to them. Face_Trial-1,
// Face_Trial-2 and House_Trial-1 give Face with 2 and House with 1.
MapConditions conditionNamesOfMaps(const QStringList& mapNames)
{
    MapConditions result;
    for (const QString& name : mapNames) {
        const QString condition = conditionOfMapName(name);
        const qsizetype at = result.names.indexOf(condition);
        if (at < 0) {
            result.names << condition;
            result.counts.push_back(1);
        } else {
            ++result.counts[static_cast<size_t>(at)];
        }
    }
    return result;
}

bool singleTrialConditionsInVolumes(const ProtocolState& protocol, float tr, std::vector<ProtocolCondition>& out,
                                    QString& why)
{
    if (protocol.conditions.size() < 2) {
        why = QStringLiteral("INFO - The protocol needs a baseline and at least one trial condition.");
        return false;
    }
    const ProtocolCondition& first = protocol.conditions[1];
    // Later code takes from[0] and to[0] of condition 1 without a test of its own, so an empty
    // interval list is refused here.
    if (first.nrOfIntervals < 1 || first.from.empty() || first.to.empty()) {
        why = QStringLiteral("INFO - The condition \"%1\" has no interval to take the trial duration from.")
                  .arg(first.name);
        return false;
    }
    if (protocol.resolutionOfTime == 2) {
        if (!(static_cast<int>(tr + 0.5f) > 0)) {
            why = QStringLiteral("INFO - The protocol is in ms, but the time course has no TR to convert it.");
            return false;
        }
        // The conversion works on a copy, so the caller's protocol stays in milliseconds.
        ProtocolState copy = protocol;
        convertProtocolResolution(copy, tr, 1);
        out = copy.conditions;
        return true;
    }
    out = protocol.conditions;
    return true;
}
