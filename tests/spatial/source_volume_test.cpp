// Source volumes on the anatomical grid (mapping, samples and byte windows
// against numpy/scipy), the intensity registration through a recording
// engine, and the DMR-VMR coregistration's files and refusals.

#include "spatial/coregistration_choices.h"
#include "spatial/source_coregistration.h"
#include "spatial/source_volume.h"
#include "spatial/trf_file.h"
#include "spatial_test_support.h"
#include "tests/support/test_paths.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString functionalScript()
{
    QFile f(testDataPath(QStringLiteral("functional_runs.py")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Writes the matrix row by row as one comma-separated argument, which the scripts reshape to 4 x
// 4. Element 7, for example, is row 1, column 3. Nine significant digits are enough to give back
// the same float, so the reference works on the same matrix as the C++ code.
QString matrixArgs(const C3dMatrix& m)
{
    QStringList v;
    for (int e = 0; e < 16; ++e)
        v << QString::number(double(m(e / 4, e % 4)), 'g', 9);
    return v.join(QLatin1Char(','));
}

// What the fake registration engine was given.
struct EngineCall {
    // Counts the calls, so a test can also show that a refused run did not get as far as the
    // engine.
    int calls = 0;
    int nx = 0, levels = 0, lastLevel = 0, maskRule = 0, masks = 0;
    bool functional = false;
    // Copies of both volumes, since the pointers handed to the engine need not be valid once the
    // call is over.
    std::vector<unsigned char> a, b;
};

}  // namespace

// Adds two helpers to the spatial document fixture: one lets Python write a small functional or
// diffusion run, the other puts a recording function in the place of the registration engine.
class SourceVolumeTest : public SpatialDocumentTest {
protected:
    // Runs the data script, which leaves run.fmr or run.dmr with its data in the temporary folder.
    // c, r and s are columns, rows and slices, v the number of volumes. A failing ASSERT here
    // leaves just this helper; the calling test goes on and fails where it needs the file.
    void writeRun(const char* kind, int c, int r, int s, int v)
    {
        QString out;
        ASSERT_TRUE(runPython(functionalScript(), out,
                              {"write", dir.path(), QString::fromLatin1(kind), QString::number(c), QString::number(r),
                               QString::number(s), QString::number(v), "5"}))
            << out.toStdString();
    }
    // call is captured by reference and must live as long as the hook can be called; fit is
    // copied. The function answers true without registering anything, so the tests see what the
    // callers do with a known result.
    void installEngine(EngineCall& call, const C3dMatrix& fit)
    {
        g_SpatialHooks.coregisterWithSplineInterpolation = [&call, fit, this](CerebrixZnDoc*, unsigned char* a,
                                                                              unsigned char* b, int nx, int ny, int nz,
                                                                              bool, int levels, int lastLevel,
                                                                              int maskRule, int masks, bool functional) {
            ++call.calls;
            call.nx = nx;
            call.levels = levels;
            call.lastLevel = lastLevel;
            call.maskRule = maskRule;
            call.masks = masks;
            call.functional = functional;
            // Both volumes are nx * ny * nz bytes. The product starts in size_t, so it can not
            // overflow an int.
            call.a.assign(a, a + size_t(nx) * ny * nz);
            call.b.assign(b, b + size_t(nx) * ny * nz);
            current->trfMatrix = fit;   // the engine leaves its fit in the document
            return true;
        };
    }
    // The document that receives the fit. It is not owned, and a test must set it before the
    // engine runs, because the hook ignores the document it is passed.
    CerebrixZnDoc* current = nullptr;
};

TEST_F(SourceVolumeTest, MappingFollowsTheFlipCodesAndBothMatrixSources)
{
    // The state holds a matrix and manual parameters that disagree, so the result tells which of
    // the two sources was used. The extra matrix applies to both.
    TransformationState t;
    t.trfMatrix.Translate(3.0f, -2.0f, 5.0f);
    t.trfMatrix.Rotate(8.0f, -5.0f, 12.0f);
    t.extraVMRTransf.Scale(1.0f, 1.05f, 0.95f);
    t.translationX = 2.0f;
    t.rotationY = 10.0f;
    t.scaleZ = 230.0f;
    // Reference for the grid-to-source mapping. With the current matrix it is inv(trf) followed by
    // the division by the voxel size. With the parameters the inverse steps are composed directly:
    // shift by -2, turn by -10 degrees, scale by 230 / 256. Codes 3 and 23 mirror z on the source
    // side, 13 and 23 on the grid side, and 2 not at all. The extra matrix acts first on a grid
    // point.
    const char* script = R"(
import sys, numpy as np
from scipy.spatial.transform import Rotation
trf, extra = (np.array(list(map(float, s.split(',')))).reshape(4, 4) for s in sys.argv[1:3])
F = np.diag([1, 1, -1, 1.0]); I = np.eye(4)
cur = np.diag([1/3.5, 1/3.25, 1/4.0, 1]) @ np.linalg.inv(trf)
R = np.eye(4); R[:3, :3] = Rotation.from_euler('xyz', [0, -10, 0], degrees=True).as_matrix()
T = np.eye(4); T[:3, 3] = [-2, 0, 0]
par = np.diag([1, 1, 230 / 256, 1]) @ R @ T
for m in (cur, par):
    for cm in (2, 3, 13, 23):
        print(*((F if cm in (3, 23) else I) @ m @ (F if cm in (13, 23) else I) @ extra)[:3].ravel())
)";
    // Two matrix sources times four codes give eight lines, each with the twelve numbers of the
    // upper three rows.
    const auto ref = referenceLines(QString::fromLatin1(script), {matrixArgs(t.trfMatrix), matrixArgs(t.extraVMRTransf)});
    ASSERT_EQ(ref.size(), 8u);
    size_t line = 0;
    // The loops must run in the script's order, current matrix first and codes 2, 3, 13, 23
    // within, as line just counts up. The flag hides the fixture's pointer of the same name.
    for (bool current : {true, false})
        for (int cm : {2, 3, 13, 23}) {
            t.createFMR3DMethod = cm;
            const C3dMatrix m = sourceVolumeMatrix(t, current, 1.0f / 3.5f, 1.0f / 3.25f, 0.25f);
            for (int e = 0; e < 12; ++e)
                EXPECT_NEAR(m(e / 4, e % 4), ref[line][size_t(e)], 2e-5) << current << " cm " << cm << " " << e;
            ++line;
        }
}

TEST_F(SourceVolumeTest, FunctionalSourceMatchesScipySamplesAndTheNumpyWindow)
{
    // Three different odd sizes, so a swapped axis shows and the centre falls on a whole voxel: 9,
    // 11, 5.
    const int c = 19, r = 23, s = 11;
    std::vector<std::int16_t> run(size_t(c * r * s));
    std::mt19937 gen(4);
    // Values from -100 to 1299 from a fixed seed, so the run is the same every time and has
    // samples on both sides of the threshold of 100.
    for (auto& v : run)
        v = std::int16_t(int(gen() % 1400) - 100);
    // The script reads the samples from this file, so both sides interpolate the same 16-bit
    // values.
    ASSERT_TRUE(writeRawFile(path("run.raw"), run));
    TransformationState t;
    t.trfMatrix.Translate(3.0f, -2.0f, 5.0f);
    t.trfMatrix.Rotate(8.0f, -5.0f, 12.0f);
    t.createFMR3DMethod = 23;
    const C3dMatrix m = sourceVolumeMatrix(t, true, 1.0f / 3.5f, 1.0f / 3.25f, 0.25f);
    const std::array<int, 3> dims{40, 44, 30};
    std::vector<float> samples, threaded;
    // The same sampling with one and with four threads. Splitting the grid among threads must not
    // change a single bit.
    sampleSourceOnGrid(VolumeView<std::int16_t>{run.data(), c, r, s}, m, dims, 1, samples);
    sampleSourceOnGrid(VolumeView<std::int16_t>{run.data(), c, r, s}, m, dims, 4, threaded);
    // Compared as bytes because positions outside the run are NaN, and NaN is unequal to itself,
    // so comparing the vectors with == would fail even for identical results.
    ASSERT_EQ(std::memcmp(samples.data(), threaded.data(), samples.size() * 4), 0);
    std::vector<unsigned char> bytes;
    // The arguments after the samples are the threshold, the black level from which samples count
    // for the window, the window's half width in standard deviations and the inversion.
    functionalSourceBytes(samples, 100, 100, 2.0f, true, bytes);
    // Grid points are taken relative to the grid centre (19.5, 21.5, 14.5), mapped, and moved to
    // the centre of the run (9, 11, 5). A position counts as inside up to, but not including, the
    // last voxel. The window of mean plus or minus two SD is spread over 0 to 215, inverted except
    // where it is 0, and raised by 10. So 1 becomes 214 and then 224, while background stays at
    // 10.
    const char* script = R"(
import sys, numpy as np
from scipy import ndimage
vol = np.fromfile(sys.argv[1], dtype='<i2').reshape(11, 23, 19).astype(np.float64)
m = np.array(list(map(float, sys.argv[2].split(',')))).reshape(4, 4)
k, j, i = np.meshgrid(np.arange(30), np.arange(44), np.arange(40), indexing='ij')
u = np.stack([i - 19.5, j - 21.5, k - 14.5, np.ones(i.shape)]).reshape(4, -1)
q = (m @ u)[:3] + np.array([[9.0], [11.0], [5.0]])
inside = np.all((q >= 0) & (q < np.array([[18], [22], [10]])), axis=0)
s = ndimage.map_coordinates(vol, [q[2], q[1], q[0]], order=1, mode='nearest')
stored = inside & (s >= 100)
w = np.where(stored, np.trunc(s), 0)
x = s[stored & (s >= 100)]
lo, hi = x.mean() - 2 * x.std(), x.mean() + 2 * x.std()
cc = np.trunc(np.clip((w - lo) / (hi - lo) * 215, 0, 215))
cc = np.where(cc > 0, 215 - cc, cc)
print(*(cc + 10).astype(int)); print(*inside.astype(int))
)";
    const auto ref = referenceLines(QString::fromLatin1(script), {path("run.raw"), matrixArgs(m)});
    ASSERT_EQ(ref.size(), 2u);
    ASSERT_EQ(ref[0].size(), bytes.size());
    int differ = 0, inside = 0;
    for (size_t v = 0; v < bytes.size(); ++v) {
        // NaN is the sampler's mark for a position outside the run, and it must fall on the same
        // voxels as in the script's second line.
        EXPECT_EQ(std::isnan(samples[v]), ref[1][v] == 0.0) << v;
        inside += ref[1][v] != 0.0;
        EXPECT_NEAR(bytes[v], ref[0][v], 1.0) << v;   // truncation next to a whole number
        differ += bytes[v] != ref[0][v];
    }
    // Guards against an empty comparison: with a mapping that misses the run, both sides would
    // agree on background everywhere.
    EXPECT_GT(inside, 5000);
    // Less than one percent of the 52800 bytes may be off by one. A systematic shift by one grey
    // level would pass the tolerance above but not this count.
    EXPECT_LT(differ, int(bytes.size()) / 100);
}

TEST(SourceVolumeBytes, WindowInversionAndEmptyWindows)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<unsigned char> out;
    // Window 100..300 from three samples (mean 200, SD 81.6 -> lo 36.7, hi 363.3).
    functionalSourceBytes({100.0f, 200.0f, 300.0f, 50.0f, nan}, 60, 100, 2.0f, true, out);
    const double lo = 200.0 - 2.0 * std::sqrt(20000.0 / 3.0), hi = 200.0 + 2.0 * std::sqrt(20000.0 / 3.0);
    // Repeats the windowing for one value. For 100: (100 - 36.7) / 326.6 * 215 = 41.7, truncated
    // to 41, inverted to 225 - 41 = 184. A result of 0 is not inverted, so background stays dark
    // at 10.
    auto expected = [&](double w) {
        int b = int(std::clamp((w - lo) / (hi - lo) * 215.0, 0.0, 215.0));
        return b > 0 ? 225 - b : 10;
    };
    EXPECT_EQ(out[0], expected(100.0));
    EXPECT_EQ(out[3], 10);   // below the threshold: 0, under the window's bottom, not inverted
    EXPECT_EQ(out[4], 10);
    // One value everywhere: every voxel 10 (no division by a zero width).
    functionalSourceBytes({150.0f, 150.0f, nan}, 100, 100, 2.0f, false, out);
    EXPECT_EQ(out, (std::vector<unsigned char>{10, 10, 10}));
    // Nothing reaches the black level: the samples' own range.
    functionalSourceBytes({20.0f, 60.0f, 40.0f}, 0, 100, 2.0f, false, out);
    // The range is 20 to 60, so 20 gives 0, 60 gives 215 and 40 gives 107.5, truncated to 107.
    // Adding 10 makes 10, 225 and 117.
    EXPECT_EQ(out, (std::vector<unsigned char>{10, 225, 117}));

    // Anatomical samples are rounded and limited to 225 without a window. Inverted, 100.4 becomes
    // 225 - 100 = 125 and 230, limited to 225, becomes 0. The dark value 10 goes to 0 and not to
    // 215, or the background would light up.
    amrSourceBytes({nan, 10.0f, 100.4f, 230.0f}, true, out);
    EXPECT_EQ(out, (std::vector<unsigned char>{0, 0, 125, 0}));
    // Without inversion 10 stays 10, and 100.5 is rounded up to 101 where truncation would give
    // 100.
    amrSourceBytes({nan, 10.0f, 100.5f, 230.0f}, false, out);
    EXPECT_EQ(out, (std::vector<unsigned char>{0, 10, 101, 225}));
}

TEST_F(SourceVolumeTest, BuildersReplaceTheSecondaryVolumeOnlyOnSuccess)
{
    writeRun("fmr", 12, 10, 8, 2);
    CerebrixZnDoc doc;
    makeVolume(doc, 40, 36, 30);
    doc.FileName = path("anat.vmr");
    doc.trfMatrix.Rotate(0.0f, 0.0f, 5.0f);
    doc.createFMR3DMethod = 2;
    // The source is resampled onto the anatomical grid, so it gets the same number of voxels and
    // slices as the VMR, and its file name is placed beside the VMR file.
    ASSERT_TRUE(doc.makeVMRfromSTCVol(path("run.fmr"), true));
    EXPECT_EQ(doc.SecondaryVMRName, "FuncVol_from_FMR.vmr");
    EXPECT_EQ(doc.SecondaryVMRFileName, path("FuncVol_from_FMR.vmr"));
    EXPECT_EQ(doc.SecondaryDimZ, 30);
    ASSERT_EQ(doc.SecondaryVMRData.size(), doc.VMRData.size());
    // Background is stored as 10, so more than 1000 voxels above it show that the run really
    // landed in the volume.
    EXPECT_GT(std::count_if(doc.SecondaryVMRData.begin(), doc.SecondaryVMRData.end(), [](unsigned char b) { return b > 10; }), 1000);
    // The good volume is kept for comparison: after each refusal below the document must still
    // hold exactly these bytes.
    const std::vector<unsigned char> built = doc.SecondaryVMRData;

    // Both builders get the same bad names and must give the same text for them, so one table
    // serves both.
    struct Case {
        const char* label;
        QString name;
        QString message;
    } const cases[] = {
        {"empty name", QString(), "ERROR: No FMR/AMR file specified!"},
        {"missing run", path("absent.fmr"), QStringLiteral("ERROR - Can not open FMR file: \"%1\" !").arg(path("absent.fmr"))},
    };
    for (const Case& c : cases) {
        // Cleared before every call, so the last message can not be one left over from the case
        // before.
        rec.clear();
        EXPECT_FALSE(doc.makeVMRfromSTCVol(c.name, true)) << c.label;
        EXPECT_EQ(rec.lastMessageText(), c.message) << c.label;
        EXPECT_TRUE(doc.SecondaryVMRData == built) << c.label;
        rec.clear();
        EXPECT_FALSE(doc.makeVMRfromLinkedAMROfFMR(c.name, true)) << c.label << " (AMR)";
        EXPECT_EQ(rec.lastMessageText(), c.message) << c.label << " (AMR)";
        EXPECT_TRUE(doc.SecondaryVMRData == built) << c.label << " (AMR)";
    }
    // A run without its voxel size refuses; the AMR builder's text starts "ERROR - ".
    QFile fmr(path("run.fmr"));
    ASSERT_TRUE(fmr.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(fmr.readAll());
    fmr.close();
    // Just the flag is turned off and the voxel sizes stay in the text, so it is the missing
    // verification that makes the builder refuse.
    text.replace("VoxelResolutionVerified: 1", "VoxelResolutionVerified: 0");
    const QByteArray bytes = text.toLatin1();
    ASSERT_TRUE(writeRawFile(path("nosize.fmr"), std::vector<char>(bytes.begin(), bytes.end())));
    rec.clear();
    EXPECT_FALSE(doc.makeVMRfromSTCVol(path("nosize.fmr"), true));
    EXPECT_TRUE(rec.lastMessageText().startsWith("ERROR: FMR file \"" + path("nosize.fmr")));
    EXPECT_TRUE(doc.SecondaryVMRData == built);
    rec.clear();
    // The run itself is good and was built from above; the refusal concerns the anatomical file it
    // does not link to.
    EXPECT_FALSE(doc.makeVMRfromLinkedAMROfFMR(path("run.fmr"), true));
    EXPECT_EQ(rec.lastMessageText(),
              QStringLiteral("ERROR - There is no AMR file attached to selected FMR file: \"%1\"").arg(path("run.fmr")));
}

TEST_F(SourceVolumeTest, IntensityAlignmentPadsToTheCubeAndConvertsTheEngineResult)
{
    CerebrixZnDoc doc;
    // The engine hook writes its fit through this pointer.
    current = &doc;
    // 170 slices have to be padded to a cube of 256: (256 - 170) / 2 = 43 empty slices on either
    // side. The volume then fills slices 43 to 212.
    makeVolume(doc, 256, 256, 170);
    // The checks come in order: a missing source is reported first, and the missing engine once
    // there is a source.
    EXPECT_FALSE(doc.alignVMR2VMR());
    EXPECT_EQ(rec.lastMessageText(), "ERROR - No source volume to align: create or load one first.");
    // One constant value makes the source easy to recognise in the engine's arguments, whichever
    // place it takes.
    doc.SecondaryVMRData.assign(doc.VMRData.size(), 77);
    doc.SecondaryDimZ = 170;
    EXPECT_FALSE(doc.alignVMR2VMR());
    EXPECT_TRUE(rec.lastMessageText().contains("registration engine"));

    EngineCall call;
    C3dMatrix fit;
    fit.Translate(1.0f, 2.0f, 3.0f);
    fit.Rotate(0.0f, 0.0f, 10.0f);
    installEngine(call, fit);
    // In this mode the anatomy is the first argument and the source the second; with the flag on,
    // further down, the two change places.
    doc.fmrVmrAlignmentMode = false;
    ASSERT_TRUE(doc.alignVMR2VMR());
    EXPECT_EQ(call.levels, 4);
    EXPECT_EQ(call.maskRule, 3);
    EXPECT_FALSE(call.functional);
    // 43 empty slices before the volume, then the volume itself (the first argument is the anatomy).
    const size_t plane = 256 * 256;
    // The last voxel of the padding and the first of the volume stand next to each other, so a
    // shift by even one voxel fails here.
    EXPECT_EQ(call.a[43 * plane - 1], 0);
    EXPECT_EQ(call.a[43 * plane], doc.VMRData[0]);
    EXPECT_EQ(call.b[43 * plane], 77);
    // Slice 213 = 43 + 170 is the first empty one behind the volume.
    EXPECT_EQ(call.b[213 * plane], 0);
    // The document does not keep the engine's matrix as it is: the 3 x 3 part is stored transposed
    // and the translation column with its sign turned.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(doc.trfMatrix(r, c), fit(c, r));
        EXPECT_EQ(doc.trfMatrix(r, 3), -fit(r, 3));
    }

    doc.fmrVmrAlignmentMode = true;
    ASSERT_TRUE(doc.alignVMR2VMR());
    // The functional mode uses one level less and one mask, and it stores the fit unconverted as
    // the fine-tuning matrix.
    EXPECT_EQ(call.levels, 3);
    EXPECT_EQ(call.masks, 1);
    EXPECT_TRUE(call.functional);
    EXPECT_EQ(call.a[43 * plane], 77);   // the source first
    EXPECT_TRUE(doc.fineAlignmentMatrix == fit);

    CerebrixZnDoc narrow;
    makeVolume(narrow, 240, 256, 256);
    // A source is present, so the refusal can come from the slice size of 240 x 256 and from
    // nothing before it.
    narrow.SecondaryVMRData = narrow.VMRData;
    narrow.SecondaryDimZ = 256;
    rec.clear();
    EXPECT_FALSE(narrow.alignVMR2VMR());
    EXPECT_EQ(rec.lastMessageText(), "INFO - At present, the alignment routine only supports VMRs with 256 x 256 slices.");
    // Still the two successful calls: neither the early refusals nor the narrow volume reached the
    // engine.
    EXPECT_EQ(call.calls, 2);
}

TEST_F(SourceVolumeTest, DmrCoregistrationWritesTheChosenStepsFiles)
{
    writeRun("dmr", 12, 10, 8, 3);
    CerebrixZnDoc doc;
    current = &doc;
    makeVolume(doc, 256, 256, 40);
    doc.FileName = path("anat.vmr");
    doc.dmrAlignFileName = path("run.dmr");
    doc.iaTRFFileName = path("run-TO-anat_IA.trf");
    doc.faTRFFileName = path("run-TO-anat_FA.trf");
    // A leftover manual rotation, which the run has to clear when it places the source.
    doc.rotationZ = 4.0f;

    // Unverified positions need the position dialog; without volume tools the run stops.
    doc.iaHeaderBased = true;
    doc.alignDMRVMR();
    // Neither a file nor a source volume is left behind by the run that stopped.
    EXPECT_FALSE(QFileInfo::exists(doc.iaTRFFileName));
    EXPECT_TRUE(doc.SecondaryVMRData.empty());

    int dialogs = 0;
    // Counts the calls and answers true, as if the user had accepted the positions.
    g_SpatialHooks.usePositionInfoDlg = [&dialogs](CerebrixZnDoc*) { return ++dialogs > 0; };
    EngineCall call;
    C3dMatrix fit;
    fit.Translate(0.5f, 0.0f, 0.0f);
    installEngine(call, fit);
    doc.alignDMRVMR();
    // The dialog is shown once for the whole run, although the run has several steps.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(doc.SecondaryVMRName, "FuncVol_from_FMR.vmr");
    EXPECT_TRUE(doc.fmrVmrAlignmentMode);
    EXPECT_EQ(doc.rotationZ, 0.0f);   // the source stands in its initial alignment
    // Taken from the run written above with 8 slices, not from the 40 of the anatomy.
    EXPECT_EQ(doc.nSlicesFMRVMR, 8);
    // The header-based step is used up by a successful run; a second run does not repeat it unless
    // it is chosen again.
    EXPECT_FALSE(doc.iaHeaderBased);
    TrfFileRecord ia, fa;
    QString why;
    ASSERT_TRUE(readTrfFile(doc.iaTRFFileName, ia, why)) << why.toStdString();
    // Step 1 marks the file of the initial alignment and step 2 that of the fine alignment.
    EXPECT_EQ(ia.alignmentStep, 1);
    ASSERT_TRUE(readTrfFile(doc.faTRFFileName, fa, why)) << why.toStdString();
    EXPECT_EQ(fa.alignmentStep, 2);
    EXPECT_EQ(call.calls, 1);
    EXPECT_TRUE(call.functional);

    // Every step off and a source present: nothing rebuilt, no file written.
    QFile::remove(doc.iaTRFFileName);
    // Both files are removed first, so that finding one later means the latest run wrote it.
    QFile::remove(doc.faTRFFileName);
    doc.faMinimizeIntensityDifferences = false;
    // A constant marks the present source. A rebuild would overwrite it with samples from the run.
    doc.SecondaryVMRData.assign(doc.SecondaryVMRData.size(), 3);
    doc.alignDMRVMR();
    EXPECT_FALSE(QFileInfo::exists(doc.iaTRFFileName));
    EXPECT_FALSE(QFileInfo::exists(doc.faTRFFileName));
    EXPECT_EQ(doc.SecondaryVMRData[0], 3);

    // The manual fine alignment keeps the parameters' matrix.
    doc.faManual = true;
    doc.translationX = 2.0f;
    doc.alignDMRVMR();
    // The file was deleted before, so a successful read shows that the manual step wrote it. The
    // intensity step is still off, and no engine takes part.
    ASSERT_TRUE(readTrfFile(doc.faTRFFileName, fa, why));
    EXPECT_TRUE(doc.fineAlignmentMatrix == doc.trfMatrix);
}

TEST_F(SourceVolumeTest, SourceVolumeStepsReachTheVolumeToolsInOrder)
{
    writeRun("fmr", 12, 10, 8, 2);
    CerebrixZnDoc doc;
    makeVolume(doc, 40, 36, 30);
    doc.FileName = path("anat.vmr");
    std::vector<SourceVolumeStep> steps;
    QString source;
    // Captured by reference, so assigning to source below changes what the hook answers without
    // installing it again. The hooks use locals of this test and must not be called after it ends.
    g_SpatialHooks.volumeToolsFMRSourceName = [&source] { return source; };
    // Records the steps in the order in which they are reported, which the tests compare as a
    // whole sequence.
    g_SpatialHooks.volumeToolsSourceVolume = [&steps](CerebrixZnDoc*, SourceVolumeStep s) {
        steps.push_back(s);
        return true;
    };
    // Without a file name the build is not even announced: NoSource is the single step.
    EXPECT_FALSE(doc.createFMROrDMRVolumeAndAlignWithVMR(false, false));
    EXPECT_EQ(rec.lastMessageText(), "INFO: You must first specify a FMR/AMR file.");
    EXPECT_EQ(steps, (std::vector<SourceVolumeStep>{SourceVolumeStep::NoSource}));

    source = path("run.fmr");
    steps.clear();
    // Three things that could move the source. The first build has to ignore the matrix and clear
    // the two parameters.
    doc.initialAlignmentMatrix.Rotate(0.0f, 0.0f, 30.0f);
    doc.translationX = 4.0f;
    doc.rotationY = 2.0f;
    // The first argument chooses the initial alignment matrix over identity, the second a DMR over
    // an FMR as source.
    ASSERT_TRUE(doc.createFMROrDMRVolumeAndAlignWithVMR(false, false));
    EXPECT_TRUE(doc.trfMatrix.isIdentity());   // built under identity
    EXPECT_EQ(doc.translationX, 0.0f);
    EXPECT_EQ(doc.rotationY, 0.0f);
    EXPECT_TRUE(doc.blendEdgesDisplay);
    EXPECT_FLOAT_EQ(doc.blendFactor, 0.6f);
    // The edge volume of the source, with the gradient maps beside it.
    ASSERT_EQ(doc.GradientVolume.size(), doc.VMRData.size());
    EXPECT_TRUE(std::any_of(doc.GradientVolume.begin(), doc.GradientVolume.end(),
                            [](unsigned char v) { return v > 0; }));
    EXPECT_EQ(doc.vmpNrOfMaps, 3);
    EXPECT_EQ(steps, (std::vector<SourceVolumeStep>{SourceVolumeStep::Building, SourceVolumeStep::Built}));
    // Kept to show below that the second build really resampled the source under another matrix,
    // and did not just store the matrix.
    const std::vector<unsigned char> identity = doc.SecondaryVMRData;

    doc.createEdgesForSource = false;
    // Reset by hand after the first build turned it on, so that false afterwards means the build
    // without edges left it alone.
    doc.blendEdgesDisplay = false;
    steps.clear();
    ASSERT_TRUE(doc.createFMROrDMRVolumeAndAlignWithVMR(true, false));
    EXPECT_TRUE(doc.trfMatrix == doc.initialAlignmentMatrix);
    EXPECT_FALSE(doc.SecondaryVMRData == identity);
    EXPECT_FALSE(doc.blendEdgesDisplay);
    EXPECT_TRUE(doc.GradientVolume.empty());   // edges off frees the old edge volume
    // The old edges are dropped after the build has begun and before it is reported as finished.
    EXPECT_EQ(steps, (std::vector<SourceVolumeStep>{SourceVolumeStep::Building, SourceVolumeStep::EdgesOff,
                                                    SourceVolumeStep::Built}));

    // A failed build reports, keeps the old source and answers false, so no run goes on without it.
    source = path("absent.fmr");
    steps.clear();
    // The copy is taken right before the failing build. The step list must then end with
    // BuildFailed, without Built.
    const std::vector<unsigned char> kept = doc.SecondaryVMRData;
    EXPECT_FALSE(doc.createFMROrDMRVolumeAndAlignWithVMR(true, false));
    EXPECT_TRUE(doc.SecondaryVMRData == kept);
    EXPECT_EQ(steps, (std::vector<SourceVolumeStep>{SourceVolumeStep::Building, SourceVolumeStep::BuildFailed}));
}

TEST_F(SourceVolumeTest, CoregistrationRunEndsAtEachFailingStepKeepingEarlierResults)
{
    using Step = SourceCoregistrationStep;
    writeRun("fmr", 12, 10, 8, 2);
    CerebrixZnDoc doc;
    current = &doc;
    makeVolume(doc, 256, 256, 40);
    doc.FileName = path("anat.vmr");
    const QString run = path("run.fmr");
    doc.trfSourceFile = run;   // as the options dialog records it
    const QString ia = path("run-TO-anat_IA.trf"), fa = path("run-TO-anat_FA.trf");
    // The folder does not exist, so opening a file there for writing fails.
    const QString unwritable = path("no such folder/x.trf");
    C3dMatrix fit;
    fit.Translate(0.5f, -1.0f, 0.0f);
    EngineCall call;
    bool engineFails = false;
    // A separate hook in place of installEngine, because this one must be able to fail. On failure
    // it answers false before touching trfMatrix.
    g_SpatialHooks.coregisterWithSplineInterpolation = [&](CerebrixZnDoc*, unsigned char*, unsigned char*, int, int,
                                                           int, bool, int, int, int, int, bool) {
        ++call.calls;
        if (engineFails)
            return false;
        doc.trfMatrix = fit;
        return true;
    };
    // The first half describes the choices and what goes wrong, the second half what must be left
    // afterwards: the step at which the run ended, the files on disk and the number of engine
    // calls.
    struct Case {
        const char* what;
        bool header, points, intensity;
        bool positionDialog;      // the volume tools' position dialog exists
        QString source;           // the FMR the window chose
        QString iaFile, faFile;
        bool engineFails;
        Step ends;
        bool iaWritten, faWritten;
        int engineCalls;
    };
    // The first five rows fail one step later each time, so the files written and the engine calls
    // grow from row to row. Two point pairs are too few for a fit. The last two rows finish, one
    // with the initial alignment and one without it.
    const Case cases[] = {
        {"no position dialog", true, false, true, false, run, ia, fa, false, Step::HeaderBased, false, false, 0},
        {"source missing", true, false, true, true, path("absent.fmr"), ia, fa, false, Step::SourceVolume, false, false, 0},
        {"initial file refused", true, false, true, true, run, unwritable, fa, false, Step::InitialSave, false, false, 0},
        {"engine fails", true, false, true, true, run, ia, fa, true, Step::IntensityFit, true, false, 1},
        {"fine file refused", true, false, true, true, run, ia, unwritable, false, Step::FineSave, true, false, 1},
        {"two points do not fit", false, true, true, true, run, ia, fa, false, Step::PointFit, false, false, 0},
        {"whole run", true, false, true, true, run, ia, fa, false, Step::Done, true, true, 1},
        {"intensity only", false, false, true, true, run, ia, fa, false, Step::Done, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files of the case before would make the existence checks meaningless.
        QFile::remove(ia);
        QFile::remove(fa);
        call.calls = 0;
        engineFails = c.engineFails;
        // A header-based run has to build its own source, so nothing from an earlier case may be
        // left for it.
        doc.SecondaryVMRData.clear();
        // The preparatory build uses the good run; the name under test is installed further down,
        // just before the run.
        g_SpatialHooks.volumeToolsFMRSourceName = [run] { return run; };
        if (!c.header)   // a source from an earlier run
            ASSERT_TRUE(doc.createFMROrDMRVolumeAndAlignWithVMR(false, false));
        doc.iaHeaderBased = c.header;
        doc.iaMatchPoints = c.points;
        doc.iaToSAGMatrix = false;
        doc.faMinimizeIntensityDifferences = c.intensity;
        doc.faManual = false;
        doc.iaTRFFileName = c.iaFile;
        doc.faTRFFileName = c.faFile;
        // An empty table with the count set to 2: the points lie at the table's default positions,
        // which is enough for a case that is to fail.
        doc.CorrespondingPoints = CorrespondingPointsTable{};
        doc.CorrespondingPoints.nrOfCorrespondingPoints = c.points ? 2 : 0;
        // Taken after the preparatory build, so any difference found later comes from the
        // coregistration run itself.
        const C3dMatrix fineBefore = doc.fineAlignmentMatrix;
        g_SpatialHooks.volumeToolsFMRSourceName = [&c] { return c.source; };
        // The lambda is wrapped in std::function because a lambda and nullptr have no common type
        // in a conditional expression. An empty function stands for a program without the position
        // dialog.
        g_SpatialHooks.usePositionInfoDlg = c.positionDialog ? std::function<bool(CerebrixZnDoc*)>(
                                                                   [](CerebrixZnDoc*) { return true; })
                                                             : nullptr;
        EXPECT_EQ(coregisterSourceWithVMR(doc, c.source, false), c.ends);
        EXPECT_EQ(QFileInfo::exists(ia), c.iaWritten);
        EXPECT_EQ(QFileInfo::exists(fa), c.faWritten);
        EXPECT_EQ(call.calls, c.engineCalls);
        // The header-based choice runs once: cleared only after its file was written.
        EXPECT_EQ(doc.iaHeaderBased, c.header && !c.iaWritten);
        // The fine-tuning matrix changes only with a registration that succeeded.
        const bool registered = c.ends == Step::Done || c.ends == Step::FineSave;
        // In the case where the fine file is refused the registration had succeeded, so the matrix
        // stays in the document although no file holds it.
        EXPECT_TRUE(doc.fineAlignmentMatrix == (registered ? fit : fineBefore));
    }
    // Hides the fixture's message recorder of the same name. The file read here is the one left by
    // the last case, the run with intensity fitting alone.
    TrfFileRecord rec;
    QString why;
    ASSERT_TRUE(readTrfFile(fa, rec, why)) << why.toStdString();
    EXPECT_EQ(rec.alignmentStep, 2);
    EXPECT_EQ(rec.transformationType, 1);
    EXPECT_EQ(rec.trfSourceFile, run);
}

TEST_F(SourceVolumeTest, PointAlignmentFitsAMovedCopyAndLeavesThePickedPoints)
{
    writeRun("dmr", 12, 10, 8, 2);
    CerebrixZnDoc doc;
    current = &doc;
    makeVolume(doc, 64, 48, 40);
    doc.FileName = path("anat.vmr");
    doc.dmrAlignFileName = path("run.dmr");
    doc.iaTRFFileName = path("ia.trf");
    // Builds the source first, since the fit needs it and its slice count goes into the centre
    // used below.
    ASSERT_TRUE(doc.createFMROrDMRVolumeAndAlignWithVMR(false, true));
    // A quarter turn plus a shift, so that a transposed matrix, a missing translation or a wrong
    // centre all give clearly different points.
    doc.sourceToSAGMatrix.Rotate(90.0f, 0.0f, 0.0f);
    doc.sourceToSAGMatrix(0, 3) = 2.0f;
    CorrespondingPointsTable& t = doc.CorrespondingPoints;
    // Picked points as x, y, z. The VMR points go into the table's source columns and the FMR
    // points into its target columns.
    const float vmr[4][3] = {{10, 12, 14}, {40, 20, 9}, {22, 35, 30}, {5, 30, 20}};
    const float fmr[4][3] = {{30, 14, 12}, {31, 40, 22}, {12, 20, 5}, {18, 9, 33}};
    t.nrOfCorrespondingPoints = 4;
    for (size_t i = 0; i < 4; ++i) {
        t.sourceX[i] = vmr[i][0], t.sourceY[i] = vmr[i][1], t.sourceZ[i] = vmr[i][2];
        t.targetX[i] = fmr[i][0], t.targetY[i] = fmr[i][1], t.targetZ[i] = fmr[i][2];
    }
    // t refers to the table inside the document, so a real copy is needed to see whether a run
    // changes it.
    const CorrespondingPointsTable picked = t;
    // The point step alone is active: no header step before it and no fine step after it.
    doc.iaHeaderBased = doc.iaToSAGMatrix = false;
    doc.iaMatchPoints = true;
    doc.faMinimizeIntensityDifferences = doc.faManual = false;

    // The copy the fit works on: the FMR points first, moved by S (p - c) + c (numpy).
    const C3dVector c(31.5f, 23.5f, float(doc.SecondaryDimZ - 1) * 0.5f);
    // The centre is (64 - 1) / 2 = 31.5 and (48 - 1) / 2 = 23.5, with z taken from the source
    // volume. In the result the columns are exchanged: the moved FMR points are the source, and
    // the VMR points the target, unmoved.
    const CorrespondingPointsTable moved = sourcePointsForFit(picked, doc.sourceToSAGMatrix, c);
    QStringList args{matrixArgs(doc.sourceToSAGMatrix), QString::number(double(c.z))};
    for (auto& p : fmr)
        args << QStringLiteral("%1,%2,%3").arg(p[0]).arg(p[1]).arg(p[2]);
    // Numpy applies the same formula to each FMR point: take it relative to the centre, rotate,
    // add the translation and go back.
    const auto ref = referenceLines(QStringLiteral(R"(
import sys, numpy as np
S = np.array(list(map(float, sys.argv[1].split(',')))).reshape(4, 4)
c = np.array([31.5, 23.5, float(sys.argv[2])])
for a in sys.argv[3:]:
    p = np.array(list(map(float, a.split(','))))
    print(*(S[:3, :3] @ (p - c) + S[:3, 3] + c))
)"),
                                    args);
    ASSERT_EQ(ref.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(moved.sourceX[i], ref[i][0], 1e-4);
        EXPECT_NEAR(moved.sourceY[i], ref[i][1], 1e-4);
        EXPECT_NEAR(moved.sourceZ[i], ref[i][2], 1e-4);
        EXPECT_EQ(moved.targetX[i], vmr[i][0]);
    }

    // Two runs fit the same pairs: one matrix, the points as picked.
    ASSERT_EQ(coregisterSourceWithVMR(doc, doc.dmrAlignFileName, true), SourceCoregistrationStep::Done);
    // Kept for comparison with the second run. If the first run had written its moved points back
    // into the table, the second would move them again and end at another matrix.
    const C3dMatrix first = doc.initialAlignmentMatrix;
    EXPECT_TRUE(std::equal(t.targetX.begin(), t.targetX.end(), picked.targetX.begin()));
    EXPECT_TRUE(std::equal(t.sourceZ.begin(), t.sourceZ.end(), picked.sourceZ.begin()));
    ASSERT_EQ(coregisterSourceWithVMR(doc, doc.dmrAlignFileName, true), SourceCoregistrationStep::Done);
    // A small tolerance is left for rounding; points moved twice would differ by far more.
    for (int e = 0; e < 16; ++e)
        EXPECT_NEAR(doc.initialAlignmentMatrix(e / 4, e % 4), first(e / 4, e % 4), 1e-5) << e;
    EXPECT_TRUE(std::equal(t.targetY.begin(), t.targetY.end(), picked.targetY.begin()));
    EXPECT_TRUE(QFileInfo::exists(doc.iaTRFFileName));
}
