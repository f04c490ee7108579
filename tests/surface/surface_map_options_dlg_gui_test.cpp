// The surface map options dialog offscreen, opened from the maps dialog:
// its results (0, 1, 2), the fields taken over on OK, p thresholds, the
// Monte Carlo button and the alignment buttons through a fake mapping
// interface.

#include "foundation/recording_feedback.h"
#include "surface/alignment/cortex_alignment_info.h"
#include "surface/alignment/dialogs/subject_to_cba_data_assignment_dlg.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/dialogs/surface_map_options_dlg.h"
#include "surface/maps/dialogs/surface_maps_dlg.h"
#include "surface/maps/surface_map_alignment.h"
#include "surface/maps/surface_map_service.h"
#include "surface/mesh/sphere_mesh.h"
#include "foundation/numerics/special_functions.h"
#include "tests/support/when_modal_shows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Stands in for real sphere-to-sphere mappings. Both methods ignore the path they are given and
// answer from the two public members, so a test steers the alignment by editing table and mapping
// and can use empty files on disk.
class FakeMappings : public SphereToSphereMappings
{
public:
    QHash<QString, QString> table;
    std::vector<int> mapping;
    bool loadSubjectsToSsm(SurfaceMesh&, const QString&, QHash<QString, QString>& t, QString&) override
    {
        t = table;
        return true;
    }
    bool readSsm(const QString&, int n, std::vector<int>& m, QString& why) override
    {
        // A mapping must have one entry per mesh vertex. A new fake has an empty mapping, so this
        // read fails for a real mesh until the test fills it.
        if (int(mapping.size()) != n) {
            why = QStringLiteral("wrong vertex count");
            return false;
        }
        m = mapping;
        return true;
    }
};

// Scene with three t maps for the options dialog. The member order matters: maps is built from
// scene, so scene must be constructed before it and destroyed after it.
struct OptionsFixture : ::testing::Test {
    RecordingFeedback rec;
    SurfaceScene scene;
    SurfaceMapService maps{scene};

    void SetUp() override
    {
        SurfaceMesh built;
        QString why;
        ASSERT_TRUE(buildSphereMesh(3, 30.0f, 0, 0, 0, built, why));
        ASSERT_TRUE(scene.placeBuiltMesh(std::move(built), false));
        // Redraw requests go to an empty callback, so map changes need no view to draw into.
        maps.rebuildCurrentMesh = [] {};
        const int n = mesh().nrOfVertices;
        // The values rise with z and have both signs: a vertex at z = 20 gets 4.0, one at z = -15
        // gets -3.0. Smoothing and alignment therefore change the data visibly, which a constant
        // map would not show.
        std::vector<float> t(static_cast<size_t>(n), 0.0f);
        for (int v = 0; v < n; ++v)
            t[size_t(v)] = mesh().vertexZ[size_t(v)] / 5.0f;
        // The names carry the subject identifiers S1, S2 and S3, which the alignment tests use as
        // keys and row labels. The 20 is the first degrees of freedom, on which the p threshold
        // test relies.
        for (int k = 0; k < 3; ++k)
            maps.createSMPFromData(t.data(), 1, QStringLiteral("Subject S%1: map").arg(k + 1), 20, 0, 0, false, 0);
    }
    SurfaceMesh& mesh() { return *scene.current(); }
    // Needs at least one map on the mesh, because the pointer is dereferenced without a check.
    SurfaceMapSet& set() { return *surfaceMapsOf(mesh()); }
    // Opens the options dialog for `row` (-1: none highlighted), acts on it and returns its result.
    int runOptions(SurfaceMapsDlg& dlg, int row, const std::function<void(SurfaceMapOptionsDlg&)>& act)
    {
        if (row >= 0)
            dlg.setIndexAsCurrentSMPItem(row);
        else
            dlg.SMPTreeWdg->setCurrentItem(nullptr);
        // The callback has to be armed before the dialog opens, since runSurfaceMapOptionsDlg
        // returns only after the dialog has closed. A failed ASSERT inside the lambda leaves the
        // lambda only, not the test.
        const ModalCheck shown = whenModalShows([&](QWidget* w) {
            auto* o = qobject_cast<SurfaceMapOptionsDlg*>(w);
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->objectName(), QStringLiteral("SurfaceMapOptionsDlg"));
            act(*o);
            // Ends the modal loop when the test's action left the dialog open, for example after a
            // refused calculation. Without it the run would hang. A dialog already closed by OK or
            // Cancel keeps its own result.
            if (o->isVisible())
                o->reject();
        });
        const int result = runSurfaceMapOptionsDlg(dlg);
        // Fails if no dialog appeared; otherwise the expectations inside the callback would be
        // skipped silently.
        EXPECT_TRUE(shown.ran());
        return result;
    }
};

}  // namespace

TEST_F(OptionsFixture, OkTakesOverNameTransparencyAndTypeOnlyWhenAllowed)
{
    SurfaceMapsDlg dlg(maps);
    dlg.initDlg();
    set().maps[1].smpTransparency = -1.0f;
    set().maps[1].smpType = kSmpTypeBeta;
    // Longer than the 100 characters a map name keeps, so accepting it must cut the last 30.
    const QString longName(130, QLatin1Char('n'));
    int result = runOptions(dlg, 1, [&](SurfaceMapOptionsDlg& o) {
        EXPECT_EQ(o.m_SMPNr->text(), QStringLiteral("2"));
        EXPECT_FALSE(o.TransparentColorFactorDSpBx->isEnabled());
        // A stored transparency of -1 is shown as 1.0 in a disabled box. Accepting the dialog must
        // not write this 1.0 back, which the check for -1 after OK verifies.
        EXPECT_DOUBLE_EQ(o.TransparentColorFactorDSpBx->value(), 1.0);
        EXPECT_EQ(o.ChangeMapTypeCmBx->currentIndex(), 0);  // beta has no entry
        EXPECT_FALSE(o.m_SmoothLagsStandard->isEnabled());
        EXPECT_EQ(o.PValueForThreshEd->text(), QStringLiteral("0.00001"));
        o.m_SMPName->setText(longName);
        // Code can change the index of a disabled combo box, so this checks that OK itself looks
        // at the permission and does not rely on the widget being locked.
        o.ChangeMapTypeCmBx->setCurrentIndex(3);  // shown but not allowed
        o.OkBtn->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(set().maps[1].smpMapName, longName.left(100));
    EXPECT_EQ(set().maps[1].smpTransparency, -1.0f);
    EXPECT_EQ(set().maps[1].smpType, kSmpTypeBeta);

    // The second run grants the permission. No type is picked here: the beta map has no entry of
    // its own and the box stands at entry 0, so accepting turns it into a t map.
    result = runOptions(dlg, 1, [&](SurfaceMapOptionsDlg& o) {
        o.AllowMapDescriptionChangeOp->click();
        EXPECT_TRUE(o.ChangeMapTypeCmBx->isEnabled());
        // click() is used because it toggles the box and also emits the clicked signal, as a
        // user's click would; the spin box must become enabled in response.
        o.m_TransparencyScalesWithSignificance->click();
        EXPECT_TRUE(o.TransparentColorFactorDSpBx->isEnabled());
        o.TransparentColorFactorDSpBx->setValue(0.4);
        o.ChangeDF1SpBx->setValue(12);
        o.CreateSMPFromSignificantVMPVoxelsOp->setChecked(true);
        o.OkBtn->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(set().maps[1].smpType, kSmpTypeT);
    EXPECT_EQ(set().maps[1].smpDF1, 12);
    EXPECT_FLOAT_EQ(set().maps[1].smpTransparency, 0.4f);
    EXPECT_TRUE(dlg.m_CreateSMPFromSignificantVMPVoxels);
    // The maps dialog stays open behind the options dialog, so its label must follow the new
    // value. The leading space is part of the text.
    EXPECT_EQ(dlg.m_df->text(), QStringLiteral(" 12"));

    // Cancel: 0, nothing taken over; no highlighted map: groups disabled, "Apply" inert.
    const float before = set().maps[0].smpThreshMin;
    // With row -1 the current item is cleared first, so the dialog has no map to act on.
    result = runOptions(dlg, -1, [&](SurfaceMapOptionsDlg& o) {
        EXPECT_FALSE(o.SMPIDGrpBx->isEnabled());
        EXPECT_FALSE(o.SmoothSMPGrpBx->isEnabled());
        EXPECT_FALSE(o.AllowMapDescriptionChangeOp->isEnabled());
        o.ApplyPThreshBtn->click();
        o.CancelBtn->click();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(set().maps[0].smpThreshMin, before);
}

TEST_F(OptionsFixture, PThresholdsSmoothingAndProbabilityMap)
{
    SurfaceMapsDlg dlg(maps);
    dlg.initDlg();
    const int n = mesh().nrOfVertices;
    runOptions(dlg, 0, [&](SurfaceMapOptionsDlg& o) {
        o.FindBonfThreshOp->click();
        EXPECT_EQ(o.PValueForThreshEd->text(), QStringLiteral("0.05"));
        o.ApplyPThreshBtn->click();
    });
    // Bonferroni divides the p value by the number of vertices: with 1000 vertices, 0.05 would
    // become 0.00005 before the conversion to t with 20 degrees of freedom. The field itself goes
    // on showing the undivided 0.05.
    EXPECT_NEAR(set().maps[0].smpThreshMin, nr::p_to_t(0.05 / n, 20), 1e-4);
    EXPECT_EQ(set().maps[0].smpThreshFromFDR, 0);

    // What the volume field refuses, this one refuses too: the threshold stays.
    const float shown = set().maps[0].smpThreshMin;
    // Covers both ends of the open range from 0 to 1, values beyond them and text that is no
    // number. The nan entry matters because it compares false with both bounds, so a check that
    // only refuses p <= 0 or p >= 1 would let it pass.
    for (const char* typed : {"0", "1", "1.5", "-0.01", "abc", "", "nan"}) {
        runOptions(dlg, 0, [&](SurfaceMapOptionsDlg& o) {
            // The correction is switched off first so that the typed value itself is tested. The
            // text is set after the click, because clicking this option can rewrite the field.
            if (o.FindBonfThreshOp->isChecked())
                o.FindBonfThreshOp->click();
            o.PValueForThreshEd->setText(QString::fromLatin1(typed));
            o.ApplyPThreshBtn->click();
        });
        EXPECT_EQ(set().maps[0].smpThreshMin, shown) << typed;
    }

    set().maps[2].smpDF1 = 0;  // no degrees of freedom: "Apply" changes nothing
    const float keep = set().maps[2].smpThreshMin;
    const std::vector<float> values = set().maps[2].smpData;
    runOptions(dlg, 2, [&](SurfaceMapOptionsDlg& o) {
        o.ApplyPThreshBtn->click();
        // Zero repetitions must leave the data exactly as it was, hence the comparison of the
        // whole vector below.
        o.m_RepeatSmoothN->setValue(0);
        o.m_SmoothSMPBtn->click();
    });
    EXPECT_EQ(set().maps[2].smpThreshMin, keep);
    EXPECT_EQ(set().maps[2].smpData, values);
    set().maps[2].smpSortedPValues = {0.1f};
    set().maps[2].smpNrOfPValues = 1;
    runOptions(dlg, 2, [&](SurfaceMapOptionsDlg& o) { o.m_SmoothSMPBtn->click(); });
    EXPECT_NE(set().maps[2].smpData, values);
    // Sorted p values are derived from the map data. Once smoothing has changed the data they no
    // longer fit, so the planted entry has to be dropped.
    EXPECT_TRUE(set().maps[2].smpSortedPValues.empty());

    // "Create": result 2, the probability map alone is marked and current.
    const int result = runOptions(dlg, 0, [&](SurfaceMapOptionsDlg& o) {
        o.RemoveSubjectsSMPsOp->setChecked(true);
        o.CreateProbabilityMapBtn->click();
    });
    EXPECT_EQ(result, 2);
    // The three subject maps were removed, as the option asks, so the new map has index 0. ASSERT
    // stops here on another count, before maps[0] is read.
    ASSERT_EQ(nrOfSurfaceMaps(mesh()), 1);
    EXPECT_EQ(set().maps[0].smpMapName, QStringLiteral("Probability Map"));
    EXPECT_EQ(set().smpShownMaps, std::vector<int>{0});
    EXPECT_TRUE(dlg.isMarked(0));
    EXPECT_EQ(dlg.m_MapType->text(), QStringLiteral(" PM [%]"));
}

TEST_F(OptionsFixture, ClusterThresholdButton)
{
    SurfaceMapsDlg dlg(maps);
    dlg.initDlg();
    // The reference remains valid only while no map is added to or removed from the set; the runs
    // in this test keep the set as it is.
    SurfaceMap& map = set().maps[0];
    map.smpThreshMin = 3.0f;
    const std::vector<float> values = map.smpData;
    // Too few iterations: the message, the dialog stays open, the settings are kept.
    map.smpClusterSize = 77;
    map.smpClusterCheck = 1;
    bool stayedOpen = false;
    runOptions(dlg, 0, [&](SurfaceMapOptionsDlg& o) {
        o.NrOfItsForClusterSizeEstimationSpBx->setValue(10);
        o.VisualizeIntermediateClusterThresholdingOp->setChecked(false);
        o.CalculateClusterSizeThresholdBtn->click();
        // Visibility is recorded inside the callback, because runOptions closes a dialog that is
        // still open as soon as the action returns.
        stayedOpen = o.isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("cannot be determined")));
    EXPECT_EQ(map.smpClusterSize, 77);
    EXPECT_EQ(map.smpData, values);
    // Enough iterations: the minimum is stored, the filter on, the dialog closed with 0.
    const int result = runOptions(dlg, 0, [&](SurfaceMapOptionsDlg& o) {
        o.NrOfItsForClusterSizeEstimationSpBx->setValue(30);
        o.CalculateClusterSizeThresholdBtn->click();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(map.smpClusterCheck, 1);
    // The estimation may change the cluster settings only: data, threshold and type must come out
    // as they went in.
    EXPECT_EQ(map.smpData, values);
    EXPECT_EQ(map.smpThreshMin, 3.0f);
    EXPECT_EQ(map.smpType, kSmpTypeT);
    EXPECT_EQ(set().smpShownMaps, std::vector<int>{0});
    EXPECT_TRUE(rec.logLines.contains(QStringLiteral("SURFACE CLUSTER THRESHOLD ESTIMATION COMPLETED!")));
    EXPECT_EQ(dlg.m_SMPClusterSize->value(), map.smpClusterSize);
    // A probability map is refused with the type message.
    set().maps[1].smpType = kSmpTypeProbability;
    // Drops the messages of the earlier runs, so the expected text can come only from the run that
    // follows.
    rec.clear();
    runOptions(dlg, 1, [&](SurfaceMapOptionsDlg& o) { o.CalculateClusterSizeThresholdBtn->click(); });
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("works only for z, t, F and chi-square maps")));
}

TEST_F(OptionsFixture, AlignmentButtonsThroughTheMappingInterface)
{
    SurfaceMapsDlg dlg(maps);
    dlg.initDlg();
    // The installed interface outlives a single test, so the state without one is set explicitly
    // before the disabled buttons are checked.
    installSphereToSphereMappings(nullptr);
    runOptions(dlg, 0, [&](SurfaceMapOptionsDlg& o) {
        EXPECT_FALSE(o.AlignSMPsUsingSSMsBtn->isEnabled());
        EXPECT_FALSE(o.BrowseS2SFileBtn->isEnabled());
        EXPECT_FALSE(o.CreateS2SFileBtn->isEnabled());
    });

    QTemporaryDir dir;
    const int n = mesh().nrOfVertices;
    auto fake = std::make_unique<FakeMappings>();
    // Ownership moves to the installed interface below, but the object stays at its address. The
    // reference can therefore still edit the table until another interface is installed.
    FakeMappings& mappings = *fake;
    const QString ssm = dir.filePath("s.ssm"), s2s = dir.filePath("group.s2s");
    for (const QString& f : {ssm, s2s}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (int k = 1; k <= 3; ++k)
        mappings.table.insert(QStringLiteral("S%1").arg(k), ssm);
    mappings.mapping.resize(size_t(n));
    // Filling from the back gives mapping[v] = n - 1 - v; for five vertices that is 4, 3, 2, 1, 0.
    std::iota(mappings.mapping.rbegin(), mappings.mapping.rend(), 0);  // reversed
    installSphereToSphereMappings(std::move(fake));
    set().smpFileName = dir.filePath("thick.smp");
    const std::vector<float> before = set().maps[1].smpData;

    // A subject without mapping: named, nothing changes, the dialog stays.
    mappings.table.remove(QStringLiteral("S3"));
    bool open = false;
    // Queues the answer for the file dialog that the browse button opens. The second run queues
    // its own answer again.
    rec.fileAnswers.push_back(s2s);
    runOptions(dlg, 0, [&](SurfaceMapOptionsDlg& o) {
        EXPECT_TRUE(o.AlignSMPsUsingSSMsBtn->isEnabled());
        o.BrowseS2SFileBtn->click();
        EXPECT_EQ(o.S2SFileEd->text(), s2s);
        o.AlignSMPsUsingSSMsBtn->click();
        open = o.isVisible();
    });
    EXPECT_TRUE(open);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("S3")));
    // Map 1 belongs to S2, which does have a mapping, yet it must stay untouched: one missing
    // subject stops the alignment of the whole set.
    EXPECT_EQ(set().maps[1].smpData, before);

    mappings.table.insert(QStringLiteral("S3"), ssm);
    rec.fileAnswers.push_back(s2s);
    const int result = runOptions(dlg, 0, [&](SurfaceMapOptionsDlg& o) {
        o.BrowseS2SFileBtn->click();
        o.AlignSMPsUsingSSMsBtn->click();
    });
    EXPECT_EQ(result, 0);
    // Map 1 is checked although row 0 is highlighted, so alignment reaches beyond the highlighted
    // map. Values are copied from vertex to vertex, which permits exact comparison. Reversal is
    // its own inverse, so this does not tell the two mapping directions apart.
    for (int v = 0; v < n; ++v)
        ASSERT_EQ(set().maps[1].smpData[size_t(v)], before[size_t(n - 1 - v)]) << v;
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("thick_ALIGNED.smp")));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Surface Maps - [thick_ALIGNED.smp]"));
    // Removes the fake so that later tests do not find it installed.
    installSphereToSphereMappings(nullptr);
}

TEST_F(OptionsFixture, CreateS2SAssignsTheMapsSubjectsAndTakesTheSavedFile)
{
    SurfaceMapsDlg dlg(maps);
    dlg.initDlg();
    // An empty fake is enough here: its presence enables the button, and its table is not filled.
    installSphereToSphereMappings(std::make_unique<FakeMappings>());
    QTemporaryDir dir;
    QString why;
    const QString ssm = dir.filePath("S2.ssm"), s2s = dir.filePath("made.s2s");
    ASSERT_TRUE(saveIdentitySSMFile(mesh().nrOfVertices, ssm, why));
    // The order matters: the first answer serves the linking of the SSM file, the second the
    // saving of the assignment.
    rec.fileAnswers = {ssm, s2s};
    QString field;
    runOptions(dlg, 0, [&](SurfaceMapOptionsDlg& o) {
        ASSERT_TRUE(o.CreateS2SFileBtn->isEnabled());
        // A second modal opens inside the first. Its callback must be armed before the click
        // below, which blocks until the assignment dialog has closed.
        const ModalCheck assignment = whenModalShows([&](QWidget* w) {
            auto* a = qobject_cast<SubjectToCBADataAssignmentDlg*>(w);
            ASSERT_NE(a, nullptr);
            ASSERT_EQ(a->SubjectsAndSSMTblWdg->rowCount(), 3);
            EXPECT_EQ(a->SubjectsAndSSMTblWdg->item(1, 0)->text(), "S2");
            // Linking applies to the current row, so the row of S2 is selected before the button
            // is clicked.
            a->SubjectsAndSSMTblWdg->setCurrentCell(1, 0);
            a->LinkSSMFileBtn->click();
            a->SaveSubjectsSSMMapBtn->click();
        });
        o.CreateS2SFileBtn->click();
        EXPECT_TRUE(assignment.ran());
        field = o.S2SFileEd->text();
    });
    EXPECT_EQ(field, s2s);
    // A fresh object, so that what it holds after loading comes from the saved file and not from
    // the mesh.
    CortexAlignementInfo back(nullptr);
    EXPECT_EQ(back.loadSubjectsToSSMMappingFile(s2s), CortexAlignementInfo::SomeMissing) << "two identity subjects";
    EXPECT_EQ(back.m_SubjectToSSMFile, (std::map<QString, QString>{{"S2", ssm}}));
    EXPECT_EQ(alignmentInfoOf(mesh()).m_SubjectToSSMFile.size(), 3u) << "the mesh keeps the assignment";
    installSphereToSphereMappings(nullptr);
}
