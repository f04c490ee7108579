// Regions of a functional project as VOIs: three regions of a small ".roi"
// file through identity alignment files against numpy (scaling by the voxel
// size, nearest functional voxel, 255 outside); the file written; refusals
// that leave the list and the marks alone; the question over modified VOIs.
#include "roi/roi_to_voi.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "roi/voi_edit.h"
#include "roi/voi_file.h"
#include "spatial/tal_file.h"
#include "spatial/trf_file.h"
#include "tests/support/python_reference.h"
#include "views/slice/roi_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

namespace {

// The reference script repeats these sizes as C, R and S, so change both together. With 3 mm
// pixels and 5 mm slices the volume fills 60 x 48 x 30 voxels of the 256 grid; the three extents
// differ, so mixed-up axes would show.
constexpr int kCols = 20, kRows = 16, kSlices = 6;

// Per region the grid voxels (x y z, scan order) whose nearest functional
// voxel lies in it; argv: pixel lists "slice,c,w;..." per region.
const char* kReference = R"PY(
import sys, numpy as np
C, R, S = 20, 16, 6
lab = np.full((S, R, C), 255, np.int32)
for r, spec in enumerate(sys.argv[1:]):
    for t in spec.split(';'):
        s, c, w = map(int, t.split(','))
        lab[s, w, c] = r
def near(size, n):
    f = (np.arange(256) - 127.5) / size + (n - 1) / 2
    f = np.where(f >= 0, np.floor(f + 0.5), np.ceil(f - 0.5)).astype(int)
    return f, (f >= 0) & (f < n)
fx, ix = near(3.0, C); fy, iy = near(3.0, R); fz, iz = near(5.0, S)
g = np.full((256, 256, 256), 255, np.int32)
Z, Y, X = np.nonzero(iz[:, None, None] & iy[None, :, None] & ix[None, None, :])
g[Z, Y, X] = lab[fz[Z], fy[Y], fx[X]]
for r in range(len(sys.argv) - 1):
    z, y, x = np.nonzero(g == r)
    print(' '.join('%d %d %d' % t for t in zip(x, y, z)))
)PY";

// A project ready to convert except for its region file, which each test writes itself. The
// alignment files live in dir and disappear with it, so the document's names hold only as long as
// the fixture does.
struct Fixture {
    QTemporaryDir dir;
    CerebrixZnDoc doc;
    Fixture()
    {
        doc.TypeExtension = ".fmr";
        doc.ResolutionX = kCols, doc.ResolutionY = kRows, doc.NrOfSlices = kSlices;
        doc.InplaneResolutionX = doc.InplaneResolutionY = 3.0f;
        // Slices lie 4 + 1 = 5 mm apart, the 5.0 the reference script uses for z; the gap counts
        // as part of the slice.
        doc.SliceThickness = 4.0f, doc.SliceGap = 1.0f;
        doc.VoxelResolutionVerified = true;
        TrfTransformation identity;
        identity.trfMatrix.makeIdentity();
        identity.extraVMRTransf.makeIdentity();
        identity.transformationType = 1;
        QString why;
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // write is reported here and the test goes on.
        EXPECT_TRUE(writeTrfFile(dir.filePath("ia.trf"), identity, true, why)) << why.toStdString();
        EXPECT_TRUE(writeTrfFile(dir.filePath("fa.trf"), identity, true, why)) << why.toStdString();
        // The document does not name this file. Written with false instead of true, it serves as
        // the FA file that the conversion refuses as too old.
        EXPECT_TRUE(writeTrfFile(dir.filePath("old.trf"), identity, false, why)) << why.toStdString();
        doc.vtcIATRFFileName = dir.filePath("ia.trf");
        doc.vtcFATRFFileName = dir.filePath("fa.trf");
        doc.extraVMRTransf.makeIdentity();
    }
};

// Regions as the reference takes them and as the file holds them.
const std::vector<std::vector<std::array<int, 3>>> kRegions = {
    {{2, 9, 7}, {2, 10, 7}, {2, 10, 8}},
    {{0, 0, 0}, {5, 19, 15}},
    {{3, 4, 4}},
};

}  // namespace

TEST(RoisToVois, ThreeRegionsMatchNumpyNearestVoxels)
{
    SKIP_WITHOUT_PYTHON("numpy");
    RecordingFeedback feedback;
    Fixture f;
    RoiFileRecord rec;
    QStringList args;
    for (const auto& region : kRegions) {
        RoiPlotEntry p;
        // The file counts slices from 1 and the reference from 0: slice 2 of the first region is
        // stored as 3.
        p.fromSlice = region[0][0] + 1;
        QStringList parts;
        for (const auto& [s, c, w] : region) {
            p.pixelsX.push_back(c), p.pixelsY.push_back(w);
            // The slice comes from the region's first pixel, not from s, since a plot holds one
            // slice for all its pixels. The 5 in the second region therefore reaches neither the
            // file nor the reference.
            parts << QStringLiteral("%1,%2,%3").arg(p.fromSlice - 1).arg(c).arg(w);
        }
        // The bounds cover the first pixel only, although the first region reaches column 10 and
        // row 8; the expected voxels follow from the pixel lists alone.
        p.left = p.right = p.pixelsX[0], p.top = p.bottom = p.pixelsY[0];
        rec.plots.push_back(p);
        args << parts.join(';');
    }
    // The second region's pixels lie in one slice as the file format wants.
    rec.plots[1].fromSlice = 1;
    args[1] = QStringLiteral("0,0,0;0,19,15");
    f.doc.roiFileName = f.dir.filePath("run.roi");
    QString why;
    ASSERT_TRUE(writeRoiFile(f.doc.roiFileName, rec, why)) << why.toStdString();
    const auto ref = referenceLines(kReference, args);
    // The loop below indexes ref by region, so a missing line has to stop the test here.
    ASSERT_EQ(ref.size(), 3u);

    VoiList list;
    const QString out = f.dir.filePath("regions.voi");
    ASSERT_TRUE(convertROIsToVOIs(list, f.doc, out));
    // The conversion is not handed the recorder, yet its messages arrive there; an empty list
    // means it had nothing to report.
    EXPECT_TRUE(feedback.messages.empty());
    ASSERT_EQ(list.nrOfVOIs, 3);
    EXPECT_EQ(list.voiNames, (QStringList{"VOI 1", "VOI 2", "VOI 3"}));
    EXPECT_TRUE(list.voiCoordsTAL);
    EXPECT_TRUE(f.doc.voiOverlay.empty());
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        // The list stores its voxels in other axes than the grid, so they are brought back to
        // internal x, y, z before the comparison. This takes the same AC point and convention as
        // the document.
        const std::vector<VoiVoxel> got = voiInternalVoxels(list, r, f.doc.acPoint, f.doc.RadiologicalConvention);
        // A reference line is flat, three numbers per voxel. Equal sizes are required first, as
        // the loop reads ref at 3 * i + 2.
        ASSERT_EQ(got.size() * 3, ref[std::size_t(r)].size());
        int wrong = 0;
        // Voxels are compared by position, so the scan order counts too: x runs fastest, then y,
        // then z.
        for (std::size_t i = 0; i < got.size(); ++i)
            wrong += got[i].x != int(ref[r][3 * i]) || got[i].y != int(ref[r][3 * i + 1]) ||
                     got[i].z != int(ref[r][3 * i + 2]);
        EXPECT_EQ(wrong, 0);
    }
    // Column 4 covers x 110 to 112, row 4 y 116 to 118 and slice 3 z 128 to 132, so one functional
    // voxel becomes 45 grid voxels.
    EXPECT_EQ(list.voiNrOfVoxels[2], 3 * 3 * 5);
    VoiList back;
    ASSERT_TRUE(loadVOIFile(back, out, false));
    EXPECT_EQ(back.voiVoxels, list.voiVoxels);
}

TEST(RoisToVois, RefusalsKeepTheListAndTheMarks)
{
    RecordingFeedback feedback;
    Fixture f;
    RoiFileRecord rec;
    RoiPlotEntry p;
    p.pixelsX = {1};
    p.pixelsY = {1};
    rec.plots.push_back(p);
    f.doc.roiFileName = f.dir.filePath("run.roi");
    QString why;
    ASSERT_TRUE(writeRoiFile(f.doc.roiFileName, rec, why));
    VoiList list;
    // A recognizable entry without voxels: if a refused conversion touched the list, the name or
    // the count would change.
    list.voiNames = {"old"};
    list.nrOfVOIs = 1;
    list.voiNrOfVoxels = {0};
    list.voiFirstVoxel = {0};
    // Eight marks of value 3 stand in for a drawn overlay; their number is checked after each
    // refusal.
    f.doc.voiOverlay.assign(8, 3);
    // Each case spoils one precondition of an otherwise convertible project and names a part of
    // the message it should cause.
    struct Case {
        const char* what;
        std::function<void(CerebrixZnDoc&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"sizes", [](CerebrixZnDoc& d) { d.VoxelResolutionVerified = false; },
         "INFO - No voxel resolution available, which is required for ROI - VOI conversion."},
        {"roi", [](CerebrixZnDoc& d) { d.roiFileName += "x"; }, "ERROR - Can not open .ROI file !"},
        {"old", [&](CerebrixZnDoc& d) { d.vtcFATRFFileName = f.dir.filePath("old.trf"); },
         "INFO - This function only works for new TRF files (version 4 and above)"},
        {"missing", [&](CerebrixZnDoc& d) { d.vtcIATRFFileName = f.dir.filePath("none.trf"); }, "not found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CerebrixZnDoc& d = f.doc;
        // All cases share one document, so what spoil() changes is saved here and put back at the
        // end of the loop. Otherwise a later case could be refused for an earlier reason. A new
        // case that spoils another field needs it added to both places.
        const QString roi = d.roiFileName, ia = d.vtcIATRFFileName, fa = d.vtcFATRFFileName;
        c.spoil(d);
        // Cleared per case, so that exactly one message means one for this refusal.
        feedback.messages.clear();
        EXPECT_FALSE(convertROIsToVOIs(list, d, f.dir.filePath("r.voi")));
        ASSERT_EQ(feedback.messages.size(), 1u);
        EXPECT_TRUE(feedback.messages[0].text.contains(QLatin1String(c.message))) << feedback.messages[0].text.toStdString();
        EXPECT_EQ(list.voiNames, QStringList{"old"});
        EXPECT_EQ(d.voiOverlay.size(), 8u);
        d.VoxelResolutionVerified = true, d.roiFileName = roi, d.vtcIATRFFileName = ia, d.vtcFATRFFileName = fa;
    }
    // 256 regions: refused before anything is read.
    rec.plots.assign(256, p);
    ASSERT_TRUE(writeRoiFile(f.doc.roiFileName, rec, why));
    feedback.messages.clear();
    EXPECT_FALSE(convertROIsToVOIs(list, f.doc, f.dir.filePath("r.voi")));
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_TRUE(feedback.messages[0].text.contains("at most 255"));
    // Every refusal in this test was given r.voi as its target, so this one check covers the four
    // cases above as well.
    EXPECT_FALSE(QFile::exists(f.dir.filePath("r.voi")));
}

TEST(RoisToVois, AcPcAndTalairachStepsMoveTheRegionRigidly)
{
    RecordingFeedback feedback;
    Fixture f;
    RoiFileRecord rec;
    RoiPlotEntry p;
    p.fromSlice = 3;
    p.pixelsX = {9, 10, 10};
    p.pixelsY = {7, 7, 8};
    p.left = 9, p.right = 10, p.top = 7, p.bottom = 8;
    rec.plots.push_back(p);
    f.doc.roiFileName = f.dir.filePath("run.roi");
    QString why;
    ASSERT_TRUE(writeRoiFile(f.doc.roiFileName, rec, why)) << why.toStdString();
    VoiList plain;
    // The result without AC-PC and Talairach steps is the base that both later conversions are
    // compared with.
    ASSERT_TRUE(convertROIsToVOIs(plain, f.doc, f.dir.filePath("plain.voi")));

    TrfTransformation acpc;
    acpc.trfMatrix.makeIdentity();
    acpc.extraVMRTransf.makeIdentity();
    acpc.transformationType = 2;
    // Three different sizes, so that each can be recognized in the shift whatever axis it lands
    // on.
    acpc.translationX = 4, acpc.translationY = -6, acpc.translationZ = 2;
    // Written with false, as old.trf is, but accepted: the format that is refused for the FA file
    // is allowed for the AC-PC file.
    ASSERT_TRUE(writeTrfFile(f.dir.filePath("acpc.trf"), acpc, false, why)) << why.toStdString();
    f.doc.vtcACPCTRFFileName = f.dir.filePath("acpc.trf");
    VoiList moved;
    ASSERT_TRUE(convertROIsToVOIs(moved, f.doc, f.dir.filePath("acpc.voi")));
    EXPECT_TRUE(feedback.messages.empty());

    const std::vector<VoiVoxel> a = voiStoredVoxels(plain, 0), b = voiStoredVoxels(moved, 0);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    // One shift for every voxel, its sizes the translation's (axes may be named apart).
    const int dx = b[0].x - a[0].x, dy = b[0].y - a[0].y, dz = b[0].z - a[0].z;
    int off = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        off += b[i].x - a[i].x != dx || b[i].y - a[i].y != dy || b[i].z - a[i].z != dz;
    EXPECT_EQ(off, 0);
    // Sign and axis are left open: a shift of (-6, -2, 4) would also sort to 2, 4, 6.
    std::array<int, 3> sizes{std::abs(dx), std::abs(dy), std::abs(dz)};
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::array<int, 3>{2, 4, 6}));

    // Standard landmarks make the Talairach step an identity inside its box.
    acpc.translationX = acpc.translationY = acpc.translationZ = 0;
    // This overwrites the file the document already names, so the AC-PC step now moves nothing and
    // any shift found below would come from the Talairach step.
    ASSERT_TRUE(writeTrfFile(f.dir.filePath("acpc.trf"), acpc, false, why));
    ASSERT_TRUE(writeTalFile(f.dir.filePath("anat.tal"), TalairachLandmarks{}, f.dir.filePath("anat.vmr"), why));
    f.doc.vtcTALFileName = f.dir.filePath("anat.tal");
    VoiList tal;
    ASSERT_TRUE(convertROIsToVOIs(tal, f.doc, f.dir.filePath("tal.voi")));
    const std::vector<VoiVoxel> c = voiStoredVoxels(tal, 0);
    ASSERT_EQ(c.size(), a.size());
    int shifted = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        shifted += c[i].x != a[i].x || c[i].y != a[i].y || c[i].z != a[i].z;
    EXPECT_EQ(shifted, 0);
    f.doc.vtcTALFileName = f.dir.filePath("none.tal");
    // The list still holds the previous result, and the refusal must leave that one VOI in place.
    EXPECT_FALSE(convertROIsToVOIs(tal, f.doc, f.dir.filePath("tal2.voi")));
    EXPECT_TRUE(feedback.hasMessageContaining("none.tal"));
    EXPECT_EQ(tal.nrOfVOIs, 1);
    // The missing Talairach file would otherwise remain a second reason to refuse the next
    // conversion.
    f.doc.vtcTALFileName.clear();

    // Rotated in another order the AC-PC file is refused, list kept.
    acpc.orderOfRotations = QStringLiteral("ZYX");
    ASSERT_TRUE(writeTrfFile(f.dir.filePath("acpc.trf"), acpc, false, why));
    EXPECT_FALSE(convertROIsToVOIs(moved, f.doc, f.dir.filePath("acpc2.voi")));
    EXPECT_TRUE(feedback.hasMessageContaining("does not rotate in the order XYZ"));
    EXPECT_EQ(moved.nrOfVOIs, 1);
}

// Over modified VOI definitions the conversion asks what the close asks:
// Cancel keeps the list, still modified, and writes nothing; Discard converts.
// Adding a VOI is an edit: nothing is asked, also over an emptied list.
TEST(RoisToVois, OverModifiedVoisAsksAndAnAddedVoiAsksNothing)
{
    RecordingFeedback feedback;
    Fixture f;
    RoiFileRecord rec;
    RoiPlotEntry p;
    p.fromSlice = 3;
    p.pixelsX = {4};
    p.pixelsY = {5};
    p.left = p.right = 4, p.top = p.bottom = 5;
    rec.plots.push_back(p);
    f.doc.roiFileName = f.dir.filePath("run.roi");
    QString why;
    ASSERT_TRUE(writeRoiFile(f.doc.roiFileName, rec, why)) << why.toStdString();
    // Only save questions are counted, so other messages do not disturb the result.
    const auto asked = [&feedback] {
        return std::count_if(feedback.messages.begin(), feedback.messages.end(),
                             [](const auto& m) { return m.kind == MessageKind::SaveDiscardCancel; });
    };
    VoiList list;
    appendVoi(list, QStringLiteral("drawn"), {{1, 2, 3}, {1, 2, 4}}, f.doc.acPoint, false, false);
    // The question depends on this flag; without it the loop below would have nothing to test.
    ASSERT_TRUE(list.voiModified);
    ASSERT_EQ(asked(), 0) << "adding a VOI asked";
    const VoiList before = list;
    const QString out = f.dir.filePath("regions.voi");
    // Cancel has to come first. It leaves the list modified and no file behind, which is what
    // Discard starts from; after Discard the flag is cleared and regions.voi exists, so the Cancel
    // checks would fail.
    for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
        SCOPED_TRACE(answer == SaveChoice::Cancel ? "Cancel" : "Discard");
        // Cleared in each round, so asked() counts the questions of one conversion.
        feedback.clear();
        feedback.defaultSaveChoice = answer;
        const bool converted = convertROIsToVOIs(list, f.doc, out);
        ASSERT_EQ(asked(), 1) << "asked once";
        EXPECT_EQ(converted, answer == SaveChoice::Discard);
        if (answer == SaveChoice::Cancel) {
            EXPECT_EQ(list.voiNames, before.voiNames);
            EXPECT_EQ(list.voiVoxels, before.voiVoxels);
            EXPECT_TRUE(list.voiModified) << "the close no longer asks about the kept list";
            EXPECT_FALSE(QFile::exists(out));
        } else {
            ASSERT_EQ(list.nrOfVOIs, 1);
            EXPECT_EQ(list.voiNames, QStringList{"VOI 1"});
            // The new list has just been written to the file, so nothing is left to save.
            EXPECT_FALSE(list.voiModified);
            EXPECT_TRUE(QFile::exists(out));
        }
    }
    // A modified list without VOIs takes a new one unasked.
    VoiList emptied;
    // The flag is set although there are no VOIs, and a VTC name with its matching count remains,
    // as in a list whose last VOI was removed.
    emptied.voiModified = true;
    emptied.voiVTCFiles = {QStringLiteral("run.vtc")};
    emptied.nrOfVOIVTCs = 1;
    feedback.clear();
    // Cancel makes a question visible twice: it would be counted, and the answer would speak
    // against adding the VOI.
    feedback.defaultSaveChoice = SaveChoice::Cancel;
    appendVoi(emptied, QStringLiteral("first"), {{7, 8, 9}}, f.doc.acPoint, false, true);
    EXPECT_EQ(asked(), 0);
    ASSERT_EQ(emptied.nrOfVOIs, 1);
    EXPECT_TRUE(emptied.consistent());
    // Adding the VOI is itself an unsaved edit, so the flag has to stay set.
    EXPECT_TRUE(emptied.voiModified);
}
