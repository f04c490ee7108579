#pragma once
// Where a project's voxels lie in the world against where nibabel puts a
// reference's (a pair, or dcm2niix's NIfTI of the same files): the judge of
// the pair and series tables.

#include "document/position_block.h"
#include "foundation/safe_write.h"
#include "import/headers/analyze_orientation.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// nibabel's view of a pair against a project's voxels (raw little-endian
// `kind` values, x fastest, of dims) placed by `affine` (RAS rows): the
// largest distance in mm of a pair voxel's place from the project voxel it
// falls on, the pair voxels whose value differs there (or that fall outside),
// and the pair's voxel count. The pair's own affine is nibabel's unless given.
inline const char* kPlacementJudge = R"(
import sys, warnings
import numpy as np
import nibabel as nib
warnings.simplefilter("ignore")
pair, raw, kind = sys.argv[1:4]
dims = [int(v) for v in sys.argv[4:7]]
A = np.array([float(v) for v in sys.argv[7:19]]).reshape(3, 4)
img = nib.load(pair)
S = np.array([float(v) for v in sys.argv[19:31]]).reshape(3, 4) if len(sys.argv) > 19 else img.affine[:3]
d = np.asanyarray(img.dataobj.get_unscaled()).reshape(img.shape[:3]).astype(np.int64)
p = np.fromfile(raw, dtype="<" + kind).reshape(dims[::-1]).transpose(2, 1, 0).astype(np.int64)
ijk = np.indices(d.shape).reshape(3, -1)
world = S[:, :3] @ ijk + S[:, 3:]
at = np.linalg.solve(A[:, :3], world - A[:, 3:])
near = np.rint(at).astype(np.int64)
mm = np.abs(A[:, :3] @ (at - near)).max()
inside = np.all((near >= 0) & (near < np.array(dims)[:, None]), axis=0)
got = np.where(inside, p[tuple(np.clip(near, 0, np.array(dims)[:, None] - 1))], -1)
print(float(mm), int(np.count_nonzero(got != d.ravel())), int(d.size))
)";

// The RAS place of a project's voxels: from its position record as DICOM
// places a stack (centres of the first and last slice, row and column
// directions, in patient coordinates), else the program's own axes about
// the volume's centre (posterior, inferior, left).
inline AnalyzeAffine projectAffine(const PositionBlock& p, const std::array<int, 3>& dims, const std::array<double, 3>& size)
{
    AnalyzeAffine a{};
    if (p.PosInfosVerified == 0) {
        const int rowOf[3] = {1, 2, 0};
        for (int k = 0; k < 3; ++k) {
            a[size_t(rowOf[k] * 4 + k)] = -size[size_t(k)];
            a[size_t(rowOf[k] * 4 + 3)] = size[size_t(k)] * (dims[size_t(k)] - 1) * 0.5;
        }
        return a;
    }
    const double first[3] = {p.Slice1CenterX, p.Slice1CenterY, p.Slice1CenterZ};
    const double last[3] = {p.SliceNCenterX, p.SliceNCenterY, p.SliceNCenterZ};
    const double r[3] = {p.RowDirX, p.RowDirY, p.RowDirZ}, c[3] = {p.ColDirX, p.ColDirY, p.ColDirZ};
    const double n[3] = {r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2], r[0] * c[1] - r[1] * c[0]};
    for (int x = 0; x < 3; ++x) {
        const double sign = x < 2 ? -1.0 : 1.0;   // patient left and posterior are minus R and A
        const double step = dims[2] > 1 ? (last[x] - first[x]) / (dims[2] - 1) : n[x] * size[2];
        a[size_t(x * 4 + 0)] = sign * r[x] * size[0];
        a[size_t(x * 4 + 1)] = sign * c[x] * size[1];
        a[size_t(x * 4 + 2)] = sign * step;
        a[size_t(x * 4 + 3)] = sign * (first[x] - (p.NCols - 1) * 0.5 * size[0] * r[x] -
                                       (p.NRows - 1) * 0.5 * size[1] * c[x]);
    }
    return a;
}

inline QStringList judgeArgs(const QString& pair, const QString& raw, const char* kind, const std::array<int, 3>& dims,
                      const AnalyzeAffine& a, const std::vector<double>& pairAffine = {})
{
    QStringList args{pair, raw, QLatin1String(kind)};
    for (const int n : dims)
        args << QString::number(n);
    for (const double v : a)
        args << QString::number(v, 'g', 17);
    for (const double v : pairAffine)
        args << QString::number(v, 'g', 17);
    return args;
}

template <typename Values>
QString saveRaw(const QString& path, const Values& v)
{
    QString why;
    EXPECT_TRUE(saveBytesSafely(path, QByteArray(reinterpret_cast<const char*>(v.data()),
                                                 qsizetype(v.size() * sizeof(v[0]))),
                                why))
        << why.toStdString();
    return path;
}
