/*
 * Computes mosaic grid sizes, cleans near-integer values out of matrices and scanner positions in
 * place, and moves the position file that accompanies a VMR project. The numeric functions keep no
 * state and work only on their arguments. The file move builds both names with the same helper,
 * tries a rename first and falls back to copying the bytes.
 */
#include "document/document_core_ops.h"

#include "foundation/regular_file.h"

#include "foundation/path_helpers.h"
#include "foundation/feedback.h"
#include "foundation/safe_write.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

MosaicGrid defaultMosaicLayout(int nrOfSlices)
{
    MosaicGrid layout;
    // Zero or negative counts give s == r == 0, so the square branch returns a 0 x 0 grid before
    // the division by r.
    const double s = std::sqrt(static_cast<double>(nrOfSlices > 0 ? nrOfSlices : 0));
    const double r = std::floor(s);
    layout.rows = static_cast<int>(r);
    if (s == r) {
        layout.columns = layout.rows;
        return layout;
    }
    // For 10 slices r is 3 and 10 / 3 = 3.33 rounds up to 4 columns, so 3 x 4 cells hold them all.
    double c = nrOfSlices / r;
    if (c != std::floor(c))
        c = std::floor(c + 1.0);
    layout.columns = static_cast<int>(c);
    return layout;
}

void roundRotationToZeroAndOne(C3dMatrix& m)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float& v = m(r, c);
            // Exactly 0.5 or -0.5 becomes 0, as both comparisons are strict.
            v = v > 0.5f ? 1.0f : (v < -0.5f ? -1.0f : 0.0f);
        }
    }
}

void snapMatrixToZeroAndOne(C3dMatrix& m)
{
    constexpr double kEps = 0.000001;
    for (float& f : m.m) {
        double v = f;
        if (std::fabs(v) < kEps)
            v = 0.0;
        if (std::fabs(v - 1.0) < kEps)
            v = 1.0;
        if (std::fabs(v + 1.0) < kEps)
            v = -1.0;
        f = static_cast<float>(v);
    }
}

void zeroSmallPositionValues(std::array<double, 17>& params, float& sliceGap)
{
    constexpr double kEps = 0.000001;
    for (size_t i = 0; i < params.size(); ++i) {
        if (i >= 6 && i <= 8)
            continue;   // numbers 7 to 9 stay as they are
        if (std::fabs(params[i]) < kEps)
            params[i] = 0.0;
    }
    if (std::fabs(sliceGap) < kEps)
        sliceGap = 0.0f;
}

QString vmrPositionFileName(const QString& projectFileName)
{
    return removeExtension(projectFileName) + QStringLiteral("_VMR.pos");
}

void renameVMRPositionFile(const QString& oldProjectFile, const QString& newProjectFile)
{
    const QString oldPos = vmrPositionFileName(oldProjectFile);
    const QString newPos = vmrPositionFileName(newProjectFile);
    QFile oldFile(oldPos);
    if (!openRegularFile(oldFile))
        return;
    // Without this test the copy path could write the file and then remove it as the old one.
    if (QFileInfo::exists(newPos) &&
        QFileInfo(oldPos).canonicalFilePath() == QFileInfo(newPos).canonicalFilePath())
        return;   // both names lead to one file
    // One step on one file system; onto another, a safe copy beside the new
    // name and the old file removed. A target that is no regular file stays.
    QString why;
    if (renameOverSafely(oldPos, newPos, why))
        return;
    const QByteArray bytes = oldFile.readAll();
    oldFile.close();
    if (!checkReplaceableTarget(newPos, why) || oldFile.error() != QFileDevice::NoError ||
        !saveBytesSafely(newPos, bytes, why)) {
        showWarningMessageBox(QStringLiteral("WARNING: The position file \"%1\" stays where it was: %2").arg(oldPos, why));
        return;
    }
    // Reached only after the new file was saved, so a failed save keeps the old one.
    QFile::remove(oldPos);
}
