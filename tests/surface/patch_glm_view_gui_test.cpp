// The patch analyses on a real 3D view: three subjects' MTCs and SDMs from a
// Python writer and the MDM that lists them; "Options..." of the patch
// window writes the per-subject ANCOVA table of a patch whose rows equal
// numpy's least squares on the patch means, opens the ANCOVA dialog on it,
// and leaves the document's design and contrasts as they were.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "roi/roi_glm_dlg.h"
#include "surface/patches/dialogs/patch_of_interest_dlg.h"
#include "surface/patches/dialogs/patch_of_interest_options_dlg.h"
#include "surface/patches/mesh_patches.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "tests/surface/mesh_test_support.h"

#include <QDir>
#include <QFile>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace {

// Large enough to hold the flat grid, whose vertices run from 8 to 18 in x and 6 to 16 in y at z =
// 10.
constexpr int kX = 32, kY = 24, kZ = 20;

// A 6 by 6 grid of 36 vertices and 50 triangles. The count must stay equal to V in the Python
// writer, because the MTC files hold one time course per vertex.
SurfaceMesh flatGrid()
{
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<int, 3>> t;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            v.push_back({float(8 + 2 * x), float(6 + 2 * y), 10.0f});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            // Vertices are numbered row by row, so a + 1 is the neighbour in x and a + 6 the one
            // in y. Both triangles of a cell share the diagonal from a to a + 7. The patch {7, 8,
            // 13, 14} used below is one such cell, with a = 7.
            const int a = y * 6 + x;
            t.push_back({a, a + 1, a + 7});
            t.push_back({a, a + 7, a + 6});
        }
    SurfaceMesh m = meshFrom(v, t);
    m.colorCodes.assign(v.size(), 0);
    m.visible = true;
    return m;
}

// Three subjects, one run of 30 time points each over 36 vertices; the
// patch means fitted by numpy: per subject (constant, A + constant, B + constant).
const char* kWriter = R"PY(
import os, struct, sys
import numpy as np
d = sys.argv[1]
V, T, S = 36, 30, 3
patch = [7, 8, 13, 14]
t = np.arange(T)
A = (((t % 12) >= 3) & ((t % 12) < 6)).astype(float)
B = ((t % 12) >= 9).astype(float)
rng = np.random.default_rng(5)
mdm = "FileVersion: 3\nTypeOfFunctionalData: MTC\n\nRFX-GLM: 1\n\nPSCTransformation: 0\nzTransformation: 0\n"
mdm += "SeparatePredictors: 2\n\nNrOfStudies: %d\n" % S
for s in range(S):
    data = rng.normal(100, 5, (V, T)) + (20 + 7 * s) * A + (5 - 4 * s) * B + 10 * s
    data = data.astype('<f4')
    head = struct.pack('<3i', 1, V, T) + b'run.vtc\0' + b'run.prt\0' + struct.pack('<i3f2iB', 5, 2000, 2.5, 1.25, 0, 0, 1)
    mtc = os.path.join(d, "S%d_run.mtc" % (s + 1))
    open(mtc, 'wb').write(head + data.tobytes())
    sdm = os.path.join(d, "S%d_run.sdm" % (s + 1))
    text = "FileVersion: 1\n\nNrOfPredictors: 3\nNrOfDataPoints: %d\nIncludesConstant: 1\n" % T
    text += "FirstConfoundPredictor: 3\n\n255 0 0   0 255 0   200 200 200\n\"A\" \"B\" \"Constant\"\n"
    for k in range(T):
        text += "%10.6f %10.6f %10.6f\n" % (A[k], B[k], 1.0)
    open(sdm, 'w').write(text)
    mdm += '"" "%s" "%s"\n' % (mtc, sdm)
    y = data[patch].astype(float).mean(axis=0)
    b = np.linalg.lstsq(np.column_stack([A, B, np.ones(T)]), y, rcond=None)[0]
    print(b[2], b[0] + b[2], b[1] + b[2])
open(os.path.join(d, "Group.mdm"), 'w').write(mdm)
)PY";

// Builds the scene that both tests need: a small constant volume opened as document, a 3D window
// tied to it, and the flat grid as its mesh. The order matters, as the view needs the document and
// the window before a mesh can be placed in it.
class PatchGlmView : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        SKIP_WITHOUT_PYTHON("numpy");
        VmrFileRecord rec;
        rec.dimX = kX, rec.dimY = kY, rec.dimZ = kZ;
        // One value per voxel, so the size has to be the product of the three dimensions set
        // above.
        rec.voxels.assign(size_t(kX * kY * kZ), 60);
        QString why;
        ASSERT_TRUE(writeVmrFile(dir.filePath("phantom.vmr"), rec, why)) << why.toStdString();
        doc = window->openFile(dir.filePath("phantom.vmr"), false);
        ASSERT_NE(doc, nullptr);
        window3D = window->newMDIWindowOpenGL(nullptr);
        ASSERT_NE(window3D, nullptr);
        view = openGLViewOf(window3D->glView);
        ASSERT_NE(view, nullptr);
        view->setAssociatedDoc(doc, nullptr);
        // The 3D widget sits inside an MDI sub-window, and it is that parent the workspace
        // activates.
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window3D->parentWidget()));
        view->scene().placeBuiltMesh(flatGrid(), false);
        savedFolder = QDir::currentPath();
        // Files written to the current folder, such as the report searched for below, then land in
        // the temporary one.
        QDir::setCurrent(dir.path());
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp was skipped or stopped early; the folder is then still
        // empty and the view null, hence both checks. The old folder is restored before the base
        // class cleans up.
        if (!savedFolder.isEmpty())
            QDir::setCurrent(savedFolder);
        // The view lets go of the document before the base class tears the window down.
        if (view)
            view->setAssociatedDoc(nullptr, nullptr);
        MainWindowSuite::TearDown();
    }

    RecordingFeedback feedback;
    CerebrixZnDoc* doc = nullptr;
    MDIWindowOpenGL* window3D = nullptr;
    CXZNOpenGLView* view = nullptr;
    QString savedFolder;
};

}  // namespace

TEST_F(PatchGlmView, AncovaTableOfAPatchFromThePerSubjectFit)
{
    // Writes the MTC, SDM and MDM files and returns one printed line per subject: constant, A +
    // constant, B + constant, the same order as the cells of the table.
    const std::vector<std::vector<double>> rows = referenceLines(QString::fromLatin1(kWriter), {dir.path()});
    ASSERT_EQ(rows.size(), 3u);
    SurfaceMesh& mesh = *view->scene().current();
    MeshPatchesOfInterest& store = ensurePatches(mesh);
    store.m_Mesh = &mesh;
    ASSERT_TRUE(store.appendPOI("S1_V1", {7, 8, 13, 14}));
    ASSERT_TRUE(store.appendPOI("S1_far", {30, 35}));
    view->slotPatchOfInterestAnalysisDlg();
    PatchOfInterestDlg* patchWindow = qobject_cast<PatchOfInterestDlg*>(window->followedDialog(FollowedDialog::PatchOfInterest));
    ASSERT_NE(patchWindow, nullptr);

    // The document's own design and contrasts before the options.
    doc->contrastNames = {"own"};
    // Values that match nothing in the MDM, so that any trace of the patch fit left in the
    // document is visible at the end.
    doc->contrastValues = {1, -1};
    doc->nrOfContrasts = 1;
    doc->nrOfContrastValues = 2;
    doc->StudyNames = {"own.vtc"};
    doc->mdmSeparatePredictors = 0;

    const QString mdm = dir.filePath("Group.mdm");
    bool ancovaShown = false;
    // The check has to be set up before the click, because the click does not return until the
    // modal dialog has closed.
    const ModalCheck shown = whenModalShows([mdm, &ancovaShown](QWidget* w) {
        auto* d = qobject_cast<PatchOfInterestOptionsDlg*>(w);
        ASSERT_NE(d, nullptr);
        d->setDesignMatrixFile(mdm, true);
        // The MDM says "SeparatePredictors: 2", and loading it must tick the box for separate
        // subjects without a click.
        EXPECT_TRUE(d->SepPredsForEachSubjectOp->isChecked());
        EXPECT_EQ(d->MDMorSMPFileForANCOVAEd->text(), mdm);
        // The ANCOVA dialog opens modally on the last table at the end.
        const ModalCheck ancova = whenModalShows([](QWidget* a) {
            EXPECT_EQ(a->objectName(), "POI ANCOVADlg");
            // Closes the inner dialog; left open, it would keep the extract click from returning.
            qobject_cast<QDialog*>(a)->reject();
        });
        d->ExtractValuesForANCOVABtn->click();
        ancovaShown = ancova.ran();
    });
    patchWindow->OptionsBtn->click();
    EXPECT_TRUE(shown.ran());
    EXPECT_TRUE(ancovaShown);

    QFile atd(dir.filePath("POI-S1_V1_Group.atd"));
    ASSERT_TRUE(atd.open(QIODevice::ReadOnly)) << feedback.lastMessageText().toStdString();
    const QStringList lines = QString::fromLatin1(atd.readAll()).split('\n');
    int found = 0;
    for (const QString& line : lines) {
        if (!line.startsWith("\"Subject S"))
            continue;
        // In a line that starts with "Subject S1", quote included, the digit is at index 10, so
        // subject 1 gives row 0. This works for single-digit subjects, and there are three.
        const int s = line.mid(10, 1).toInt() - 1;
        // Takes what follows the closing quote and drops the padding blanks, which leaves the
        // three numbers.
        const QStringList cells = line.mid(line.indexOf('"', 1) + 1).split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(cells.size(), 3) << line.toStdString();
        // The tolerance is relative, a thousandth of the reference: about 0.1 for a mean near 100.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(cells[c].toDouble(), rows[size_t(s)][size_t(c)], 1e-3 * std::abs(rows[size_t(s)][size_t(c)]))
                << line.toStdString();   // "%g": six significant digits
        ++found;
    }
    // Without this count a file that has no subject lines would pass, as the loop would compare
    // nothing.
    EXPECT_EQ(found, 3);
    EXPECT_EQ(doc->contrastNames, QStringList{"own"});
    EXPECT_EQ(doc->contrastValues, (std::vector<int>{1, -1}));
    EXPECT_EQ(doc->nrOfContrasts, 1);
    EXPECT_EQ(doc->StudyNames, QStringList{"own.vtc"});
    EXPECT_EQ(doc->mdmSeparatePredictors, 0);
}

// Follows one patch from the options dialog into the GLM dialog and its report, and checks that
// the document's contrasts are unchanged afterwards.
TEST_F(PatchGlmView, PatchGlmOnAnMdmReportsUnderThePatchsName)
{
    ASSERT_EQ(referenceLines(QString::fromLatin1(kWriter), {dir.path()}).size(), 3u);
    SurfaceMesh& mesh = *view->scene().current();
    MeshPatchesOfInterest& store = ensurePatches(mesh);
    store.m_Mesh = &mesh;
    // The patch of interest comes second here, so index 1 can not be mistaken for a default of 0.
    ASSERT_TRUE(store.appendPOI("S1_far", {30, 35}));
    ASSERT_TRUE(store.appendPOI("S1_V1", {7, 8, 13, 14}));
    view->slotPatchOfInterestAnalysisDlg();
    auto* patchWindow = qobject_cast<PatchOfInterestDlg*>(window->followedDialog(FollowedDialog::PatchOfInterest));
    ASSERT_NE(patchWindow, nullptr);
    doc->contrastNames = {"own"};
    doc->contrastValues = {1};
    doc->nrOfContrasts = 1;
    doc->nrOfContrastValues = 1;

    const QString mdm = dir.filePath("Group.mdm");
    bool fitted = false;
    const ModalCheck shown = whenModalShows([mdm, &fitted](QWidget* w) {
        auto* d = qobject_cast<PatchOfInterestOptionsDlg*>(w);
        ASSERT_NE(d, nullptr);
        d->setDesignMatrixFile(mdm, true);
        d->SepPredsForEachSubjectOp->click();   // a fixed-effects fit over the three runs
        // Picks S1_V1; the GLM dialog must receive this row as its voiIndex.
        d->POIForGLMLsWdg->setCurrentRow(1);
        // Nested like the outer check and set up before the button is clicked, for the same
        // reason.
        const ModalCheck glm = whenModalShows([&fitted](QWidget* g) {
            auto* roi = qobject_cast<ROIGLMDlg*>(g);
            ASSERT_NE(roi, nullptr);
            EXPECT_EQ(roi->objectName(), "POIGLMDlg");
            EXPECT_EQ(roi->dataType, 3);
            EXPECT_EQ(roi->voiIndex, 1);
            EXPECT_TRUE(roi->m_OutputGLMGraphs->isChecked());
            // Shows that the click that unticked the box in the options has reached the GLM
            // dialog.
            EXPECT_FALSE(roi->m_SepPredsForEachSubject->isChecked());
            roi->m_OutputGLMGraphs->setChecked(false);
            roi->FitGLMBtn->click();
            // Fatal, since without a report there is no file to search below.
            ASSERT_FALSE(roi->lastReport.isNull());
            bool titled = false;   // the report file written for the window
            // The current folder is this test's temporary one, so reports of other runs are not
            // picked up. A file counts only if it could be opened and has the patch's name in its
            // title.
            for (const QFileInfo& f : QDir(QDir::currentPath()).entryInfoList({"*.html", "*.htm"}, QDir::Files)) {
                QFile html(f.filePath());
                titled |= html.open(QIODevice::ReadOnly) && html.readAll().contains("POI S1_V1 - GLM Results");
            }
            EXPECT_TRUE(titled);
            fitted = roi->lastResult.ols.b.size() >= 2;
            // The dialog may still be open after the fit; it has to close for the button click
            // that opened it to return.
            if (roi->isVisible())
                roi->reject();
        });
        d->POIGLMBtn->click();
        EXPECT_TRUE(glm.ran());
    });
    patchWindow->OptionsBtn->click();
    EXPECT_TRUE(shown.ran());
    EXPECT_TRUE(fitted);
    EXPECT_EQ(doc->contrastNames, QStringList{"own"});
    EXPECT_EQ(doc->nrOfContrasts, 1);
}
