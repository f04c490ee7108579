/*
 * Computes names, presets, run parameters and a window position for cortex-based alignment from
 * plain values. The name functions build on one another's suffixes: a folded sphere ends in
 * "_SPH.srf", its curvature maps in "_SPH_CURVATURE.smp", and alignedSphereName() recognises that
 * ending again. A suffix changed in one of them must therefore be changed in the others.
 * writeRunParameters() is the function here that alters an object of the caller, and it leaves
 * some fields untouched depending on the run.
 */
#include "surface/alignment/alignment_rules.h"

#include "foundation/path_helpers.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString baseNameOf(const QString& path)
{
    return removeExtension(getFileNameFromFullFileName(path));
}

}  // namespace

QString distortionCorrectedSphereName(const QString& meshFileName)
{
    QString name = getFileNameFromFullFileName(meshFileName);
    // The known endings are tested before the general case, so "s1_RECOSM.srf" gives
    // "s1_SPHERE.srf" and not "s1_RECOSM_SPHERE.srf".
    if (name.endsWith(QStringLiteral("_RECOSM.srf")))
        name.remove(QStringLiteral("_RECOSM.srf"));
    else if (name.endsWith(QStringLiteral("_SPHERE.srf")))
        name.remove(QStringLiteral("_SPHERE.srf"));
    else
        name = removeExtension(name);
    return name + QStringLiteral("_SPHERE.srf");
}

QString sphereMappingName(const QString& cortexSphereFileName, bool lowResolution)
{
    return baseNameOf(cortexSphereFileName) + (lowResolution ? QStringLiteral("_LORES") : QString());
}

QString foldedStandardSphereName(const QString& foldedMeshFileName, bool lowResolution)
{
    return removeExtension(foldedMeshFileName) + (lowResolution ? QStringLiteral("_LORES") : QString()) +
           QStringLiteral("_SPH.srf");
}

QString sphereCurvatureMapsName(const QString& foldedSphereFileName)
{
    return removeExtension(foldedSphereFileName) + QStringLiteral("_CURVATURE.smp");
}

QString alignedSphereName(const QString& sourceSmpFileName)
{
    // Upper-casing comes first so that the endings below match whatever the case of the file name.
    QString name = baseNameOf(sourceSmpFileName).toUpper();
    // The longer ending must come first, because such a name also ends in the shorter one.
    // "s1_LH_RECOSM_SPH_CURVATURE.smp" gives "S1_LH_SPH_ALIGNED.srf"; in the other order "_RECOSM"
    // would stay in the name.
    for (const QString end : {QStringLiteral("_RECOSM_SPH_CURVATURE"), QStringLiteral("_SPH_CURVATURE")})
        if (name.endsWith(end))
            return name.remove(end) + QStringLiteral("_SPH_ALIGNED.srf");
    return name + QStringLiteral("_ALIGNED.srf");
}

QString withRequiredExtension(const QString& name, const QString& extension)
{
    return getExtension(name) == extension.toLower() ? name : name + QLatin1Char('.') + extension;
}

bool meshHasOwnFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    // A bare name such as "untitled.srf" fails isAbsolute(), even if a file of that name lies in
    // the working directory.
    return !fileName.isEmpty() && info.isAbsolute() && info.isFile();
}

std::pair<QString, QString> groupListRow(const QString& smpPath)
{
    const QString file = getFileNameFromFullFileName(smpPath);
    return {file, removeExtension(file) + QStringLiteral(".srf")};
}

QString targetMapComboText(int map)
{
    static const char* const suffixes[] = {"0", "5", "20", "60"};
    // Map numbers start at 1 and the table at 0: map 2 reads suffixes[1], "5". The range check
    // keeps other numbers from reading outside the table.
    const QString suffix = map >= 1 && map <= 4 ? QString::fromLatin1(suffixes[map - 1]) : QString();
    return QStringLiteral("PMP %1, Curvature, sm%2").arg(map).arg(suffix);
}

int wrapTargetMap(int value, int count)
{
    // With a count of 4, the value 0 gives 4 and the value 5 gives 1.
    if (value < 1)
        return count;
    if (value > count)
        return 1;
    return value;
}

std::optional<AlignmentPreset> targetMapPreset(int map)
{
    // 0.9 and 0.7 as single-precision values, as the controls receive them.
    switch (map) {
    case 1: return AlignmentPreset{1.0, 100};
    case 2: return AlignmentPreset{double(0.9f), 300};
    case 3: return AlignmentPreset{double(0.7f), 450};
    case 4: return AlignmentPreset{0.5, 600};
    default: return std::nullopt;
    }
}

void writeRunParameters(AlignmentRun run, const MorphRunValues& v, MorphingParameters& p)
{
    const bool morph = run == AlignmentRun::MorphToSphere, correct = run == AlignmentRun::CorrectDistortion;
    const bool vertices = run == AlignmentRun::SetStdSphereVertices, align = run == AlignmentRun::Align;
    // Setting the standard sphere vertices is a short smoothing run with fixed values; the
    // dialog's iteration count is ignored for it.
    p.nrOfMorphingIterations = vertices ? 5 : v.iterations;
    p.smoothingForce = vertices ? 0.1f : 0.8f;
    p.surfaceFindingForce = 0;
    p.distortionReductionForce = float(morph || correct ? v.distortionStart : 0);
    p.endDistortionReductionForce = float(morph || correct ? v.distortionEnd : 0);
    // A typed 50 is stored as 0.5. Distortion correction and the vertex run keep the sphere forces
    // of the run before, while alignment resets just the start value.
    if (morph) {
        p.sphereForce = v.sphereForceStart / 100;
        p.endSphereForce = v.sphereForceEnd / 100;
    } else if (align) {
        p.sphereForce = 0;
    }
    p.useAverageLength = morph;
    p.useReferencedMeshLengths = correct;
    p.unfoldingMode = p.inflationMode = false;
    p.smoothingMode = vertices;
    p.sphereMode = morph;
    p.sphereProjection = correct || align;
    p.alignmentMode = align;
    if (align)
        p.alignmentForce = float(v.alignmentForce);
    p.keepSurfaceAreaConstant = false;
    p.distortionCorrection = morph || correct;
    // The vertex run leaves the stop threshold, screen updates and step saving as they are in `p`.
    if (!vertices) {
        p.distortionStopThreshold = 0;
        p.screenUpdatePeriod = 20;
        p.saveSteps = v.saveSteps;
        // An interval of 0 or less becomes 1.
        p.saveStepInterval = std::max(1, v.saveStepInterval);
    }
    p.borderControl = 0;
    if (morph) {
        p.distortionPause = false;
    } else if (correct || align) {
        // Both runs get the pause period and length, but just distortion correction switches the
        // pause on.
        p.distortionPause = correct;
        p.pausePeriod = 300;
        p.pauseLength = 60;
    }
    if (morph || correct)
        p.sphereRadius = v.sphereRadius;
    if (align) {
        p.maskSelector = v.maskSelector;
        // A converged alignment level is not a cancel: the step-size stop stays off.
        p.useMaxVertexMove = false;
    }
}

QPoint alignmentDialogPosition(QPoint anchor, int frameHeight, const QRect& screen)
{
    // On a screen 1920 wide, an anchor at x = 1900 is moved to 1871, so a strip of the frame stays
    // visible.
    const int left = std::min(anchor.x(), screen.width() - 49);
    const int top = std::min(anchor.y() - frameHeight, screen.height() - 49);
    return {left, top};
}
