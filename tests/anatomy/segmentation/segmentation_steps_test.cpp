// The step-wise white/grey-matter segmentation run headless over a fake
// host: a brain phantom cropped out of the 0.5 mm frame (its offsets place
// it), synthetic brain masks, the file each step writes, the final volume of
// 0, 100 and 150 judged by scipy's component labelling, and the failures
// that must leave files and volume as they were.

#include "anatomy/segmentation/segmentation_steps.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/curve_sink.h"
#include "tests/anatomy/segmentation/head_phantom.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// Takes the place of the application's windows. It counts redraws, title updates and event rounds,
// notes which documents were asked about or closed, and owns the documents it opens, so a test can
// tell what a step requested of its host without any window.
class FakeHost : public SegmentationStepHost
{
public:
    void redraw(CerebrixZnDoc&) override { ++redraws; }
    void updateTitle(CerebrixZnDoc&) override { ++titles; }
    void processEvents() override { ++events; }
    bool mayCloseDocumentWindow(CerebrixZnDoc& doc) override
    {
        // Noted before the answer is given, so a refused close leaves a trace as well.
        asked.push_back(&doc);
        return mayClose;
    }
    // Closing just records the pointer and destroys nothing. Documents on a test's stack and those
    // in the opened list therefore stay valid after a step has closed them.
    void closeDocumentWindow(CerebrixZnDoc& doc) override { closed.push_back(&doc); }
    // Returns a document that the host keeps owning. A file that can't be read gives null and adds
    // nothing to the opened list, so the size of that list is the number of successful opens.
    CerebrixZnDoc* openFile(const QString& fileName) override
    {
        auto doc = std::make_unique<CerebrixZnDoc>();
        if (!doc->readVMR(fileName, false, true))
            return nullptr;
        doc->FileName = fileName;
        // The list holds pointers to the documents, so an address handed out earlier stays valid
        // when the list grows.
        opened.push_back(std::move(doc));
        return opened.back().get();
    }
    int redraws = 0, titles = 0, events = 0;
    bool mayClose = true;
    std::vector<CerebrixZnDoc*> asked, closed;
    std::vector<std::unique_ptr<CerebrixZnDoc>> opened;
};

// Records every progress value, not only the last.
class ProgressLog : public RecordingFeedback
{
public:
    // Writes into the log that created it through a plain pointer, so a handle must not outlive
    // its ProgressLog.
    struct Handle : ProgressDialogHandle {
        ProgressLog* log;
        int v = 0, max = 100;
        explicit Handle(ProgressLog* l) : log(l) {}
        void setValue(int value) override
        {
            v = value;
            log->values.push_back(value);
            // Imitates a stop by the user once more than cancelAt values have arrived: with 3, the
            // fourth value sets the global flag. The default of -1 switches this off.
            if (log->cancelAt >= 0 && int(log->values.size()) > log->cancelAt)
                g_StopComputations = 1;
        }
        int value() const override { return v; }
        void setMaximum(int m) override { max = m; }
        int maximum() const override { return max; }
        void setLabelText(const QString&) override {}
        // Stays false, so a stop can reach the computation through g_StopComputations and not
        // through the dialog.
        bool wasCanceled() const override { return false; }
    };
    std::unique_ptr<ProgressDialogHandle> newProgress(const ProgressRequest& r) override
    {
        labels.push_back(r.labelText);
        return std::make_unique<Handle>(this);
    }
    std::vector<int> values;
    QStringList labels;
    int cancelAt = -1;
};

// A VMR file of the volume at the given offsets, read into the document.
void writeVmr(CerebrixZnDoc& doc, const TestVolume& v, const QString& name, int ox = 0, int oy = 0, int oz = 0)
{
    RecordingFeedback feedback;
    // gSaveVMR gets no offsets. The volume is therefore written once, read into the document,
    // given its offsets and saved again, so that a later reader of the file finds it in the right
    // place of the frame.
    ASSERT_TRUE(gSaveVMR(name, v.dimX, v.dimY, v.dimZ, v.data.data()))
        << name.toStdString() << " " << feedback.lastMessageText().toStdString();
    ASSERT_TRUE(doc.readVMR(name, false, true));
    // save() is called without a name, so the document has to know its file before that.
    doc.FileName = name;
    doc.OffsetX = ox;
    doc.OffsetY = oy;
    doc.OffsetZ = oz;
    ASSERT_TRUE(doc.save());
}

// The brain cropped out of the frame at (200, 150, 190): white core, grey
// shell, two dark ventricles on the seed lines of the subcortical step.
constexpr int kFrameX = 200, kFrameY = 150, kFrameZ = 190, kCrop = 120;
TestVolume croppedBrain()
{
    TestVolume v{kCrop, kCrop, kCrop, std::vector<unsigned char>(size_t(kCrop) * kCrop * kCrop, 0)};
    for (int z = 0; z < kCrop; ++z)
        for (int y = 0; y < kCrop; ++y)
            for (int x = 0; x < kCrop; ++x) {
                // Distance from the centre (60, 60, 66): below 35 is white matter at 150, below 50
                // grey matter at 90, and the rest is empty. Both ventricle centres lie about 23 to
                // 24 voxels from it, well inside the white core.
                const double r = std::hypot(x - 60.0, y - 60.0, z - 66.0);
                unsigned char value = r < 35 ? 150 : r < 50 ? 90 : 0;
                // ventricles below and above the seed (80, 64, 66)
                if (std::hypot(x - 80.0, y - 64.0, z - 55.0) < 6 || std::hypot(x - 80.0, y - 64.0, z - 78.0) < 6)
                    value = 20;
                v.data[v.at(x, y, z)] = value;
            }
    return v;
}

// A mask on the same grid: 0 outside the cerebrum (z below 20), 245 on a
// subcortical block, 226 elsewhere where the brain is.
TestVolume brainMask(const TestVolume& brain)
{
    TestVolume m = brain;
    for (int z = 0; z < m.dimZ; ++z)
        for (int y = 0; y < m.dimY; ++y)
            for (int x = 0; x < m.dimX; ++x) {
                unsigned char& b = m.data[m.at(x, y, z)];
                // Every non-zero brain voxel counts, so the dark ventricles with their value of 20
                // belong to the mask too.
                b = brain.data[brain.at(x, y, z)] ? 226 : 0;
                // The grey shell reaches down to z = 17, so this cut takes real brain voxels away
                // and gives the cerebellum step something to remove.
                if (z < 20)
                    b = 0;
                // A 9x9x9 block, x 36 to 44 around (40, 60, 66). It lies within the white core and
                // above the cut at z = 20, so neither rule disturbs the other.
                if (std::abs(x - 40) < 5 && std::abs(y - 60) < 5 && std::abs(z - 66) < 5)
                    b = 245;
            }
    return m;
}

// Covers the plain helpers for file names, resolution text and the inclusion threshold; no
// document or host is needed.
TEST(SegmentationStepNames, SuggestionsTextsAndLimits)
{
    EXPECT_EQ(suggestedWMOutputFileName("/d/s1_0.5mmISO_BRAIN.vmr"), QStringLiteral("/d/s1_0.5mmISO_BRAIN_WM.vmr"));
    EXPECT_EQ(suggestedWMGMOutputFileName("/d/s1_0.5mmISO_BRAIN_WM.vmr"),
              QStringLiteral("/d/s1_0.5mmISO_BRAIN_WM_GM.vmr"));
    // An empty input still gets the suffix, so the suggestion is never an empty string.
    EXPECT_EQ(suggestedWMOutputFileName(""), QStringLiteral("_WM.vmr"));
    EXPECT_EQ(halfMillimeterSuggestion("/d/s1.vmr"), QStringLiteral("/d/s1_0.5mmISO"));
    EXPECT_EQ(withoutWMPart("/d/s1_BRAIN_WM.vmr", ".vmr"), QStringLiteral("/d/s1_BRAIN.vmr"));
    EXPECT_EQ(withVmrExtension("/d/s1_iso"), QStringLiteral("/d/s1_iso.vmr"));
    // The extension is recognised regardless of case, so no second one is appended.
    EXPECT_EQ(withVmrExtension("/d/s1.VMR"), QStringLiteral("/d/s1.VMR"));
    const GradientFileNames g = gradientFileNames("/d/b.vmr");
    EXPECT_EQ(g.magnitude, QStringLiteral("/d/b_GradsMag.vmr"));
    EXPECT_EQ(g.maps, QStringLiteral("/d/b_Grads.vmp"));

    struct Res { float x, y, z; const char* text; bool enabled; };
    // A size that is zero or less on an axis reads as 1, so (1, -2, 1) shows as 1 x 1 x 1. The
    // button is off for 0.5 on all three axes; 0.6 on a single axis turns it on again.
    for (const Res& r : {Res{-1, -1, -1, "1 x 1 x 1", true}, Res{1, 1, 1, "1 x 1 x 1", true},
                         Res{0.5f, 0.5f, 0.5f, "0.5 x 0.5 x 0.5", false}, Res{0.5f, 0.5f, 0.6f, "0.5 x 0.5 x 0.6", true},
                         Res{1, -2, 1, "1 x 1 x 1", true}}) {
        EXPECT_EQ(resolutionText(r.x, r.y, r.z), QString::fromLatin1(r.text));
        EXPECT_EQ(halfMillimeterButtonEnabled(r.x, r.y, r.z), r.enabled) << r.text;
    }
    struct Inc { const char* text; float value; };
    // Numbers are limited to 0 to 0.99: 1.5 gives 0.99 and -0.2 gives 0. Text that is not a number
    // counts as 0.
    for (const Inc& c : {Inc{"0.25", 0.25f}, Inc{"1.5", 0.99f}, Inc{"-0.2", 0.0f}, Inc{"abc", 0.0f}, Inc{"2", 0.99f}})
        EXPECT_FLOAT_EQ(grayMatterInclusion(c.text), c.value) << c.text;
}

TEST(SubcorticalSteps, LabelsVentriclesAndMaskAsWhiteMatterAndRemovesTheCerebellum)
{
    QTemporaryDir dir;
    RecordingFeedback feedback;
    FakeHost host;
    SegmentationSteps steps(host);
    const TestVolume brain = croppedBrain();
    CerebrixZnDoc mask;
    // The mask gets the same offsets as the brain, so equal indices in the two volumes mean the
    // same place in the frame.
    writeVmr(mask, brainMask(brain), dir.filePath("BrainTalMask_0.5mm.vmr"), kFrameX, kFrameY, kFrameZ);

    CerebrixZnDoc doc;
    writeVmr(doc, brain, dir.filePath("s1_BRAIN.vmr"), kFrameX, kFrameY, kFrameZ);
    // The mask missing: the ventricles are labelled, then the step reports.
    ASSERT_FALSE(steps.labelSubcorticalAsWM(doc, dir.filePath("none.vmr")));
    EXPECT_TRUE(feedback.hasMessageContaining("ERROR - Can not open mask file"));
    // The step reports failure, yet the ventricle labels made before the mask was needed stay in
    // the document: 20 has become 150.
    EXPECT_EQ(doc.VMRData[brain.at(80, 64, 55)], 150);
    EXPECT_EQ(doc.VMRData[brain.at(80, 64, 78)], 150);
    EXPECT_EQ(doc.VMRData[brain.at(40, 60, 66)], 150);   // white matter anyway
    // 42 voxels from the centre lies between the radii 35 and 50, hence in the shell of 90.
    EXPECT_EQ(doc.VMRData[brain.at(60, 60, 66 + 42)], 90);   // grey shell untouched
    feedback.clear();

    // Starts again from the original phantom, because the failed call above has already changed
    // the volume.
    writeVmr(doc, brain, dir.filePath("s1_BRAIN.vmr"), kFrameX, kFrameY, kFrameZ);
    // White matter is moved to 140 so that any 150 found afterwards must have been written by the
    // step. With the phantom's own 150 the mask's block could not be told from its surroundings.
    for (size_t i = 0; i < doc.VMRData.size(); ++i)
        if (doc.VMRData[i] == 150)
            doc.VMRData[i] = 140;
    ASSERT_TRUE(steps.labelSubcorticalAsWM(doc, dir.filePath("BrainTalMask_0.5mm.vmr")));
    EXPECT_TRUE(feedback.messages.empty());
    EXPECT_EQ(doc.VMRData[brain.at(80, 64, 55)], 150);
    EXPECT_EQ(doc.VMRData[brain.at(80, 64, 78)], 150);
    EXPECT_EQ(doc.VMRData[brain.at(40, 60, 66)], 150);   // the mask's 245 block
    EXPECT_EQ(doc.VMRData[brain.at(60, 30, 66)], 140);   // plain white matter
    // The upper ventricle is centred at z = 78 with a radius below 6, so on this line its voxels
    // run from 73 to 83. Going up from the seed at z = 66, 73 is the first dark one.
    EXPECT_EQ(doc.CrossZ, 73.0f);                        // the second search's first voxel below 50
    EXPECT_EQ(int(doc.CrossX), 80);

    ASSERT_TRUE(steps.removeCerebellum(doc, dir.filePath("BrainTalMask_0.5mm.vmr")));
    // Everything below z 20 of the mask is gone; the volume was cropped and saved.
    CerebrixZnDoc saved;
    ASSERT_TRUE(saved.readVMR(doc.FileName, false, true));
    // The lowest brain slice the mask keeps is z = 20, and the crop leaves a margin of 10 below
    // it, so the offset is 190 + 20 - 10 = 200.
    EXPECT_EQ(saved.OffsetZ, kFrameZ + 20 - 10);
    EXPECT_EQ(saved.VMRData, doc.VMRData);
    EXPECT_FALSE(steps.removeCerebellum(doc, dir.filePath("none.vmr")));
}

// In the frame the seed (80, 64, 66) lies at (280, 214, 256). A crop of 120 voxels at offset 0
// ends at 119, and one at offset 300 starts beyond 280 in x or 256 in z, so none of the three
// places contains it.
TEST(SubcorticalSteps, RefusesAVolumeOutsideTheSubcorticalRegion)
{
    QTemporaryDir dir;
    RecordingFeedback feedback;
    FakeHost host;
    SegmentationSteps steps(host);
    const TestVolume brain = croppedBrain();
    struct Place { int ox, oy, oz; };
    for (const Place& p : {Place{0, 0, 0}, Place{300, kFrameY, kFrameZ}, Place{kFrameX, kFrameY, 300}}) {
        CerebrixZnDoc doc;
        writeVmr(doc, brain, dir.filePath("s.vmr"), p.ox, p.oy, p.oz);
        feedback.clear();
        // The mask file doesn't exist either, but the message expected is the one about coverage.
        EXPECT_FALSE(steps.labelSubcorticalAsWM(doc, dir.filePath("none.vmr")));
        EXPECT_TRUE(feedback.hasMessageContaining("does not cover the subcortical region"));
        // A refusal has to come before any voxel is labelled.
        EXPECT_EQ(doc.VMRData, brain.data) << p.ox << " " << p.oz;
    }
}

TEST(PeelStep, KeepsTheBrainWithTheFileIntensitiesAndSavesTheBrainFile)
{
    QTemporaryDir dir;
    RecordingFeedback feedback;
    RecordingCurveSink plots;
    FakeHost host;
    SegmentationSteps steps(host);
    const Head head = headPhantom();
    std::vector<size_t> sizes;
    // The run without fringe steps goes first, so sizes[0] is the bare peeling result and sizes[1]
    // the one with two fringe steps.
    for (const int fringe : {0, 2}) {
        CerebrixZnDoc doc;
        writeVmr(doc, head.volume, dir.filePath(QStringLiteral("s%1.vmr").arg(fringe)));
        steps.peelBrain(doc, 3, 0.25f, fringe);
        EXPECT_EQ(doc.FileName, dir.filePath(QStringLiteral("s%1_BRAIN.vmr").arg(fringe)));
        CerebrixZnDoc saved;
        ASSERT_TRUE(saved.readVMR(doc.FileName, false, true));
        EXPECT_EQ(saved.VMRData, doc.VMRData);
        // Cropped with a margin of 10: the offsets place the brain in the head.
        size_t kept = 0;
        for (int z = 0; z < doc.DimZ; ++z)
            for (int y = 0; y < doc.ResolutionY; ++y)
                for (int x = 0; x < doc.ResolutionX; ++x) {
                    const unsigned char v = doc.VMRData[(size_t(z) * doc.ResolutionY + y) * doc.ResolutionX + x];
                    if (!v)
                        continue;
                    ++kept;
                    // The head was written at offset 0, so adding the crop's offsets to an index
                    // gives the voxel's place in the original phantom.
                    const size_t i = head.volume.at(x + doc.OffsetX, y + doc.OffsetY, z + doc.OffsetZ);
                    // Kept voxels must carry the value of the input file, not one changed while
                    // peeling. An assertion stops at the first mismatch instead of reporting
                    // thousands.
                    ASSERT_EQ(v, head.volume.data[i]);
                    if (fringe == 0)
                        ASSERT_FALSE(head.scalp[i]);   // exactly what peeling left
                }
        sizes.push_back(kept);
    }
    EXPECT_GT(sizes[1], sizes[0]);   // the fringe steps take in more of the border
}

TEST(EnhanceStep, ProgressPerCycleSavesAndStopsWhenCancelled)
{
    QTemporaryDir dir;
    FakeHost host;
    SegmentationSteps steps(host);
    const TestVolume brain = croppedBrain();
    {
        ProgressLog log;
        CerebrixZnDoc doc;
        writeVmr(doc, brain, dir.filePath("e.vmr"));
        const QByteArray before = fileBytes(doc.FileName);
        ASSERT_TRUE(steps.enhanceTissueContrast(doc, 7, 5));
        // With 7 cycles the step is 100 / 7 = 14 in whole numbers: after the opening 1 come 0, 14,
        // 28 and so on up to 84, and the end is set to 100 rather than 98.
        EXPECT_EQ(log.values, (std::vector<int>{1, 0, 14, 28, 42, 56, 70, 84, 100}));
        EXPECT_EQ(log.labels, QStringList{" Enhancing Tissue Contrast..."});
        EXPECT_NE(fileBytes(doc.FileName), before);
        // The step has to leave this global flag off once it is done.
        EXPECT_FALSE(g_ProcessEvents);
    }
    {
        ProgressLog log;
        log.cancelAt = 3;   // stop after the second cycle started
        CerebrixZnDoc doc;
        writeVmr(doc, brain, dir.filePath("c.vmr"));
        const QByteArray before = fileBytes(doc.FileName);
        EXPECT_FALSE(steps.enhanceTissueContrast(doc, 7, 5));
        // The fourth value, 28 in the run above, raises the stop flag, and no further progress may
        // follow it.
        EXPECT_EQ(log.values.size(), 4u);
        EXPECT_EQ(fileBytes(doc.FileName), before);   // not saved
        // The flag must be cleared again, or the next computation would find a stop request that
        // was not meant for it.
        EXPECT_EQ(g_StopComputations, 0);
    }
    // A volume without any tissue is refused with false.
    CerebrixZnDoc empty;
    writeVmr(empty, TestVolume{12, 12, 12, std::vector<unsigned char>(1728, 0)}, dir.filePath("z.vmr"));
    EXPECT_FALSE(steps.enhanceTissueContrast(empty, 7, 5));
}

// Scipy's count of 26-connected parts of the non-zero voxels.
int componentsByScipy(const TestVolume& v)
{
    // The array is shaped (nz, ny, nx) because x runs fastest in the file. The full 3x3x3
    // structure joins voxels that touch at a corner as well.
    const std::vector<double> n = pythonNumbers(v, QStringLiteral(R"(
import sys, numpy as np
from scipy import ndimage
nx, ny, nz = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
vol = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(nz, ny, nx)
print(ndimage.label(vol > 0, structure=np.ones((3, 3, 3)))[1])
)"));
    // No output from Python becomes -1, a value no real count can equal, so the caller's
    // comparison fails.
    return n.empty() ? -1 : int(n[0]);
}

// Runs the chain in order, each step building on the files or volume of the one before: gradients,
// adaptive segmentation, white matter polish, dilation, grey matter polish. The failing calls in
// between check that a missing input leaves the state usable for the next step.
TEST(BorderSteps, FromThePreparedBrainToGreyAndWhiteMatter)
{
    QTemporaryDir dir;
    RecordingFeedback feedback;
    RecordingCurveSink plots;
    FakeHost host;
    SegmentationSteps steps(host);
    Head head = headPhantom();
    // Emptying everything outside the phantom's brain gives the steps a volume that looks already
    // peeled.
    for (size_t i = 0; i < head.volume.data.size(); ++i)
        if (!head.brain[i])
            head.volume.data[i] = 0;
    CerebrixZnDoc doc;
    const QString prepared = dir.filePath("s1_0.5mmISO_BRAIN.vmr");
    writeVmr(doc, head.volume, prepared);

    GradientFileNames names;
    // No gradient files exist yet, so the load fails and must leave the names empty.
    EXPECT_FALSE(steps.loadGradientFiles(doc, prepared, names));
    EXPECT_TRUE(feedback.hasMessageContaining("gradient magnitude file is not available"));
    EXPECT_TRUE(names.magnitude.isEmpty());
    ASSERT_TRUE(steps.calculateGradients(doc, prepared, names));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("s1_0.5mmISO_BRAIN_GradsMag.vmr")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("s1_0.5mmISO_BRAIN_Grads.vmp")));
    EXPECT_FALSE(doc.ShowSecondaryVMR);
    // The same call as before now succeeds, because calculateGradients has written both files.
    ASSERT_TRUE(steps.loadGradientFiles(doc, prepared, names));

    const QString wm = suggestedWMOutputFileName(prepared);
    feedback.clear();
    ASSERT_TRUE(steps.segmentAdaptively(doc, 0.6f, 0.5f, wm));
    EXPECT_EQ(doc.FileName, wm);
    ASSERT_TRUE(steps.correctWMBorder(doc, prepared));
    // White matter 240 in the prepared intensities, one part, saved.
    std::vector<unsigned char> wmMask(doc.VMRData.size());
    size_t intensities = 0;
    for (size_t i = 0; i < wmMask.size(); ++i) {
        wmMask[i] = doc.VMRData[i] == 240;
        // Values from 1 to 225 count as intensities, 240 as white matter; anything else above 225
        // falls into neither group.
        intensities += doc.VMRData[i] > 0 && doc.VMRData[i] <= 225;
    }
    EXPECT_GT(dice(wmMask, head.white), 0.9);
    EXPECT_GT(intensities, 0u);
    // The count covers all non-zero voxels, so the white matter and the intensities around it must
    // form one part together.
    EXPECT_EQ(componentsByScipy(TestVolume{doc.ResolutionX, doc.ResolutionY, doc.DimZ, doc.VMRData}), 1);
    // Equal file sizes show that the segmentation kept the grid and did not crop it.
    EXPECT_EQ(fileBytes(wm).size(), fileBytes(prepared).size());

    // A missing WM input for the next page leaves everything as it was.
    const QString wmgm = suggestedWMGMOutputFileName(wm);
    // The volume is copied for comparison, since the failing call below works on this same
    // document.
    const std::vector<unsigned char> before = doc.VMRData;
    feedback.clear();
    EXPECT_FALSE(steps.dilateToCSF(doc, dir.filePath("missing_WM.vmr"), names.magnitude, wmgm));
    EXPECT_TRUE(feedback.hasMessageContaining("Can not reload the white matter"));
    EXPECT_EQ(doc.VMRData, before);
    EXPECT_FALSE(QFileInfo::exists(wmgm));

    ASSERT_TRUE(steps.dilateToCSF(doc, wm, names.magnitude, wmgm));
    EXPECT_EQ(doc.FileName, wmgm);
    ASSERT_TRUE(steps.correctGMBorder(doc));
    std::set<int> values(doc.VMRData.begin(), doc.VMRData.end());
    // The set must match exactly: a leftover 240 or a stray intensity would appear as an extra
    // value.
    EXPECT_EQ(values, (std::set<int>{0, 100, 150}));
    CerebrixZnDoc saved;
    ASSERT_TRUE(saved.readVMR(wmgm, false, true));
    EXPECT_EQ(saved.VMRData, doc.VMRData);
    TestVolume result{doc.ResolutionX, doc.ResolutionY, doc.DimZ, doc.VMRData};
    EXPECT_EQ(componentsByScipy(result), 1);
    std::vector<unsigned char> grey(result.data.size()), whiteMask(result.data.size());
    for (size_t i = 0; i < result.data.size(); ++i) {
        // Takes in the white matter too, since it is compared with the whole brain of the phantom
        // and not with the grey shell.
        grey[i] = result.data[i] != 0;
        whiteMask[i] = result.data[i] == 150;
    }
    EXPECT_GT(dice(grey, head.brain), 0.85);
    EXPECT_GT(dice(whiteMask, head.white), 0.85);
}

TEST(BorderSteps, PolishWithoutIntensitiesChangesNothing)
{
    QTemporaryDir dir;
    RecordingFeedback feedback;
    FakeHost host;
    SegmentationSteps steps(host);
    const TestVolume brain = croppedBrain();
    CerebrixZnDoc doc;
    writeVmr(doc, brain, dir.filePath("s1_BRAIN_WM.vmr"));
    // A recognisable filling: if the step had put intensities here before failing, the 77s would
    // be gone.
    doc.SecondaryVMRData.assign(doc.VMRData.size(), 77);   // gradient magnitudes of an earlier step
    doc.SecondaryDimZ = doc.DimZ;
    const QByteArray file = fileBytes(doc.FileName);
    // Neither the empty prepared input (s1_BRAIN.vmr) nor a named one exists.
    for (const QString& prepared : {QString(), dir.filePath("gone.vmr")}) {
        feedback.clear();
        EXPECT_FALSE(steps.correctWMBorder(doc, prepared));
        EXPECT_TRUE(feedback.hasMessageContaining("Can not read the intensities"));
        // The message must name the file that was actually tried, including the derived one.
        EXPECT_TRUE(feedback.lastMessageText().contains(prepared.isEmpty() ? dir.filePath("s1_BRAIN.vmr") : prepared));
        EXPECT_EQ(doc.VMRData, brain.data);
        EXPECT_EQ(doc.SecondaryVMRData, std::vector<unsigned char>(doc.VMRData.size(), 77));
        EXPECT_EQ(fileBytes(doc.FileName), file);
    }
}

TEST(HalfMillimeterStep, RefusesBadSizesAndClosesNothingWhenTheExportFails)
{
    QTemporaryDir dir;
    RecordingFeedback feedback;
    FakeHost host;
    SegmentationSteps steps(host);
    // A 10x10x10 cube of 120 in the middle of an empty 20x20x20 volume, so the crop at the end has
    // a margin to remove.
    TestVolume v{20, 20, 20, std::vector<unsigned char>(8000, 0)};
    for (int z = 5; z < 15; ++z)
        for (int y = 5; y < 15; ++y)
            for (int x = 5; x < 15; ++x)
                v.data[v.at(x, y, z)] = 120;
    CerebrixZnDoc doc;
    writeVmr(doc, v, dir.filePath("s1.vmr"));
    HalfMillimeterRequest r;
    r.sourceX = r.sourceY = r.sourceZ = "1.0";
    r.targetX = r.targetY = r.targetZ = "0.5";
    r.cube = 256;
    // "nan" is in the list because it can be read as a number, yet it compares as neither above
    // nor below 0.
    for (const char* bad : {"0", "-1", "abc", "nan", ""}) {
        // Works on a copy, so the request r keeps its valid values for the exports that follow.
        HalfMillimeterRequest b = r;
        b.sourceY = bad;
        b.outputName = dir.filePath("bad");
        feedback.clear();
        EXPECT_EQ(steps.toHalfMillimeterIsoVoxel(doc, b), nullptr) << bad;
        EXPECT_TRUE(feedback.hasMessageContaining("numbers above 0")) << bad;
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("bad.vmr")));
    // An older file under the chosen name in a folder that cannot be written.
    r.outputName = dir.filePath("nofolder/s1_iso");
    EXPECT_EQ(steps.toHalfMillimeterIsoVoxel(doc, r), nullptr);
    // The source window may not be closed before the export has succeeded, or a failed write would
    // leave the user with neither document.
    EXPECT_TRUE(host.closed.empty());
    EXPECT_TRUE(host.opened.empty());
    EXPECT_EQ(doc.scaleX, 256.0f);

    r.outputName = dir.filePath("s1_iso");
    r.sinc = false;
    r.trilinear = true;
    // Its window closes for the result's: Cancel on its unsaved work does nothing.
    host.mayClose = false;
    // Cleared so that the counts below start with the refused close.
    host.asked.clear();
    EXPECT_EQ(steps.toHalfMillimeterIsoVoxel(doc, r), nullptr);
    EXPECT_EQ(host.asked, std::vector<CerebrixZnDoc*>{&doc});
    EXPECT_TRUE(host.closed.empty());
    // The question comes before the export, so a Cancel leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("s1_iso.vmr")));
    host.mayClose = true;
    CerebrixZnDoc* result = steps.toHalfMillimeterIsoVoxel(doc, r);
    ASSERT_NE(result, nullptr);
    // One refused and one granted request since the list was cleared.
    EXPECT_EQ(host.asked.size(), 2u);
    ASSERT_EQ(host.closed.size(), 1u);
    EXPECT_EQ(result->FileName, dir.filePath("s1_iso.vmr"));
    // Doubled in size and cropped to the content with a margin of 1.
    EXPECT_GE(result->ResolutionX, 20);
    // Ten voxels of 1 mm become about 20 of 0.5 mm, plus the margin and some spread from
    // interpolation. 40 is what the whole source would take, so the range leaves room without
    // fixing the exact crop.
    EXPECT_LE(result->ResolutionX, 40);
    EXPECT_EQ(result->ResolutionX, result->DimZ);
    EXPECT_EQ(doc.scaleX, 256.0f);
}

TEST(AcPcBrainMask, CarriesTheTalairachMaskIntoTheLandmarksSpaceWithOnlyItsLabels)
{
    QTemporaryDir program, subject;
    RecordingFeedback feedback;
    FakeHost host;
    const QString source = program.filePath("BrainTalMask.vmr");
    const QString tal = subject.filePath("s1.tal");
    const QString result = subject.filePath("s1_BrainTalMask_ACPC.vmr");
    // The mask is looked for first: neither it nor the landmark file exists here, and the message
    // is about the mask.
    EXPECT_FALSE(createBrainTalMaskInACPCSpace(host, source, tal, result, false));
    EXPECT_TRUE(feedback.hasMessageContaining("not found in Cerebrix ZN folder"));

    // An ellipsoid cerebrum of 226 and 229 halves, a 245 core, nothing below.
    TestVolume mask{256, 256, 256, std::vector<unsigned char>(size_t(256) * 256 * 256, 0)};
    for (int z = 0; z < 256; ++z)
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                // Scaled distance in an ellipsoid with half axes of 70, 60 and 65 voxels around
                // (128, 110, 128). Below 0.3 lies the 245 core, and the rest splits at z = 128
                // into 226 and 229.
                const double r = std::hypot((x - 128) / 70.0, (y - 110) / 60.0, (z - 128) / 65.0);
                if (r < 1.0)
                    mask.data[mask.at(x, y, z)] = r < 0.3 ? 245 : z < 128 ? 226 : 229;
            }
    ASSERT_TRUE(gSaveVMR(source, 256, 256, 256, mask.data.data()));
    feedback.clear();
    EXPECT_FALSE(createBrainTalMaskInACPCSpace(host, source, tal, result, false));   // no landmarks: silent
    EXPECT_TRUE(feedback.messages.empty());

    CerebrixZnDoc landmarks;
    // The points are slightly askew, for instance 110 against 111 in y, so the mapping is more
    // than a shift along the axes.
    landmarks.landmarks().talAC = {100, 110, 95};
    landmarks.landmarks().talPC = {125, 111, 96};
    landmarks.landmarks().talAP = {40, 110, 95};
    landmarks.landmarks().talPP = {210, 112, 94};
    landmarks.landmarks().talSP = {101, 50, 95};
    landmarks.landmarks().talIP = {100, 150, 95};
    landmarks.landmarks().talRP = {100, 110, 40};
    landmarks.landmarks().talLP = {99, 111, 160};
    ASSERT_TRUE(landmarks.saveTalairachLandmarks(tal));
    ASSERT_TRUE(createBrainTalMaskInACPCSpace(host, source, tal, result, false));
    ASSERT_EQ(host.opened.size(), 2u);
    ASSERT_EQ(host.closed.size(), 2u);   // both windows closed without showResult
    CerebrixZnDoc saved;
    ASSERT_TRUE(saved.readVMR(result, false, true));
    const std::set<int> values(saved.VMRData.begin(), saved.VMRData.end());
    // Labels must be carried over whole. Blending 226 with the empty 0 next to it would give
    // values such as 113, which would show up here.
    EXPECT_EQ(values, (std::set<int>{0, 226, 229, 245}));
    EXPECT_FALSE(saved.VoxelResolutionInTALmm);

    // The 0.5 mm half: twice the grid, cropped into the 512 frame, the same
    // labels, each label's share of the volume eight times its 1 mm count;
    // the 1 mm file it came from is gone.
    const QString mask1mm = subject.filePath("s1_mask.vmr");
    // The name given is that of the 1 mm mask used on the way; the returned name is derived from
    // it with _0.5 before the extension.
    const QString half = createHalfMillimeterACPCMask(host, source, tal, mask1mm);
    ASSERT_EQ(half, subject.filePath("s1_mask_0.5.vmr")) << feedback.lastMessageText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(mask1mm));
    CerebrixZnDoc fine;
    ASSERT_TRUE(fine.readVMR(half, false, true));
    EXPECT_LT(fine.ResolutionX, 512);
    // Offset plus size is the first index after the crop, so it may reach 512 but not pass it.
    EXPECT_LE(fine.OffsetX + fine.ResolutionX, 512);
    EXPECT_LE(fine.OffsetY + fine.ResolutionY, 512);
    EXPECT_LE(fine.OffsetZ + fine.DimZ, 512);
    // At least one axis must have been cropped at its low end.
    EXPECT_GT(fine.OffsetX + fine.OffsetY + fine.OffsetZ, 0);
    EXPECT_EQ(std::set<int>(fine.VMRData.begin(), fine.VMRData.end()), (std::set<int>{0, 226, 229, 245}));
    for (int label : {245, 226, 229}) {
        const double coarse = double(std::count(saved.VMRData.begin(), saved.VMRData.end(), label));
        const double at05 = double(std::count(fine.VMRData.begin(), fine.VMRData.end(), label));
        // Halving the voxel size on three axes gives 2 x 2 x 2 = 8 fine voxels for each coarse
        // one. 1000 coarse voxels should become about 8000, and 6800 to 9200 would pass, which
        // allows for resampling at the label borders.
        EXPECT_NEAR(at05 / (8.0 * coarse), 1.0, 0.15) << label;
    }
    // A landmark file that is not there: no file, empty name.
    EXPECT_TRUE(createHalfMillimeterACPCMask(host, source, subject.filePath("none.tal"),
                                             subject.filePath("s2_mask.vmr"))
                    .isEmpty());
    // The failed call must not leave a half-finished mask under the derived name.
    EXPECT_FALSE(QFileInfo::exists(subject.filePath("s2_mask_0.5.vmr")));
}

}   // namespace
