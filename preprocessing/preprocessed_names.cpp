/*
 * Builds the file names and prefixes of preprocessed data by appending a short tag for each step,
 * and checks names given for outputs. The chained form takes one set of option values and adds the
 * tags of all chosen steps in a fixed order, while the single-step form adds one tag that the
 * caller has made with a part function. Both forms share the helpers that cut an extension or a
 * trailing dash.
 */
#include "preprocessing/preprocessed_names.h"

#include "foundation/string_helpers.h"


namespace {

// A width such as %4.1f pads 2.8 with a blank in front; removeBlanks keeps that blank out of the
// file name.
QString formatted(const char* format, double value)
{
    return removeBlanks(QString::asprintf(format, value));
}

QString withoutLastExtension(const QString& name)
{
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot >= 0 ? name.left(dot) : name;
}

QString withoutTrailingDash(const QString& prefix)
{
    return prefix.endsWith(QLatin1Char('-')) ? prefix.left(prefix.size() - 1) : prefix;
}

struct Chain {
    QString p;
    QString n;
    bool format1 = false;

    // In format 1 the dash moves to the end: "run-" plus "_SCLA" gives "run_SCLA-", and the next
    // part replaces that dash again. In other formats the part is simply appended. The name gets a
    // new ".fmr" each time, so the next cut hits that dot and not one inside a part such as
    // "SS4.00mm".
    void add(const QString& part)
    {
        if (part.isEmpty())
            return;
        p = format1 ? withoutTrailingDash(p) + part + QLatin1Char('-') : p + part;
        n = withoutLastExtension(n) + part + QStringLiteral(".fmr");
    }
};

QString sliceTimingChainPart(const FMRPreprocessingValues& v)
{
    QString part = v.sliceInterpolation == 2 ? QStringLiteral("_SCS")
                 : v.sliceInterpolation == 1 ? QStringLiteral("_SCC")
                                             : QStringLiteral("_SCL");
    if (v.ascending)
        part += QLatin1Char('A');
    if (v.descending)
        part += QLatin1Char('D');
    // The test for interleaved2 comes first, so it wins when both flags are set: linear, ascending
    // and interleaved2 give "_SCLAI2".
    if (v.interleaved2)
        part += QStringLiteral("I2");
    else if (v.interleaved)
        part += QLatin1Char('I');
    return part;
}

QString spatialChainPart(const FMRPreprocessingValues& v)
{
    QString part = v.spaceDomain ? QStringLiteral("_SD") : QStringLiteral("_FD");
    part += v.threeD ? QStringLiteral("3D") : QStringLiteral("2D");
    part += formatted(v.spatialInMm ? "SS%4.2fmm" : "SS%4.2fpx", v.spatialFWHM);
    return part;
}

}  // namespace

QString temporalFilteringPart(int hpfType, const FMRPreprocessingValues& v)
{
    QString part;
    // High-pass type 1 carries the trend tag whether or not linearTrend is set; with types 2 and 3
    // linearTrend leaves no trace in the name.
    if ((v.linearTrend && !v.highPass) || (v.highPass && hpfType == 1))
        part += QStringLiteral("_LTR");
    if (v.highPass) {
        if (hpfType == 1) {
            if (v.highPassUnit == 2)
                part += formatted("_THPFFT%6.4fHz", v.highPassValue);
            else if (v.highPassUnit == 3)
                part += formatted("_THPFFT%6.4fcp", v.highPassValue);
            else
                part += QStringLiteral("_THPFFT%1c").arg(roundedHalfUpInt(v.highPassValue));
        } else if (hpfType == 2) {
            // The "%1c" is Qt's placeholder %1 followed by the letter c, not a printf format: 3
            // gives "_THPGLMF3c".
            part += QStringLiteral("_THPGLMF%1c").arg(truncatedInt(v.highPassValue));
        } else if (hpfType == 3) {
            part += QStringLiteral("_THPGLMDCT%1b").arg(truncatedInt(v.highPassValue));
        }
    }
    if (v.gaussTemporal)
        part += QStringLiteral("_TD") + formatted(v.temporalInSecs ? "TS%4.1fs" : "TS%4.1fdp", v.temporalFWHM);
    return part;
}

PreprocessedNames chainedPreprocessedNames(const QString& prefix, const QString& fileTitle, int dataStorageFormat,
                                           int hpfType, const FMRPreprocessingValues& v)
{
    // Slice timing (linear, ascending) and motion correction 0 turn "run-" and "run.fmr" into
    // "run_SCLA_3DMCT-" and "run_SCLA_3DMCT.fmr" in format 1. With no step chosen both come back
    // unchanged.
    Chain c{prefix, fileTitle, dataStorageFormat == 1};
    if (v.meanIntensity)
        c.add(QStringLiteral("_MIA"));
    if (v.sliceTiming)
        c.add(sliceTimingChainPart(v));
    if (v.motionCorrection)
        c.add(motionCorrectionPart(v.mcInterpolation));
    if (v.spatial)
        c.add(spatialChainPart(v));
    if (v.temporal)
        c.add(temporalFilteringPart(hpfType, v));
    return {c.p, c.n};
}

PreprocessedNames singleStepNames(const QString& prefix, const QString& fileTitle, const QString& part,
                                  bool cutAtLastDot)
{
    PreprocessedNames names;
    // Without cutAtLastDot the last four characters go whatever they are, so the title must end in
    // a dot and three letters.
    const QString title = cutAtLastDot ? withoutLastExtension(fileTitle) : fileTitle.left(fileTitle.size() - 4);
    names.fmrFileName = title + part + QStringLiteral(".fmr");
    // Only a trailing "-" goes: "run-1" and "run-2" keep apart.
    names.prefix = withoutTrailingDash(prefix) + part + QLatin1Char('-');
    return names;
}

QString motionCorrectionPart(int interpolation)
{
    if (interpolation <= 0)
        return QStringLiteral("_3DMCT");
    return interpolation == 1 ? QStringLiteral("_3DMCTS") : QStringLiteral("_3DMCS");
}

QString spatialSmoothingPart(bool spaceDomain, bool threeD, float fwhm, const QString& unit)
{
    QString part = spaceDomain ? QStringLiteral("_SD") : QStringLiteral("_FD");
    part += threeD ? QStringLiteral("3D") : QStringLiteral("2D");
    // Just these two spellings count as millimetres; any other unit text is written as px.
    const bool mm = unit == QLatin1String("mm") || unit == QLatin1String("MM");
    part += formatted(mm ? "SS%4.2fmm" : "SS%4.2fpx", fwhm);
    return part;
}

QString linearTrendPart()
{
    return QStringLiteral("_LTR");
}

QString highPassPart(float value, const QString& unit)
{
    // Units are compared exactly, and what matches neither pair is written as cp. Unlike
    // temporalFilteringPart, the tag is plain "_THP" and has two decimals, so 0.01 Hz gives
    // "_LTR_THP0.01Hz".
    if (unit == QLatin1String("cycles") || unit == QLatin1String("CYCLES"))
        return QStringLiteral("_LTR_THP%1c").arg(roundedHalfUpInt(value));
    if (unit == QLatin1String("Hz") || unit == QLatin1String("HZ"))
        return formatted("_LTR_THP%4.2fHz", value);
    return formatted("_LTR_THP%4.2fcp", value);
}

QString sliceTimingPart(int sliceOrder, int interpolation)
{
    QString part = interpolation == 2 ? QStringLiteral("_SCS")
                 : interpolation == 1 ? QStringLiteral("_SCC")
                                      : QStringLiteral("_SCL");
    // The tens of sliceOrder choose the direction and the units the interleaving: 1 gives "AI", 12
    // gives "DI2". Other codes add no letters.
    if (sliceOrder == 0 || sliceOrder == 1 || sliceOrder == 2)
        part += QLatin1Char('A');
    if (sliceOrder == 10 || sliceOrder == 11 || sliceOrder == 12)
        part += QLatin1Char('D');
    if (sliceOrder == 2 || sliceOrder == 12)
        part += QStringLiteral("I2");
    if (sliceOrder == 1 || sliceOrder == 11)
        part += QLatin1Char('I');
    return part;
}

QString temporalSmoothingPart(bool timeDomain, float fwhm, const QString& unit)
{
    QString part = timeDomain ? QStringLiteral("_TD") : QStringLiteral("_FD");
    // Only the first letter of the unit counts, and it must be a small s: "secs" with 2.8 gives
    // "TS2.8s".
    part += formatted(unit.startsWith(QLatin1Char('s')) ? "TS%4.1fs" : "TS%4.1fdp", fwhm);
    return part;
}

bool checkOutputName(const QString& name, QString& why)
{
    if (name.trimmed().isEmpty()) {
        why = QStringLiteral("ERROR: The output name is empty.");
        return false;
    }
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        why = QStringLiteral("ERROR: The output name \"%1\" must not contain a folder separator.").arg(name);
        return false;
    }
    // Two dots are refused anywhere in the name, so "run..1" fails too. The first rule broken sets
    // why; a name that passes leaves it as it was.
    if (name.contains(QStringLiteral(".."))) {
        why = QStringLiteral("ERROR: The output name \"%1\" must not contain \"..\".").arg(name);
        return false;
    }
    return true;
}
