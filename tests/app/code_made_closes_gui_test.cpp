// Closes of a document window made from code ask what the user's close asks:
// one row per step that closes a window it did not open (the volume tools'
// iso-voxel copy, the spatial transformation's apply onto the document's own
// file, the half-millimetre step), each over 1,000 edited voxels. Cancel
// writes and closes nothing; Discard and Save close as the user's close does.
// The raw close is called only from the places listed here. Save As onto the
// file another open window holds is refused, naming that window; on a full
// disk both of its failure boxes say the reason.

#include "app/cerebrix_zn.h"

#include "anatomy/dialogs/main_window_step_host.h"
#include "anatomy/segmentation/segmentation_steps.h"
#include "app/document_window.h"
#include "app/followed_dialogs.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/recording_feedback.h"
#include "spatial/dialogs/anatomical_option_dlgs.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/source_scan.h"
#include "tests/support/when_modal_shows.h"
#include "volumetools/volume_tools_dlg.h"
#include "tests/support/test_paths.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>

namespace {

constexpr int kDim = 24;
constexpr int kEdited = 1000;

class CodeMadeCloses : public MainWindowSuite
{
protected:
    QString writeVolume(const QString& name, int shift = 0)
    {
        VmrFileRecord r;
        r.dimX = r.dimY = r.dimZ = kDim;
        r.voxels.resize(size_t(kDim) * kDim * kDim);
        for (size_t i = 0; i < r.voxels.size(); ++i)
            r.voxels[i] = static_cast<unsigned char>(20 + (i * 7 + size_t(shift)) % 180);
        r.voxelSizeX = r.voxelSizeY = r.voxelSizeZ = 1.0f;
        r.voxelResolutionVerified = true;
        const QString path = dir.filePath(name);
        QString why;
        EXPECT_TRUE(writeVmrFile(path, r, why)) << why.toStdString();
        return path;
    }
    // The document of `path` in its window, with 1,000 voxels edited and unsaved.
    CerebrixZnDoc* openEdited(const QString& path)
    {
        CerebrixZnDoc* doc = window->openFile(path, false);
        if (!doc)
            return nullptr;
        for (int i = 0; i < kEdited; ++i)
            doc->VMRData[size_t(i)] = 250;
        doc->setModifiedFlag(true);
        return doc;
    }
    int windows() const { return int(window->workspaceZN()->subWindowList().size()); }
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QTest::qWait(10);
    }
};

int savedEdits(const QString& path)
{
    VmrFileRecord r;
    QString why;
    if (!readVmrFile(path, r, why))
        return -1;
    int edited = 0;
    for (int i = 0; i < kEdited && i < int(r.voxels.size()); ++i)
        edited += r.voxels[size_t(i)] == 250;
    return edited;
}

}  // namespace

TEST_F(CodeMadeCloses, EveryStepThatClosesAWindowItDidNotOpenAsksFirst)
{
    struct Row
    {
        const char* name;
        // Runs the step over `doc` (the file names given); its result file.
        std::function<QString(CerebrixZnDoc*, const QString& own, RecordingFeedback&)> run;
        bool resultReplacesOwnFile;
    };
    const Row rows[] = {
        {"the volume tools' Iso-Voxel",
         [this](CerebrixZnDoc* doc, const QString& own, RecordingFeedback& rec) {
             window->slotVolumeTools();
             auto* tools = qobject_cast<VolumeToolsDlg*>(window->followedDialog(FollowedDialog::VolumeTools));
             EXPECT_NE(tools, nullptr);
             if (!tools)
                 return QString();
             tools->bindDocument(doc);
             const ModalCheck dialog = whenModalShows([](QWidget* w) {
                 auto* d = qobject_cast<IsoVoxelDlg*>(w);
                 ASSERT_NE(d, nullptr);
                 for (QLineEdit* e : {d->m_TargetVoxelSizeX, d->m_TargetVoxelSizeY, d->m_TargetVoxelSizeZ})
                     e->setText(QStringLiteral("2"));
                 d->m_TrilinearInterpolation->setChecked(true);
                 d->accept();
             });
             const QString result = QFileInfo(own).absolutePath() + QStringLiteral("/anat_ISO.vmr");
             rec.fileAnswers.push_back(result);
             tools->IsoVoxelBtn->click();
             EXPECT_TRUE(dialog.ran());
             return result;
         },
         false},
        {"the spatial transformation's apply onto the document's file",
         [this](CerebrixZnDoc* doc, const QString& own, RecordingFeedback&) {
             const QString source = writeVolume(QStringLiteral("moved.vmr"), 3);
             C3dMatrix shift;
             shift.Translate(1.0f, 0.0f, 0.0f);
             window->applySpatialTransformation(source, own, shift, true, false, false, 3, false, QString(), doc);
             return own;
         },
         true},
        {"the half-millimetre step",
         [this](CerebrixZnDoc* doc, const QString& own, RecordingFeedback&) {
             MainWindowStepHost host(*window);
             SegmentationSteps steps(host);
             HalfMillimeterRequest r;
             r.sourceX = r.sourceY = r.sourceZ = QStringLiteral("1.0");
             r.targetX = r.targetY = r.targetZ = QStringLiteral("0.5");
             r.sinc = false;
             r.trilinear = true;
             r.cube = 256;
             r.outputName = QFileInfo(own).absolutePath() + QStringLiteral("/anat_half");
             (void)steps.toHalfMillimeterIsoVoxel(*doc, r);
             return r.outputName + QStringLiteral(".vmr");
         },
         false},
    };
    for (const Row& row : rows) {
        for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard, SaveChoice::Save}) {
            SCOPED_TRACE(testing::Message() << row.name << ", answer " << int(answer));
            const QString own = writeVolume(QStringLiteral("anat.vmr"));
            const QByteArray ownBefore = fileBytes(own);
            const QPointer<CerebrixZnDoc> doc = openEdited(own);
            ASSERT_NE(doc, nullptr);
            settle();
            const int before = windows();
            RecordingFeedback rec;
            rec.saveChoices = {answer};
            const QString result = row.run(doc, own, rec);
            settle();
            std::vector<QString> questions;
            for (const auto& m : rec.messages)
                if (m.kind == MessageKind::SaveDiscardCancel)
                    questions.push_back(m.text);
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_TRUE(questions[0].contains(QStringLiteral("anat.vmr"))) << questions[0].toStdString();
            EXPECT_TRUE(rec.saveChoices.empty());
            if (answer == SaveChoice::Cancel) {
                // Everything as it was: the window, its edits, its file, no result.
                ASSERT_FALSE(doc.isNull());
                EXPECT_TRUE(doc->isModified());
                EXPECT_EQ(doc->VMRData[kEdited - 1], 250);
                EXPECT_EQ(windows(), before);
                EXPECT_EQ(fileBytes(own), ownBefore);
                if (!row.resultReplacesOwnFile) {
                    EXPECT_FALSE(QFileInfo::exists(result));
                }
            } else {
                EXPECT_TRUE(doc.isNull());
                EXPECT_TRUE(QFileInfo::exists(result));
                if (!row.resultReplacesOwnFile) {
                    EXPECT_EQ(savedEdits(own), answer == SaveChoice::Save ? kEdited : 0);
                } else {
                    EXPECT_NE(fileBytes(own), ownBefore);   // the result took the file
                }
            }
            // Clean up for the next case without asking again.
            for (QWidget* w : window->workspaceZN()->childWindows())
                window->destroyChildWindow(w);
            settle();
            for (const char* f : {"anat.vmr", "anat_ISO.vmr", "anat_half.vmr", "moved.vmr"})
                QFile::remove(dir.filePath(QLatin1String(f)));
        }
    }
}

// The raw close of a child window, outside the one helper that asks, is
// called only where a step closes a window it opened itself, the 3D window
// of a closing document goes with it, or a script's Close() discards by its
// contract. A new caller fails here until it is listed with its reason.
TEST(CodeMadeClosesSources, TheRawCloseIsCalledOnlyFromTheListedPlaces)
{
    const std::map<QString, int> expected = {
        {QStringLiteral("app/cerebrix_zn.h"), 1},                      // the declaration
        {QStringLiteral("app/workspace_zn.h"), 1},                     // the deletion's declaration
        {QStringLiteral("app/workspace_zn.cpp"), 1},                   // its definition
        {QStringLiteral("app/main_window_workspace.cpp"), 3},          // the helper, its agreed close, the raw one
        {QStringLiteral("app/command_hold.cpp"), 1},                   // a held window, deleted after its command
        {QStringLiteral("app/document_window.cpp"), 1},                // a document's 3D window goes with it
        {QStringLiteral("app/main_window_file_commands.cpp"), 2},      // a load or allocation failed in its new window
        {QStringLiteral("app/main_window_project_creation.cpp"), 9},   // the creation's own windows
        {QStringLiteral("app/main_window_anatomical_tools.cpp"), 1},   // the transformation's own source window
        {QStringLiteral("anatomy/dialogs/main_window_step_host.h"), 1},   // the step's own windows
        {QStringLiteral("scripting/document_interface.cpp"), 1},       // Close() discards, as scripts expect
    };
    const QRegularExpression call(QStringLiteral("\\b(destroyChildWindow|deleteChildWindow)\\s*\\("));
    std::map<QString, int> found;
    const int scanned = forEachProgramSource([&](const QString& file, const QString& code) {
        int n = 0;
        for (auto it = call.globalMatch(code); it.hasNext(); it.next())
            ++n;
        if (n > 0)
            found[file] = n;
    });
    EXPECT_GT(scanned, 500);
    for (const auto& [file, n] : found) {
        const auto it = expected.find(file);
        EXPECT_TRUE(it != expected.end() && it->second == n)
            << file.toStdString() << " calls the raw close " << n << " times; close through closeChildWindow or "
            << "askToCloseFromCode, or list the place with its reason";
    }
    for (const auto& [file, n] : expected)
        EXPECT_TRUE(found.count(file)) << file.toStdString() << " no longer calls it: take its row out";
}

// Save As onto the file another open window holds: refused with a message
// naming that window, nothing written, both windows as they were; onto its
// own file or a new one it saves.
TEST_F(CodeMadeCloses, SaveAsOntoAnotherOpenWindowsFileIsRefused)
{
    const QString first = writeVolume(QStringLiteral("first.vmr"));
    const QString second = writeVolume(QStringLiteral("second.vmr"), 5);
    const QPointer<CerebrixZnDoc> held = openEdited(first);
    const QPointer<CerebrixZnDoc> saving = openEdited(second);
    ASSERT_TRUE(held && saving);
    settle();
    ASSERT_EQ(window->checkDoc(), saving.data());
    const QByteArray firstBefore = fileBytes(first), secondBefore = fileBytes(second);
    const auto saveAs = [&](const QString& answer) {
        RecordingFeedback rec;
        rec.fileAnswers = {answer};
        window->findChild<QAction*>(QStringLiteral("fileSaveAsAction"))->trigger();
        settle();
        return rec.messages;
    };
    // Given as chosen, and without the extension that the save would add.
    for (const QString& answer : {first, dir.filePath(QStringLiteral("first"))}) {
        SCOPED_TRACE(answer.toStdString());
        const auto messages = saveAs(answer);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, MessageKind::Warning);
        EXPECT_TRUE(messages[0].text.contains(first)) << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(QStringLiteral("first.vmr")));
        EXPECT_EQ(fileBytes(first), firstBefore);
        EXPECT_EQ(fileBytes(second), secondBefore);
        EXPECT_EQ(saving->FileName, second);
        EXPECT_TRUE(saving->isModified());
        EXPECT_TRUE(held->isModified());
        EXPECT_EQ(windows(), 2);
    }
    // Onto its own file, and onto a new one, it saves.
    EXPECT_TRUE(saveAs(second).empty());
    EXPECT_EQ(savedEdits(second), kEdited);
    const QString third = dir.filePath(QStringLiteral("third.vmr"));
    EXPECT_TRUE(saveAs(third).empty());
    EXPECT_EQ(saving->FileName, third);
    EXPECT_EQ(savedEdits(third), kEdited);
    EXPECT_EQ(fileBytes(first), firstBefore);
    for (QWidget* w : window->workspaceZN()->childWindows())
        window->destroyChildWindow(w);
}

// Save As on a full disk: both failure boxes keep their texts and say the
// system's reason below them; the window keeps its name and its edits.
TEST_F(CodeMadeCloses, SaveAsOnAFullDiskSaysTheReasonInBothBoxes)
{
    const QString own = writeVolume(QStringLiteral("own.vmr"));
    const QPointer<CerebrixZnDoc> doc = openEdited(own);
    ASSERT_NE(doc, nullptr);
    settle();
    RecordingFeedback rec;
    rec.fileAnswers = {dir.filePath(QStringLiteral("full.vmr"))};
    {
        const FileSizeLimit limit(rlim_t(kDim * kDim * kDim / 2));
        ASSERT_TRUE(limit.ok());
        window->findChild<QAction*>(QStringLiteral("fileSaveAsAction"))->trigger();
    }
    settle();
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    std::vector<QString> boxes;
    for (const auto& m : rec.messages)
        if (m.kind == MessageKind::Warning)
            boxes.push_back(m.text);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("ERROR: Can not open .VMR file for saving !\n\n")));
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral(" ERROR: Could not save file! \n\n")));
    for (const QString& box : boxes)
        EXPECT_TRUE(box.contains(reason)) << box.toStdString();
    EXPECT_EQ(doc->FileName, own);
    EXPECT_TRUE(doc->isModified());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("full.vmr"))));
    for (QWidget* w : window->workspaceZN()->childWindows())
        window->destroyChildWindow(w);
}
