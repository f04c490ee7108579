// Bias-field correction of the 16-bit volume: the fitted Legendre
// coefficients against numpy's least squares over the same white-matter
// samples, what each model makes of a voxel that equals the field, the field
// shown as a byte volume, and the refusals that change nothing.
#include "anatomy/bias_field.h"

#include "document/cerebrix_zn_doc.h"
#include "document/v16_file.h"
#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kX = 20, kY = 14, kZ = 9;   // anisotropic, z not even

float coord(int i, int dim) { return (float(i) - float(dim) / 2.0f) / (float(dim) / 2.0f); }

// A smooth field of degree 2 in the log, times 1000.
double fieldAt(int x, int y, int z)
{
    const double u = coord(x, kX), v = coord(y, kY), w = coord(z, kZ);
    return 1000.0 * std::exp(0.3 * u - 0.2 * v + 0.1 * w + 0.15 * u * v - 0.1 * w * w);
}

struct Volumes {
    std::vector<unsigned char> vmr;
    std::vector<std::uint16_t> v16;
};

// White matter everywhere except a band at y = 0 (label 100) and one voxel of value 0.
Volumes volumes()
{
    Volumes v;
    v.vmr.assign(size_t(kX * kY * kZ), kWhiteMatterLabel);
    v.v16.resize(v.vmr.size());
    for (int z = 0; z < kZ; ++z)
        for (int y = 0; y < kY; ++y)
            for (int x = 0; x < kX; ++x) {
                const size_t i = size_t((z * kY + y) * kX + x);
                v.v16[i] = std::uint16_t(std::lround(fieldAt(x, y, z)));
                if (y == 0)
                    v.vmr[i] = 100;
            }
    v.v16[size_t((2 * kY + 2) * kX + 2)] = 0;   // a sample without logarithm
    return v;
}

}   // namespace

TEST(BiasField, CoefficientsMatchNumpyOverTheSameSamples)
{
    const Volumes v = volumes();
    QTemporaryDir tmp;
    const QString v16Path = tmp.filePath(QStringLiteral("v.v16"));
    QString why;
    ASSERT_TRUE(writeV16File(v16Path, v.v16.data(), kX, kY, kZ, why));
    QFile labels(tmp.filePath(QStringLiteral("labels.raw")));
    ASSERT_TRUE(labels.open(QIODevice::WriteOnly));
    labels.write(reinterpret_cast<const char*>(v.vmr.data()), qint64(v.vmr.size()));
    labels.close();
    // Rows: the order and how far a coefficient may lie from numpy's; order 4
    // (35 products) is solved in double, as numpy, to the float samples' grain.
    for (const auto& [order, tolerance] : {std::pair{2, 2e-4}, std::pair{4, 1e-6}}) {
        SCOPED_TRACE(order);
        BiasFieldResult fit;
        ASSERT_TRUE(fitBiasField16({v.vmr.data(), v.v16.data(), kX, kY, kZ}, {order, true, false}, fit, why))
            << why.toStdString();
        const size_t ma = size_t(biasFieldBasisCount(order));
        ASSERT_EQ(fit.coefficients.size(), ma);
        const auto ref = referenceNumbers(QStringLiteral(R"(
import sys, numpy as np
from numpy.polynomial import legendre as L
raw = open(sys.argv[1], "rb").read()
dx, dy, dz = np.frombuffer(raw[:6], "<i2")
v16 = np.frombuffer(raw[6:], "<u2").reshape(dz, dy, dx).astype(np.float64)
lab = np.fromfile(sys.argv[2], np.uint8).reshape(dz, dy, dx)
D = int(sys.argv[3])
step_z = 1 if dz < 128 else 2
rows, ys, total = [], [], 0.0
def P(k, t):
    c = np.zeros(k + 1); c[k] = 1
    return L.legval(t, c)
for z in range(0, dz, step_z):
    for y in range(0, dy, 2):
        for x in range(0, dx, 2):
            if lab[z, y, x] != 240 or v16[z, y, x] == 0:
                continue
            u, v, w = [(np.float32(i) - np.float32(d) / 2) / (np.float32(d) / 2) for i, d in ((x, dx), (y, dy), (z, dz))]
            rows.append([P(p, u) * P(q, v) * P(r, w) for p in range(D + 1) for q in range(D + 1 - p)
                         for r in range(D + 1 - p - q)])
            ys.append(np.log(v16[z, y, x]))
            total += v16[z, y, x]
a = np.linalg.lstsq(np.array(rows), np.array(ys), rcond=None)[0]
print(*a, total / len(ys))
)"),
                                          {v16Path, labels.fileName(), QString::number(order)});
        ASSERT_EQ(ref.size(), ma + 1);
        for (size_t j = 0; j < ma; ++j)
            EXPECT_NEAR(fit.coefficients[j], ref[j], tolerance) << j;
        EXPECT_NEAR(fit.meanWhiteMatter, ref[ma], 1e-2);
        for (float e : fit.errors)
            EXPECT_TRUE(std::isfinite(e) && e >= 0.0f);
        // The log field is of degree 2: the u*v term is recovered (p = 1, q = 1, r = 0 is the ninth).
        if (order == 2) {
            EXPECT_NEAR(fit.coefficients[8], 0.15, 2e-3);
        }
    }
}

TEST(BiasField, EachModelMapsTheFieldToItsConstant)
{
    const Volumes v = volumes();
    QString why;
    BiasFieldResult mult, add;
    ASSERT_TRUE(fitBiasField16({v.vmr.data(), v.v16.data(), kX, kY, kZ}, {2, true, false}, mult, why));
    ASSERT_TRUE(fitBiasField16({v.vmr.data(), v.v16.data(), kX, kY, kZ}, {2, false, false}, add, why));
    // A voxel whose value equals the field becomes the mean (multiplicative)
    // or 10000 (additive); the rounding of the stored values allows 1 or 2.
    for (size_t i : {size_t(kX + 3), size_t(400), v.v16.size() - 1}) {
        EXPECT_NEAR(mult.corrected[i], mult.meanWhiteMatter, 2.0) << i;
        EXPECT_NEAR(add.corrected[i], 10000, 2.0) << i;
    }
    EXPECT_EQ(mult.corrected[size_t((2 * kY + 2) * kX + 2)], 0);
    EXPECT_TRUE(mult.fieldVolume.empty());

    // One slice: every product in w is the one without it, left out; the
    // field is still found.
    const size_t slice = size_t(4 * kX * kY);
    BiasFieldResult flat;
    ASSERT_TRUE(fitBiasField16({v.vmr.data() + slice, v.v16.data() + slice, kX, kY, 1}, {2, true, false}, flat, why))
        << why.toStdString();
    for (size_t i : {size_t(kX + 3), size_t(150), size_t(kX * kY - 1)})
        EXPECT_NEAR(flat.corrected[i], flat.meanWhiteMatter, 2.0) << i;
}

TEST(BiasField, TheFieldVolumeSpansZeroTo225)
{
    Volumes v = volumes();
    BiasFieldResult fit;
    QString why;
    ASSERT_TRUE(fitBiasField16({v.vmr.data(), v.v16.data(), kX, kY, kZ}, {2, true, true}, fit, why));
    ASSERT_EQ(fit.fieldVolume.size(), v.v16.size());
    const auto [lo, hi] = std::minmax_element(fit.fieldVolume.begin(), fit.fieldVolume.end());
    EXPECT_EQ(*lo, 0);
    EXPECT_EQ(*hi, 225);

    // A field spanning fewer than 225 values: its largest value at 225, 225 below it at 0.
    std::fill(v.v16.begin(), v.v16.end(), std::uint16_t(500));
    ASSERT_TRUE(fitBiasField16({v.vmr.data(), v.v16.data(), kX, kY, kZ}, {1, true, true}, fit, why));
    EXPECT_EQ(fit.coefficients.size(), 4u);
    const auto [flatLo, flatHi] = std::minmax_element(fit.fieldVolume.begin(), fit.fieldVolume.end());
    EXPECT_EQ(*flatHi, 225);
    EXPECT_GE(*flatLo, 223);
}

TEST(BiasField, WithoutWhiteMatterNothingChanges)
{
    Volumes v = volumes();
    std::fill(v.vmr.begin(), v.vmr.end(), 100);
    BiasFieldResult fit;
    fit.meanWhiteMatter = -1.0f;
    QString why;
    EXPECT_FALSE(fitBiasField16({v.vmr.data(), v.v16.data(), kX, kY, kZ}, {3, true, false}, fit, why));
    EXPECT_TRUE(why.contains(QStringLiteral("No segmentation specified")));
    EXPECT_EQ(fit.meanWhiteMatter, -1.0f);

    // Through the document: the warning, and neither volume changes.
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.ResolutionX = kX, doc.ResolutionY = kY, doc.DimZ = kZ;
    doc.VMRData = v.vmr;
    doc.V16Data.assign(v.v16.begin(), v.v16.end());
    doc.fitBiasFieldLegPolyWM16(3, true, true);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("requires an initial white matter segmentation")));
    EXPECT_EQ(doc.V16Data, v.v16);
    EXPECT_TRUE(doc.SecondaryVMRData.empty());

    // With white matter: corrected, the field shown, one log line per coefficient.
    doc.VMRData = volumes().vmr;
    doc.fitBiasFieldLegPolyWM16(0, true, true);
    EXPECT_NE(doc.V16Data, v.v16);
    EXPECT_EQ(doc.SecondaryDimZ, kZ);
    EXPECT_EQ(doc.SecondaryVMRData.size(), v.v16.size());
    ASSERT_EQ(rec.logLines.size(), 2 + 4);
    EXPECT_EQ(rec.logLines[1], QStringLiteral("// Parameters from inhomogeneity fit: "));
    EXPECT_TRUE(rec.logLines[2].startsWith(QStringLiteral("// ")));
    EXPECT_TRUE(rec.logLines[2].contains(QStringLiteral("  +-")));
}
