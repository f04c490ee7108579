/*
 * Works out what the diffusion dialogs show and pass on: which controls are on, file names,
 * thresholds and table contents. The functions keep no state and touch no widgets; each turns its
 * arguments into a result.
 */
#include "diffusion/dialogs/diffusion_dialog_values.h"

#include "diffusion/diffusion_state.h"
#include "diffusion/grb_file.h"
#include "foundation/path_helpers.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

VDWAnalysisEnabling vdwAnalysisEnabling(bool byReference, bool dataInMemory, bool vdwLinked, bool hasTensors)
{
    VDWAnalysisEnabling e;
    // Data that is not in memory forces the reference choice, whatever the user picked, so exactly
    // one of the two options is on.
    e.referenceOn = byReference || !dataInMemory;
    e.inMemoryOn = !e.referenceOn;
    e.estimate = vdwLinked;
    e.tensorActions = hasTensors;
    return e;
}

QString proposedDDTName(const QString& text, const QString& currentDir)
{
    if (text.isEmpty())
        return currentDir;
    // The folder is joined without a separator, so currentDir has to end with a slash.
    if (!text.contains(QLatin1Char('/')))
        return currentDir + text;
    return text;
}

QString tensorFileNameFor(const QString& dataFile, const QString& fallback)
{
    const QFileInfo info(dataFile);
    if (dataFile.isEmpty() || info.completeBaseName().isEmpty() || info.fileName().startsWith(QLatin1String("untitled")))
        return fallback;
    // A bare file name stays without a folder, as path() would return "." for it.
    // "/data/S1.run.vdw" becomes "/data/S1.run.ddt", since only the last suffix is replaced.
    const QString folder = dataFile.contains(QLatin1Char('/')) ? info.path() + QLatin1Char('/') : QString();
    return folder + info.completeBaseName() + QStringLiteral(".ddt");
}

int estimationThreshold(bool intensityMasking, int value)
{
    // With masking off, -1 takes the place of the entered value.
    return intensityMasking ? value : -1;
}

QString withFileExtension(const QString& name, const QString& ext)
{
    // The extension is given without its dot: "grad" with "grb" becomes "grad.grb".
    return getExtension(name) == ext ? name : name + QLatin1Char('.') + ext;
}

float gradientCellValue(const QString& text)
{
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    // toFloat accepts "inf" and "nan" as numbers, hence the extra test.
    return ok && std::isfinite(v) ? v : 0.0f;
}

std::vector<QStringList> gradientTableTexts(const std::vector<GradientDirection>& directions,
                                            const std::vector<float>& bValues, int n)
{
    std::vector<QStringList> rows;
    const bool table = !directions.empty();
    for (int i = 0; i < n; ++i) {
        if (!table) {
            rows.push_back({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1000")});
            continue;
        }
        // A table shorter than n is padded with a default direction and b value 0; the 1000 rows
        // appear only when there is no table at all.
        const GradientDirection g = size_t(i) < directions.size() ? directions[size_t(i)] : GradientDirection{};
        const float b = size_t(i) < bValues.size() ? bValues[size_t(i)] : 0.0f;
        rows.push_back({QString::fromLatin1(grbNumber(g.x)), QString::fromLatin1(grbNumber(g.y)),
                        QString::fromLatin1(grbNumber(g.z)), QString::fromLatin1(grbNumber(b))});
    }
    return rows;
}

std::vector<int> bValueRangeRows(int fromVolume, int toVolume, int rows)
{
    std::vector<int> out;
    // Turns an inclusive 1-based volume range into 0-based rows, clipped to the table: volumes 8
    // to 20 with 10 rows give 7, 8 and 9. A reversed range gives none.
    for (int r = std::max(0, fromVolume - 1); r <= std::min(toVolume - 1, rows - 1); ++r)
        out.push_back(r);
    return out;
}

QString vdwResolutionText(int resolution)
{
    if (resolution >= 1 && resolution <= 3)
        return QStringLiteral("%1x%1x%1").arg(resolution);
    return {};
}
