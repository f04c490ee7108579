// The mesh time-course dialogs offscreen: merge meshes (columns, options,
// ticked rows into the merge), MTC properties (Save as names, refused
// overwrite, the protocol's bare name, the header size after saving) and the
// mesh time courses dialog (access mode, a reference without a file, SSM only).

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "plots/time_course_plot_dlg.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/dialogs/mesh_time_course_windows.h"
#include "surface/maps/dialogs/mesh_time_courses_dlg.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/maps/mtc_file.h"
#include "surface/mesh/dialogs/merge_meshes_dlg.h"
#include "surface/mesh/dialogs/mtc_properties_dlg.h"
#include "surface/scene/surface_scene.h"
#include "tests/support/asked_mesh_drop.h"
#include "tests/support/when_modal_shows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char* kPrt = "FileVersion: 2\nResolutionOfTime: Volumes\nExperiment: x\nBackgroundColor: 0 0 0\n"
                   "TextColor: 1 1 1\nTimeCourseColor: 1 1 1\nTimeCourseThick: 3\nReferenceFuncColor: 0 0 0\n"
                   "ReferenceFuncThick: 3\nNrOfConditions: 1\nTask\n1\n1 2\nColor: 1 1 1\n";

class TimeCourseDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = QDir::currentPath();
        ASSERT_TRUE(scene.createSurface("1280", 40, 128, 128, 128, false));
        ASSERT_TRUE(scene.createSurface("1280", 40, 228, 128, 128, true));
        ASSERT_EQ(scene.meshCount, 2);
    }
    void TearDown() override { QDir::setCurrent(saved); }

    // A time course of `points` time points in memory, saved as `file` when given.
    void giveTimeCourse(int mesh, int points, const QString& file)
    {
        SurfaceMesh& m = scene.meshes[size_t(mesh)];
        MeshTimeCourse& tc = ensureTimeCourse(m);
        tc.mtcNrOfVertices = m.nrOfVertices;
        tc.mtcNrOfTimePoints = points;
        tc.mtcData.assign(size_t(m.nrOfVertices) * size_t(points), float(mesh + 1));
        tc.mtcTR = 2000;
        if (!file.isEmpty())
            ASSERT_TRUE(service.saveMTCFile(dir.filePath(file), &m));
    }
    void writeText(const QString& path, const char* text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir dir;
    QString saved;
    RecordingFeedback rec;
    SurfaceScene scene;
    MeshTimeCourseService& service = MeshTimeCourseService::of(scene);
};

}  // namespace

TEST_F(TimeCourseDialogs, MergeOffersWhatEveryMeshHasAndMergesTheTickedRows)
{
    giveTimeCourse(0, 4, "a.mtc");
    QDir::setCurrent(dir.path());
    // Only one mesh with a time course: the MTC side is off, its column hidden.
    {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<MergeMeshesDlg*>(w);
            ASSERT_TRUE(dlg);
            EXPECT_EQ(dlg->objectName(), "MergeMeshesDlg");
            EXPECT_EQ(dlg->MeshesAndSSMsTable->rowCount(), 2);
            EXPECT_FALSE(dlg->MergeMTCsOp->isEnabled());
            EXPECT_FALSE(dlg->MergeMTCsOp->isChecked());
            EXPECT_TRUE(dlg->MeshesAndSSMsTable->isColumnHidden(1));
            EXPECT_TRUE(dlg->MergedMTCFileEd->text().isEmpty());
            EXPECT_EQ(dlg->MergedMeshFileEd->text(), "Merged.srf");
            EXPECT_EQ(dlg->OutputFolderEd->text(), dir.path() + "/");
            dlg->MeshesAndSSMsTable->item(1, 3)->setCheckState(Qt::Unchecked);
            dlg->MergeBtn->click();
        });
        EXPECT_FALSE(runMergeMeshesDlg(service, nullptr));
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_TRUE(rec.hasMessageContaining("INFO - You need to select at least two meshes to use this function"));
    EXPECT_EQ(scene.meshCount, 2);
    // Unequal time points: still no MTC merge offered.
    giveTimeCourse(1, 5, "b.mtc");
    {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<MergeMeshesDlg*>(w);
            EXPECT_FALSE(dlg->MergeMTCsOp->isEnabled());
            dlg->CancelBtn->click();
        });
        EXPECT_FALSE(runMergeMeshesDlg(service, nullptr));
        EXPECT_TRUE(dialog.ran());
    }
    // Equal counts: both rows ticked, the joined time course saved beside the mesh.
    giveTimeCourse(1, 4, "b.mtc");
    {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<MergeMeshesDlg*>(w);
            EXPECT_TRUE(dlg->MergeMTCsOp->isChecked());
            EXPECT_EQ(dlg->MeshesAndSSMsTable->item(1, 1)->text(), "b.mtc");
            EXPECT_EQ(dlg->MergedMTCFileEd->text(), "Merged.mtc");
            dlg->MergeBtn->click();
        });
        EXPECT_TRUE(runMergeMeshesDlg(service, nullptr));
        EXPECT_TRUE(dialog.ran());
    }
    ASSERT_EQ(scene.meshCount, 1);
    const MeshTimeCourse* tc = timeCourseOf(*scene.current());
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->mtcNrOfVertices, 2 * 642);
    EXPECT_EQ(tc->mtcData.front(), 1.0f);
    EXPECT_EQ(tc->mtcData.back(), 2.0f);
    EXPECT_EQ(tc->mtcFileName, dir.filePath("Merged.mtc"));
    MtcHeader h;
    QString why;
    EXPECT_EQ(readMtcFileHeader(dir.filePath("Merged.mtc"), h, why), MtcStatus::Ok);
    EXPECT_EQ(h.SourceVTCFile, "<Merged>");
    EXPECT_TRUE(QFile::exists(dir.filePath("Merged.srf")));
    // A single mesh: no dialog.
    rec.clear();
    EXPECT_FALSE(runMergeMeshesDlg(service, nullptr));
    EXPECT_TRUE(rec.hasMessageContaining("INFO - You need at least two meshes before you can use this function"));
}

TEST_F(TimeCourseDialogs, PropertiesSaveAsRelinkAndTakeTheNewHeaderSize)
{
    scene.setCurrentMesh(0);
    giveTimeCourse(0, 3, "run.mtc");
    MeshTimeCourse& tc = *timeCourseOf(*scene.current());
    tc.mtcHeaderSize = mtcHeaderSizeFor("", "");
    writeText(dir.filePath("task.prt"), kPrt);
    QDir(dir.path()).mkpath("other");
    writeText(dir.filePath("other/far.prt"), kPrt);
    // Browse in the MTC's folder gives the bare name; Save as "out.txt" writes out.txt.mtc.
    rec.fileAnswers = {dir.filePath("task.prt"), dir.filePath("out.txt")};
    {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<MTCPropertiesDlg*>(w);
            ASSERT_TRUE(dlg);
            EXPECT_EQ(dlg->objectName(), "MTCPropertiesDlg");
            EXPECT_EQ(dlg->DataAccessEd->text(), "Memory");
            EXPECT_EQ(dlg->TREd->text(), "2000");
            EXPECT_EQ(dlg->NrOfTimePointsEd->text(), "3");
            dlg->BrowseProtocolBtn->click();
            EXPECT_EQ(dlg->LinkedProtocolFileNameEd->text(), "task.prt");
            dlg->SaveMTCAsBtn->click();
        });
        EXPECT_TRUE(runMTCPropertiesDlg(service, nullptr));
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_EQ(protocolOf(*scene.current())->protocolFileName, "task.prt");
    EXPECT_EQ(tc.mtcFileName, dir.filePath("out.txt.mtc"));
    EXPECT_EQ(tc.mtcHeaderSize, mtcHeaderSizeFor("", "task.prt"));
    MtcHeader h;
    QString why;
    ASSERT_EQ(readMtcFileHeader(dir.filePath("out.txt.mtc"), h, why), MtcStatus::Ok);
    EXPECT_EQ(h.LinkedProtocolFile, "task.prt");

    // A refused overwrite keeps the dialog open; a protocol elsewhere keeps its path; Quit writes nothing.
    rec.fileAnswers = {dir.filePath("out.txt.mtc"), dir.filePath("other/far.prt")};
    rec.answers = {false};
    {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<MTCPropertiesDlg*>(w);
            dlg->SaveMTCAsBtn->click();
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_TRUE(dlg->newMTCFileName.isEmpty());
            dlg->BrowseProtocolBtn->click();
            EXPECT_EQ(dlg->LinkedProtocolFileNameEd->text(), dir.filePath("other/far.prt"));
            dlg->QuitBtn->click();
        });
        EXPECT_FALSE(runMTCPropertiesDlg(service, nullptr));
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_EQ(protocolOf(*scene.current())->protocolFileName, dir.filePath("other/far.prt"));
    ASSERT_EQ(readMtcFileHeader(dir.filePath("out.txt.mtc"), h, why), MtcStatus::Ok);
    EXPECT_EQ(h.LinkedProtocolFile, "task.prt");

    // No time course: a note instead of the dialog.
    scene.setCurrentMesh(1);
    rec.clear();
    EXPECT_FALSE(runMTCPropertiesDlg(service, nullptr));
    EXPECT_TRUE(rec.hasMessageContaining("INFO: No MTC data attached to current mesh!"));
}

TEST_F(TimeCourseDialogs, AccessModeSwitchKeepsTheFullPathAndRefusesAReferenceWithoutFile)
{
    scene.setCurrentMesh(0);
    giveTimeCourse(0, 3, "run.mtc");
    MeshTimeCourse& tc = *timeCourseOf(*scene.current());
    ASSERT_TRUE(service.switchToMTC(dir.filePath("run.mtc"), true));
    QDir::setCurrent(QDir::tempPath());   // the bare name would not be found from here
    auto switchTo = [&](bool reference) {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<MeshTimeCoursesDlg*>(w);
            ASSERT_TRUE(dlg);
            EXPECT_EQ(dlg->MTCFileNameEd->text(), "run.mtc");
            dlg->StoreReferenceOp->setChecked(reference);
            dlg->LoadIntoMemoryOp->setChecked(!reference);
            dlg->OKBtn->click();
        });
        runMeshTimeCoursesDlg(service, nullptr);
        EXPECT_TRUE(dialog.ran());
    };
    switchTo(true);
    EXPECT_TRUE(tc.mtcDataInFile);
    EXPECT_FALSE(tc.hasData());
    EXPECT_EQ(tc.mtcNrOfTimePoints, 3);
    switchTo(false);
    EXPECT_FALSE(tc.mtcDataInFile);
    EXPECT_TRUE(tc.hasData());
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();

    // A time course made in memory has no file to refer to: it stays as it is.
    scene.setCurrentMesh(1);
    giveTimeCourse(1, 2, QString());
    {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<MeshTimeCoursesDlg*>(w);
            dlg->StoreReferenceOp->setChecked(true);
            dlg->LoadIntoMemoryOp->setChecked(false);
            dlg->OKBtn->click();
        });
        runMeshTimeCoursesDlg(service, nullptr);
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_TRUE(timeCourseOf(*scene.current())->hasData());
    EXPECT_TRUE(rec.hasMessageContaining("no file to refer to"));

    // Only an SSM chosen: the time course stays, the mapping is linked.
    QString why;
    ASSERT_TRUE(saveIdentitySSMFile(642, dir.filePath("id.ssm"), why));
    rec.fileAnswers = {dir.filePath("id.ssm")};
    {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<MeshTimeCoursesDlg*>(w);
            dlg->BrowseSSMBtn->click();
            dlg->OKBtn->click();
        });
        runMeshTimeCoursesDlg(service, nullptr);
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_TRUE(timeCourseOf(*scene.current())->hasData());
    ASSERT_NE(sphereMappingOf(*scene.current()), nullptr);
}

TEST_F(TimeCourseDialogs, PlotWindowsForgetTheirPatchesWhenTheMeshesGo)
{
    // A patch curve in a window of the scene and one in a window of the
    // document; patch numbers start again with the next meshes, so neither
    // window may keep naming patch 0 (closing it would empty the new one).
    CerebrixZnDoc doc;
    service.setDocument(&doc);
    SurfaceMesh& mesh = scene.meshes[0];
    giveTimeCourse(0, 4, {});
    ViewPatchPlotWindows& windows = patchPlotWindowsOf(service, nullptr);
    ASSERT_TRUE(windows.showCurve(mesh, 0, 3, {1, 2, 3, 4}, true, false));
    ASSERT_TRUE(windows.showCurve(mesh, 1, 3, {4, 3, 2, 1}, false, true));
    ASSERT_EQ(windows.windows().size(), 1);
    TimeCoursePlotDlg* meshWindow = windows.windows()[0];
    ASSERT_EQ(meshWindow->nrOfCurves, 2);
    EXPECT_EQ(meshWindow->funcPatchIndices[0], 0);
    EXPECT_EQ(meshWindow->funcPatchIndices[1], 1);
    auto* volumeWindow = new TimeCoursePlotDlg;
    volumeWindow->funcPatchIndices[0] = 0;
    doc.TimeCourseWindows.append(volumeWindow);
    auto* otherWindow = new TimeCoursePlotDlg;   // of no document: left alone
    otherWindow->funcPatchIndices[0] = 2;

    deleteAllMeshesAsked(scene);
    for (int c = 0; c < kMaxTimeCourseCurves; ++c) {
        EXPECT_EQ(meshWindow->funcPatchIndices[size_t(c)], -1) << c;
        EXPECT_EQ(volumeWindow->funcPatchIndices[size_t(c)], -1) << c;
    }
    EXPECT_EQ(otherWindow->funcPatchIndices[0], 2);
    EXPECT_EQ(service.nextFuncPatch, 0);
    delete otherWindow;
    delete volumeWindow;
    delete meshWindow;
    service.setDocument(nullptr);
}
