// The document's estimation of a DMR project: dipy's small_25 written as a DMR
// with its GRB, estimated, compared with dipy's OLS fit; failures keep the
// old tensors.

#include "diffusion/grb_file.h"
#include "diffusion/tensor_fit.h"
#include "diffusion/tensor_volume.h"
#include "foundation/3dmath/c3d_matrix.h"
#include "document/cerebrix_zn_doc.h"
#include "document/msk_file.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/stc_files.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// small_25 voxel data volume-major (x fastest), then dipy's OLS per voxel (l1 l2 l3 fa).
constexpr const char* kDipy = R"(
import sys, os, numpy as np, nibabel as nib, warnings
warnings.simplefilter("ignore")
from dipy.data import get_fnames
from dipy.core.gradients import gradient_table
from dipy.reconst.dti import TensorModel
out = sys.argv[1]
f = get_fnames("small_25")
data = np.asarray(nib.load(f[0]).dataobj).astype(np.int16)
bvals, bvecs = np.loadtxt(f[1]), np.loadtxt(f[2])
if bvecs.shape[0] == 3: bvecs = bvecs.T
bvecs = np.nan_to_num(bvecs)
np.ascontiguousarray(data.transpose(3, 2, 1, 0)).astype("<i2").tofile(os.path.join(out, "data.raw"))
fit = TensorModel(gradient_table(bvals, bvecs), fit_method="OLS").fit(data.astype(np.float64))
print(*data.shape)
for g, b in zip(bvecs, bvals): print(g[0], g[1], g[2], b)
for z in range(data.shape[2]):
    for y in range(data.shape[1]):
        for x in range(data.shape[0]):
            print(*fit.evals[x, y, z], fit.fa[x, y, z])
)";

}  // namespace

TEST(DocumentDiffusion, DMREstimationAgreesWithDipyAndKeepsOldTensorsOnFailure)
{
    SKIP_WITHOUT_PYTHON("numpy", "nibabel", "dipy");
    QTemporaryDir dir;
    const std::vector<std::vector<double>> lines = referenceLines(QString::fromUtf8(kDipy), {dir.path()});
    ASSERT_GT(lines.size(), 2u);
    const int dimX = int(lines[0][0]), dimY = int(lines[0][1]), dimZ = int(lines[0][2]), n = int(lines[0][3]);
    const qint64 voxels = qint64(dimX) * dimY * dimZ;
    ASSERT_EQ(lines.size(), size_t(1 + n + voxels));

    // The project: data in format 2, the gradient table in a GRB file.
    QFile raw(dir.filePath(QStringLiteral("data.raw")));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    ASSERT_EQ(bytes.size(), voxels * n * 2);
    const StcGeometry g{dimY, dimX, dimZ, n};
    FunctionalDataSet data;
    QString why;
    ASSERT_TRUE(allocateFunctionalDataSet(data, kLayoutVolumeMajor, n, voxels, why));
    std::memcpy(data.samples.data(), bytes.data(), size_t(bytes.size()));
    ASSERT_TRUE(writeStcDataSet({dir.path(), QStringLiteral("dwi"), QStringLiteral("dwi"), 2}, g, data, why))
        << why.toStdString();
    std::vector<GradientDirection> directions;
    std::vector<float> bValues;
    for (int i = 1; i <= n; ++i) {
        directions.push_back({float(lines[size_t(i)][0]), float(lines[size_t(i)][1]), float(lines[size_t(i)][2])});
        bValues.push_back(float(lines[size_t(i)][3]));
    }
    const QString grb = dir.filePath(QStringLiteral("dwi.grb"));
    ASSERT_TRUE(writeGRBFile(grb, directions, bValues, n, why)) << why.toStdString();

    RecordingFeedback rec;
    const QString dmr = dir.filePath(QStringLiteral("dwi.dmr"));
    {
        CerebrixZnDoc made;
        made.TypeExtension = QStringLiteral(".dmr");
        made.FileName = dmr;
        made.Prefix = QStringLiteral("dwi");
        made.DataFileExtension = QStringLiteral("dwi");
        made.DataStorageFormat = 2;
        made.ResolutionX = dimX;
        made.ResolutionY = dimY;
        made.NrOfSlices = dimZ;
        made.NrOfVolumes = n;
        made.InplaneResolutionX = made.InplaneResolutionY = 2.0f;
        made.SliceThickness = 2.5f;
        ASSERT_NE(made.saveDMRFile(), 0);
    }
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".dmr");
    doc.FileName = dmr;
    doc.DocumentName = QStringLiteral("dwi.dmr");
    doc.ProjectFolder = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(doc.load(dmr)) << rec.lastMessageText().toStdString() << rec.messages.size();

    // Without a table the estimation refuses.
    EXPECT_FALSE(doc.estimateDiffusionTensorsUsingOLS(false, -1));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("INFO - No gradients or b values defined.")));
    ASSERT_TRUE(doc.readGRBIntoDMR(grb));
    doc.DisplayVolume = 0;
    ASSERT_TRUE(doc.estimateDiffusionTensorsUsingOLS(false, -1)) << rec.lastMessageText().toStdString();
    ASSERT_TRUE(doc.tensorVolume);
    const auto first = doc.tensorVolume;
    EXPECT_EQ(first->dimX, dimX);
    EXPECT_DOUBLE_EQ(first->voxelSizeZ, 2.5);
    ASSERT_GE(rec.logLines.size(), 2);
    EXPECT_EQ(rec.logLines[1], QStringLiteral("DMR-DWI: Estimation of diffusion tensors using ordinary least squares"));

    int compared = 0;
    for (int z = 0; z < dimZ; ++z)
        for (int y = 0; y < dimY; ++y)
            for (int x = 0; x < dimX; ++x) {
                const qint64 v = x + qint64(dimX) * (y + qint64(dimY) * z);
                const std::vector<double>& e = lines[size_t(1 + n + v)];
                const DiagonalizedTensor& t = first->record(x, y, z);
                if (t.eigenvalue[2] <= 0.0f)
                    continue;   // dipy clips what is not positive
                ++compared;
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(t.eigenvalue[k], e[size_t(k)], 2e-3 * e[0] + 1e-8) << "voxel " << v;
                EXPECT_NEAR(doc.getFA(t.eigenvalue[0], t.eigenvalue[1], t.eigenvalue[2]), e[3], 2e-3) << "voxel " << v;
            }
    EXPECT_GT(compared, int(voxels / 2));

    // Failures leave the fitted tensors in place.
    doc.DisplayVolume = n;   // no such volume
    EXPECT_FALSE(doc.estimateDiffusionTensorsUsingOLS(false, -1));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("is not a volume of the project")));
    EXPECT_EQ(doc.tensorVolume, first);
    doc.DisplayVolume = 0;
    doc.volumeTimeCourses.clear();
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("dwi.dwi")), dir.filePath(QStringLiteral("gone.dwi"))));
    EXPECT_FALSE(doc.estimateDiffusionTensorsUsingOLS(false, -1));
    EXPECT_EQ(doc.tensorVolume, first);
}

TEST(DocumentDiffusion, VDWEstimationTurnsDirectionsAndPlacesTheGrid)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    EXPECT_FALSE(doc.estimateDiffusionTensorsUsingOLS(false, -1));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("INFO - No diffusion-weighted data available")));

    // A non-cubic box: 4 x 3 x 2 voxels of 3 (VTC names: Y fastest, X the slice axis).
    doc.LinkedVDWFile = QStringLiteral("dwi.vdw");
    doc.VTCResolution = 3;
    doc.VTCYStart = 100, doc.VTCYEnd = 112;
    doc.VTCZStart = 50, doc.VTCZEnd = 59;
    doc.VTCXStart = 20, doc.VTCXEnd = 26;
    const int n = 7, voxels = 4 * 3 * 2;
    doc.VTCNrOfVolumes = n;
    doc.gradientDirections = {{1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    doc.bValues = {1000, 0, 1000, 1000, 1000, 1000, 1000};   // volume 1 is the reference
    doc.VTCData.resize(size_t(voxels) * n);
    for (int v = 0; v < voxels; ++v)
        for (int i = 0; i < n; ++i)
            doc.VTCData[size_t(v) * n + size_t(i)] = std::uint16_t(i == 1 ? 900 + v : 300 + 37 * ((v * 7 + i * 3) % 11));
    VdwTransformation turn;
    turn.Matrix = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    doc.VDWTransformations = {turn};
    doc.gradientXDirInterpretation = 0;   // untouched codes are refused
    doc.gradientYDirInterpretation = 0;
    doc.gradientZDirInterpretation = 0;
    EXPECT_FALSE(doc.estimateDiffusionTensorsUsingOLS(false, -1));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("must name the x, y and z axes once")));
    EXPECT_FALSE(doc.tensorVolume);

    doc.gradientXDirInterpretation = 3;
    doc.gradientYDirInterpretation = 5;
    doc.gradientZDirInterpretation = 2;
    rec.clear();
    ASSERT_TRUE(doc.estimateDiffusionTensorsUsingOLS(false, 905)) << rec.lastMessageText().toStdString();
    const TensorVolume& tv = *doc.tensorVolume;
    EXPECT_EQ(tv.dimX, 4);
    EXPECT_EQ(tv.dimY, 3);
    EXPECT_EQ(tv.dimZ, 2);
    EXPECT_DOUBLE_EQ(tv.originX, 100);
    EXPECT_DOUBLE_EQ(tv.originZ, 20);
    EXPECT_DOUBLE_EQ(tv.voxelSizeY, 3);
    EXPECT_FLOAT_EQ(doc.gradientToAnatomyMatrix(0, 1), -1.0f);
    EXPECT_FLOAT_EQ(doc.gradientDirections[1].x, 1.0f);   // normalised in place
    EXPECT_EQ(rec.logLines[1], QStringLiteral("VMR-VDW: Estimation of diffusion tensors using ordinary least squares"));
    // Direction 1 (1, 0, 0) with codes (3, 5, 2) lies on y, turned by the matrix onto -x.
    EXPECT_EQ(rec.logLines[5], QStringLiteral("   -1.000000     0.000000     0.000000"));

    // The same fit by hand: turned directions, reference volume 1, threshold 905.
    TensorFitInput in;
    C3dMatrix a;
    in.gradients = gradientsInAnatomicalFrame(doc.gradientDirections, {3, 5, 2}, doc.VDWTransformations, a);
    in.bValues = doc.bValues;
    in.dimX = 4, in.dimY = 3, in.dimZ = 2;
    in.samples = {reinterpret_cast<const std::int16_t*>(doc.VTCData.data()), n, 1};
    in.referenceVolume = 1;
    in.intensityThreshold = 905;
    TensorFitResult r;
    QString why;
    ASSERT_TRUE(fitTensorsOLS(in, r, why));
    EXPECT_EQ(std::memcmp(r.volume->data.data(), tv.data.data(), sizeof(DiagonalizedTensor) * voxels), 0);
    int fitted = 0;
    for (const DiagonalizedTensor& t : tv.data)
        fitted += t.eigenvalue[0] != 0.0f ? 1 : 0;
    EXPECT_GT(fitted, 0);
    EXPECT_LT(fitted, voxels);   // reference signals 900 .. 905 are not greater than the threshold

    // Spatial masking: voxels outside the mask get no tensor, the others the
    // unmasked fit's; a mask of another box is refused by the loader's warning
    // and the estimation goes on unmasked.
    ASSERT_TRUE(doc.estimateDiffusionTensorsUsingOLS(false, -1));
    const std::vector<DiagonalizedTensor> unmasked = doc.tensorVolume->data;
    QTemporaryDir dir;
    MskFileRecord mask;
    mask.resolution = 3;
    mask.xStart = doc.VTCXStart, mask.xEnd = doc.VTCXEnd;
    mask.yStart = doc.VTCYStart, mask.yEnd = doc.VTCYEnd;
    mask.zStart = doc.VTCZStart, mask.zEnd = doc.VTCZEnd;
    for (int v = 0; v < voxels; ++v)
        mask.cells.push_back(v % 3 == 0 ? 1 : 0);
    doc.glmMaskFile = dir.filePath(QStringLiteral("brain.msk"));
    ASSERT_TRUE(writeMskFile(doc.glmMaskFile, mask, why)) << why.toStdString();
    ASSERT_TRUE(doc.estimateDiffusionTensorsUsingOLS(true, -1));
    for (int v = 0; v < voxels; ++v) {
        // Mask cells run x fastest; the tensor records z fastest.
        const qint64 record = doc.tensorVolume->recordIndex(v % 4, v / 4 % 3, v / 12);
        const DiagonalizedTensor& t = doc.tensorVolume->data[size_t(record)];
        if (v % 3 == 0)
            EXPECT_EQ(std::memcmp(&t, &unmasked[size_t(record)], sizeof t), 0) << v;
        else
            EXPECT_EQ(t.eigenvalue[0], 0.0f) << v;
    }
    mask.xEnd += 3;
    mask.cells.resize(size_t(voxels / 2 * 3), 1);
    ASSERT_TRUE(writeMskFile(doc.glmMaskFile, mask, why)) << why.toStdString();
    rec.clear();
    ASSERT_TRUE(doc.estimateDiffusionTensorsUsingOLS(true, -1));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("Mask dimensions do not match VDW data")));
    EXPECT_EQ(std::memcmp(doc.tensorVolume->data.data(), unmasked.data(), sizeof(DiagonalizedTensor) * voxels), 0);
}
