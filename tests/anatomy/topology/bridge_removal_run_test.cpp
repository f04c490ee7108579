// Whole runs over files in a temporary folder: phantoms of known topology come
// out with one component, no tunnel and no cavity, judged by skimage; the
// three outputs carry their names and the unsegmented file's header; refused
// inputs, a cancel and the document's launch leave nothing behind.

#include "anatomy/topology/bridge_removal.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_hooks.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "tests/anatomy/topology/topology_phantoms.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kReference = testSourcePath(QStringLiteral("tests/anatomy/topology/bridge_removal_reference.py"));

// The three offsets differ from each other, so a mix-up of axes would change the record. The
// voxels stay empty here because writeVmrFile() receives them as a separate pointer.
VmrFileRecord headRecord(int dim)
{
    VmrFileRecord r;
    r.version = 3;
    r.dimX = r.dimY = r.dimZ = dim;
    r.offsetX = 3;
    r.offsetY = 5;
    r.offsetZ = 7;
    r.framingCubeDim = 256;
    r.voxelSizeX = r.voxelSizeY = r.voxelSizeZ = 0.5f;
    r.hasTransformationTrailer = true;
    return r;
}

// Gives an empty string when the script cannot be opened; the callers then notice it by the number
// of results.
QString referenceScript()
{
    QFile f(kReference);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Each test gets a folder of its own, which QTemporaryDir deletes with the fixture. The launch
// parameters and the document hooks are global, so the first are reset before each test and the
// second after it, to keep one test from influencing the next.
class BridgeRemovalRunTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test works with a
        // folder that could not be created.
        ASSERT_TRUE(dir.isValid());
        resetBridgeRemovalParameters();
    }
    // This runs even when a test stops at a failed ASSERT, so a hook that refers to that test's
    // local variables does not outlive it.
    void TearDown() override { resetDocumentHooks(); }

    // Writes the phantom as "wm.vmr" (object) and "head.vmr" (intensities).
    void writeInputs(const TopologyPhantom& p, int version = 3)
    {
        QString why;
        VmrFileRecord r = headRecord(p.dim);
        // Version 3 takes the whole record with offsets, voxel size and trailer. Version 1 is
        // written from the dimensions and voxels alone, so the values of headRecord() do not reach
        // the file.
        if (version == 3) {
            ASSERT_TRUE(writeVmrFile(seg(), r, p.object.data(), why)) << why.toStdString();
            ASSERT_TRUE(writeVmrFile(unseg(), r, p.intensities.data(), why)) << why.toStdString();
        } else {
            ASSERT_TRUE(writeVmrFileVersion1(seg(), p.dim, p.dim, p.dim, p.object.data(), why));
            ASSERT_TRUE(writeVmrFileVersion1(unseg(), p.dim, p.dim, p.dim, p.intensities.data(), why));
        }
    }
    QString seg() const { return dir.filePath(QStringLiteral("wm.vmr")); }
    QString unseg() const { return dir.filePath(QStringLiteral("head.vmr")); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    bool run(int dim, ProgressDialogHandle* pd = nullptr)
    {
        // The intensities go in as white, threshold, grey here, whereas launchBridgeRemoval()
        // takes grey, white, threshold. After them come heuristic 2 and the request for the
        // visualisation file.
        return removeBridges(seg(), unseg(), 135.f, 107.f, 80.f, 2, true, dim, dim, dim, false, pd, 100);
    }

    QTemporaryDir dir;
};

TEST_F(BridgeRemovalRunTest, PhantomsComeOutWithoutHandles)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "skimage");
    struct Case {
        const char* name;
        TopologyPhantom phantom;
    };
    const Case cases[] = {{"ball", ballPhantom()},
                          {"torus", torusPhantom()},
                          {"double torus", doubleTorusPhantom()},
                          {"ball with handle", ballWithHandlePhantom()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFeedback feedback;
        writeInputs(c.phantom);
        ASSERT_TRUE(run(c.phantom.dim));
        EXPECT_TRUE(feedback.messages.empty()) << feedback.lastMessageText().toStdString();
        EXPECT_EQ(files(), (QStringList{QStringLiteral("cutsDescr_wm_BL2.txt"), QStringLiteral("head.vmr"),
                                        QStringLiteral("wm.vmr"), QStringLiteral("wm_BL2.vmr"),
                                        QStringLiteral("wm_vis2.vmr")}));
        const auto r = referenceNumbers(referenceScript(), {seg(), dir.filePath(QStringLiteral("wm_BL2.vmr"))});
        ASSERT_EQ(r.size(), 5u);
        // This checks the phantom before the result is judged. The Euler number is components
        // minus tunnels plus cavities: 1 for a ball, 1 - 1 = 0 for a solid torus and 1 - 2 = -1
        // for a double one.
        EXPECT_EQ(r[0], c.phantom.expectedEuler) << "phantom";
        // The Euler number is not enough by itself, as two pieces of which one has a tunnel also
        // give 2 - 1 = 1. With one object component and one background component there is neither
        // a second piece nor a cavity, so 1 leaves room for no tunnel.
        EXPECT_EQ(r[1], 1) << "euler number after the run";
        EXPECT_EQ(r[2], 1) << "object components";
        EXPECT_EQ(r[3], 1) << "background components";
        EXPECT_EQ(r[4], 1) << "header and trailer of the inputs";
        // The inputs are overwritten by the next case, but the outputs have to go. Otherwise the
        // file list would be right even if the next run wrote nothing.
        for (const QString& f : {QStringLiteral("cutsDescr_wm_BL2.txt"), QStringLiteral("wm_BL2.vmr"),
                                 QStringLiteral("wm_vis2.vmr")})
            QFile::remove(dir.filePath(f));
    }
}

TEST_F(BridgeRemovalRunTest, TorusLogNamesTheInputsAndTheDeletedCrossSection)
{
    RecordingFeedback feedback;
    const TopologyPhantom p = torusPhantom();
    writeInputs(p, 1);
    ASSERT_TRUE(run(p.dim));
    QFile log(dir.filePath(QStringLiteral("cutsDescr_wm_BL2.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // The log lists grey, threshold, white, which is neither the order of removeBridges() nor that
    // of the launch. The input names appear without ".vmr", and the directory ends in a slash.
    EXPECT_TRUE(text.startsWith("BRIDGE REMOVAL LOG FILE\n\nperformed with the following parameters:\ndirectory:\t\t" +
                                QFile::encodeName(dir.path()) + "/\npresegmented input VMR:\t\twm\n"
                                "UNsegmented input VMR:\t\thead\naverage gray matter intensity:\t80\n"
                                "threshold intensity:\t\t107\naverage white matter intensity:\t135\n"));
    // The torus has one cut through its ring and one across its hole. They touch, so they are
    // offered together as a single choice.
    EXPECT_EQ(text.count("\n\nCHOICE: "), 1);
    EXPECT_TRUE(text.contains("CHANGES CHOSEN (by heuristic 2)\n\nchoice: 1\n\n\tremoved:\n\t\t"));
    EXPECT_TRUE(text.contains(" damage if deleted.\n"));
    EXPECT_TRUE(text.contains(" damage if added.\n"));   // the tunnel, described among the choices
    EXPECT_TRUE(text.contains("\n\nNumber of voxels in the block: "));
    // The deleted voxels are 236 in the bridgeless file and in the visualisation.
    VmrFileRecord out, vis;
    QString why;
    ASSERT_TRUE(readVmrFile(dir.filePath(QStringLiteral("wm_BL2.vmr")), out, why));
    ASSERT_TRUE(readVmrFile(dir.filePath(QStringLiteral("wm_vis2.vmr")), vis, why));
    size_t deleted = 0, alternative = 0;
    for (size_t i = 0; i < out.voxels.size(); ++i) {
        // Comparisons are added up as 0 or 1. The value 226 marks the alternative that was not
        // chosen, here the filling of the hole, and is looked for in the visualisation only.
        deleted += out.voxels[i] == 236;
        alternative += vis.voxels[i] == 226;
        EXPECT_EQ(out.voxels[i] == 236, vis.voxels[i] == 236);
        // A voxel of value 225 in the result has to come from the object, which is 235 in the
        // phantom. The run may not turn background into it.
        if (out.voxels[i] == 225) {
            EXPECT_EQ(p.object[i], 235);
        }
    }
    EXPECT_GT(deleted, 0u);
    EXPECT_GT(alternative, 0u);
}

TEST_F(BridgeRemovalRunTest, RefusedInputsAndCancelLeaveNoOutput)
{
    const TopologyPhantom p = torusPhantom(24);
    struct Case {
        const char* name;
        int runDim;           // dimensions the run is given
        bool missingSource;   // the unsegmented file does not exist
        bool truncate;        // the unsegmented file lacks its last voxels
        bool emptyObject;
        int cancelAfter;      // -1: never
        const char* message;  // the start of the message shown, or none
    };
    // For "other dimensions" both files are sound and 24 wide, and only the run is told 26. The
    // message then names the presegmented file.
    const Case cases[] = {
        {"missing source", 24, true, false, false, -1, "ERROR: Unsegmented input-VMR couldn't be read."},
        {"other dimensions", 26, false, false, false, -1, "ERROR: Presegmented input-VMR couldn't be read."},
        {"short file", 24, false, true, false, -1, "ERROR: Unsegmented input-VMR couldn't be read."},
        {"empty object", 24, false, false, true, -1, "ERROR: Error during positive cutting."},
        {"cancel", 24, false, false, false, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so that the messages and progress dialogs counted below
        // belong to this case alone.
        RecordingFeedback feedback;
        feedback.cancelProgressAfter = c.cancelAfter;
        // The object is emptied in a copy, because `p` serves the later cases too.
        TopologyPhantom q = p;
        if (c.emptyObject)
            std::fill(q.object.begin(), q.object.end(), 0);
        // Version 1 is used since it is written without a trailer: the ten bytes cut off below are
        // then voxels.
        writeInputs(q, 1);
        if (c.missingSource)
            QFile::remove(unseg());
        if (c.truncate)
            QFile(unseg()).resize(QFile(unseg()).size() - 10);
        // The dialog is created after the recorder, which keeps track of it and cancels it after
        // the set number of steps.
        auto pd = newProgressDialog(QStringLiteral("test"), QStringLiteral("Abort"), 100);
        EXPECT_FALSE(removeBridges(seg(), unseg(), 135.f, 107.f, 80.f, 2, true, c.runDim, c.runDim, c.runDim, false,
                                   pd.get(), 100));
        // The list is in order of name, as files() returns it, so "head.vmr" is the first entry
        // and the one to drop when the source was deleted.
        QStringList inputs{QStringLiteral("head.vmr"), QStringLiteral("wm.vmr")};
        if (c.missingSource)
            inputs.removeFirst();
        EXPECT_EQ(files(), inputs);
        if (c.message) {
            ASSERT_EQ(feedback.messages.size(), 1u);
            EXPECT_TRUE(feedback.messages[0].text.startsWith(QLatin1String(c.message)))
                << feedback.messages[0].text.toStdString();
        } else {
            // A cancel is no error: the run returns false and shows no message, and only the
            // dialog's flag tells why it ended.
            EXPECT_TRUE(feedback.messages.empty());
            EXPECT_TRUE(feedback.progressDialogs.back()->canceled);
        }
    }
}

// A document holding the phantom's intensities, as the run's caller.
void loadDocument(CerebrixZnDoc& doc, const QString& name)
{
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.FileName = name;
    // A failed load ends this helper but not the test that called it.
    ASSERT_TRUE(doc.load(name));
}

TEST_F(BridgeRemovalRunTest, LaunchRefusalsLeaveTheDocumentAndFolderAsTheyWere)
{
    RecordingFeedback feedback;
    const TopologyPhantom p = torusPhantom(24);
    writeInputs(p);
    CerebrixZnDoc doc;
    loadDocument(doc, unseg());
    const std::vector<unsigned char> before = doc.VMRData;
    QTemporaryDir other;
    const QString elsewhere = other.filePath(QStringLiteral("head.vmr"));
    // The copy has the same contents as the original, so the folder is the only thing the launch
    // can object to.
    ASSERT_TRUE(QFile::copy(unseg(), elsewhere));

    EXPECT_FALSE(launchBridgeRemoval(doc, 80, 135, 107, seg(), elsewhere, true, true, nullptr, 100));
    EXPECT_TRUE(feedback.hasMessageContaining(
        QStringLiteral("ERROR: At present, the presegmented and original file must be in the same folder!")));
    feedback.clear();
    // No progress dialog is passed in, yet the cancel still takes effect, and without a message.
    feedback.cancelProgressAfter = 3;
    EXPECT_FALSE(launchBridgeRemoval(doc, 80, 135, 107, seg(), unseg(), true, true, nullptr, 100));
    EXPECT_TRUE(feedback.messages.empty());
    // The cancel is switched off again, or the next launch would end before it reaches the opening
    // of the result.
    feedback.cancelProgressAfter = -1;
    // No window to open the result in: the outputs go again.
    EXPECT_FALSE(launchBridgeRemoval(doc, 80, 135, 107, seg(), unseg(), true, false, nullptr, 100));
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("Could not open bridgeless file \"%1\".")
                                                  .arg(dir.filePath(QStringLiteral("wm_BL2.vmr")))));
    // Checked once after all three refusals. The last one had already written its outputs when the
    // opening failed, so they must have been deleted.
    EXPECT_EQ(files(), (QStringList{QStringLiteral("head.vmr"), QStringLiteral("wm.vmr")}));
    EXPECT_EQ(doc.VMRData, before);
    // The global parameters keep the values handed to the launch even though it failed.
    EXPECT_EQ(BridgeRemovalSegFileName, seg());
    EXPECT_EQ(BridgeRemovalIntensityThresh, 107.f);
}

TEST_F(BridgeRemovalRunTest, LaunchIntoTheDocumentOrANewOne)
{
    RecordingFeedback feedback;
    const TopologyPhantom p = torusPhantom();
    for (bool reuse : {true, false}) {
        SCOPED_TRACE(reuse ? "reuse" : "new document");
        writeInputs(p);
        CerebrixZnDoc doc;
        loadDocument(doc, seg());
        CerebrixZnDoc opened;
        // The hook stands in for a main window. It loads the file into `opened`, which belongs to
        // the test, and returns null if the load fails, as a window that cannot open the file
        // would.
        g_DocumentHooks.openDocumentFile = [&opened](const QString& name) -> CerebrixZnDoc* {
            opened.TypeExtension = QStringLiteral(".vmr");
            opened.FileName = name;
            return opened.load(name) ? &opened : nullptr;
        };
        ASSERT_TRUE(launchBridgeRemoval(doc, 80, 135, 107, seg(), unseg(), false, reuse, nullptr, 30));
        EXPECT_TRUE(feedback.messages.empty()) << feedback.lastMessageText().toStdString();
        const CerebrixZnDoc& result = reuse ? doc : opened;
        // A reused document keeps its own name "wm.vmr" although it now holds the bridgeless
        // voxels. A new one carries the name of the output file.
        EXPECT_EQ(result.FileName, reuse ? seg() : dir.filePath(QStringLiteral("wm_BL2.vmr")));
        VmrFileRecord saved;
        QString why;
        ASSERT_TRUE(readVmrFile(dir.filePath(QStringLiteral("wm_BL2.vmr")), saved, why));
        // File and document must agree voxel for voxel, so the prepared border has to be in both.
        EXPECT_EQ(saved.voxels, result.VMRData);
        // The offset and voxel size set in headRecord() have to survive the run and the saving
        // after it.
        EXPECT_EQ(saved.offsetX, 3);
        EXPECT_EQ(saved.voxelSizeZ, 0.5f);
        size_t border = 0, deleted = 0;
        for (unsigned char v : saved.voxels) {
            border += v == 235;
            deleted += v == 236;
        }
        EXPECT_GT(border, 0u);
        EXPECT_EQ(deleted, 0u);
        // `opened` ends with this pass of the loop, so the hook that refers to it is taken away
        // first.
        g_DocumentHooks.openDocumentFile = nullptr;
    }
}

}   // namespace
