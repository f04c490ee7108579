// The patch options dialog offscreen on a fake view and window, by object
// name: the option exclusions, lists, naming radios, request flags and
// results, design files (RTC, MDM), the GLM and ANCOVA hand-over, the
// document's design and contrasts after the options, and aligned patches
// saved as "_ALIGNED.poi" and read back.
#include "surface/patches/dialogs/patch_of_interest_dlg.h"
#include "surface/patches/dialogs/patch_of_interest_options_dlg.h"

#include "foundation/recording_feedback.h"
#include "roi/region_glm_outputs.h"
#include "surface/alignment/cortex_alignment_info.h"
#include "surface/alignment/ssm_file.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "tests/support/when_modal_shows.h"
#include "tests/surface/patch_test_meshes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the shared strip mesh a file name. With n = 8 the patches of these tests use vertices 0 to
// 7.
SurfaceMesh strip(int n)
{
    SurfaceMesh m = patchStripMesh(n);
    m.fileName = QStringLiteral("/data/strip.srf");
    return m;
}

// Records each request as a short line of text, and overwrites the document's design state on a
// design read or a fit, so tests can see whether the window puts it back.
class FakeView : public PatchWindowHost
{
public:
    SurfaceMesh mesh = strip(8);
    // Any index other than 0 counts as no mesh here.
    int current = 0;
    GLMState state;
    // In order: transparency, sampling from, sampling to, labels shown, CTRL-click sets the
    // reference vertex. The window test changes all five.
    PatchDisplaySettings settings{0.4f, -2.0f, 4.0f, false, true};
    QStringList log;
    // What the design read puts into the document.
    int mdmZ = 2, mdmSeparate = 2;

    int currentMeshIndex() const override { return current; }
    SurfaceMesh* currentMesh() override { return current == 0 ? &mesh : nullptr; }
    bool loadPOIFile(const QString& name, bool append) override { return ::loadPOIFile(mesh, name, append); }
    bool savePOIFile(const QString& name) override
    {
        // Only the bare file name is logged, because the temporary folder differs from run to run.
        log << "save " + QFileInfo(name).fileName();
        return ::savePOIFile(mesh, name);
    }
    void showSelectedPOIsAsSRFOverlay(SurfaceMesh*) override {}
    void showPOITimeCourse(SurfaceMesh*, int, bool, bool) override {}
    bool switchToMTC(const QString& name, bool) override
    {
        log << "switch " + name;
        return true;
    }
    bool hasSurfaceMaps(SurfaceMesh*) override { return false; }
    void showPOIDetails(int patch, const QString& name) override { log << QStringLiteral("details %1 %2").arg(patch).arg(name); }
    void showPOIVerticesTCsInTable(int patch, int layout, SurfaceMesh*) override
    {
        log << QStringLiteral("table %1 %2").arg(patch).arg(layout);
    }
    void updateCurrentMesh() override {}
    void refreshWindow() override {}
    PatchDisplaySettings patchDisplaySettings() const override { return settings; }
    void setPatchDisplaySettings(const PatchDisplaySettings& s) override { settings = s; }
    // Hands out the live state and not a copy, so what the window and its dialog write is seen
    // directly by the tests.
    GLMState* designState() override { return &state; }
    bool loadPatchDesign(const QString& file) override
    {
        log << "mdm " + QFileInfo(file).fileName();
        state.mdmZTransformation = mdmZ;
        state.mdmSeparatePredictors = mdmSeparate;
        // Set even when mdmZ also asks for a z-transform, so the dialog has to settle the
        // conflict: with mdmZ = 2 the percent option ends up off, with mdmZ = 0 it stays on.
        state.glmPSCTransformation = true;
        state.StudyNames = {"S1_run1.mtc", "S2_run1.mtc"};
        return true;
    }
    void computeSinglePOIGLM(SurfaceMesh*, const QString& design, const QString& mtc, int patch,
                             const RegionGlmCallerOptions& o) override
    {
        // The two names go in with one arg() call, so a percent sign inside a name is not taken
        // for a place marker. The four output flags run together: "out1100" means graphs and
        // tables on, both autocorrelation outputs off.
        log << QStringLiteral("glm %1 %2 %3 z%4 sep%5 psc%6 out%7%8%9%10 conf%11")
                   .arg(QFileInfo(design).fileName(), mtc)
                   .arg(patch)
                   .arg(o.zTransformation)
                   .arg(o.separatePredictors)
                   .arg(o.psc)
                   .arg(o.graphs)
                   .arg(o.tables)
                   .arg(o.autocorrelationGraphs)
                   .arg(o.afterCorrection)
                   .arg(o.showConfounds);
        // A fit defines contrasts and a design of its own.
        state.contrastNames = {"fit"};
        state.contrastValues = {1};
        state.nrOfContrasts = 1;
        // These values differ from those a test starts with, so a state that is not put back shows
        // up in the comparison.
        state.GLMDesignMatrix = {9, 9};
        state.StudyNames = {"fit.mtc"};
    }
    void POIRFXGLMForANCOVATableAnalysis(SurfaceMesh*, const QString& mdm, const QVector<int>& patches, bool separate,
                                         const RegionGlmCallerOptions& o) override
    {
        // The patch indices keep the order in which the dialog passes them, so the log also shows
        // whether they are sorted.
        QStringList rows;
        for (int p : patches)
            rows << QString::number(p);
        log << QStringLiteral("rfx %1 %2 %3 z%4 conf%5").arg(QFileInfo(mdm).fileName(), rows.join(','))
                   .arg(separate)
                   .arg(o.zTransformation)
                   .arg(o.showConfounds);
    }
    void POISMPANCOVATableExtraction(SurfaceMesh*, const QString& smp, const QVector<int>& patches) override
    {
        // Logs how many patches were passed, not which ones.
        log << QStringLiteral("smp %1 %2").arg(QFileInfo(smp).fileName()).arg(patches.size());
    }
    // The path the dialog is expected to show once surface maps are chosen as the ANCOVA source.
    QString surfaceMapFileName(SurfaceMesh*) override { return QStringLiteral("/maps/group.smp"); }
    void defineVOIFromPOI(int patch, const QString& name) override { log << QStringLiteral("voi %1 %2").arg(patch).arg(name); }
    void defineMarkedRegionFromPOI(int patch) override { log << QStringLiteral("region %1").arg(patch); }
    void openVolumeTools() override { log << "tools"; }
    void runPOIProbabilityMapDlg(QWidget*) override { log << "probability"; }
};

// Holds the window on a strip with five patches, and can make the options dialog directly or run
// it through the window's button.
struct Fixture {
    RecordingFeedback feedback;
    QTemporaryDir dir;
    FakeView* view = new FakeView;
    QPointer<PatchOfInterestDlg> window = new PatchOfInterestDlg;
    Fixture()
    {
        // The patches and the view must be in place before initDlg, which fills the window's list
        // from them.
        MeshPatchesOfInterest& p = ensurePatches(view->mesh);
        p.m_Mesh = &view->mesh;
        // The five patches together use each of the vertices 0 to 7 once. The names have the form
        // subject, underscore, area; the vertices are out of order on purpose, and the alignment
        // test reads them back sorted.
        p.appendPOI("S1_V1", {5, 1, 3});
        p.appendPOI("S2_V1", {0, 7});
        p.appendPOI("S1_MT", {2});
        p.appendPOI("S2_MT", {4});
        p.appendPOI("S3_V1", {6});
        window->m_View = view;
        window->initDlg();
    }
    ~Fixture()
    {
        delete window;
        delete view;
    }
    // A dialog as the window makes it.
    std::unique_ptr<PatchOfInterestOptionsDlg> options()
    {
        // The window is the Qt parent, but the caller owns the dialog, so it has to be destroyed
        // before the fixture is; a local declared after the fixture does that.
        auto d = std::make_unique<PatchOfInterestOptionsDlg>(window);
        d->m_View = view;
        d->m_POIDlg = window;
        // Ties the dialog to mesh 0. The list updates below do nothing while the view has another
        // current mesh, so the view and the index are set first.
        d->m_MeshIndex = 0;
        d->updatePOIForGLMListBox();
        d->updatePOIForANCOVAListBox();
        d->updatePOIForVertexLevelMTCListBox();
        return d;
    }
    // Runs "Options..." and acts on the dialog once it shows.
    void runOptions(const std::function<void(PatchOfInterestOptionsDlg*)>& act)
    {
        // Armed before the click, because the click does not return until the dialog closes; act
        // therefore has to end with a button that closes it.
        const ModalCheck shown = whenModalShows([act](QWidget* w) {
            auto* d = qobject_cast<PatchOfInterestOptionsDlg*>(w);
            // A failed ASSERT leaves only this lambda, not the test around it.
            ASSERT_NE(d, nullptr);
            act(d);
        });
        window->OptionsBtn->click();
        // Without this check a dialog that never appeared would skip all the expectations inside
        // act unnoticed.
        EXPECT_TRUE(shown.ran());
    }
    // Creates a file in the temporary folder and returns its full path. One byte is enough for a
    // design file, since the fake view never reads it.
    QString file(const QString& name, const QByteArray& bytes = "x")
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

QStringList rowsOf(const QListWidget* list)
{
    QStringList out;
    for (int r = 0; r < list->count(); ++r)
        out << list->item(r)->text();
    return out;
}

}  // namespace

TEST(PatchOptionsDlg, FormListsAndNaming)
{
    Fixture f;
    auto d = f.options();
    EXPECT_EQ(d->windowTitle(), " POI Analysis Options");
    EXPECT_TRUE(d->GLMAsInputForANCOVAOp->isChecked());
    EXPECT_TRUE(d->OutputGLMGraphsOp->isChecked());
    EXPECT_TRUE(d->OutputGLMTablesOp->isChecked());
    EXPECT_FALSE(d->OutputAutocorrGraphsOp->isChecked());
    EXPECT_EQ(d->ANCOVATableOutputFileEd->text(), "POI-[POIName]_[MDMName].atd");
    EXPECT_DOUBLE_EQ(d->BaselineZTransformationThresholdDSpBx->value(), 0.1);
    EXPECT_EQ(d->POIAnalysisOptionsTabWidget->count(), 4);
    const QStringList names{"S1_V1", "S2_V1", "S1_MT", "S2_MT", "S3_V1"};
    // All three lists start with row 0 current and selected; the ANCOVA test relies on this when
    // it adds rows 2 and 4.
    for (QListWidget* list : {d->POIForGLMLsWdg, d->POIsForANCOVALsWdg, d->POIForVertexMTCListWdg}) {
        EXPECT_EQ(rowsOf(list), names);
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_TRUE(list->item(0)->isSelected());
    }
    EXPECT_EQ(d->POIsForANCOVALsWdg->selectionMode(), QAbstractItemView::ExtendedSelection);

    // The naming choice reaches the patch store at the click, without the dialog being closed.
    d->FirstAreaThenSubjOp->click();
    EXPECT_FALSE(patchesOf(f.view->mesh)->m_SubjectIDFirst);
    d->FirstSubjThenAreaOp->click();
    EXPECT_TRUE(patchesOf(f.view->mesh)->m_SubjectIDFirst);

    // Another current mesh: the lists stay, probability maps do nothing.
    f.view->current = -1;
    // Emptied first, so that a count of 0 after the update proves the update left the list alone.
    d->POIForGLMLsWdg->clear();
    d->updatePOIForGLMListBox();
    EXPECT_EQ(d->POIForGLMLsWdg->count(), 0);
    // A result no button gives: the probability button would set 3, so -7 still standing means the
    // dialog was not closed.
    d->setResult(-7);
    d->CreatePOIProbabilityMapBtn->click();
    EXPECT_EQ(d->result(), -7);
}

TEST(PatchOptionsDlg, OptionBoxesExcludeTheirPartners)
{
    Fixture f;
    auto d = f.options();
    // The digits in the case table follow this order: 0 subject, 1 study, 2 percent, 3 z for each
    // study, 4 z from baseline.
    QCheckBox* const boxes[] = {d->SepPredsForEachSubjectOp, d->SepPredsForEachStudyOp, d->PSCTransformationOp,
                                d->ZTransformEachStudyOp, d->ZTransformUsingBaselineOnlyOp};
    // Each case sets all five boxes, clicks one and compares all five. In the fifth, checking box
    // 4 clears 2 and 3 but leaves box 0, as predictor separation and transformation are
    // independent groups.
    const struct {
        int clicked;
        std::array<int, 5> before, after;
    } cases[] = {
        {0, {0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}},
        {1, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}},
        {2, {0, 0, 0, 1, 1}, {0, 0, 1, 0, 0}},
        {3, {0, 0, 1, 0, 1}, {0, 0, 0, 1, 0}},
        {4, {1, 0, 1, 1, 0}, {1, 0, 0, 0, 1}},
        {4, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 0}},   // unchecking clears nothing
    };
    for (const auto& c : cases) {
        // setChecked() does not emit clicked, so combinations that a user's clicks would clear,
        // such as boxes 2, 3 and 4 together, can be set up here.
        for (int i = 0; i < 5; ++i)
            boxes[i]->setChecked(c.before[size_t(i)]);
        boxes[c.clicked]->click();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(boxes[i]->isChecked(), bool(c.after[size_t(i)])) << "click " << c.clicked << " box " << i;
    }
}

TEST(PatchOptionsDlg, RequestsAndResults)
{
    Fixture f;
    // The first four buttons close with Rejected and carry their request in a flag, while colours
    // and probability map use result codes of their own, 2 and 3, and set no flag.
    const struct {
        const char* button;
        int result;
        int flag;   // 0 VOIs, 1 regions, 2 details, 3 table, -1 none
    } cases[] = {
        {"CreateVOIsFromSelectedPOIsBtn", QDialog::Rejected, 0},
        {"CreateMarkedRegionsFromSelectedPOIsBtn", QDialog::Rejected, 1},
        {"POIDetailsBtn", QDialog::Rejected, 2},
        {"POIVerticesTimeCourseTableBtn", QDialog::Rejected, 3},
        {"POIsColorsBtn", 2, -1},
        {"CreatePOIProbabilityMapBtn", 3, -1},
        {"CancelBtn", QDialog::Rejected, -1},
    };
    for (const auto& c : cases) {
        // A new dialog for each case, since a flag set by one button would still be set for the
        // next.
        auto d = f.options();
        // A new QDialog already has result 0, which equals Rejected, so without -1 a button that
        // did nothing would pass.
        d->setResult(-1);
        d->findChild<QAbstractButton*>(c.button)->click();
        EXPECT_EQ(d->result(), c.result) << c.button;
        const bool flags[] = {d->m_CreateVOIsRequested, d->m_CreateMarkedRegionsRequested, d->m_ShowPOIDetailsRequested,
                              d->m_CreateVertexTableRequested};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(flags[i], i == c.flag) << c.button << " flag " << i;
    }
}

TEST(PatchOptionsDlg, DesignFilesRtcAndMdm)
{
    Fixture f;
    auto d = f.options();
    d->setDesignMatrixFile(QString(), true);
    EXPECT_TRUE(d->POIDesignMatrixFileEd->text().isEmpty());
    // Mixed case on purpose: the extension is recognised whatever its case, here and for
    // "Group.MDM" below.
    d->setDesignMatrixFile("/d/run.Rtc", true);
    EXPECT_EQ(d->POIDesignMatrixFileEd->text(), "/d/run.Rtc");
    // The name is also kept in the window, which outlives the dialog.
    EXPECT_EQ(f.window->m_DesignMatrixFileName, "/d/run.Rtc");
    EXPECT_TRUE(f.view->log.isEmpty()) << "an RTC is not read";
    EXPECT_TRUE(d->MDMorSMPFileForANCOVAEd->text().isEmpty());

    // An MDM with baseline z: "z-transform" (not the baseline box), no "%-transform".
    d->PSCTransformationOp->setChecked(true);
    d->setDesignMatrixFile("/d/Group.MDM", true);
    EXPECT_EQ(f.view->log, QStringList{"mdm Group.MDM"});
    EXPECT_TRUE(d->ZTransformEachStudyOp->isChecked());
    EXPECT_FALSE(d->ZTransformUsingBaselineOnlyOp->isChecked());
    EXPECT_FALSE(d->PSCTransformationOp->isChecked());
    // The choice is written back to the document's state as well, where the design read had set it
    // to true.
    EXPECT_FALSE(f.view->state.glmPSCTransformation);
    EXPECT_TRUE(d->SepPredsForEachSubjectOp->isChecked());
    EXPECT_FALSE(d->SepPredsForEachStudyOp->isChecked());
    EXPECT_EQ(d->MDMorSMPFileForANCOVAEd->text(), "/d/Group.MDM");
    EXPECT_EQ(f.window->m_DesignMatrixFileName, "/d/Group.MDM");

    // The opposite design: 0 asks for no z-transform, so the percent option stands, and 1
    // separates by study where 2 separated by subject.
    f.view->mdmZ = 0;
    f.view->mdmSeparate = 1;
    d->setDesignMatrixFile("/d/other.mdm", true);
    EXPECT_FALSE(d->ZTransformEachStudyOp->isChecked());
    EXPECT_TRUE(d->PSCTransformationOp->isChecked());
    EXPECT_TRUE(d->SepPredsForEachStudyOp->isChecked());

    // The source radios.
    d->SMPAsInputForANCOVA->click();
    // Changing the source swaps the field's content, label and group title and the output name
    // pattern; changing back restores the last design file.
    EXPECT_EQ(d->MDMorSMPFileForANCOVAEd->text(), "/maps/group.smp");
    EXPECT_EQ(d->MDMorSMPFileForANCOVALbl->text(), "SMP file:");
    EXPECT_EQ(d->MDMOrSMPFileForANCOVAGrpBx->title(), "Multi-subject surface map");
    EXPECT_EQ(d->ANCOVATableOutputFileEd->text(), "POI-[POIName]_[SMPName].atd");
    d->GLMAsInputForANCOVAOp->click();
    EXPECT_EQ(d->MDMorSMPFileForANCOVAEd->text(), "/d/other.mdm");
    EXPECT_EQ(d->MDMorSMPFileForANCOVALbl->text(), "MDM file:");
}

// Each block makes a new dialog on the same window, so the window's MTC rows carry over while the
// boxes start from their defaults.
TEST(PatchOptionsDlg, GlmAndAncovaHandOver)
{
    Fixture f;
    const QString mdm = f.file("Group.mdm"), rtc = f.file("run.rtc");
    {
        auto d = f.options();
        d->POIGLMBtn->click();
        EXPECT_TRUE(f.feedback.hasMessageContaining("INFO: You must specify a design matrix file"));
        EXPECT_TRUE(f.view->log.isEmpty());
    }
    {
        // RTC without a selected MTC: the message, the dialog closes.
        auto d = f.options();
        d->setDesignMatrixFile(rtc, true);
        d->setResult(-1);
        d->POIGLMBtn->click();
        EXPECT_TRUE(f.feedback.hasMessageContaining("INFO: No MTC file selected!"));
        EXPECT_EQ(d->result(), QDialog::Rejected);
    }
    {
        // The design the single-study GLM saved (.sdm) is neither read as a multi-study design nor fitted.
        const QString sdm = f.file("run_GLM.sdm");
        auto d = f.options();
        f.view->log.clear();
        d->setDesignMatrixFile(sdm, true);
        EXPECT_TRUE(f.view->log.isEmpty()) << f.view->log.join(" | ").toStdString();
        d->POIGLMBtn->click();
        EXPECT_TRUE(f.feedback.hasMessageContaining("\"run_GLM.sdm\" is neither")) << f.feedback.lastMessageText().toStdString();
        EXPECT_TRUE(f.view->log.isEmpty()) << f.view->log.join(" | ").toStdString();
    }
    f.window->addMTCUnique("/runs/a.mtc");
    f.window->addMTCUnique("/runs/b.mtc");
    f.window->selectMTCFromIndex(0);   // not the last added
    {
        auto d = f.options();
        d->setDesignMatrixFile(rtc, true);
        d->POIForGLMLsWdg->setCurrentRow(2);
        // The second z box clears the first, so the fit gets z2, the baseline variant, and not z1.
        d->ZTransformEachStudyOp->click();
        d->ZTransformUsingBaselineOnlyOp->click();
        d->SepPredsForEachStudyOp->click();
        d->IncludeConfounds2Op->setChecked(true);
        f.view->log.clear();
        d->POIGLMBtn->click();
        // The switch to the selected MTC has to come before the fit. The fit then gets patch 2
        // from the list row, and out1100 because the output boxes were left at their defaults.
        EXPECT_EQ(f.view->log, (QStringList{"switch /runs/a.mtc", "glm run.rtc /runs/a.mtc 2 z2 sep1 psc0 out1100 conf1"}));
    }
    {
        auto d = f.options();
        d->setDesignMatrixFile(mdm, true);
        // Row 4 is added before row 2, and row 0 is selected from the start; the hand-over is
        // still in ascending order, 0,2,4.
        d->POIsForANCOVALsWdg->item(4)->setSelected(true);
        d->POIsForANCOVALsWdg->item(2)->setSelected(true);
        f.view->log.clear();
        d->ExtractValuesForANCOVABtn->click();
        // z1 although the MDM asked for baseline z: the dialog shows such a design as the box for
        // z in each study, and the boxes decide what is handed over.
        EXPECT_EQ(f.view->log, QStringList{"rfx Group.mdm 0,2,4 1 z1 conf1"});
        // The extension in this field, in any case, decides whether the values come from surface
        // maps or from a GLM.
        d->MDMorSMPFileForANCOVAEd->setText("/m/a.SMP");
        f.view->log.clear();
        d->ExtractValuesForANCOVABtn->click();
        EXPECT_EQ(f.view->log, QStringList{"smp a.SMP 3"});
        d->MDMorSMPFileForANCOVAEd->clear();
        d->ExtractValuesForANCOVABtn->click();
        EXPECT_TRUE(f.feedback.hasMessageContaining("INFO: You must specify a multi-subject design matrix (MDM)"));
    }
}

// Opening the options, loading a design and fitting a patch must leave the document's own design
// and contrasts as they were.
TEST(PatchOptionsWindow, DesignAndContrastsSurviveTheOptions)
{
    Fixture f;
    GLMState& g = f.view->state;
    // Chosen to differ from what the fake view writes: two contrasts against its one, separation 1
    // against 2, z 0 against 2.
    g.contrastNames = {"V1 > MT", "MT > V1"};
    g.contrastValues = {1, -1, -1, 1};
    g.nrOfContrasts = 2;
    g.nrOfContrastValues = 2;
    g.GLMDesignMatrix = {1, 2, 3, 4, 5, 6};
    g.glmXtXInverse = {1, 0.5f, 0.5f, 2};
    g.StudyNames = {"own.vtc"};
    g.StudySSMNames = {"own.ssm"};
    g.mdmSeparatePredictors = 1;
    g.mdmZTransformation = 0;
    g.glmBetaMaps.assign(6, 3.0f);
    // A copy taken after all fields are set; g itself is a reference to the live state and changes
    // with it.
    const GLMState before = g;
    // Run after each visit to the dialog, so a failure shows whether opening alone or the design
    // read and fit changed the state.
    const auto same = [&] {
        EXPECT_EQ(g.contrastNames, before.contrastNames);
        EXPECT_EQ(g.contrastValues, before.contrastValues);
        EXPECT_EQ(g.nrOfContrasts, 2);
        EXPECT_EQ(g.nrOfContrastValues, 2);
        EXPECT_EQ(g.GLMDesignMatrix, before.GLMDesignMatrix);
        EXPECT_EQ(g.glmXtXInverse, before.glmXtXInverse);
        EXPECT_EQ(g.StudyNames, before.StudyNames);
        EXPECT_EQ(g.StudySSMNames, before.StudySSMNames);
        EXPECT_EQ(g.mdmSeparatePredictors, 1);
        EXPECT_EQ(g.mdmZTransformation, 0);
        // Only the size is compared here, not the six values.
        EXPECT_EQ(g.glmBetaMaps.size(), 6u);
    };
    // Open and close.
    f.runOptions([](PatchOfInterestOptionsDlg* d) { d->CancelBtn->click(); });
    same();
    // An MDM loaded and a patch GLM run from inside.
    const QString mdm = f.file("Group.mdm");
    f.runOptions([mdm](PatchOfInterestOptionsDlg* d) {
        d->setDesignMatrixFile(mdm, true);
        d->POIGLMBtn->click();
    });
    // Proves the fit really ran and overwrote the state; otherwise the comparison after it would
    // pass without anything having been put back.
    EXPECT_TRUE(f.view->log.join('|').contains("glm Group.mdm"));
    same();
    // The state goes back, but the chosen design file stays remembered in the window.
    EXPECT_EQ(f.window->m_DesignMatrixFileName, mdm);
}

TEST(PatchOptionsWindow, RequestsAreCarriedOutAfterTheDialog)
{
    Fixture f;
    // The requests for details, VOIs and regions work on the rows selected in the window, here 1
    // and 3, not on the lists inside the dialog.
    f.window->POIsLsWdg->item(1)->setSelected(true);
    f.window->POIsLsWdg->item(3)->setSelected(true);
    // The view's settings shown, taken back after the dialog.
    f.runOptions([](PatchOfInterestOptionsDlg* d) {
        // The setting is the float 0.4f, which as a double is not exactly 0.4; the spin box rounds
        // to its decimals, so the exact comparison holds.
        EXPECT_DOUBLE_EQ(d->POITransparencyDSpBx->value(), 0.4);
        EXPECT_EQ(d->SamplingFromSpinBox->value(), -2);
        EXPECT_EQ(d->SamplingToSpinBox->value(), 4);
        EXPECT_FALSE(d->ShowPOILabelsOp->isChecked());
        EXPECT_TRUE(d->CTRLClickVertexDefinitionOp->isChecked());
        EXPECT_TRUE(d->FirstSubjThenAreaOp->isChecked());
        d->SamplingFromSpinBox->setValue(0);
        d->SamplingToSpinBox->setValue(2);
        d->ShowPOILabelsOp->setChecked(true);
        d->CTRLClickVertexDefinitionOp->setChecked(false);
        d->POITransparencyDSpBx->setValue(0.7);
        // This button closes with Rejected, yet the changed settings below reach the view, so that
        // result does not stop them.
        d->POIDetailsBtn->click();
    });
    EXPECT_EQ(f.view->log, (QStringList{"details 1 S2_V1", "details 3 S2_MT"}));
    EXPECT_FLOAT_EQ(f.view->settings.samplingFrom, 0.0f);
    EXPECT_FLOAT_EQ(f.view->settings.samplingTo, 2.0f);
    EXPECT_TRUE(f.view->settings.showLabels);
    EXPECT_FALSE(f.view->settings.ctrlClickReferenceVertex);
    EXPECT_NEAR(f.view->settings.transparency, 0.7f, 1e-6);

    f.view->log.clear();
    f.runOptions([](PatchOfInterestOptionsDlg* d) { d->CreateVOIsFromSelectedPOIsBtn->click(); });
    // One request for each selected patch, then the volume tools once at the end.
    EXPECT_EQ(f.view->log, (QStringList{"voi 1 S2_V1", "voi 3 S2_MT", "tools"}));
    f.window->show();
    f.view->log.clear();
    f.runOptions([](PatchOfInterestOptionsDlg* d) { d->CreateMarkedRegionsFromSelectedPOIsBtn->click(); });
    EXPECT_EQ(f.view->log, (QStringList{"region 1", "region 3"}));
    // Making the regions also clears the window's selection, so the table request that follows
    // cannot depend on it.
    EXPECT_TRUE(f.window->selectedPOIRows() == std::vector<bool>(5, false));

    f.view->log.clear();
    f.runOptions([](PatchOfInterestOptionsDlg* d) {
        // The table takes its patch from the dialog's own list, which is why it gets patch 4 with
        // nothing selected in the window.
        d->POIForVertexMTCListWdg->setCurrentRow(4);
        d->IncludeVertexIDOp->setChecked(true);
        d->IncludeVertexNormalsOp->setChecked(false);
        d->IncludeVertexCoordsOp->setChecked(true);
        d->POIVerticesTimeCourseTableBtn->click();
    });
    // Layout 101 goes with vertex number and coordinates on and normals off.
    EXPECT_EQ(f.view->log, QStringList{"table 4 101"});
    EXPECT_EQ(f.window->m_VertexTablePOIIndex, 4);

    f.view->log.clear();
    f.runOptions([](PatchOfInterestOptionsDlg* d) { d->CreatePOIProbabilityMapBtn->click(); });
    EXPECT_EQ(f.view->log, QStringList{"probability"});
}

TEST(PatchOptionsDlg, AlignedPatchesAreSavedAndReadBack)
{
    Fixture f;
    // SSMs through the engine's own writer; the aligned vertices themselves
    // are judged against the Python-written SSMs in the engine test.
    QString why;
    // id maps each vertex to itself and rev maps i to 7 - i, so only the patches of S2 can change
    // their vertices.
    const int id[8] = {0, 1, 2, 3, 4, 5, 6, 7}, rev[8] = {7, 6, 5, 4, 3, 2, 1, 0};
    ASSERT_TRUE(saveSphereToSphereMapping(f.dir.filePath("S1.ssm"), id, 8, 8, why));
    ASSERT_TRUE(saveSphereToSphereMapping(f.dir.filePath("S2.ssm"), rev, 8, 8, why));
    ASSERT_TRUE(saveSphereToSphereMapping(f.dir.filePath("S3.ssm"), id, 8, 8, why));
    // The keys are the subject parts of the patch names, so S1_V1 and S1_MT both go through
    // S1.ssm.
    std::map<QString, QString> s2s{{"S1", f.dir.filePath("S1.ssm")}, {"S2", f.dir.filePath("S2.ssm")},
                                   {"S3", f.dir.filePath("S3.ssm")}};
    const QString s2sFile = f.file("group.s2s", s2sFileText(s2s, f.dir.filePath("group.s2s")).toLatin1());
    MeshPatchesOfInterest& p = *patchesOf(f.view->mesh);
    // Only the name matters, as no file is made there: the aligned set is saved beside it with
    // "_ALIGNED" added to the base name.
    p.m_POIFileName = f.dir.filePath("subjects.poi");
    // A copy of the vertices of all patches, to show that the failed attempt below changes none of
    // them.
    const std::vector<std::int32_t> before = p.m_Vertices;

    auto d = f.options();
    d->AlignPOIsUsingSSMsBtn->click();
    EXPECT_TRUE(f.feedback.hasMessageContaining("ERROR - Can not open S2SFile: \"\"."));
    EXPECT_EQ(p.m_Vertices, before);

    d->S2SFileEd->setText(s2sFile);
    d->setResult(-1);
    d->AlignPOIsUsingSSMsBtn->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    // The log was not cleared after the first attempt, so this single entry also shows that the
    // attempt without an S2S file saved nothing.
    EXPECT_EQ(f.view->log, QStringList{"save subjects_ALIGNED.poi"});
    // A fresh mesh, so the patches checked below can only come from the saved file.
    SurfaceMesh read = strip(8);
    ASSERT_TRUE(loadPOIFile(read, f.dir.filePath("subjects_ALIGNED.poi"), false));
    const MeshPatchesOfInterest& r = *patchesOf(read);
    ASSERT_EQ(r.m_NrOfPOIs, 5);
    EXPECT_EQ(r.verticesOf(0), (std::vector<std::int32_t>{1, 3, 5}));
    // Reversing {0, 7} gives {7, 0}, the same set once sorted, so this patch cannot show that the
    // mapping was applied; patch 3 does.
    EXPECT_EQ(r.verticesOf(1), (std::vector<std::int32_t>{0, 7}));
    EXPECT_EQ(r.verticesOf(3), (std::vector<std::int32_t>{3}));   // S2: 4 -> 3
    EXPECT_EQ(r.m_POINames[3], "S2_MT");
}
