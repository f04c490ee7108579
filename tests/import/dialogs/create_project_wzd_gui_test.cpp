// The create-project wizard offscreen: its pages and their order per project
// kind, the summary, the Philips option, the folder listing of DICOM series,
// and File > Create Project Wizard building an FMR from a pydicom series.
#include "import/dialogs/create_project_wzd.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "foundation/recording_feedback.h"
#include "import/dialogs/header_info_page.h"
#include "import/dialogs/projects_source_files_dlg.h"
#include "import/import_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "preprocessing/dialogs/fmr_properties_dlg.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QTest>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs `act` on the next modal widget of type T once it is up.
template <class T>
void whenModalOfTypeShows(std::function<void(T*)> act)
{
    // A zero timer fires only once an event loop runs, so the hook is queued before the blocking
    // call that opens the dialog and then runs inside that dialog's own loop. While no modal
    // widget is up, or one of another type is, it queues itself again.
    QTimer::singleShot(0, [act] {
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget()))
            act(modal);
        else
            whenModalOfTypeShows<T>(act);
    });
}

// A 2-slice run of 3 volumes from pydicom's MR_small.dcm (64 x 64), named in
// the series scheme as series 4, plus a 3-file series 2 without image 1.
bool writeSeries(const QString& folder)
{
    // File k belongs to volume k // 2 + 1 and slice position k % 2, so k = 5 becomes
    // Scan-0004-0003-00006.dcm at z = 5. The 7 * k offset gives the files different pixels. Series
    // 2 carries InstanceNumber 1 to 3 in its headers but 00002 to 00004 in its names, so it lacks
    // a first image by name only.
    const QString script = QStringLiteral(R"(
import os, sys, warnings
import numpy as np
import pydicom
from pydicom.data import get_testdata_file
warnings.simplefilter("ignore")
base = pydicom.dcmread(get_testdata_file("MR_small.dcm"))
def write(name, k):
    ds = base.copy()
    ds.PixelData = ((base.pixel_array.astype(np.int32) + 7 * k) % 30000).astype("<i2").tobytes()
    ds.InstanceNumber = k + 1
    ds.ImagePositionPatient = [0, 0, 5.0 * (k % 2)]
    ds.save_as(os.path.join(sys.argv[1], name), write_like_original=False)
for k in range(6):
    write("Scan-0004-%04d-%05d.dcm" % (k // 2 + 1, k + 1), k)
for k in range(3):
    write("Scan-0002-0001-%05d.dcm" % (k + 2), k)
print("ok")
)");
    QString out;
    return runPython(script, out, {folder}) && out.contains("ok");
}

class CreateProjectWzdTest : public TemporarySettingsSuite
{
protected:
    // The import code keeps state in globals that outlive a wizard, so it is reset on both sides
    // of a test and neither an earlier suite nor a later one shares it.
    void SetUp() override { resetImportGlobals(); }
    void TearDown() override { resetImportGlobals(); }
};

// Goes from the start to the slice page with the given project kind.
void toSlicePage(CreateProjectWzd& wzd, QRadioButton* kind)
{
    // Restarting first lets one wizard serve several kinds in a row, whatever page the previous
    // round ended on. The kind has to be set before the first next(), because the pages that
    // follow depend on it.
    wzd.restart();
    kind->setChecked(true);
    wzd.next();
    wzd.next();
    wzd.next();
    // A failed ASSERT leaves this helper only, not the test that called it, so callers go on from
    // whatever page was reached.
    ASSERT_EQ(wzd.currentId(), kWzdSelectFirstFilePage);
    // as a chosen file sets both; its folder does not exist, so nothing is listed
    wzd.selectFirstFilePage->firstSourceFileEd->setText("/data/first.dcm");
    wzd.firstSourceFile = QStringLiteral("/data/first.dcm");
    wzd.next();
    ASSERT_EQ(wzd.currentId(), kWzdNrOfSlicesPage);
}

// The volumes page lets pass only a count above the skipped volumes: with the
// count not estimated (1) no volume is skipped.
void passVolumesPage(CreateProjectWzd& wzd)
{
    // The FMR route proposes skipping 2 volumes, and 1 - 2 = -1 is refused, so next() would stay
    // on this page and a caller looping up to the conclusion page would not end. On the other
    // pages the call does nothing, which lets callers use it at each step of any route.
    if (wzd.currentId() == kWzdNrOfVolumesPage)
        wzd.nrOfVolumesPage->nrOfVolumesToSkipSpinBox->setValue(0);
}

}  // namespace

TEST_F(CreateProjectWzdTest, PagesAndTheirOrderPerProjectKind)
{
    // The wizard is shown because the isVisible() checks further down are false for children of a
    // window that is not on screen.
    CreateProjectWzd wzd;
    wzd.show();
    EXPECT_EQ(wzd.windowTitle(), " Create Project Wizard");
    EXPECT_EQ(wzd.wizardStyle(), QWizard::ClassicStyle);
    EXPECT_EQ(wzd.pageIds(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 8}));
    EXPECT_FALSE(wzd.pixmap(QWizard::BannerPixmap).isNull());
    EXPECT_FALSE(wzd.introPage->pixmap(QWizard::WatermarkPixmap).isNull());
    // -1 marks a value that no page has set yet.
    EXPECT_EQ(wzd.projectType, -1);
    EXPECT_EQ(wzd.nrOfSlices, -1);
    EXPECT_EQ(wzd.rawDataFormatPage->dataFormatLbl->text().left(5), "DICOM");
    // Changing the row must update the description label by itself. Row 0 is selected again
    // afterwards because the format checks below expect DICOM, which is stored as 1.
    wzd.rawDataFormatPage->dataFormatList->setCurrentRow(2);
    EXPECT_TRUE(wzd.rawDataFormatPage->dataFormatLbl->text().startsWith("PHILIPS_REC"));
    wzd.rawDataFormatPage->dataFormatList->setCurrentRow(0);

    // Next stays disabled on page 3 until a first file is there.
    wzd.next();
    wzd.next();
    wzd.next();
    ASSERT_EQ(wzd.currentId(), kWzdSelectFirstFilePage);
    EXPECT_FALSE(wzd.selectFirstFilePage->isComplete());
    // Nothing was clicked on the way here, so these are the defaults, and they have reached the
    // wizard's fields by the time page 3 is shown.
    EXPECT_EQ(wzd.projectTypeName, "FMR");
    EXPECT_EQ(wzd.dataFormat, 1);
    EXPECT_EQ(wzd.dataFormatName, "DICOM");

    struct Route {
        QRadioButton* kind;
        QList<int> after;   // pages after the slice page
    };
    // The slice page is id 4. Only FMR goes through the volumes page (5) and only DMR through page
    // 6; the two anatomical kinds go straight to the conclusion (8).
    const Route routes[] = {{wzd.projectTypePage->FMRRadioBtn, {5, 8}},
                            {wzd.projectTypePage->DMRRadioBtn, {6, 8}},
                            {wzd.projectTypePage->AMRRadioBtn, {8}},
                            {wzd.projectTypePage->VMRRadioBtn, {8}}};
    for (const Route& route : routes) {
        toSlicePage(wzd, route.kind);
        QList<int> visited;
        // The limit of 4 steps ends the loop if a page refuses next(), so a broken route shows up
        // as a wrong list instead of a hang. For FMR the steps 4 to 5 to 8 record {5, 8}.
        while (wzd.currentId() != kWzdConclusionPage && visited.size() < 4) {
            passVolumesPage(wzd);
            wzd.next();
            visited << wzd.currentId();
        }
        EXPECT_EQ(visited, route.after) << route.kind->text().toStdString();
        EXPECT_TRUE(wzd.button(QWizard::FinishButton)->isVisible());
    }
    // AMR and VMR: one volume, none skipped; the file name takes the kind.
    EXPECT_EQ(wzd.nrOfVolumes, 1);
    // The wizard still holds the state of the last route, VMR, so reordering the routes would
    // change what is checked from here on.
    EXPECT_EQ(wzd.nrOfVolumesToSkip, 0);
    EXPECT_EQ(wzd.projectFileName, "Untitled.vmr");
    EXPECT_EQ(wzd.dataPrefix, "Untitled-");
    EXPECT_EQ(wzd.selectFirstFilePage->projectExtensionLbl->text(), ".vmr");
}

TEST_F(CreateProjectWzdTest, SummaryOfAFunctionalRunWithSkippedVolumes)
{
    CreateProjectWzd wzd;
    wzd.show();
    toSlicePage(wzd, wzd.projectTypePage->FMRRadioBtn);
    wzd.nrOfSlicesPage->nrOfSlicesSpinBox->setValue(30);
    wzd.next();
    // Two skipped volumes are proposed without any input, and the summary below relies on that
    // default.
    EXPECT_EQ(wzd.nrOfVolumesPage->nrOfVolumesToSkipSpinBox->value(), 2);
    wzd.nrOfVolumesPage->nrOfVolumesSpinBox->setValue(200);
    wzd.next();
    ASSERT_EQ(wzd.currentId(), kWzdConclusionPage);
    EXPECT_EQ(wzd.nrOfSlices, 30);
    EXPECT_EQ(wzd.nrOfVolumes, 200);
    EXPECT_EQ(wzd.nrOfVolumesToSkip, 2);
    const QString summary = wzd.conclusionPage->summaryTxt->toPlainText();
    // The summary gives the volumes left to process first and then how they come about: 200 - 2 =
    // 198.
    EXPECT_TRUE(summary.contains("198 (200 - 2)")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Untitled.fmr"));

    // Estimated counts are proposed with their own text.
    wzd.back();
    // Three steps back lead from the conclusion over the volumes and slice pages to the file page,
    // so that both count pages are entered anew with next().
    wzd.back();
    wzd.back();
    ASSERT_EQ(wzd.currentId(), kWzdSelectFirstFilePage);
    // Writing the fields directly stands in for an analysis of real files. It has to happen before
    // next(), since the pages take their proposals from the wizard when they are entered.
    wzd.nrOfSlices = 36;
    wzd.nrOfVolumes = 120;
    wzd.next();
    EXPECT_EQ(wzd.nrOfSlicesPage->nrOfSlicesSpinBox->value(), 36);
    EXPECT_TRUE(wzd.nrOfSlicesPage->infoLbl->text().contains("estimated"));
    wzd.next();
    EXPECT_EQ(wzd.nrOfVolumesPage->nrOfVolumesSpinBox->value(), 120);
}

TEST_F(CreateProjectWzdTest, PhilipsOptionOnlyForFunctionalAndDiffusionProjects)
{
    CreateProjectWzd wzd;
    wzd.show();
    for (QRadioButton* kind : {wzd.projectTypePage->FMRRadioBtn, wzd.projectTypePage->DMRRadioBtn,
                               wzd.projectTypePage->AMRRadioBtn, wzd.projectTypePage->VMRRadioBtn}) {
        // Set before the slice page is reached, because that page decides on entry whether to show
        // the option.
        wzd.philipsData = true;
        toSlicePage(wzd, kind);
        const bool functional = kind == wzd.projectTypePage->FMRRadioBtn || kind == wzd.projectTypePage->DMRRadioBtn;
        QCheckBox* option = wzd.nrOfSlicesPage->allScansPerSliceCheckBox;
        EXPECT_EQ(option->isVisible(), functional) << kind->text().toStdString();
        EXPECT_EQ(wzd.nrOfSlicesPage->philipsNoteLbl->isVisible(), functional);
        // The box is ticked even where it is hidden. For AMR and VMR the wizard must still end
        // with allScansPerSlice false, so a tick left over from another kind has no effect.
        option->setChecked(true);
        while (wzd.currentId() != kWzdConclusionPage) {
            passVolumesPage(wzd);
            wzd.next();
        }
        EXPECT_EQ(wzd.allScansPerSlice, functional);
        if (functional) {
            // Cleared, the data count as ordered by volume.
            wzd.back();
            // The way back differs by kind, over page 5 for FMR and page 6 for DMR, so the loop
            // goes by the target page and not by a number of steps.
            while (wzd.currentId() != kWzdNrOfSlicesPage)
                wzd.back();
            option->setChecked(false);
            while (wzd.currentId() != kWzdConclusionPage) {
                passVolumesPage(wzd);
                wzd.next();
            }
            EXPECT_FALSE(wzd.allScansPerSlice);
        }
    }
}

TEST_F(CreateProjectWzdTest, SourceFilesDialogListsSeriesWithAFirstImage)
{
    SKIP_WITHOUT_PYTHON("numpy", "pydicom");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeSeries(dir.path()));
    // The current directory belongs to the whole process. It is saved here and put back at the
    // end, so that a change made while listing does not reach later tests.
    const QString cwd = QDir::currentPath();
    RecordingFeedback rec;
    ProjectsSourceFilesDlg dlg;
    EXPECT_EQ(dlg.objectName(), "ProjectsSourceFilesDlg");
    EXPECT_EQ(dlg.windowTitle(), "Projects Source Files");
    EXPECT_EQ(dlg.size(), QSize(567, 343));
    dlg.prepareDlg();
    // Answers are queued ahead of the call that asks for them. An empty one acts as a cancelled
    // folder choice, after which the analysis has no folder and returns false.
    rec.fileAnswers.push_back({});   // cancelled: nothing chosen
    dlg.selectFolderToAnalyzeDicomFiles();
    EXPECT_TRUE(dlg.analyzedFolder.isEmpty());
    EXPECT_FALSE(dlg.analyzeSelectedFolder());
    rec.fileAnswers.push_back(dir.path());
    dlg.selectFolderToAnalyzeDicomFiles();
    EXPECT_EQ(dlg.AnalyzedFolderEd->text(), dir.path());
    ASSERT_TRUE(dlg.analyzeSelectedFolder());
    dlg.fillTableWithFirstProjectFiles();
    QTableWidget* table = dlg.SourceFilesTblWdg;
    ASSERT_EQ(table->rowCount(), 1);   // series 2 has no image 1
    EXPECT_EQ(table->item(0, 0)->text(), "Scan-0004-0001-00001.dcm");
    // The count covers the whole series: 3 volumes of 2 slices make 6 files, shown in the row of
    // its first file.
    EXPECT_EQ(table->item(0, 1)->text(), "6");
    EXPECT_EQ(table->item(0, 2)->text(), "  DMR (FMR)");   // three volumes of one file per slice
    EXPECT_FALSE(table->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(rec.messages.empty());
    QDir::setCurrent(cwd);
}

TEST_F(CreateProjectWzdTest, WizardBuildsAnFmrFromAPydicomFolder)
{
    SKIP_WITHOUT_PYTHON("numpy", "pydicom");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeSeries(dir.path()));
    const QString cwd = QDir::currentPath();
    RecordingFeedback rec;
    rec.fileAnswers.push_back(dir.path());   // the folder of the DICOM route
    auto window = std::make_unique<CerebrixZn>();
    // The unique_ptr owns the window. If closing it also deleted it, the pointer would free it a
    // second time.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    pCXZNMainWnd = window.get();
    auto* action = window->findChild<QAction*>("fileCreateProjectWizardAction");
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    // An earlier project's FMR Properties window is open.
    MDIWindow* earlier = window->newMDIWindow(true);
    // The document gets an FMR extension and name without any data being loaded, which is enough
    // for the properties slot below to open its dialog.
    earlier->doc->TypeExtension = QStringLiteral(".fmr");
    earlier->doc->DocumentName = QStringLiteral("earlier.fmr");
    // The sub-window is the parent of the MDIWindow, and it is made active first so that the
    // properties are requested for this document.
    window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(earlier->parentWidget()));
    window->slotFMRProjectProperties();
    // QPointer becomes null if the dialog is destroyed, so the same check after the wizard has run
    // proves that the window survived the new project.
    QPointer<FMRPropertiesDlg> properties = window->findChild<FMRPropertiesDlg*>("FMRPropertiesDlg");
    ASSERT_TRUE(properties);
    EXPECT_TRUE(properties->m_AMRFile->text().isEmpty());
    bool driven = false;
    // The hook is queued before trigger(), which does not return until the wizard closes.
    // Capturing by reference works because the locals outlive that call.
    whenModalOfTypeShows<CreateProjectWzd>([&](CreateProjectWzd* wzd) {
        EXPECT_EQ(wzd->objectName(), "CreateProjectWzd");
        wzd->next();
        wzd->next();
        wzd->next();
        wzd->selectFirstFilePage->projectNameEd->setText("run1");
        // This second hook is queued before the click on Browse, which blocks while the file
        // dialog is open. Until then the wizard is the active modal widget, so the hook keeps
        // waiting. Row 0 is the only series listed, and the folder comes from the answer queued at
        // the top.
        whenModalOfTypeShows<ProjectsSourceFilesDlg>([](ProjectsSourceFilesDlg* dlg) {
            dlg->SourceFilesTblWdg->selectRow(0);
            dlg->OkBtn->click();
        });
        wzd->selectFirstFilePage->browseBtn->click();
        EXPECT_EQ(wzd->columns, 64);
        EXPECT_EQ(wzd->rows, 64);
        EXPECT_FALSE(wzd->mosaic);
        EXPECT_EQ(wzd->selectFirstFilePage->columnsEd->text(), "64");
        wzd->next();
        // 2 slices and 3 volumes match the 6 files of series 4.
        wzd->nrOfSlicesPage->nrOfSlicesSpinBox->setValue(2);
        wzd->next();
        wzd->nrOfVolumesPage->nrOfVolumesSpinBox->setValue(3);
        wzd->nrOfVolumesPage->nrOfVolumesToSkipSpinBox->setValue(0);
        wzd->next();
        // Noted before Finish is clicked; the check after trigger() then fails if the hook never
        // ran or the route stopped early, where the expectations inside the hook would simply have
        // been missed.
        driven = wzd->currentId() == kWzdConclusionPage;
        wzd->button(QWizard::FinishButton)->click();
    });
    action->trigger();
    EXPECT_TRUE(driven);
    // The header page shows the file's own values.
    EXPECT_TRUE(rec.infoPage.contains("<h2>DICOM header: Scan-0004-0001-00001.dcm</h2>"));
    EXPECT_TRUE(rec.infoPage.contains("<td>Rows</td><td><b>64</b>"));
    EXPECT_TRUE(QFile::exists(dir.filePath("run1.stc"))) << rec.lastMessageText().toStdString();
    // Saved under the wizard's project name, its first-volume companions renamed along.
    EXPECT_TRUE(QFile::exists(dir.filePath("run1.fmr")));
    EXPECT_TRUE(QFile::exists(dir.filePath("run1_firstvol_as_anat.amr")));
    // FMR Properties, open since an earlier project, shows the new project and
    // the first-volume AMR its file names.
    ASSERT_TRUE(properties);
    EXPECT_TRUE(properties->isVisible());
    EXPECT_EQ(properties->m_AMRFile->text(), QStringLiteral("run1_firstvol_as_anat.amr"));
    EXPECT_EQ(g_CreateProjectSkipNVolumes, 0);
    EXPECT_EQ(RawDataEndianType, 1);
    // The window goes first and the global pointer to it is cleared right after, so the next test
    // does not find a dangling pointer. The directory is restored before the temporary folder is
    // removed at the end of the scope.
    window.reset();
    pCXZNMainWnd = nullptr;
    QDir::setCurrent(cwd);
}

TEST_F(CreateProjectWzdTest, SkippingEveryVolumeIsRefusedOnTheVolumesPage)
{
    // The cases lie around the limit: 1 - 2 = -1 and 2 - 2 = 0 are refused, while 3 - 2 = 1 and 1
    // - 0 = 1 pass. At least one volume has to remain.
    const struct {
        int volumes, skip;
        bool accepted;
    } cases[] = {{1, 2, false}, {2, 2, false}, {3, 2, true}, {1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volumes << " volumes, skip " << c.skip);
        // Recorder and wizard are new for each case, because an error message kept from a refused
        // case would make the check for an accepted one fail.
        RecordingFeedback rec;
        CreateProjectWzd wzd;
        toSlicePage(wzd, wzd.projectTypePage->FMRRadioBtn);
        wzd.next();
        ASSERT_EQ(wzd.currentId(), kWzdNrOfVolumesPage);
        wzd.nrOfVolumesPage->nrOfVolumesSpinBox->setValue(c.volumes);
        wzd.nrOfVolumesPage->nrOfVolumesToSkipSpinBox->setValue(c.skip);
        wzd.next();
        EXPECT_EQ(wzd.currentId(), c.accepted ? kWzdConclusionPage : kWzdNrOfVolumesPage);
        EXPECT_EQ(rec.hasMessageContaining("ERROR: No volumes to process specified!"), !c.accepted);
        // What was typed stays.
        EXPECT_EQ(wzd.nrOfVolumesPage->nrOfVolumesSpinBox->value(), c.volumes);
        EXPECT_EQ(wzd.nrOfVolumesPage->nrOfVolumesToSkipSpinBox->value(), c.skip);
        if (c.accepted)   // the summary never shows a negative count
            EXPECT_TRUE(wzd.conclusionPage->summaryTxt->toPlainText().contains(
                QStringLiteral("%1 (%2 - %3)").arg(c.volumes - c.skip).arg(c.volumes).arg(c.skip)));
    }
}

TEST_F(CreateProjectWzdTest, FailedFinishKeepsTheWizardOpenWithItsValues)
{
    RecordingFeedback rec;
    auto window = std::make_unique<CerebrixZn>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    pCXZNMainWnd = window.get();
    // Counted before the wizard runs, since a failing build opens a project window of its own that
    // has to be gone again at the end.
    const int windowsBefore = int(window->findChildren<QMdiSubWindow*>().size());
    bool keptOpen = false;
    whenModalOfTypeShows<CreateProjectWzd>([&](CreateProjectWzd* wzd) {
        toSlicePage(*wzd, wzd->projectTypePage->FMRRadioBtn);   // "/data/first.dcm" does not exist
        // The name field belongs to a page already passed, but it can still be set through the
        // wizard, and it serves as one of the values that must survive the failure.
        wzd->selectFirstFilePage->projectNameEd->setText("mine");
        wzd->nrOfSlicesPage->nrOfSlicesSpinBox->setValue(4);
        wzd->next();
        wzd->nrOfVolumesPage->nrOfVolumesSpinBox->setValue(3);
        wzd->nrOfVolumesPage->nrOfVolumesToSkipSpinBox->setValue(0);
        wzd->next();
        wzd->button(QWizard::FinishButton)->click();
        // Read directly after the click, while the wizard is still up. It must be on the
        // conclusion page with the name, slices and volumes as entered.
        keptOpen = wzd->isVisible() && wzd->currentId() == kWzdConclusionPage
                   && wzd->selectFirstFilePage->projectNameEd->text() == "mine"
                   && wzd->nrOfSlicesPage->nrOfSlicesSpinBox->value() == 4
                   && wzd->nrOfVolumesPage->nrOfVolumesSpinBox->value() == 3;
        // The refused Finish leaves the modal loop running, so the wizard has to be dismissed here
        // or slotCreateProjectWizard() would not return.
        wzd->reject();
    });
    window->slotCreateProjectWizard();
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(rec.hasMessageContaining("ERROR")) << rec.lastMessageText().toStdString();
    // The refused project's window, closed under the dialog, goes once the dialog's loop returned.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return int(window->findChildren<QMdiSubWindow*>().size()) == windowsBefore; }, 2000));
    window.reset();
    pCXZNMainWnd = nullptr;
}

namespace {

// Three one-volume Siemens mosaics (nibabel's siemens_dwi_0.dcm.gz, 896 x 896,
// tiles of 128 x 128, 7 a row) in the series scheme; volume j holds
// (row * 7 + column * 13) % 3000 + 1 + 100 * j over the whole mosaic.
bool writeMosaicSeries(const QString& folder)
{
    // The offset 100 * j tells the volumes apart, and the pattern tells the tiles apart: row 0,
    // column 128, the first pixel of the second tile, holds 1664 + 1 = 1665 in volume 0. The
    // largest possible value, 3000 + 200, fits a signed 16-bit sample.
    const QString script = QStringLiteral(R"(
import gzip, io, os, sys, warnings
import numpy as np
import pydicom
warnings.simplefilter("ignore")
import nibabel.nicom.dicomwrappers as dw
src = os.path.join(os.path.dirname(dw.__file__), "tests", "data", "siemens_dwi_0.dcm.gz")
ds = pydicom.dcmread(io.BytesIO(gzip.open(src).read()))
yy, xx = np.mgrid[0:int(ds.Rows), 0:int(ds.Columns)]
for j in range(3):
    ds.PixelData = ((yy * 7 + xx * 13) % 3000 + 1 + 100 * j).astype("<u2").tobytes()
    ds.InstanceNumber = j + 1
    ds.save_as(os.path.join(sys.argv[1], "Scan-0003-%04d-%05d.dcm" % (j + 1, j + 1)))
print("ok", ds.Rows, ds.Columns)
)");
    QString out;
    // The size is checked along with the success mark because the tile arithmetic in the test
    // needs exactly 896 / 128 = 7 tiles a row.
    return runPython(script, out, {folder}) && out.contains("ok 896 896");
}

// Returns an empty vector if the file cannot be opened, which the callers notice through their
// size checks.
std::vector<std::int16_t> readSamples(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    std::vector<std::int16_t> v(size_t(bytes.size() / 2));
    // Samples are put together low byte first, so the result does not depend on the host's byte
    // order. The quint8 casts prevent sign extension: bytes 0x81 0x06 give 0x0681 = 1665, whereas
    // a signed 0x81 would set all the upper bits.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = std::int16_t(quint8(bytes[qsizetype(2 * i)]) | (quint8(bytes[qsizetype(2 * i + 1)]) << 8));
    return v;
}

}  // namespace

TEST_F(CreateProjectWzdTest, MosaicProjectProposesItsFilesAndShowsTheirSlicesInBothDataFiles)
{
    SKIP_WITHOUT_PYTHON("numpy", "pydicom", "nibabel");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeMosaicSeries(dir.path()));
    const QString cwd = QDir::currentPath();
    RecordingFeedback rec;
    auto window = std::make_unique<CerebrixZn>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    pCXZNMainWnd = window.get();
    int proposed = -1;
    whenModalOfTypeShows<CreateProjectWzd>([&](CreateProjectWzd* wzd) {
        wzd->next();
        wzd->next();
        wzd->next();
        wzd->selectFirstFilePage->projectNameEd->setText("run1");
        // The first file is handed over directly, so neither a folder answer nor the source files
        // dialog is needed here.
        wzd->selectFirstFilePage->analyzeSelectedFirstSourceFile(dir.filePath("Scan-0003-0001-00001.dcm"));
        EXPECT_TRUE(wzd->mosaic);
        // The slice width is that of one tile, not the 896 columns of the whole mosaic.
        EXPECT_EQ(wzd->sliceColumns, 128);
        wzd->next();
        // Three slices take just the first three tiles of the mosaic's top row.
        wzd->nrOfSlicesPage->nrOfSlicesSpinBox->setValue(3);
        wzd->next();
        // Read before anything is typed on this page, so it is the wizard's own proposal.
        proposed = wzd->nrOfVolumesPage->nrOfVolumesSpinBox->value();
        wzd->nrOfVolumesPage->nrOfVolumesToSkipSpinBox->setValue(0);
        wzd->next();
        wzd->button(QWizard::FinishButton)->click();
        // A refused Finish would leave the wizard open and the slot call below blocked; rejecting
        // it lets the size checks report the failure instead.
        if (wzd->isVisible())
            wzd->reject();
    });
    window->slotCreateProjectWizard();
    // Three files of one volume each: three volumes, whatever the protocol planned.
    EXPECT_EQ(proposed, 3);
    // Slice data (slice-major, 3 slices x 3 volumes) and the first-volume file
    // (3 slices x 1 volume) both hold the tiles of the files as written.
    const int n = 128 * 128;
    const std::vector<std::int16_t> run = readSamples(dir.filePath("run1.stc"));
    const std::vector<std::int16_t> first = readSamples(dir.filePath("run1_firstvol.stc"));
    // 9 images of 16384 samples make 147456. The sizes are asserted because the loops below index
    // without further checks.
    ASSERT_EQ(run.size(), size_t(3 * 3 * n)) << rec.lastMessageText().toStdString();
    ASSERT_EQ(first.size(), size_t(3 * n));
    // Mismatches are counted and compared once, so a wrong layout gives one failure and not one
    // for each of the samples.
    int wrongRun = 0, wrongFirst = 0;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int r = 0; r < 128; ++r)
                for (int c = 0; c < 128; ++c) {
                    // Tile k sits at row k / 7 and column k % 7 of the mosaic, so k = 2 starts at
                    // R = 0, C = 256.
                    const int R = (k / 7) * 128 + r, C = (k % 7) * 128 + c;
                    const int expected = (R * 7 + C * 13) % 3000 + 1 + 100 * j;
                    // All volumes of a slice lie together: slice 1, volume 2 starts at image 1 * 3
                    // + 2 = 5, sample 81920, where 1664 + 1 + 200 = 1865 is expected.
                    wrongRun += run[size_t((k * 3 + j) * n + r * 128 + c)] != expected;
                    if (j == 0)
                        wrongFirst += first[size_t(k * n + r * 128 + c)] != expected;
                }
    EXPECT_EQ(wrongRun, 0);
    EXPECT_EQ(wrongFirst, 0);
    window.reset();
    pCXZNMainWnd = nullptr;
    QDir::setCurrent(cwd);
}

TEST_F(CreateProjectWzdTest, HeaderPageTakesTheWholeInformationTab)
{
    RecordingFeedback rec;
    // An older page is already there, so the equality check below shows that the new one replaces
    // it and is not appended.
    rec.infoPage = QStringLiteral("<html><body>old</body></html>");
    auto window = std::make_unique<CerebrixZn>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    pCXZNMainWnd = window.get();
    // Tab 0 and a hidden side bar are the opposite of the expected result, so both checks depend
    // on showHeaderInfoPage() making the change.
    window->sideBarTabs()->setCurrentIndex(0);
    window->sideBar()->hide();
    const QString page = QStringLiteral("<html><body><h2>DICOM header: a.dcm</h2></body></html>");
    showHeaderInfoPage(page);
    EXPECT_EQ(rec.infoPage, page);
    EXPECT_EQ(window->sideBarTabs()->currentIndex(), 1);
    // isHidden() is asked instead of isVisible() because the main window is never shown in this
    // test, which would make isVisible() false in any case.
    EXPECT_FALSE(window->sideBar()->isHidden());
    EXPECT_EQ(window->infoPage()->palette().color(QPalette::Base), QColor(Qt::black));
    window.reset();
    pCXZNMainWnd = nullptr;
}
