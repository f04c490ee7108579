// The document's estimation of a DMR project: dipy's small_25 written as a DMR
// with its GRB, estimated, compared with dipy's OLS fit; failures keep the
// old tensors. VDW data: a file written by numpy with three unequal box sides
// and starts, tensors planted at known places, fitted against dipy on the
// same signal, and found at those places by the FA map, the DDT file and
// tracking.

#include "diffusion/fiber_tracking.h"
#include "diffusion/grb_file.h"
#include "diffusion/tensor_fit.h"
#include "diffusion/tensor_volume.h"
#include "foundation/3dmath/c3d_matrix.h"
#include "document/cerebrix_zn_doc.h"
#include "document/msk_file.h"
#include "foundation/recording_feedback.h"
#include "app/settings_globals.h"
#include "preprocessing/stc_files.h"
#include "tests/support/functional_project.h"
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
    std::vector<GradientDirection> directions;
    std::vector<float> bValues;
    for (int i = 1; i <= n; ++i) {
        directions.push_back({float(lines[size_t(i)][0]), float(lines[size_t(i)][1]), float(lines[size_t(i)][2])});
        bValues.push_back(float(lines[size_t(i)][3]));
    }
    const QString grb = dir.filePath(QStringLiteral("dwi.grb"));
    ASSERT_TRUE(writeGRBFile(grb, directions, bValues, n, why)) << why.toStdString();

    RecordingFeedback rec;
    const QString dmr = writeDiffusionProject(dir.path(), QStringLiteral("dwi"), g, data, [](CerebrixZnDoc& made) {
        made.InplaneResolutionX = made.InplaneResolutionY = 2.0f;
        made.SliceThickness = 2.5f;
    });
    ASSERT_FALSE(::testing::Test::HasFailure());
    CerebrixZnDoc doc;
    ASSERT_TRUE(openDiffusionProject(doc, dmr)) << rec.lastMessageText().toStdString() << rec.messages.size();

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

    // The same data give the same tensors: a second estimate (its table already
    // normalised by the first) writes the same DDT bytes.
    const QString ddt1 = dir.filePath(QStringLiteral("first.ddt")), ddt2 = dir.filePath(QStringLiteral("second.ddt"));
    ASSERT_TRUE(doc.saveDiffusionTensors(ddt1, false));
    const int threads = NrOfWorkerThreads;
    NrOfWorkerThreads = 4;   // and for any thread count
    const bool again = doc.estimateDiffusionTensorsUsingOLS(false, -1);
    NrOfWorkerThreads = threads;
    ASSERT_TRUE(again);
    ASSERT_TRUE(doc.saveDiffusionTensors(ddt2, false));
    QFile f1(ddt1), f2(ddt2);
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly) && f2.open(QIODevice::ReadOnly));
    const QByteArray b1 = f1.readAll(), b2 = f2.readAll();
    EXPECT_GT(b1.size(), voxels * 48);
    EXPECT_TRUE(b1 == b2) << "the second estimate's DDT differs";
    doc.tensorVolume = first;

    // Failures leave the fitted tensors in place.
    doc.DisplayVolume = n;   // no such volume
    EXPECT_FALSE(doc.estimateDiffusionTensorsUsingOLS(false, -1));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("is not a volume of the project")));
    EXPECT_EQ(doc.tensorVolume, first);
    doc.DisplayVolume = 0;
    // Refused naming the volume: a weighted volume without a direction (it
    // would be fitted as a b = 0 image; dipy refuses the table), a negative b.
    int weighted = 0;
    while (weighted < n && !(doc.bValues[size_t(weighted)] > 50))
        ++weighted;
    ASSERT_LT(weighted, n);
    const struct {
        const char* name;
        GradientDirection g;
        float b;
        const char* message;
        bool dipyRefuses;
    } refused[] = {
        {"b = 1000 without a direction", {0, 0, 0}, 1000, "a b value of 1000 but no gradient direction", true},
        {"b = -1000", doc.gradientDirections[size_t(weighted)], -1000, "a negative b value (-1000)", false},
    };
    const auto table = [](const std::vector<GradientDirection>& g, const std::vector<float>& b) {
        QStringList rows;
        for (size_t i = 0; i < g.size(); ++i)
            rows << QStringLiteral("%1 %2 %3 %4").arg(g[i].x).arg(g[i].y).arg(g[i].z).arg(b[i]);
        return rows.join(u';');
    };
    const QString dipyJudge = QStringLiteral(R"(
import sys, numpy as np, warnings
warnings.simplefilter("ignore")
from dipy.core.gradients import gradient_table
rows = np.array([[float(v) for v in r.split()] for r in sys.argv[1].split(";")])
try:
    gradient_table(rows[:, 3], rows[:, :3])
    print(0)
except ValueError:
    print(1)
)");
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const auto directions = doc.gradientDirections;
        const auto values = doc.bValues;
        doc.gradientDirections[size_t(weighted)] = r.g;
        doc.bValues[size_t(weighted)] = r.b;
        if (r.dipyRefuses)
            EXPECT_EQ(referenceNumbers(dipyJudge, {table(doc.gradientDirections, doc.bValues)}), std::vector<double>{1})
                << "dipy takes the table";
        rec.clear();
        EXPECT_FALSE(doc.estimateDiffusionTensorsUsingOLS(false, -1));
        EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("volume %1 ").arg(weighted + 1)))
            << rec.lastMessageText().toStdString();
        EXPECT_TRUE(rec.hasMessageContaining(QString::fromLatin1(r.message))) << rec.lastMessageText().toStdString();
        EXPECT_EQ(doc.tensorVolume, first);
        doc.gradientDirections = directions;
        doc.bValues = values;
    }
    EXPECT_EQ(referenceNumbers(dipyJudge, {table(doc.gradientDirections, doc.bValues)}), std::vector<double>{0})
        << "dipy takes the table as it is";
    doc.volumeTimeCourses.clear();
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("dwi.dwi")), dir.filePath(QStringLiteral("gone.dwi"))));
    EXPECT_FALSE(doc.estimateDiffusionTensorsUsingOLS(false, -1));
    EXPECT_EQ(doc.tensorVolume, first);
}

namespace {

// A VDW written from the file layout alone (one voxel's volumes side by side,
// then the file's Y, Z, X: the anatomical first, second, third axis), its
// directions stored under the codes (3, 5, 2) and one direction turn, and
// dipy's fit of the same int16 signal in the anatomical frame. The box: first
// axis 17 + 3 * 7, second 40 + 3 * 5, third 53 + 3 * 4. Every voxel gets its
// own mildly anisotropic tensor along the first axis and its own S0; voxel
// (5, 1, 2) a strongly anisotropic one along the second axis. Prints n, the
// directions in the anatomical frame, then per voxel (third axis outermost,
// first innermost) its anatomical position, S0, dipy's eigenvalues, principal
// axis and FA.
constexpr const char* kPlantedVdw = R"(
import sys, struct, numpy as np, warnings
warnings.simplefilter("ignore")
from dipy.core.gradients import gradient_table
from dipy.reconst.dti import TensorModel
out = sys.argv[1]
R, start, dims = 3, (17, 40, 53), (7, 5, 4)
rng = np.random.default_rng(11)
g = rng.normal(size=(14, 3)); g /= np.linalg.norm(g, axis=1)[:, None]
g[2] = 0
b = np.full(14, 1000.0); b[2] = 0
# Codes (3, 5, 2): x is read as the second axis, y as the third, z as the first.
P = np.array([[0, 0, 1], [1., 0, 0], [0, 1, 0]])
M = np.array([[1., 0, 0], [0, 0.6, -0.8], [0, 0.8, 0.6]])
ga = (M @ P @ g.T).T
S = np.zeros(dims + (14,))
for a in range(dims[0]):
    for bb in range(dims[1]):
        for c in range(dims[2]):
            if (a, bb, c) == (5, 1, 2):
                D = np.diag([0.3e-3, 1.7e-3, 0.3e-3])
            else:
                l = (0.5 + 0.01 * a + 0.08 * bb + 0.41 * c) * 1e-3
                D = np.diag([l, 0.7 * l, 0.5 * l])
            s0 = 2000 + 10 * (a + 7 * bb + 35 * c)
            S[a, bb, c] = s0 * np.exp(-b * np.einsum("ni,ij,nj->n", ga, D, ga))
S = np.rint(S).astype(np.int16)
h = struct.pack("<h", 1) + b"dwi.dmr\0" + b"<none>\0"
h += struct.pack("<8h", 14, R, start[0], start[0] + R * dims[0], start[1], start[1] + R * dims[1],
                 start[2], start[2] + R * dims[2])
h += struct.pack("<fi5b", 8000.0, 85, 1, 3, 5, 2, 1)
for k in range(14):
    h += struct.pack("<4f", *g[k], b[k])
h += struct.pack("<b", 1) + b"turn\0" + struct.pack("<2b", 1, 0) + struct.pack("<9f", *M.ravel())
with open(out + "/dwi.vdw", "wb") as f:
    f.write(h)
    f.write(np.ascontiguousarray(S.transpose(2, 1, 0, 3)).astype("<i2").tobytes())
fit = TensorModel(gradient_table(b, ga), fit_method="OLS").fit(S.astype(np.float64))
print(14)
for v in ga: print(*v)
for c in range(dims[2]):
    for bb in range(dims[1]):
        for a in range(dims[0]):
            e = fit.evecs[a, bb, c][:, 0]
            print(start[0] + R * a, start[1] + R * bb, start[2] + R * c, int(S[a, bb, c, 2]),
                  *fit.evals[a, bb, c], *e, fit.fa[a, bb, c])
)";

// A kind-2 DDT file read from its layout: the box fields, then the
// anatomical position of the record with the largest FA.
constexpr const char* kDdtReader = R"(
import sys, struct, numpy as np
raw = open(sys.argv[1], "rb").read()
version, kind, r, x0, x1, y0, y1, z0, z1 = struct.unpack("<9h", raw[:18])
dims = ((x1 - x0) // r, (y1 - y0) // r, (z1 - z0) // r)
rec = np.frombuffer(raw[54:], "<f4").reshape(dims + (12,))
l = rec[..., 9:12].astype(float)
m = l.mean(axis=-1, keepdims=True)
fa = np.sqrt(1.5 * ((l - m) ** 2).sum(-1) / np.maximum((l ** 2).sum(-1), 1e-30))
i, j, k = np.unravel_index(np.argmax(fa), fa.shape)
print(kind, r, x0, x1, y0, y1, z0, z1)
print(x0 + r * i, y0 + r * j, z0 + r * k)
)";

}  // namespace

TEST(DocumentDiffusion, VDWTensorsLieWherePlantedAndAgreeWithDipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "dipy");
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    EXPECT_FALSE(doc.estimateDiffusionTensorsUsingOLS(false, -1));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("INFO - No diffusion-weighted data available")));

    QTemporaryDir dir;
    const auto lines = referenceLines(QString::fromLatin1(kPlantedVdw), {dir.path()});
    const int dims[3] = {7, 5, 4}, starts[3] = {17, 40, 53}, voxels = 7 * 5 * 4;
    ASSERT_GT(lines.size(), 1u);
    const int n = int(lines[0][0]);
    ASSERT_EQ(lines.size(), size_t(1 + n + voxels));
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 96;
    doc.LinkedVDWFile = dir.filePath(QStringLiteral("dwi.vdw"));
    ASSERT_TRUE(doc.readLinkedVDWFile(false)) << rec.lastMessageText().toStdString();
    ASSERT_EQ(doc.VTCNrOfVolumes, n);

    // Codes that do not name each axis once are refused.
    doc.gradientZDirInterpretation = 3;
    EXPECT_FALSE(doc.estimateDiffusionTensorsUsingOLS(false, -1));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("must name the x, y and z axes once")));
    EXPECT_FALSE(doc.tensorVolume);
    doc.gradientZDirInterpretation = 2;

    rec.clear();
    ASSERT_TRUE(doc.estimateDiffusionTensorsUsingOLS(false, -1)) << rec.lastMessageText().toStdString();
    const auto fitted = doc.tensorVolume;
    const TensorVolume& tv = *fitted;
    const int tvDims[3] = {tv.dimX, tv.dimY, tv.dimZ};
    const double origin[3] = {tv.originX, tv.originY, tv.originZ};
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(tvDims[a], dims[a]) << "axis " << a;
        EXPECT_DOUBLE_EQ(origin[a], starts[a]) << "axis " << a;
    }
    EXPECT_DOUBLE_EQ(tv.voxelSizeZ, 3);
    EXPECT_EQ(rec.logLines[1], QStringLiteral("VMR-VDW: Estimation of diffusion tensors using ordinary least squares"));
    // The directions in the log are numpy's turn of the stored ones.
    ASSERT_GE(rec.logLines.size(), 5 + n);
    for (int i = 0; i < n; ++i) {
        const std::vector<double> logged = parseNumbers(rec.logLines[5 + i]);
        ASSERT_EQ(logged.size(), 3u) << rec.logLines[5 + i].toStdString();
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(logged[size_t(k)], lines[size_t(1 + i)][size_t(k)], 2e-6) << "direction " << i;
    }

    // Every voxel against dipy, looked up by its anatomical position.
    ASSERT_TRUE(doc.tensorVolume->computeFAMap());
    const auto recordAt = [](const TensorVolume& tv, const std::vector<double>& l) -> const DiagonalizedTensor* {
        const int i = (int(l[0]) - int(tv.originX)) / 3, j = (int(l[1]) - int(tv.originY)) / 3,
                  k = (int(l[2]) - int(tv.originZ)) / 3;
        if (i < 0 || i >= tv.dimX || j < 0 || j >= tv.dimY || k < 0 || k >= tv.dimZ)
            return nullptr;
        return &tv.record(i, j, k);
    };
    for (int v = 0; v < voxels; ++v) {
        const std::vector<double>& l = lines[size_t(1 + n + v)];
        ASSERT_EQ(l.size(), 11u);
        SCOPED_TRACE(testing::Message() << "at (" << l[0] << ", " << l[1] << ", " << l[2] << ")");
        const DiagonalizedTensor* t = recordAt(tv, l);
        ASSERT_TRUE(t);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(t->eigenvalue[k], l[size_t(4 + k)], 2e-3 * l[4]);
        const double along = t->eigenvector[0][0] * l[7] + t->eigenvector[0][1] * l[8] + t->eigenvector[0][2] * l[9];
        EXPECT_GT(std::fabs(along), 0.999);
        EXPECT_NEAR(doc.getFA(t->eigenvalue[0], t->eigenvalue[1], t->eigenvalue[2]), l[10], 2e-3);
    }
    const std::vector<double>& planted = lines[size_t(1 + n + 5 + 7 * (1 + 5 * 2))];
    ASSERT_GT(planted[10], 0.7);
    const Point3D plantedCentre{float(planted[0] + 1.5), float(planted[1] + 1.5), float(planted[2] + 1.5)};

    // The reference volume is the b = 0 one (volume 3), whose signal is each
    // voxel's S0: a threshold at the S0 of the 70th voxel leaves that one and
    // all with a lower S0 without tensor.
    const int cut = int(lines[size_t(1 + n + 69)][3]);
    ASSERT_TRUE(doc.estimateDiffusionTensorsUsingOLS(false, cut));
    for (int v = 0; v < voxels; ++v) {
        const std::vector<double>& l = lines[size_t(1 + n + v)];
        EXPECT_EQ(recordAt(*doc.tensorVolume, l)->eigenvalue[0] > 0, int(l[3]) > cut) << "voxel " << v;
    }

    // The FA map over the same box, its largest value at the planted voxel.
    doc.tensorVolume = fitted;
    doc.computeFractionalAnisotropyMap();
    ASSERT_EQ(doc.cmpNrOfMaps, 1);
    EXPECT_EQ(doc.cmpXStart, 17);
    EXPECT_EQ(doc.cmpXEnd, 38);
    EXPECT_EQ(doc.cmpYStart, 40);
    EXPECT_EQ(doc.cmpYEnd, 55);
    EXPECT_EQ(doc.cmpZStart, 53);
    EXPECT_EQ(doc.cmpZEnd, 65);
    const std::vector<float>& map = doc.CMPs[0].cmpData;
    ASSERT_EQ(map.size(), size_t(voxels));
    const qint64 top = std::max_element(map.begin(), map.end()) - map.begin();
    EXPECT_EQ(doc.cmpXStart + 3 * int(top % 7), int(planted[0]));
    EXPECT_EQ(doc.cmpYStart + 3 * int(top / 7 % 5), int(planted[1]));
    EXPECT_EQ(doc.cmpZStart + 3 * int(top / 35), int(planted[2]));

    // The DDT file carries the box and the records so that a reader of the
    // layout finds the planted tensor at the same place.
    const QString ddt = dir.filePath(QStringLiteral("dwi.ddt"));
    ASSERT_TRUE(doc.saveDiffusionTensors(ddt, false));
    const auto read = referenceLines(QString::fromLatin1(kDdtReader), {ddt});
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], (std::vector<double>{2, 3, 17, 38, 40, 55, 53, 65}));
    EXPECT_EQ(read[1], (std::vector<double>{planted[0], planted[1], planted[2]}));

    // Tracking above the background's FA: a seed in the planted voxel runs
    // along the second axis and stays in that voxel; one beside it is refused.
    FiberTrackingParams p;
    p.faThreshold = 0.5f;
    std::vector<TrackedFiber> fibres;
    QString why;
    const Point3D beside{plantedCentre.x - 3, plantedCentre.y, plantedCentre.z};
    ASSERT_TRUE(trackFiberSeeds(*doc.tensorVolume, p, {plantedCentre, beside}, {}, nullptr, fibres, why));
    ASSERT_EQ(fibres.size(), 1u);
    const ColorRGB colour = fibres[0].forwardColors[0];
    EXPECT_GE(colour.b, 254) << "blue: the second component";
    EXPECT_LE(colour.r + colour.g, 2);
    for (const auto* pass : {&fibres[0].forward, &fibres[0].backward}) {
        EXPECT_GT(pass->size(), 2u);
        for (const Point3D& q : *pass) {
            EXPECT_NEAR(q.x, plantedCentre.x, 0.01);
            EXPECT_GE(q.y, planted[1]);
            EXPECT_LT(q.y, planted[1] + 3);
        }
    }

    // Spatial masking: voxels outside the mask get no tensor, the others the
    // unmasked fit's; a mask of another box is refused by the loader's warning
    // and the estimation goes on unmasked.
    ASSERT_TRUE(doc.estimateDiffusionTensorsUsingOLS(false, -1));
    const std::vector<DiagonalizedTensor> unmasked = doc.tensorVolume->data;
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
        const qint64 record = doc.tensorVolume->recordIndex(v % 7, v / 7 % 5, v / 35);
        const DiagonalizedTensor& t = doc.tensorVolume->data[size_t(record)];
        if (v % 3 == 0)
            EXPECT_EQ(std::memcmp(&t, &unmasked[size_t(record)], sizeof t), 0) << v;
        else
            EXPECT_EQ(t.eigenvalue[0], 0.0f) << v;
    }
    mask.xEnd += 3;
    mask.cells.resize(size_t(8 * 5 * 4), 1);
    ASSERT_TRUE(writeMskFile(doc.glmMaskFile, mask, why)) << why.toStdString();
    rec.clear();
    ASSERT_TRUE(doc.estimateDiffusionTensorsUsingOLS(true, -1));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("Mask dimensions do not match VDW data")));
    EXPECT_EQ(std::memcmp(doc.tensorVolume->data.data(), unmasked.data(), sizeof(DiagonalizedTensor) * voxels), 0);
}
