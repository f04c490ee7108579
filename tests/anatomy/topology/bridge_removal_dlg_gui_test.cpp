// The bridge removal dialog offscreen, and the whole road in the main window:
// a torus-shaped white matter and its head in one folder give a bridgeless
// volume in a new window, without the handle and with its border prepared,
// and the dialog estimates the intensities from the same two files.

#include "anatomy/dialogs/bridge_removal_dlg.h"
#include "anatomy/topology/bridge_removal.h"
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_hooks.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "tests/anatomy/topology/topology_phantoms.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The fixture adds two input files to the main window suite, both in its folder `dir`: the object
// as "wm.vmr" and the intensities as "head.vmr". They share a folder because the launch refuses a
// pair from different folders.
class BridgeRemovalDialog : public MainWindowSuite
{
protected:
    // ASSERT_TRUE needs a void function and leaves only this helper. After a failed write the
    // failure is recorded, but the calling test carries on to its next line.
    void writePhantom(const TopologyPhantom& p)
    {
        ASSERT_TRUE(gSaveVMR(seg(), p.dim, p.dim, p.dim, p.object.data()));
        ASSERT_TRUE(gSaveVMR(unseg(), p.dim, p.dim, p.dim, p.intensities.data()));
    }
    QString seg() const { return dir.filePath(QStringLiteral("wm.vmr")); }
    QString unseg() const { return dir.filePath(QStringLiteral("head.vmr")); }
    // The order is grey, white, threshold, and every expected list in these tests follows it. The
    // texts themselves are compared, so "107.0" would not match "107".
    QStringList fields(const BridgeRemovalDlg& d) const
    {
        return {d.m_GreyMatterIntensity->text(), d.m_WhiteMatterIntensity->text(), d.m_ThresholdIntensity->text()};
    }
};

TEST_F(BridgeRemovalDialog, StartsFromTheDocumentAndTakesOnlyVmrFiles)
{
    RecordingFeedback feedback;
    writePhantom(torusPhantom(24));
    CerebrixZnDoc* doc = window->openFile(seg(), false);
    ASSERT_NE(doc, nullptr);
    BridgeRemovalDlg dlg(window, "BridgeRemovalDlg", true);
    // The document has to be set before init(), which takes the name and the tool tip of the
    // presegmented file from it.
    dlg.m_Doc = doc;
    dlg.init();
    EXPECT_EQ(dlg.objectName(), QStringLiteral("BridgeRemovalDlg"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Bridge Removal"));
    EXPECT_EQ(dlg.m_PresegmentedFile->text(), QStringLiteral("wm.vmr"));
    EXPECT_EQ(dlg.m_PresegmentedFile->toolTip(), seg());
    EXPECT_TRUE(dlg.m_SourceFile->text().isEmpty());
    // QString treats a null and an empty string as equal, so it does not matter which of the two
    // the dialog leaves in its fields.
    EXPECT_EQ(fields(dlg), (QStringList{QString(), QString(), QString()}));
    EXPECT_TRUE(dlg.m_ShowHistogram->isChecked());

    // Estimate without a source file: the message, nothing else.
    dlg.EstimateBtn->click();
    EXPECT_EQ(feedback.lastMessageText(),
              QStringLiteral("ERROR: File name missing. You must specify both the presegmented and the original file!"));

    const QString upper = dir.filePath(QStringLiteral("OTHER.VMR"));
    // Each click on Browse uses up one answer: a wrong extension, then a right one in capitals,
    // then the empty name of a cancelled file dialog. Neither named file exists on disk, so the
    // choice is judged by its name alone.
    feedback.fileAnswers = {dir.filePath(QStringLiteral("notes.txt")), upper, QString()};
    dlg.BrowseSourceFileBtn->click();
    EXPECT_TRUE(dlg.m_SourceFile->text().isEmpty());
    EXPECT_TRUE(dlg.m_SourceFileName.isEmpty());
    dlg.BrowseSourceFileBtn->click();
    EXPECT_EQ(dlg.m_SourceFileName, upper);
    EXPECT_EQ(dlg.m_SourceFile->text(), QStringLiteral("OTHER.VMR"));
    EXPECT_EQ(dlg.m_SourceFile->toolTip(), upper);
    dlg.BrowseSourceFileBtn->click();   // cancelled
    EXPECT_EQ(dlg.m_SourceFileName, upper);
}

TEST_F(BridgeRemovalDialog, EstimateFailuresLeaveTheFields)
{
    RecordingFeedback feedback;
    writePhantom(torusPhantom(24));
    CerebrixZnDoc* doc = window->openFile(seg(), false);
    ASSERT_NE(doc, nullptr);
    // A copy of the voxels, taken before any estimate, so that a change made to the open document
    // in either case shows up.
    const std::vector<unsigned char> before = doc->VMRData;
    // A source of other dimensions, and a presegmented volume with too few voxels.
    const TopologyPhantom small = ballPhantom(20);
    const QString otherDims = dir.filePath(QStringLiteral("small.vmr"));
    ASSERT_TRUE(gSaveVMR(otherDims, 20, 20, 20, small.intensities.data()));
    // A volume with a single object voxel, far below the minimum of 100 that the message names.
    // The index is (z * 24 + y) * 24 + x with all three at 12, which gives 7212.
    std::vector<unsigned char> few(size_t(24) * 24 * 24, 0);
    few[size_t(12 * 24 + 12) * 24 + 12] = 235;
    const QString tiny = dir.filePath(QStringLiteral("tiny.vmr"));
    ASSERT_TRUE(gSaveVMR(tiny, 24, 24, 24, few.data()));
    struct Case {
        QString presegmented;
        QString source;
        const char* message;
    };
    // In the first case the dimensions differ, 24 against 20, and the message names the source
    // file. In the second they agree, so the estimate gets as far as counting voxels.
    const Case cases[] = {{seg(), otherDims, "small.vmr"}, {tiny, unseg(), "minimum = 100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // One recorder serves both cases. Without the clear, the second case would find two
        // messages and fail the count below.
        feedback.clear();
        BridgeRemovalDlg dlg(window, "BridgeRemovalDlg", true);
        dlg.m_Doc = doc;
        dlg.init();
        dlg.m_ShowHistogram->setChecked(false);
        // This replaces the name init() took from the document. The second case therefore
        // estimates from "tiny.vmr" while the window still shows "wm.vmr".
        dlg.m_PresegmentedFileName = c.presegmented;
        dlg.m_SourceFileName = c.source;
        // Three different values, so that a cleared field, an overwritten one and two swapped ones
        // can all be told from fields left alone.
        dlg.m_GreyMatterIntensity->setText(QStringLiteral("1"));
        dlg.m_WhiteMatterIntensity->setText(QStringLiteral("2"));
        dlg.m_ThresholdIntensity->setText(QStringLiteral("3"));
        dlg.EstimateBtn->click();
        EXPECT_EQ(fields(dlg), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        ASSERT_EQ(feedback.messages.size(), 1u);
        EXPECT_TRUE(feedback.messages[0].text.contains(QLatin1String(c.message)))
            << feedback.messages[0].text.toStdString();
        EXPECT_EQ(doc->VMRData, before);
    }
}

TEST_F(BridgeRemovalDialog, TorusWhiteMatterLosesItsHandleInANewWindow)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "skimage");
    RecordingFeedback feedback;
    const TopologyPhantom p = torusPhantom();
    writePhantom(p);
    CerebrixZnDoc* doc = window->openFile(seg(), false);
    ASSERT_NE(doc, nullptr);
    const std::vector<unsigned char> before = doc->VMRData;

    // The dialog's estimate for the two files.
    {
        BridgeRemovalDlg dlg(window, "BridgeRemovalDlg", true);
        dlg.m_Doc = doc;
        dlg.init();
        dlg.m_ShowHistogram->setChecked(false);
        dlg.m_SourceFileName = unseg();
        dlg.EstimateBtn->click();
        EXPECT_TRUE(feedback.messages.empty()) << feedback.lastMessageText().toStdString();
        // Grey 80, white 135, threshold 107. The launch below takes its three intensities in this
        // same order.
        EXPECT_EQ(fields(dlg), (QStringList{QStringLiteral("80"), QStringLiteral("135"), QStringLiteral("107")}));
        EXPECT_EQ(doc->VMRData, before);
    }

    CerebrixZnDoc* opened = nullptr;
    auto open = g_DocumentHooks.openDocumentFile;
    ASSERT_TRUE(open);
    // The wrapper calls the saved copy of the hook, since calling the hook by its global name
    // would call the wrapper again. The assignment inside the return keeps the document for the
    // checks. As the lambda refers to local variables, the saved hook is put back after the
    // launch.
    g_DocumentHooks.openDocumentFile = [&](const QString& name) { return opened = open(name); };
    // The first flag asks for the visualisation file "wm_vis2.vmr"; the second, false here, asks
    // for a new document instead of reusing `doc`.
    ASSERT_TRUE(launchBridgeRemoval(*doc, 80, 135, 107, seg(), unseg(), true, false, nullptr, 100));
    g_DocumentHooks.openDocumentFile = open;
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, doc);
    EXPECT_EQ(doc->VMRData, before);
    const QString bridgeless = dir.filePath(QStringLiteral("wm_BL2.vmr"));
    EXPECT_EQ(opened->FileName, bridgeless);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("cutsDescr_wm_BL2.txt"), QStringLiteral("head.vmr"),
                           QStringLiteral("wm.vmr"), QStringLiteral("wm_BL2.vmr"), QStringLiteral("wm_vis2.vmr")}));
    // A run on its own marks deleted voxels with 236 in the bridgeless file. After a launch none
    // may remain, while the prepared border shows as 235.
    size_t border = 0;
    for (unsigned char v : opened->VMRData) {
        border += v == 235;
        EXPECT_NE(v, 236);
    }
    EXPECT_GT(border, 0u);
    // The script's text is read on the spot and is an empty string if the file cannot be opened.
    // The size check that follows guards the indexing of the five numbers.
    const auto r = referenceNumbers(
        [] {
            QFile f(testSourcePath(QStringLiteral("tests/anatomy/topology/bridge_removal_reference.py")));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        }(),
        {unseg(), bridgeless, QStringLiteral("nonzero")});
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], 1);   // the head volume is one block
    // These three are the Euler number, the object components and the background components of the
    // bridgeless volume. All being 1 means one piece without a tunnel or a cavity.
    EXPECT_EQ(r[1], 1);
    EXPECT_EQ(r[2], 1);
    EXPECT_EQ(r[3], 1);
}

}   // namespace
