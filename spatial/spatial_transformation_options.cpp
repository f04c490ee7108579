/*
 * Carries the settings of the two transformation option windows from the document into the window
 * and back, and checks voxel sizes typed as text. The preset folds the separate interpolation
 * switches into one choice and splits the proposed path into folder and name; the read-back does
 * the reverse and joins the path again. Cube size, volume and direction travel in the choice alone
 * and are not written to the state. The voxel-size functions are independent of this and report
 * bad input by an empty optional.
 */
#include "spatial/spatial_transformation_options.h"

#include "spatial/transformation_state.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

int normalizedTransformCubeSize(int size)
{
    return (size == 384 || size == 512 || size == 1024) ? size : 256;
}

SpatialTransformationChoice presetSpatialTransformationChoice(const TransformationState& state, int framingCubeDim,
                                                              bool secondaryLoaded, bool forMaps,
                                                              const QString& proposedOutputFile)
{
    SpatialTransformationChoice c;
    // Local copies: presetting must not change the document, which gets its new switches in the
    // read-back.
    bool trilinear = state.trilinearInterpolation;
    bool cubic = state.cubicSplineInterpolation;
    if (forMaps && cubic) {   // the map window has no cubic spline
        cubic = false;
        trilinear = true;
    }
    // Later switches win, as checking them one after the other would.
    if (state.sincInterpolation > 0)
        c.interpolation = TransformInterpolation::Sinc;
    else if (cubic)
        c.interpolation = TransformInterpolation::CubicSpline;
    else if (trilinear)
        c.interpolation = TransformInterpolation::Trilinear;
    // Passed on as stored, without a range check here.
    c.sincRadius = state.sincKernelSize;
    c.cubeSize = normalizedTransformCubeSize(framingCubeDim);
    c.volume = 1;
    c.backward = false;
    c.secondaryAvailable = !forMaps && secondaryLoaded;
    // With no proposal both fields stay empty, and the read-back returns no path unless a name is
    // entered.
    if (!proposedOutputFile.isEmpty()) {
        const QFileInfo info(proposedOutputFile);
        c.folder = QDir::toNativeSeparators(info.absolutePath());
        c.fileName = info.fileName();
    }
    return c;
}

QString readBackSpatialTransformationChoice(const SpatialTransformationChoice& choice, bool forMaps,
                                            TransformationState& state)
{
    // Nearest neighbour has no switch of its own: it is all three off. The switches are written
    // before the name is checked, so they change even when an empty path is returned.
    state.trilinearInterpolation = choice.interpolation == TransformInterpolation::Trilinear;
    state.cubicSplineInterpolation = choice.interpolation == TransformInterpolation::CubicSpline;
    state.sincInterpolation = choice.interpolation == TransformInterpolation::Sinc ? 1 : 0;
    state.sincKernelSize = choice.sincRadius;

    QString name = choice.fileName;
    // A name must stay inside the chosen folder.
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains('\\'))
        return {};
    const QString ext = forMaps ? QStringLiteral("vmp") : QStringLiteral("vmr");
    // Only the text after the last dot counts: "brain.v2" becomes "brain.v2.vmr", while
    // "brain.VMR" stays as it is.
    if (QFileInfo(name).suffix().toLower() != ext)
        name += '.' + ext;
    return QDir(QDir::fromNativeSeparators(choice.folder)).filePath(name);
}

std::optional<float> positiveVoxelSize(const QString& text)
{
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    if (!ok || !std::isfinite(v) || !(v > 0.0f))
        return std::nullopt;
    return v;
}

std::optional<std::array<float, 3>> isoVoxelScales(const std::array<QString, 3>& source,
                                                    const std::array<QString, 3>& target)
{
    std::array<float, 3> s{}, t{};
    for (size_t i = 0; i < 3; ++i) {
        const auto sv = positiveVoxelSize(source[i]);
        const auto tv = positiveVoxelSize(target[i]);
        if (!sv || !tv)
            return std::nullopt;
        s[i] = *sv;
        t[i] = *tv;
    }
    // Source sizes 1, 2, 4 with target sizes 1, 1, 1 give X = 256 / 2 = 128, Y = 256 / 4 = 64 and
    // Z = 256 / 1 = 256.
    const std::array<float, 3> scales{256.0f * t[0] / s[1], 256.0f * t[1] / s[2], 256.0f * t[2] / s[0]};
    // Two valid sizes can still give a quotient that overflows to infinity or underflows to 0.
    for (float v : scales)
        if (!std::isfinite(v) || !(v > 0.0f))
            return std::nullopt;
    return scales;
}
