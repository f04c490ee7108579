/*
 * Converts a spatial transformation between its nine parameters and a matrix, and builds the
 * matrix the resamplers use to find source positions for target voxels. Scales are fields of view,
 * so 256 means unscaled and the matrix holds either s/256 or 256/s depending on direction. Matrix
 * steps multiply from the right, which makes their order part of the result. Rotation orders are
 * texts such as "ZYX"; they are validated before their letters are used as axes.
 */
#include "spatial/transformation_model.h"

#include "foundation/feedback.h"

// Any letter other than X and Y turns about Z, as in angleAbout, so an order must be validated
// before its letters come here.
void rotateAboutAxis(C3dMatrix& m, QChar axis, float angle)
{
    if (axis == QLatin1Char('X'))
        m.Rotate(angle, 0.0f, 0.0f);
    else if (axis == QLatin1Char('Y'))
        m.Rotate(0.0f, angle, 0.0f);
    else
        m.Rotate(0.0f, 0.0f, angle);
}

namespace {

float angleAbout(const TrfTransformation& t, QChar axis)
{
    if (axis == QLatin1Char('X'))
        return t.rotationX;
    if (axis == QLatin1Char('Y'))
        return t.rotationY;
    return t.rotationZ;
}

// Three characters that include all three letters hold each exactly once. Lower case fails.
bool isAxisPermutation(const QString& order)
{
    return order.size() == 3 && order.contains(QLatin1Char('X')) && order.contains(QLatin1Char('Y')) &&
           order.contains(QLatin1Char('Z'));
}

// Renames each letter through from -> to (same positions).
QString renameAxes(const QString& order, const QString& from, const QString& to)
{
    if (!isAxisPermutation(order))
        return QString();
    QString out;
    // The check above guarantees that indexOf finds each letter. From "XYZ" to "YZX", the order
    // "ZYX" becomes "XZY", and the opposite call turns it back.
    for (QChar c : order)
        out.append(to[from.indexOf(c)]);
    return out;
}

}  // namespace

C3dMatrix trfMatrixFromParameters(const TrfTransformation& t, bool direct, int transformationType)
{
    C3dMatrix m;
    const bool fmrVmr = transformationType == 1;
    // Type 0, never set, is handled like type 2. Other types return the matrix as constructed.
    if (transformationType != 0 && !fmrVmr && transformationType != 2)
        return m;
    if (direct && !fmrVmr) {
        // Scales must not be 0 here, as they are divisors. A field of view of 128 gives the factor
        // 2.
        m.Scale(256.0f / t.scaleX, 256.0f / t.scaleY, 256.0f / t.scaleZ);
        m.Rotate(0.0f, 0.0f, t.rotationZ);
        m.Rotate(0.0f, t.rotationY, 0.0f);
        m.Rotate(t.rotationX, 0.0f, 0.0f);
        // Set directly in the last column, so the translation stays in plain voxels; a Translate
        // at this point would pass it through the scale and rotations.
        m(0, 3) = t.translationX;
        m(1, 3) = t.translationY;
        m(2, 3) = t.translationZ;
    } else if (direct) {
        // For type 1 the translation comes first and the scale last, with s/256 instead of 256/s.
        m.Translate(t.translationX, t.translationY, t.translationZ);
        m.Rotate(0.0f, 0.0f, t.rotationZ);
        m.Rotate(0.0f, t.rotationY, 0.0f);
        m.Rotate(t.rotationX, 0.0f, 0.0f);
        m.Scale(t.scaleX / 256.0f, t.scaleY / 256.0f, t.scaleZ / 256.0f);
    } else if (!fmrVmr) {
        m.Translate(-t.translationX, -t.translationY, -t.translationZ);
        m.Rotate(negatedAngle(t.rotationX), negatedAngle(t.rotationY), negatedAngle(t.rotationZ));
        m.Scale(t.scaleX / 256.0f, t.scaleY / 256.0f, t.scaleZ / 256.0f);
    } else {
        // The steps of the direct type 1 case from back to front: reciprocal scale, negated
        // angles, then the negated translation.
        m.Scale(256.0f / t.scaleX, 256.0f / t.scaleY, 256.0f / t.scaleZ);
        m.Rotate(negatedAngle(t.rotationX), negatedAngle(t.rotationY), negatedAngle(t.rotationZ));
        m.Translate(-t.translationX, -t.translationY, -t.translationZ);
    }
    return m;
}

void setParametersFromMatrix(TrfTransformation& t, const C3dMatrix& matrix, bool inverse, const QString& axes)
{
    float s[3], r[3], d[3];
    // The angles found here are replaced below, except in the direct case when axes is neither
    // "ZYX" nor "XYZ".
    matrix.decomposeScaleRotationTranslation(s[0], s[1], s[2], r[0], r[1], r[2], d[0], d[1], d[2]);
    // The angles come from the rotation alone: columns divided by their scales
    // (on the scaled matrix they would be wrong whenever a scale is not 1).
    C3dMatrix rotation = matrix;
    // A column with scale 0 is left undivided, which avoids a division by zero.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3 && s[c] != 0.0f; ++row)
            rotation(row, c) /= s[c];
    // Undoes the form T(-t) R(-a) S(s/256), so the signs flip and a factor of 0.5 gives the field
    // of view 128. The axes argument has no effect in this branch.
    if (inverse) {
        rotation.decomposeRotationXYZ(r[0], r[1], r[2]);
        for (int i = 0; i < 3; ++i) {
            d[i] = -d[i];
            r[i] = -r[i];
            s[i] = 256.0f * s[i];
        }
    } else {
        if (axes == QLatin1String("ZYX"))
            rotation.decomposeRotationZYX(r[0], r[1], r[2]);
        else if (axes == QLatin1String("XYZ"))
            rotation.decomposeRotationXYZ(r[0], r[1], r[2]);
        // The direct matrix holds 256/s, so a factor of 2 gives the field of view 128.
        for (float& v : s)
            v = 256.0f / v;
    }
    t.translationX = d[0];
    t.translationY = d[1];
    t.translationZ = d[2];
    t.rotationX = r[0];
    t.rotationY = r[1];
    t.rotationZ = r[2];
    t.scaleX = s[0];
    t.scaleY = s[1];
    t.scaleZ = s[2];
}

void resetTransformation(TrfTransformation& t)
{
    // Rotation order, type, slice values and file names are kept; just the nine parameters and the
    // matrix are reset.
    t.translationX = t.translationY = t.translationZ = 0.0f;
    t.rotationX = t.rotationY = t.rotationZ = 0.0f;
    t.scaleX = t.scaleY = t.scaleZ = 256.0f;
    t.trfMatrix.makeIdentity();
}

QString rotationOrderVolumeToSystem(const QString& order)
{
    return renameAxes(order, QStringLiteral("XYZ"), QStringLiteral("YZX"));
}

QString rotationOrderSystemToVolume(const QString& order)
{
    return renameAxes(order, QStringLiteral("YZX"), QStringLiteral("XYZ"));
}

QString effectiveRotationOrder(const QString& order)
{
    // An empty or lower-case order falls back too, so the letters used for resampling are always
    // valid axes.
    return isAxisPermutation(order) ? order : QStringLiteral("ZYX");
}

C3dMatrix resamplingMatrixFromParameters(const TrfTransformation& t, bool inverse)
{
    const QString order = effectiveRotationOrder(t.orderOfRotations);
    C3dMatrix m;
    if (!inverse) {
        m.Translate(-t.translationX, -t.translationY, -t.translationZ);
        // The order "ZYX" turns about Z, then Y, then X, each by the negated angle.
        for (int i = 0; i < 3; ++i)
            rotateAboutAxis(m, order[i], negatedAngle(angleAbout(t, order[i])));
        m.Scale(t.scaleX / 256.0f, t.scaleY / 256.0f, t.scaleZ / 256.0f);
    } else {
        m.Scale(256.0f / t.scaleX, 256.0f / t.scaleY, 256.0f / t.scaleZ);
        // Runs the order backwards with the plain angles, because undoing a chain of rotations
        // starts with the last. For "ZYX" that is X, Y, Z; keeping the forward order would give a
        // different matrix once two angles are non-zero.
        for (int i = 2; i >= 0; --i)
            rotateAboutAxis(m, order[i], angleAbout(t, order[i]));
        m.Translate(t.translationX, t.translationY, t.translationZ);
    }
    return m;
}

void logResamplingMatrix(const C3dMatrix& m, const QString& name)
{
    m.log(QStringLiteral("Spatial transformation matrix (%1):").arg(name));
    float s[3], r[3], t[3];
    // These are the matrix's own factors, angles and shifts, not the document's parameters: a
    // field of view of 128 in a non-inverse matrix is logged as the scale 0.5.
    m.decomposeScaleRotationTranslation(s[0], s[1], s[2], r[0], r[1], r[2], t[0], t[1], t[2]);
    const auto g = [](float v) { return QString::number(double(v), 'g', 6); };
    appendLogLine(QStringLiteral(" "));
    appendLogLine(QStringLiteral("// Decomposed transformation matrix (internal CX axes): "));
    appendLogLine(QStringLiteral("// sx=%1 sy=%2 sz=%3  rx=%4 ry=%5 rz=%6  tx=%7 ty=%8 tz=%9")
                      .arg(g(s[0]), g(s[1]), g(s[2]), g(r[0]), g(r[1]), g(r[2]), g(t[0]), g(t[1]), g(t[2])));
    appendLogLine(QStringLiteral("//"));
}
