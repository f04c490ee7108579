// The automatic segmentation run headless on a 256-cube phantom of two
// hemispheres (white 180, grey 120, dark ventricles) joined by a callosal
// bridge, with a brain mask written by an independent Python VMR writer: the
// files of each stage, the cut estimate, cancelling at each checkpoint, the
// refused preconditions, the question about an edited input, connected hemispheres, the mesh stages through a
// recording host, and the label propagation against scipy's dilation.

#include "volumetools/auto_segmentation_run.h"

#include "anatomy/volume_view.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/feedback.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/worker_pool.h"
#include "tests/support/python_reference.h"
#include "tests/volumetools/hemisphere_phantom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

// Takes the place of the windows and records each request, so tests can check order as well as
// number. By default there is no 3D view, meshes may be replaced, and the cut question gets an
// empty answer.
class RecordingHost : public AutoSegmentationHost
{
public:
    void redraw(CerebrixZnDoc&) override { ++redraws; }
    void processEvents() override {}
    // Adds up the requested time without waiting, which keeps the tests quick.
    void sleep(int ms) override { slept += ms; }
    void setTitle(const QString& t) override { titles << t; }
    void showCutLine(int cut) override { cutLines.push_back(cut); }
    std::optional<int> confirmCut(int estimate) override
    {
        // Records the estimate before answering, so a test can compare what was proposed with the
        // cut that was used in the end.
        asked.push_back(estimate);
        return answer;
    }
    void releaseHistogramPlot() override { ++released; }
    bool openSurfaceView(CerebrixZnDoc&) override { return has3DView; }
    bool mayReplaceMeshes(CerebrixZnDoc&) override
    {
        ++meshQuestions;
        return replaceMeshes;
    }
    void reconstructBoundary(CerebrixZnDoc& doc, int capacity) override
    {
        // The second number is 1 if the document holds a voxel marked 235 to 245 at the moment of
        // the call. It shows that the segmented hemisphere was in place before its surface was
        // requested.
        events << QStringLiteral("reco %1 %2").arg(capacity).arg(doc.countMarkedVoxels(235, 245) > 0);
    }
    void refreshWindow(CerebrixZnDoc&) override { events << QStringLiteral("refresh"); }
    void morph(CerebrixZnDoc&, const MeshMorphSettings& s) override { morphs.push_back(s); }
    bool saveMesh(CerebrixZnDoc&, const QString& fileName) override
    {
        // Keeps the bare file name, as the temporary folder differs from run to run. Nothing is
        // written, so a mesh exists just as an entry in this list.
        meshes << getFileName(fileName);
        return true;
    }
    static QString getFileName(const QString& f) { return QFileInfo(f).fileName(); }

    int redraws = 0, slept = 0, released = 0, meshQuestions = 0;
    bool replaceMeshes = true;
    QStringList titles, events, meshes;
    std::vector<int> cutLines, asked;
    std::optional<int> answer;
    bool has3DView = false;
    std::vector<MeshMorphSettings> morphs;
};

// Progress that reports cancelled once it reached a given value.
class CancelAt : public RecordingFeedback
{
public:
    // The run owns the handle, so what a test reads afterwards is stored in the owner. The owner
    // is held by plain pointer and must outlive the handle.
    struct Handle : ProgressDialogHandle {
        CancelAt* owner;
        int v = 0, max = 100;
        explicit Handle(CancelAt* o) : owner(o) {}
        void setValue(int value) override
        {
            v = value;
            owner->values.push_back(value);
            if (value == owner->cancelAt)
                g_StopComputations = 1;   // as the abort button's command does
        }
        int value() const override { return v; }
        void setMaximum(int m) override { max = m; }
        int maximum() const override { return max; }
        void setLabelText(const QString&) override {}
        // The test for a positive cancelAt keeps the default of -1 from cancelling at any step,
        // which makes the class usable as a plain recorder of progress. The answer is true just
        // while the progress stands at the chosen value.
        bool wasCanceled() const override { return owner->cancelAt > 0 && v == owner->cancelAt; }
    };
    std::unique_ptr<ProgressDialogHandle> newProgress(const ProgressRequest& r) override
    {
        labels << r.labelText;
        return std::make_unique<Handle>(this);
    }
    int cancelAt = -1;
    std::vector<int> values;
    QStringList labels;
};

struct Subject {
    // Input and results go to dir, and work is the parent of the run's work folders. Keeping them
    // apart lets a test demand that work is empty afterwards and count the files in dir exactly.
    // Both are deleted with the subject.
    QTemporaryDir dir, work;
    QString input, mask;
};

// The phantom as s1_TAL.vmr and the mask beside it.
void makeSubject(Subject& s, bool outerBridge)
{
    // The ASSERT macros need a function returning void, which is why the subject is filled through
    // a reference. A failure leaves this helper, not the calling test.
    ASSERT_TRUE(s.dir.isValid());
    s.input = s.dir.filePath("s1_TAL.vmr");
    s.mask = s.dir.filePath("BrainTalMask.vmr");
    const std::vector<unsigned char> v = phantom(outerBridge);
    ASSERT_TRUE(gSaveVMR(s.input, N, N, N, v.data()));
    QString out;
    ASSERT_TRUE(runPython(kMaskWriter, out, {s.mask})) << out.toStdString();
}

void openInput(CerebrixZnDoc& doc, const Subject& s)
{
    ASSERT_TRUE(doc.readVMR(s.input, false, true));
    // The tests look for the results beside the input, so the document has to carry the path of
    // its file.
    doc.FileName = s.input;
}

// 1,000 voxels of the corner, far from the brain, changed and not saved.
std::vector<unsigned char> editCorner(CerebrixZnDoc& doc)
{
    // Writes straight into the voxel array and sets no flag: the tests expect isModified to notice
    // the change from the data. x runs fastest, then y, then z. The returned copy is the volume as
    // edited, for comparing later.
    for (int z = 0; z < 10; ++z)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                doc.VMRData[(size_t(z) * 256 + size_t(y)) * 256 + size_t(x)] = 7;
    return doc.VMRData;
}

AutoSegmentationOptions fastOptions(const Subject& s)
{
    // The base for most runs: few filter passes, no question about the cut and no white matter
    // mesh. Tests switch single options on top of it, before the run object is built from them.
    AutoSegmentationOptions o;
    o.sigmaPasses = 2;
    o.brainMaskFile = s.mask;
    o.verifyCut = false;
    o.workFolderParent = s.work.path();
    o.createWMSRF = false;
    return o;
}

std::set<int> valuesOf(const QString& file)
{
    CerebrixZnDoc d;
    // An unreadable file gives an empty set, and a loop over that checks nothing, so the caller
    // tests first that the files exist.
    if (!d.readVMR(file, false, true))
        return {};
    return std::set<int>(d.VMRData.begin(), d.VMRData.end());
}

std::vector<unsigned char> voxelsOf(const QString& file)
{
    CerebrixZnDoc d;
    // Failure is an empty vector, which a caller can tell from a real volume by its size.
    if (!d.readVMR(file, false, true))
        return {};
    return d.VMRData;
}

// Voxels marked 235 and up below and above the midline z = 128.
std::pair<long long, long long> marksBelowAndAboveMidline(const QString& file)
{
    const std::vector<unsigned char> v = voxelsOf(file);
    std::pair<long long, long long> counts{0, 0};
    // The size must be right before the loop below indexes N * N * N voxels. ADD_FAILURE is used
    // because a function that returns a value can't contain an ASSERT.
    if (v.size() != size_t(N) * N * N) {
        ADD_FAILURE() << "cannot read " << file.toStdString();
        return counts;
    }
    // Slice z holds N * N voxels in a row, so z alone decides the half: slices 0 to 127 count as
    // first, those from 128 up as second.
    for (int z = 0; z < N; ++z)
        for (int i = 0; i < N * N; ++i)
            (z < 128 ? counts.first : counts.second) += v[size_t(z) * N * N + size_t(i)] >= 235 ? 1 : 0;
    return counts;
}

TEST(AutoSegmentationRun, WritesHemisphereVolumesAndLeavesTheDocumentAndNoWorkFiles)
{
    Subject s;
    makeSubject(s, false);
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    openInput(doc, s);
    // Edits no file holds: the close's question, answered Save, keeps them through the reload.
    const std::vector<unsigned char> before = editCorner(doc);
    ASSERT_TRUE(doc.isModified());
    // One answer is queued for one question. The queue being empty after the run shows that the
    // question was asked.
    feedback.saveChoices = {SaveChoice::Save};
    RecordingHost host;
    AutoSegmentationOptions o = fastOptions(s);
    // A mesh is requested although the host offers no 3D view. The run must still complete, just
    // without calling for a mesh.
    o.createGMSRF = true;
    AutoSegmentationRun run(host, o);
    g_StopComputations = 1;   // left from an earlier stop: cleared at the start
    const AutoSegmentationResult r = run.run(doc);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.completed) << feedback.lastMessageText().toStdString();
    EXPECT_TRUE(feedback.saveChoices.empty());
    EXPECT_FALSE(doc.isModified());
    {
        // Reads the file into a second document, so the comparison is with what is on disk and not
        // with what the first document holds in memory.
        CerebrixZnDoc saved;
        openInput(saved, s);
        EXPECT_EQ(saved.VMRData, before);
    }
    EXPECT_EQ(g_StopComputations, 0);
    EXPECT_FALSE(g_ProcessEvents);

    // The peaks found lie at the phantom's tissues; the cut halfway, halves up.
    EXPECT_NEAR(doc.meanGreyMatterPeak, 120, 6);
    EXPECT_NEAR(doc.meanWhiteMatterPeak, 180, 6);
    // Computed from the peaks found and not fixed at 150, as each peak may be off by up to 6.
    EXPECT_EQ(r.cut, estimateCutValue(doc.meanGreyMatterPeak, doc.meanWhiteMatterPeak, 0.5f, true, 0));
    // With verifyCut off the cut line is shown once and nobody is asked.
    EXPECT_EQ(host.cutLines, std::vector<int>{r.cut});
    EXPECT_EQ(host.released, 1);
    EXPECT_TRUE(host.asked.empty());

    // Files beside the input; the document holds its input again; no work files anywhere.
    for (const char* suffix : {"_LH_WM.vmr", "_RH_WM.vmr", "_LH_GM.vmr", "_RH_GM.vmr"})
        EXPECT_TRUE(QFileInfo::exists(s.dir.filePath(QStringLiteral("s1_TAL") + suffix))) << suffix;
    // The run works in this document, so its voxels and name have to be restored to the edited
    // input that was saved at the start.
    EXPECT_EQ(doc.VMRData, before);
    EXPECT_EQ(doc.FileName, s.input);
    EXPECT_TRUE(QDir(s.work.path()).isEmpty());
    EXPECT_EQ(QDir(s.dir.path()).entryList({QStringLiteral("Temp*")}, QDir::Files).size(), 0);
    // No 3D view: no mesh.
    EXPECT_TRUE(host.meshes.isEmpty());

    // Each hemisphere file holds only its own side, prepared for reconstruction.
    const auto [lhLow, lhHigh] = marksBelowAndAboveMidline(s.dir.filePath("s1_TAL_LH_WM.vmr"));
    const auto [rhLow, rhHigh] = marksBelowAndAboveMidline(s.dir.filePath("s1_TAL_RH_WM.vmr"));
    EXPECT_GT(rhLow, 50000);   // the right hemisphere lies below the midline
    EXPECT_GT(lhHigh, 50000);
    // A twentieth leaves room for a few voxels across the midline but not for a piece of the other
    // hemisphere.
    EXPECT_LT(rhHigh, rhLow / 20);
    EXPECT_LT(lhLow, lhHigh / 20);
    // Just background and marks from 226 up may remain. A tissue value such as 120 or 180 would
    // mean that part of the anatomy was left in the file.
    for (const char* f : {"s1_TAL_LH_WM.vmr", "s1_TAL_RH_GM.vmr"})
        for (int v : valuesOf(s.dir.filePath(f)))
            EXPECT_TRUE(v == 0 || v >= 226) << f << " holds " << v;
}

TEST(AutoSegmentationRun, MeshStagesThroughTheHostWithTheThreeMorphings)
{
    Subject s;
    makeSubject(s, false);
    // No cancelAt is set, so this serves to record the progress values and labels.
    CancelAt feedback;
    CerebrixZnDoc doc;
    openInput(doc, s);
    RecordingHost host;
    host.has3DView = true;
    // Differs from the estimate expected near 150, so a cut of 140 can come from the answer alone.
    // The cut line is then shown twice, first at the estimate and then at 140.
    host.answer = 140;
    AutoSegmentationOptions o = fastOptions(s);
    o.sigmaFilter = false;
    o.createWMSRF = true;
    o.createGMSRF = true;
    o.reconstructRH = false;
    o.verifyCut = true;
    AutoSegmentationRun run(host, o);
    const AutoSegmentationResult r = run.run(doc);
    ASSERT_TRUE(r.completed) << feedback.lastMessageText().toStdString();
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(r.cut, 140);
    EXPECT_EQ(host.cutLines, (std::vector<int>{host.asked[0], 140}));
    EXPECT_EQ(host.meshes, (QStringList{"s1_TAL_LH_RECO.srf", "s1_TAL_LH_RECOSM.srf", "s1_TAL_LH_WM.srf",
                                        "s1_TAL_LH_GM.srf"}));
    // The settings are compared exactly, and a float 0.1 widened to double is about 0.1000000015,
    // not 0.1. Writing plain 0.1 here would make the comparison fail.
    const MeshMorphSettings A{80, double(0.1f), 0.0, 100, true, 10, false, false};
    const MeshMorphSettings B{40, double(0.1f), double(0.1f), 200, false, 10, false, false};
    const MeshMorphSettings C{80, double(0.07f), 0.0, 100, true, 10, false, false};
    // Four morphings use three settings, the last repeating the first. Comparing whole vectors
    // checks their order as well.
    EXPECT_EQ(host.morphs, (std::vector<MeshMorphSettings>{A, B, C, A}));
    EXPECT_EQ(host.meshQuestions, 1) << "asked once, before the run, for all the meshes it makes";
    EXPECT_TRUE(host.events.contains(QStringLiteral("reco 400000 1")));
    EXPECT_TRUE(host.titles.contains(QStringLiteral(" Create WM mesh - LH...")));
    EXPECT_FALSE(host.titles.contains(QStringLiteral(" Create WM mesh - RH...")));
    EXPECT_TRUE(QDir(s.work.path()).isEmpty());
    // Checkpoints of the left meshes only, then the end.
    std::vector<int> late;
    // Leaves out the volume stages, whose last checkpoint in the cancel test is 50.
    for (int v : feedback.values)
        if (v > 50)
            late.push_back(v);
    EXPECT_EQ(late, (std::vector<int>{82, 84, 86, 94, 96, 100}));
    EXPECT_EQ(feedback.labels, QStringList{QStringLiteral("  Auto Segmentation...")});
}

TEST(AutoSegmentationRun, DilationOnlyAfterThisRunsWhiteMatterAndAFailedSaveEndsEarly)
{
    Subject s;
    makeSubject(s, false);
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    openInput(doc, s);
    RecordingHost host;
    AutoSegmentationOptions o = fastOptions(s);
    o.sigmaFilter = false;
    // Without white matter from this run there is nothing of its own to dilate, so that stage must
    // be skipped, while the smoothing of the boundary still takes place.
    o.segmentWM = false;
    o.disconnectHemis = false;
    const AutoSegmentationResult r = AutoSegmentationRun(host, o).run(doc);
    EXPECT_TRUE(r.completed);
    EXPECT_FALSE(host.titles.contains(QStringLiteral("  Dilate white matter...")));
    EXPECT_TRUE(host.titles.contains(QStringLiteral("  Smooth WM boundary...")));

    // A folder where the left hemisphere's file should go: the save fails, the run ends there.
    ASSERT_TRUE(QDir(s.dir.path()).mkdir("s1_TAL_LH_WM.vmr"));
    // The mkdir above fails on a name already taken, so its success also shows that the first run
    // wrote no file for the left hemisphere.
    CerebrixZnDoc again;
    openInput(again, s);
    RecordingHost host2;
    o = fastOptions(s);
    o.sigmaFilter = false;
    o.createGMSRF = true;
    const AutoSegmentationResult failed = AutoSegmentationRun(host2, o).run(again);
    EXPECT_TRUE(failed.started);
    EXPECT_FALSE(failed.completed);
    // Both files would come after the failed save. Their absence shows that the run stopped there
    // and did not carry on with the other hemisphere or the grey matter.
    EXPECT_FALSE(QFileInfo::exists(s.dir.filePath("s1_TAL_RH_WM.vmr")));
    EXPECT_FALSE(QFileInfo::exists(s.dir.filePath("s1_TAL_LH_GM.vmr")));
    EXPECT_TRUE(QDir(s.work.path()).isEmpty());
    EXPECT_EQ(g_StopComputations, 0);
}

TEST(AutoSegmentationRun, CancelAtEachCheckpointEndsEarlyWithFlagsClearAndNoWorkFiles)
{
    Subject s;
    makeSubject(s, false);
    // One subject serves all rounds, since a cancelled run must leave the input as it was and
    // write no hemisphere file. The document, host and feedback are new each time.
    for (const int at : {5, 15, 20, 25, 30, 35, 40, 50}) {
        SCOPED_TRACE(at);
        CancelAt feedback;
        feedback.cancelAt = at;
        CerebrixZnDoc doc;
        openInput(doc, s);
        RecordingHost host;
        AutoSegmentationRun run(host, fastOptions(s));
        const AutoSegmentationResult r = run.run(doc);
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(host.meshQuestions, 0) << "no mesh to make: nothing asked";
        EXPECT_EQ(g_StopComputations, 0);
        EXPECT_FALSE(g_ProcessEvents);
        ASSERT_FALSE(feedback.values.empty());
        // Progress is taken to its end after a cancel too, so the last value is 100 and not the
        // checkpoint where the run stopped.
        EXPECT_EQ(feedback.values.back(), 100);
        EXPECT_TRUE(QDir(s.work.path()).isEmpty());
        // Nothing is written past the stage reached.
        EXPECT_EQ(QFileInfo::exists(s.dir.filePath("s1_TAL_LH_WM.vmr")), false);
    }
}

TEST(AutoSegmentationRun, RefusedPreconditionsTouchNothing)
{
    Subject s;
    makeSubject(s, false);
    CerebrixZnDoc doc;
    openInput(doc, s);
    // Taken once and compared after each case. The cases share one document, so a refused run that
    // altered voxels or landmarks would show up.
    const std::vector<unsigned char> before = doc.VMRData;
    const TalairachLandmarks marks = doc.landmarks();
    struct Case {
        const char* name;
        // Gets the document as well as the options, because some preconditions depend on peaks
        // stored in the document.
        std::function<void(AutoSegmentationOptions&, CerebrixZnDoc&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"no mask", [&](AutoSegmentationOptions& o, CerebrixZnDoc&) { o.brainMaskFile = s.dir.filePath("none.vmr"); },
         "Can not open the specified Brain Mask file"},
        {"no TAL file",
         [&](AutoSegmentationOptions& o, CerebrixZnDoc&) {
             // The landmark file matters once acpcSpace is on; the runs that complete elsewhere
             // name no such file.
             o.acpcSpace = true;
             o.talFile = s.dir.filePath("none.tal");
         },
         "Can not open the specified TAL file"},
        {"no peaks",
         [](AutoSegmentationOptions& o, CerebrixZnDoc& d) {
             // With findPeaks off the run has to rely on the peaks in the document, and 0 stands
             // for none.
             o.findPeaks = false;
             d.meanGreyMatterPeak = d.meanWhiteMatterPeak = 0;
         },
         "No grey and white matter intensity peaks"},
        {"white below grey",
         [](AutoSegmentationOptions& o, CerebrixZnDoc& d) {
             o.findPeaks = false;
             // Both peaks are present but in the wrong order. White matter must be brighter than
             // grey, so 150 and 120 are refused with the same message as missing peaks.
             d.meanGreyMatterPeak = 150;
             d.meanWhiteMatterPeak = 120;
         },
         "No grey and white matter intensity peaks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFeedback feedback;
        RecordingHost host;
        AutoSegmentationOptions o = fastOptions(s);
        c.change(o, doc);
        AutoSegmentationRun run(host, o);
        const AutoSegmentationResult r = run.run(doc);
        EXPECT_FALSE(r.started);
        EXPECT_TRUE(feedback.hasMessageContaining(c.message)) << feedback.lastMessageText().toStdString();
        EXPECT_EQ(doc.VMRData, before);
        EXPECT_EQ(doc.landmarks(), marks);
        EXPECT_TRUE(host.titles.isEmpty());
        // The input and the mask, and nothing added by the refused run.
        EXPECT_EQ(QDir(s.dir.path()).entryList(QDir::Files).size(), 2);
    }
    {   // The input edited and not saved, its question cancelled: nothing starts, the edits and the mark stay.
        RecordingFeedback feedback;
        feedback.saveChoices = {SaveChoice::Cancel};
        RecordingHost host;
        CerebrixZnDoc edited;
        openInput(edited, s);
        const std::vector<unsigned char> changed = editCorner(edited);
        AutoSegmentationRun run(host, fastOptions(s));
        EXPECT_FALSE(run.run(edited).started);
        // Exactly one message: after a cancelled question the run ends without a further error.
        ASSERT_EQ(feedback.messages.size(), 1u);
        EXPECT_EQ(feedback.messages[0].kind, MessageKind::SaveDiscardCancel);
        EXPECT_TRUE(feedback.messages[0].text.endsWith("before running the automatic segmentation?"))
            << feedback.messages[0].text.toStdString();
        EXPECT_EQ(edited.VMRData, changed);
        EXPECT_TRUE(edited.isModified());
        EXPECT_TRUE(host.titles.isEmpty());
        EXPECT_EQ(QDir(s.dir.path()).entryList(QDir::Files).size(), 2);
    }
    {   // The 3D window's mesh may not go (its question cancelled): nothing starts.
        RecordingFeedback feedback;
        RecordingHost host;
        host.has3DView = true;
        // The host refuses to give up its mesh. The question comes before the first stage, so no
        // title has been set and the voxels are unchanged.
        host.replaceMeshes = false;
        AutoSegmentationOptions o = fastOptions(s);
        o.createWMSRF = true;
        AutoSegmentationRun run(host, o);
        EXPECT_FALSE(run.run(doc).started);
        EXPECT_EQ(host.meshQuestions, 1);
        EXPECT_TRUE(host.meshes.isEmpty());
        EXPECT_TRUE(host.titles.isEmpty());
        EXPECT_EQ(doc.VMRData, before);
        EXPECT_EQ(QDir(s.dir.path()).entryList(QDir::Files).size(), 2);
    }
    // Another grid: refused with a message before anything changes.
    RecordingFeedback feedback;
    CerebrixZnDoc small;
    // The voxel array matches these dimensions, so the document is consistent and the grid size is
    // the one thing to refuse.
    small.ResolutionX = small.ResolutionY = small.DimZ = 128;
    small.VMRData.assign(size_t(128) * 128 * 128, 100);
    RecordingHost host;
    AutoSegmentationRun run(host, fastOptions(s));
    EXPECT_FALSE(run.run(small).started);
    EXPECT_TRUE(feedback.hasMessageContaining("256 x 256 x 256"));
    EXPECT_EQ(small.VMRData, std::vector<unsigned char>(size_t(128) * 128 * 128, 100));
}

TEST(AutoSegmentationRun, ConnectedHemispheresFallBackToTheMidsagittalCut)
{
    Subject s;
    makeSubject(s, true);
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    openInput(doc, s);
    RecordingHost host;
    AutoSegmentationOptions o = fastOptions(s);
    o.sigmaFilter = false;
    AutoSegmentationRun run(host, o);
    ASSERT_TRUE(run.run(doc).completed) << feedback.lastMessageText().toStdString();
    int shown = 0;
    // Counts over all messages and not just the last, so a second notice for the second attempt
    // would fail the test.
    for (const auto& m : feedback.messages)
        shown += m.text.contains(QStringLiteral("Disconnecting hemispheres failed")) ? 1 : 0;
    EXPECT_EQ(shown, 1);
    // Attempt 1 (x 90..255) leaves the outer bridge; attempt 2 cuts it: two clean halves.
    const auto [low, high] = marksBelowAndAboveMidline(s.dir.filePath("s1_TAL_RH_WM.vmr"));
    // The fallback has to give a real hemisphere, not just an empty file: many voxels on its own
    // side and under a twentieth of them on the other.
    EXPECT_GT(low, 50000);
    EXPECT_LT(high, low / 20);
}

TEST(AutoSegmentationRun, CutEstimates)
{
    struct Case { int grey, white; float r; bool peak; int width, expected; };
    // The estimate is grey + r * (white - grey), rounded with halves up: 100 + 0.7 * 60 = 142.
    // With peak false the given width is returned whatever the peaks are, here 137.
    for (const Case& c : {Case{120, 180, 0.5f, true, 0, 150}, Case{120, 181, 0.5f, true, 0, 151},   // 150.5 up
                          Case{100, 160, 0.7f, true, 0, 142}, Case{0, 0, 0.5f, true, 0, 0},
                          Case{120, 180, 0.5f, false, 137, 137}})
        EXPECT_EQ(estimateCutValue(c.grey, c.white, c.r, c.peak, c.width), c.expected)
            << c.grey << " " << c.white << " " << c.r;
}

// The serial propagation pass as the rule states it: centres z, y, x
// ascending; the centre visited last wins.
long long serialPass(std::vector<unsigned char>& vol, const std::vector<unsigned char>& snap,
                     const std::vector<unsigned char>& wm, int dx, int dy, int dz, const int b[6])
{
    long long changed = 0;
    // The box limits the centres, not the voxels they reach: a centre at the edge may label a
    // neighbour just outside. Upper bounds are exclusive, and clamping allows a box that extends
    // beyond the volume.
    for (int z = std::max(b[4], 0); z < std::min(b[5], dz); ++z)
        for (int y = std::max(b[2], 0); y < std::min(b[3], dy); ++y)
            for (int x = std::max(b[0], 0); x < std::min(b[1], dx); ++x) {
                // Labels are read from the snapshot, so a voxel labelled in this pass is not a
                // centre yet and growth stays at one voxel per pass.
                const unsigned char L = snap[(size_t(z) * dy + y) * dx + x];
                if (!L)
                    continue;
                for (int nz = z - 1; nz <= z + 1; ++nz)
                    for (int ny = y - 1; ny <= y + 1; ++ny)
                        for (int nx = x - 1; nx <= x + 1; ++nx) {
                            if (nx < 0 || ny < 0 || nz < 0 || nx >= dx || ny >= dy || nz >= dz)
                                continue;
                            const size_t n = (size_t(nz) * dy + ny) * dx + nx;
                            // Whether a voxel is free is also decided by the snapshot, so a later
                            // centre may overwrite a label given earlier in the same pass. The
                            // count goes up just for the first of these writes, so each voxel
                            // counts once.
                            if (snap[n] == 0 && wm[n] != 0) {
                                changed += vol[n] == 0 ? 1 : 0;
                                vol[n] = L;
                            }
                        }
            }
    return changed;
}

TEST(HemispherePropagation, LastVisitedCentreWinsAndThreadsEqualTheSerialOrder)
{
    // Two labels meeting across a gap of one voxel: the one at higher z wins the gap.
    const int dx = 7, dy = 5, dz = 9;
    std::vector<unsigned char> vol(size_t(dx) * dy * dz, 0), wm(vol.size(), 1);
    auto idx = [&](int x, int y, int z) { return (size_t(z) * dy + y) * dx + x; };
    vol[idx(3, 2, 3)] = 227;
    vol[idx(3, 2, 5)] = 234;
    const int box[6] = {0, dx, 0, dy, 0, dz};
    // Both copies must be taken before the call below, which changes vol in place.
    std::vector<unsigned char> snap = vol, serial = vol;
    serialPass(serial, snap, wm, dx, dy, dz, box);
    const VolumeU8 view{vol.data(), dx, dy, dz};
    propagateLabelsOnce(view, snap.data(), wm.data(), box, nullptr);
    EXPECT_EQ(vol, serial);
    EXPECT_EQ(vol[idx(3, 2, 4)], 234);
    // A diagonal neighbour of both labels, so it also goes to the higher centre. The voxel at z =
    // 2 touches just the label at z = 3 and gets 227.
    EXPECT_EQ(vol[idx(2, 1, 4)], 234);
    EXPECT_EQ(vol[idx(3, 2, 2)], 227);

    // A random volume with a box reaching out of it: every thread count equals the serial rule.
    const int n = 40;
    std::vector<unsigned char> labels(size_t(n) * n * n, 0), mask(labels.size(), 0);
    unsigned seed = 99u;
    for (size_t i = 0; i < labels.size(); ++i) {
        // Unsigned arithmetic wraps by definition, so the fixed seed gives the same volume on each
        // platform with a 32-bit unsigned. About 7 in 10 voxels are in the mask and roughly 1 in
        // 97 starts with a label.
        seed = seed * 1103515245u + 12345u;
        mask[i] = ((seed >> 16) % 10) < 7;
        labels[i] = ((seed >> 8) % 97) == 0 ? (((seed >> 20) & 1) ? 227 : 234) : 0;
        if (!mask[i])
            labels[i] = 0;
    }
    // For n = 40 this clamps to x 3 to 39, y 0 to 37 and z 2 to 39, so both a negative start and
    // an end past the volume are covered.
    const int wide[6] = {3, 45, -5, 38, 2, 40};
    std::vector<unsigned char> ref = labels;
    // Repeats the serial rule with a fresh snapshot per pass, stopping when nothing changes. The
    // limit of 10 must equal the one passed to propagateHemisphereLabels below.
    for (int pass = 0; pass < 10; ++pass) {
        const std::vector<unsigned char> s = ref;
        if (serialPass(ref, s, mask, n, n, n, wide) == 0)
            break;
    }
    // Each thread count starts from an untouched copy of the labels. Overlapping reaches make the
    // result depend on the order of centres, so equality shows that splitting the work keeps that
    // order.
    for (int threads : {1, 3, 8}) {
        WorkerPool pool(threads);
        std::vector<unsigned char> v = labels;
        propagateHemisphereLabels(VolumeU8{v.data(), n, n, n}, mask.data(), wide, 10, &pool);
        EXPECT_EQ(v, ref) << threads;
    }
}

TEST(HemispherePropagation, OnePassPerLabelEqualsScipyBinaryDilationWithinTheMask)
{
    // Labels apart by more than two voxels: each grows like a masked dilation.
    const int n = 48;
    std::vector<unsigned char> vol(size_t(n) * n * n, 0), wm(vol.size(), 0);
    unsigned seed = 5u;
    for (size_t i = 0; i < vol.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        wm[i] = ((seed >> 16) % 10) < 8 ? 1 : 0;
    }
    auto idx = [&](int x, int y, int z) { return (size_t(z) * n + y) * n + x; };
    // The blocks fill z 5 to 14 and 30 to 41. One pass reaches 15 and 29 at most, so no voxel is
    // claimed by both labels and the order of centres plays no part.
    for (int z = 5; z < 15; ++z)
        for (int y = 5; y < 40; ++y)
            for (int x = 5; x < 40; ++x)
                if (wm[idx(x, y, z)])
                    vol[idx(x, y, z)] = 227;
    for (int z = 30; z < 42; ++z)
        for (int y = 5; y < 40; ++y)
            for (int x = 5; x < 40; ++x)
                if (wm[idx(x, y, z)])
                    vol[idx(x, y, z)] = 234;
    QTemporaryDir dir;
    const QString a = dir.filePath("a.raw"), m = dir.filePath("m.raw"), out = dir.filePath("o.raw");
    // A short write counts as failure. The file closes when f goes out of scope, so the data is
    // complete before Python reads it.
    auto write = [](const QString& name, const std::vector<unsigned char>& data) {
        QFile f(name);
        return f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char*>(data.data()), qint64(data.size())) ==
                                                   qint64(data.size());
    };
    ASSERT_TRUE(write(a, vol));
    ASSERT_TRUE(write(m, wm));
    const int box[6] = {0, n, 0, n, 0, n};
    std::vector<unsigned char> snap = vol;
    WorkerPool pool(4);
    // From here vol holds the result, while a.raw on disk still has the labels before the pass,
    // which is what scipy must start from.
    propagateLabelsOnce(VolumeU8{vol.data(), n, n, n}, snap.data(), wm.data(), box, &pool);
    QString text;
    // The full 3 x 3 x 3 structure matches the 26 neighbours of a centre, and numpy's default
    // array order has the last axis fastest, as idx does for x. New labels are kept just where the
    // voxel was free and in the mask; old labels are copied back.
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys, numpy as np
from scipy import ndimage
n = int(sys.argv[4])
a = np.fromfile(sys.argv[1], np.uint8).reshape(n, n, n)
m = np.fromfile(sys.argv[2], np.uint8).reshape(n, n, n)
out = np.zeros_like(a)
for label in (227, 234):
    grown = ndimage.binary_dilation(a == label, structure=np.ones((3, 3, 3)), mask=(m > 0) | (a > 0))
    out[grown & (a == 0) & (m > 0)] = label
out[a > 0] = a[a > 0]
out.tofile(sys.argv[3])
)"),
                          text, {a, m, out, QString::number(n)}))
        << text.toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray ref = f.readAll();
    // The sizes must agree first, as memcmp reads vol.size() bytes from both buffers.
    ASSERT_EQ(size_t(ref.size()), vol.size());
    EXPECT_EQ(0, std::memcmp(ref.constData(), vol.data(), vol.size()));
}

}  // namespace
