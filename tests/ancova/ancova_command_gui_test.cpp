// The ANCOVA command end to end on a VMR: a six-subject separate-subject GLM,
// a within factor of three levels filled by Auto Assign, GO, the AVA file and
// the "<ANCOVA>" map with statsmodels' F at every voxel; an aborted run, a
// cancelled dialog and a refused design keep the earlier result; native maps
// as input; the surface maps of a 3D window's mesh; and the region tables'
// hook on its Table page.

#include "ancova/ancova_hooks.h"
#include "ancova/dialogs/ancova_dlg.h"
#include "app/document_window.h"
#include "app/html_infos_dlg.h"
#include "document/cerebrix_zn_doc.h"
#include "app/workspace_zn.h"
#include "foundation/recording_feedback.h"
#include "maps/map_store_ops.h"
#include "surface/maps/surface_map_block.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/ancova/ancova_test_support.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>

#include <random>

namespace {

// Builds small group data with known values, drives the real dialog through the main window and
// compares the resulting F maps with reference values computed from the same numbers. makeValues
// draws the data and fillGLM lays it out as a document's beta maps; the map tests write their own
// volume or surface maps instead. The AncovaCommandTest fixture supplies the window, the temporary
// folder and the recorded messages. Each dialog is modal, so its check is armed before the command
// opens it. The voxel count must equal the 3 x 2 x 2 grid set in fillGLM.
constexpr int kSubjects = 6, kVoxels = 12;

// Per subject and voxel: baseline (its study constant), condition A, condition B.
struct Values {
    std::vector<float> base, a, b;   // kSubjects x kVoxels
    float at(const std::vector<float>& v, int s, int x) const { return v[size_t(s) * kVoxels + x]; }
};

Values makeValues()
{
    // The fixed seed repeats the data from run to run. The standard does not fix the normal
    // distribution's algorithm, so another library may draw other values; the F reference is
    // therefore computed from these values and not written down as constants.
    std::mt19937 rng(83);
    std::normal_distribution<double> z(0.0, 1.0);
    Values v;
    for (int i = 0; i < kSubjects * kVoxels; ++i) {
        v.base.push_back(float(1000.0 + 5.0 * z(rng)));
        v.a.push_back(float(0.8 + z(rng)));
        v.b.push_back(float(-0.3 + z(rng)));
    }
    return v;
}

void fillGLM(CerebrixZnDoc& doc, const QString& folder, const Values& v)
{
    doc.PredictorNames.clear();
    doc.StudyNames.clear();
    // The condition predictors of all subjects come first, S1: A, S1: B, S2: A and so on, and the
    // constants follow as a block. The map indices below depend on this order.
    for (int s = 1; s <= kSubjects; ++s)
        for (const char* c : {"A", "B"})
            doc.PredictorNames.append(QStringLiteral("S%1: %2").arg(s).arg(QLatin1String(c)));
    for (int s = 1; s <= kSubjects; ++s) {
        doc.PredictorNames.append(QStringLiteral("S%1: Constant").arg(s));
        doc.StudyNames.append(QStringLiteral("S%1_run1.vtc").arg(s));
    }
    doc.NrOfPredictors = 3 * kSubjects;
    doc.NrOfStudies = kSubjects;
    doc.glmSeparatePredictors = 2;
    // The folder and base name matter: the test looks for group.ava beside it.
    doc.glmFileName = QDir(folder).filePath(QStringLiteral("group.glm"));
    doc.GLMBox = VolumeBox{0, 9, 0, 6, 0, 6, 3};   // 3 x 2 x 2
    // Two leading maps come before one map per predictor: 2 + 18 = 20 maps of 12 voxels. The
    // second leading map stays 0.
    doc.glmBetaMaps.assign(size_t(2 + doc.NrOfPredictors) * kVoxels, 0.0f);
    const auto map = [&](int m, int x) -> float& { return doc.glmBetaMaps[size_t(m) * kVoxels + x]; };
    for (int x = 0; x < kVoxels; ++x) {
        map(0, x) = 0.5f;   // inside the analysis
        for (int s = 0; s < kSubjects; ++s) {
            // For the last subject, s = 5, A is map 12, B is map 13 and the constant is map 2 + 12
            // + 5 = 19, the last one.
            map(2 + 2 * s, x) = v.at(v.a, s, x);
            map(3 + 2 * s, x) = v.at(v.b, s, x);
            map(2 + 2 * kSubjects + s, x) = v.at(v.base, s, x);
        }
    }
}

class AncovaCommandTest : public MainWindowSuite {
protected:
    CerebrixZnDoc* vmrWindow()
    {
        // The window keeps the document; callers get a plain pointer, null if no window came up,
        // and assert on it.
        MDIWindow* w = window->newMDIWindow(true);
        if (!w || !w->doc)
            return nullptr;
        w->doc->TypeExtension = QStringLiteral(".vmr");
        w->doc->ResolutionX = w->doc->ResolutionY = w->doc->DimZ = 256;
        return w->doc;
    }
    // Runs the command and acts on the dialog once it is up.
    void run(int source, const std::function<void(ANCOVADlg*)>& act)
    {
        // Armed before the command, because callANCOVADlg returns only once the dialog has closed.
        // act therefore has to end with OK or Cancel, and capturing it by reference is fine since
        // it outlives the call.
        const ModalCheck shown = whenModalShows([&act](QWidget* w) {
            auto* d = qobject_cast<ANCOVADlg*>(w);
            ASSERT_TRUE(d);
            act(d);
        });
        window->callANCOVADlg(source);
        // A failed assertion here leaves run() only; the calling test continues with its next
        // line.
        ASSERT_TRUE(shown.ran());
    }
    // Holds the last message, which the tests print when a design was not computed, and lets a
    // test abort the progress dialog.
    RecordingFeedback rec;
};

// The user's road: name the factor, Auto Assign, GO.
void nameAssignGo(ANCOVADlg* d)
{
    EXPECT_EQ(d->objectName(), "ANCOVADlg");
    // Three levels from two conditions: the study constant counts as the first, followed by
    // constant + A and constant + B.
    EXPECT_EQ(d->nrOfLevels[0], 3);
    d->ui.FactorNameEd->setText(QStringLiteral("Stimulus"));
    d->ui.ANCOVATabWidget->setCurrentWidget(d->ui.AssignConditionsPage);
    d->ui.AutoAssignBetasBtn->click();
    d->ui.OkBtn->click();
}

} // namespace

TEST_F(AncovaCommandTest, GlmDesignComputesOverlaysAndKeepsEarlierResults)
{
    SKIP_WITHOUT_PYTHON("numpy", "pandas", "statsmodels");
    CerebrixZnDoc* doc = vmrWindow();
    ASSERT_TRUE(doc);
    const Values v = makeValues();
    fillGLM(*doc, dir.path(), v);
    // indexOfSlot searches by the signature text and returns -1 if it is absent, so renaming the
    // slot shows up here and not just as a dead button.
    EXPECT_GE(window->metaObject()->indexOfSlot("slotComputeANCOVA()"), 0);   // the side bar's "ANCOVA..."
    QAction* action = window->findChild<QAction*>("computeANCOVAAction");
    ASSERT_TRUE(action);
    EXPECT_TRUE(action->isEnabled());

    // This first run goes through the menu action and not through run(), so the action's
    // connection to the command is tested too.
    const ModalCheck shown = whenModalShows([](QWidget* w) {
        auto* d = qobject_cast<ANCOVADlg*>(w);
        ASSERT_TRUE(d);
        nameAssignGo(d);
    });
    action->trigger();
    ASSERT_TRUE(shown.ran());
    ASSERT_EQ(doc->ancovaDesignType, 1) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc->ancovaWithinFactorNames[0], "Stimulus");
    EXPECT_EQ(doc->ancovaAssignedConditions, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(doc->ancovaTestType, 1);
    EXPECT_FALSE(doc->fdrEnabled);
    EXPECT_TRUE(QFile::exists(dir.filePath("group.ava")));
    ASSERT_EQ(doc->cmpNrOfMaps, 1);
    const VolumeMapNR& m = doc->CMPs[0];
    EXPECT_EQ(m.cmpMapName, "<ANCOVA>");
    // Three levels and six subjects: 3 - 1 = 2 and 2 * (6 - 1) = 10.
    EXPECT_EQ(m.cmpDF1, 2);
    EXPECT_EQ(m.cmpDF2, 10);

    // statsmodels' repeated-measures F of every voxel's table (baseline, baseline + A, baseline + B).
    QString values;
    for (int x = 0; x < kVoxels; ++x)
        for (int s = 0; s < kSubjects; ++s) {
            // The sums are rounded to float before they are printed. Near 1000 neighbouring floats
            // lie about 0.00006 apart, so the reference sees table entries in single precision, as
            // the maps hold them.
            const double base = v.at(v.base, s, x);
            values += QStringLiteral("%1 %2 %3 ")
                          .arg(base, 0, 'g', 17)
                          .arg(double(float(base + v.at(v.a, s, x))), 0, 'g', 17)
                          .arg(double(float(base + v.at(v.b, s, x))), 0, 'g', 17);
        }
    QFile f(dir.filePath("tables.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(values.toLatin1());
    // Closing writes out the buffer before the Python process reads the file.
    f.close();
    const auto ref = anovaRMFPerTable(dir.filePath("tables.txt"), kSubjects, 3);
    ASSERT_EQ(ref.size(), size_t(kVoxels));
    // The tolerance is absolute, 0.0001, for F up to 1 and relative above that: F = 20 may differ
    // by 0.002.
    for (int x = 0; x < kVoxels; ++x)
        EXPECT_NEAR(m.cmpData[size_t(x)], ref[size_t(x)], 1e-4 * std::max(1.0, ref[size_t(x)])) << "voxel " << x;

    // Aborting the progress dialog, cancelling the dialog and a design no analysis serves keep the result.
    const UnsetVector<float> first = doc->ancovaMaps;
    rec.cancelProgressAfter = 0;
    run(1, nameAssignGo);
    // Switched off again, so that the later runs are not aborted as well.
    rec.cancelProgressAfter = -1;
    EXPECT_EQ(doc->ancovaMaps, first);
    EXPECT_EQ(doc->ancovaDesignType, 1);
    EXPECT_EQ(doc->ancovaWithinFactorNames[0], "Stimulus");
    run(1, [](ANCOVADlg* d) {
        // Changed in the dialog and then cancelled: the document must still say one within factor,
        // so the dialog may not write its settings through before it is accepted.
        d->ui.NrOfWithinFactorsSpBx->setValue(2);
        d->ui.CancelBtn->click();
    });
    EXPECT_EQ(doc->ancovaMaps, first);
    EXPECT_EQ(doc->ancovaNrOfWithinFactors, 1);
    run(1, [this](ANCOVADlg* d) {
        // Set on the member directly, past the widgets, to reach the refusal. The dialog stays
        // open after it, so the Cancel click is needed for run() to return.
        d->nrOfCovariates = 1;   // as a design file could set it beside a within factor
        d->ui.OkBtn->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(rec.lastMessageText().contains("No map-wise analysis serves 1 within factors")) << rec.lastMessageText().toStdString();
        d->ui.CancelBtn->click();
    });
    EXPECT_EQ(doc->ancovaMaps, first);
    EXPECT_EQ(doc->ancovaNrOfCovariates, 0);
    // The GLM input survives computed, aborted, cancelled and refused runs alike, unlike in the
    // native map test, where accepting drops it.
    EXPECT_FALSE(doc->glmBetaMaps.empty());
}

TEST_F(AncovaCommandTest, NativeMapsReplaceTheGLMOnceAccepted)
{
    CerebrixZnDoc* doc = vmrWindow();
    ASSERT_TRUE(doc);
    const Values v = makeValues();
    fillGLM(*doc, dir.path(), v);
    // 9 x 6 x 6 at resolution 3 is again 3 x 2 x 2 = 12 voxels, one per value. The box is set
    // before the allocation, whose arguments carry the number of maps but no extent.
    doc->cmpXStart = 0, doc->cmpXEnd = 9, doc->cmpYStart = 0, doc->cmpYEnd = 6, doc->cmpZStart = 0, doc->cmpZEnd = 6;
    doc->cmpResolution = 3;
    EXPECT_TRUE(doc->allocateCMPsMemory1(2 * kSubjects, 0, 0));
    doc->allocateCMPsMemory2();
    doc->cmpFileName = QDir(dir.path()).filePath(QStringLiteral("subjects.vmp"));
    for (int s = 0; s < kSubjects; ++s)
        for (int j = 0; j < 2; ++j) {
            VolumeMapNR& m = doc->CMPs[size_t(2 * s + j)];
            // The name carries the design: the part before the colon tells the subject, the part
            // after it the level, which is how Faces and Houses become the level names checked
            // below.
            m.cmpMapName = QStringLiteral("P%1: %2").arg(s + 1).arg(j ? "Houses" : "Faces");
            for (int x = 0; x < kVoxels; ++x)
                m.cmpData[size_t(x)] = v.at(v.base, s, x) + (j ? v.at(v.b, s, x) : v.at(v.a, s, x));
        }
    // Taken last, over the finished names and values.
    doc->cmpSavedStamp = volumeMapsStamp(static_cast<const MapStoreNR&>(*doc));   // as read from subjects.vmp
    // Cancel: the GLM stays.
    run(2, [](ANCOVADlg* d) { d->ui.CancelBtn->click(); });
    EXPECT_FALSE(doc->glmBetaMaps.empty());
    run(2, [](ANCOVADlg* d) {
        EXPECT_TRUE(d->inputFromCMP);
        // The field shows the bare name; the file itself is expected in the folder of
        // subjects.vmp.
        EXPECT_EQ(d->ui.AVAFileNameEd->text(), "subjects.ava");
        // No Auto Assign here: the map names already settle which map belongs to which subject and
        // level.
        d->ui.OkBtn->click();
    });
    EXPECT_TRUE(doc->glmBetaMaps.empty());
    EXPECT_EQ(doc->ancovaInputSource, 2);
    EXPECT_EQ(doc->ancovaDesignType, 1) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc->ancovaLevelNames[0], (QStringList{"Faces", "Houses"}));
    EXPECT_TRUE(QFile::exists(dir.filePath("subjects.ava")));
    // The single result takes the place of the twelve input maps. Two levels and six subjects give
    // 1 and 1 * 5 = 5 degrees of freedom.
    ASSERT_EQ(doc->cmpNrOfMaps, 1);
    EXPECT_EQ(doc->CMPs[0].cmpDF1, 1);
    EXPECT_EQ(doc->CMPs[0].cmpDF2, 5);
}

TEST_F(AncovaCommandTest, RegionTableHookOpensTheTablePage)
{
    const AncovaTableHook& open = ancovaTableHook();
    ASSERT_TRUE(open);
    // The values run subject by subject, Left then Right, so s2 has 2.5 and 4. That is the "4"
    // expected in row 1, column 2, as column 1 is Left.
    const AncovaDesign design =
        tableDesignFor({"s1", "s2", "s3", "s4"}, {"Left", "Right"}, {1.5f, 2.0f, 2.5f, 4.0f, 3.0f, 3.5f, 1.0f, 2.25f});
    const QString old = QDir::currentPath();
    // A table brings no GLM or map file whose folder could be used; the report is expected in the
    // current directory, which is put back at the end.
    QDir::setCurrent(dir.path());
    const ModalCheck shown = whenModalShows([](QWidget* w) {
        auto* d = qobject_cast<ANCOVADlg*>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->objectName(), "ROI ANCOVADlg");
        EXPECT_EQ(d->windowTitle(), " ANCOVA - [VOI: Area]");
        EXPECT_EQ(d->ui.ANCOVATabWidget->currentWidget(), d->ui.TablePage);
        // isHidden tells that the button itself was hidden, whereas isVisible would also be false
        // for a button whose parent is not shown.
        EXPECT_TRUE(d->ui.CancelBtn->isHidden());
        EXPECT_EQ(d->ui.OkBtn->text(), "Close");
        EXPECT_EQ(d->ui.ANCOVATblWdg->item(1, 2)->text(), "4");
        EXPECT_EQ(d->ui.ANCOVATblWdg->horizontalHeaderItem(1)->text(), "Left");
        EXPECT_EQ(d->ui.ANCOVATypeEd->text(), "Single-Factor Repeated Measures ANOVA");
        d->ui.ComputeBtn->click();
        d->ui.OkBtn->click();
    });
    open(window, QStringLiteral("ROI ANCOVADlg"), QStringLiteral("VOI: Area"), design);
    ASSERT_TRUE(shown.ran());
    EXPECT_TRUE(QFile::exists(dir.filePath("ANCOVA.html"))) << rec.lastMessageText().toStdString();
    EXPECT_TRUE(window->findChild<HTMLInfosDlg*>());
    QDir::setCurrent(old);
}

TEST_F(AncovaCommandTest, SurfaceMapsOfA3DWindowMeshGiveStatsmodelsF)
{
    SKIP_WITHOUT_PYTHON("numpy", "pandas", "statsmodels");
    MDIWindow* vmr = window->newMDIWindow(true);
    ASSERT_TRUE(vmr && vmr->doc);
    vmr->doc->TypeExtension = QStringLiteral(".vmr");
    MDIWindowOpenGL* window3d = window->newMDIWindowOpenGL(vmr);
    CXZNOpenGLView* view = window3d ? openGLViewOf(window3d->glView) : nullptr;
    ASSERT_TRUE(view);
    SurfaceMesh sphere;
    QString why;
    ASSERT_TRUE(buildSphereMesh(3, 40.0f, 0, 0, 0, sphere, why)) << why.toStdString();
    ASSERT_TRUE(view->scene().placeBuiltMesh(std::move(sphere), false));
    // Fetched from the scene again, because sphere was moved from and the maps must hang on the
    // mesh the view holds.
    SurfaceMesh& mesh = *view->scene().current();
    const int n = mesh.nrOfVertices;
    // Three conditions of six subjects: one map per subject and condition, "P<s>: <condition>".
    const char* conditions[] = {"Faces", "Houses", "Tools"};
    std::mt19937 rng(11);
    std::normal_distribution<double> z(0.0, 1.0);
    // Map after map, each n vertices long, with map s * 3 + c for subject s and condition c. i / n
    // % 3 recovers the condition: map 4 is subject 1, condition 1, and is raised by 0.4.
    std::vector<float> values(size_t(kSubjects) * 3 * size_t(n));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(z(rng) + 0.4 * double(i / size_t(n) % 3));
    for (int s = 0; s < kSubjects; ++s)
        for (int c = 0; c < 3; ++c) {
            QString scene = view->scene().currentFileName;
            createSMPFromData(values.data() + size_t(s * 3 + c) * size_t(n), mesh, 1,
                              QStringLiteral("P%1: %2").arg(s + 1).arg(QLatin1String(conditions[c])), 0, 0, 0, false,
                              0, scene);
        }
    // Set once the maps exist, since the pointer from surfaceMapsOf is used directly. The name
    // decides that of subjects.ava.
    surfaceMapsOf(mesh)->smpFileName = dir.filePath(QStringLiteral("subjects.smp"));
    // The 3D window has to be the active one: source 2 also serves volume maps, and here the
    // dialog must pick up the mesh's maps. Processing the events lets the activation take effect
    // before the command runs.
    window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window3d->parentWidget()));
    QApplication::processEvents();

    run(2, [](ANCOVADlg* d) {
        EXPECT_TRUE(d->inputFromSMP);
        EXPECT_EQ(d->nrOfSubjects, kSubjects);
        EXPECT_EQ(d->nrOfLevels[0], 3);
        d->ui.OkBtn->click();
    });
    EXPECT_FALSE(rec.lastMessageText().contains("not available")) << rec.lastMessageText().toStdString();
    // The ANCOVA state lands in the document of the VMR window that the 3D window was opened from.
    EXPECT_EQ(vmr->doc->ancovaDesignType, 1) << rec.lastMessageText().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("subjects.ava")));
    // Surface results are appended: the 18 input maps stay, and the new one at index 18 is the
    // only one shown.
    ASSERT_EQ(nrOfSurfaceMaps(mesh), kSubjects * 3 + 1);
    const SurfaceMap& result = surfaceMapsOf(mesh)->maps.back();
    EXPECT_EQ(result.smpDF1, 2);
    EXPECT_EQ(result.smpDF2, 10);
    EXPECT_EQ(surfaceMapsOf(mesh)->smpShownMaps, std::vector<int>{kSubjects * 3});
    ASSERT_EQ(result.smpData.size(), size_t(n));

    // statsmodels' repeated-measures F at the first vertices; every vertex finite.
    constexpr int kChecked = 24;
    QString tables;
    // Turns the map-by-map storage into one table per vertex, subjects as rows and conditions as
    // columns. Nine digits are enough to bring a float back unchanged.
    for (int x = 0; x < kChecked; ++x)
        for (int s = 0; s < kSubjects; ++s)
            for (int c = 0; c < 3; ++c)
                tables += QString::number(double(values[size_t(s * 3 + c) * size_t(n) + size_t(x)]), 'g', 9) + ' ';
    QFile f(dir.filePath("vertex_tables.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tables.toLatin1());
    f.close();
    const auto ref = anovaRMFPerTable(f.fileName(), kSubjects, 3);
    ASSERT_EQ(ref.size(), size_t(kChecked));
    for (int x = 0; x < kChecked; ++x)
        EXPECT_NEAR(result.smpData[size_t(x)], ref[size_t(x)], 1e-4 * std::max(1.0, ref[size_t(x)])) << "vertex " << x;
    // Reaches the vertices beyond the 24 compared; ASSERT stops at the first bad one instead of
    // reporting thousands.
    for (float v : result.smpData)
        ASSERT_TRUE(std::isfinite(v));
}
