// The surface maps dialog offscreen over a scene with three maps, found by
// object name: marks and the shown-map list, the mark column of the list,
// Delete, the "Update SRF" default by vertex count, SMP names, the update
// chain and FDR thresholds.

#include "foundation/recording_feedback.h"
#include "surface/maps/dialogs/surface_maps_dlg.h"
#include "surface/maps/surface_map_controls.h"
#include "surface/maps/surface_map_service.h"
#include "surface/mesh/sphere_mesh.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

struct MapsDlgFixture : ::testing::Test {
    RecordingFeedback rec;
    SurfaceScene scene;
    SurfaceMapService maps{scene};
    int redraws = 0;

    void SetUp() override
    {
        SurfaceMesh built;
        QString why;
        ASSERT_TRUE(buildSphereMesh(3, 30.0f, 0, 0, 0, built, why));
        ASSERT_TRUE(scene.placeBuiltMesh(std::move(built), false));
        maps.rebuildCurrentMesh = [this] { ++redraws; };
        const int n = mesh().nrOfVertices;
        std::vector<float> t(static_cast<size_t>(n), 0.0f);
        for (int v = 0; v < n; ++v)
            t[size_t(v)] = mesh().vertexZ[size_t(v)] / 5.0f;
        for (int k = 0; k < 3; ++k)
            maps.createSMPFromData(t.data(), 1, QStringLiteral("map %1").arg(k + 1), 20, 0, 0, false, 0);
        set().smpShownMaps.clear();
    }
    SurfaceMesh& mesh() { return *scene.current(); }
    SurfaceMapSet& set() { return *surfaceMapsOf(mesh()); }
    template <class T>
    static T* child(QWidget& dlg, const char* name)
    {
        T* w = dlg.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void clickRow(SurfaceMapsDlg& dlg, int row, int xFromListEdge)
    {
        QTreeWidget* tree = dlg.SMPTreeWdg;
        const QRect r = tree->visualItemRect(tree->topLevelItem(row));
        const QPoint inViewport = tree->viewport()->mapFrom(tree, QPoint(xFromListEdge, 0));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(inViewport.x(), r.center().y()));
    }
};

}  // namespace

TEST_F(MapsDlgFixture, MarksFollowTheShownListAndTheMarkColumn)
{
    {
        SurfaceMapsDlg dlg(maps);
        dlg.initDlg();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Surface Maps - [untitled.smp]"));
        ASSERT_EQ(dlg.SMPTreeWdg->topLevelItemCount(), 3);
        EXPECT_EQ(dlg.SMPTreeWdg->topLevelItem(1)->text(0), QStringLiteral(" 2"));
        EXPECT_EQ(dlg.SMPTreeWdg->topLevelItem(1)->text(2), QStringLiteral("map 2"));
        // No shown map: the last row is current, none marked.
        EXPECT_EQ(dlg.getIndexOfHighlightedItem(), 2);
        EXPECT_FALSE(dlg.isMarked(2));
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        clickRow(dlg, 0, 19);  // on the mark: toggles
        EXPECT_TRUE(dlg.isMarked(0));
        EXPECT_EQ(dlg.getIndexOfHighlightedItem(), 0);
        clickRow(dlg, 1, 20);  // beside it: selects only
        EXPECT_FALSE(dlg.isMarked(1));
        EXPECT_EQ(dlg.getIndexOfHighlightedItem(), 1);
        clickRow(dlg, 2, 10);
        // "Update SRF" is on for this small mesh, so the marks reached the mesh at once.
        EXPECT_EQ(set().smpShownMaps, (std::vector<int>{0, 2}));
        set().smpShownMaps.clear();
        child<QPushButton>(dlg, "OkBtn")->click();
        EXPECT_EQ(set().smpShownMaps, (std::vector<int>{0, 2}));
    }
    SurfaceMapsDlg again(maps);
    again.initDlg();
    EXPECT_TRUE(again.isMarked(0));
    EXPECT_FALSE(again.isMarked(1));
    EXPECT_TRUE(again.isMarked(2));
    EXPECT_EQ(again.getIndexOfHighlightedItem(), 2);
}

TEST_F(MapsDlgFixture, UpdateSrfDefaultDeleteKeyAndSaveName)
{
    const int real = mesh().nrOfVertices;
    for (const auto& [vertices, checked] : {std::pair{81999, true}, std::pair{82000, false}}) {
        mesh().nrOfVertices = vertices;
        SurfaceMapsDlg dlg(maps);
        dlg.initDlg();
        EXPECT_EQ(dlg.m_UpdateSRFImmediately->isChecked(), checked) << vertices;
        EXPECT_TRUE(dlg.m_UpdateImmediately->isChecked());
    }
    mesh().nrOfVertices = real;

    set().smpShownMaps = {0, 1};
    SurfaceMapsDlg dlg(maps);
    dlg.initDlg();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.setIndexAsCurrentSMPItem(0);
    dlg.SMPTreeWdg->setFocus();
    QTest::keyClick(dlg.SMPTreeWdg, Qt::Key_Delete);
    ASSERT_EQ(nrOfSurfaceMaps(mesh()), 2);
    EXPECT_EQ(set().maps[0].smpMapName, QStringLiteral("map 2"));
    EXPECT_EQ(dlg.SMPTreeWdg->topLevelItemCount(), 2);
    EXPECT_FALSE(dlg.isMarked(0) || dlg.isMarked(1));
    EXPECT_TRUE(set().smpShownMaps.empty());

    QTemporaryDir dir;
    for (const char* name : {"maps", "upper.SMP"}) {
        rec.fileAnswers.push_back(dir.filePath(QString::fromLatin1(name)));
        child<QPushButton>(dlg, "SaveSMPBtn")->click();
    }
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("maps.smp")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("upper.SMP")));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Surface Maps - [upper.SMP]"));

    child<QPushButton>(dlg, "DeleteAllBtn")->click();
    EXPECT_EQ(nrOfSurfaceMaps(mesh()), 0);
    EXPECT_EQ(dlg.SMPTreeWdg->topLevelItemCount(), 0);
    EXPECT_FALSE(dlg.m_SMPClusterSize->isEnabled());
    EXPECT_FALSE(dlg.UseColorOfSMPOp->isEnabled());
}

TEST_F(MapsDlgFixture, UpdateChain)
{
    // "Update values", "Update SRF": does an edited minimum reach the map, is the mesh recoloured?
    struct Case {
        bool values, srf, written, recoloured;
    };
    for (const Case c : {Case{true, true, true, true}, Case{true, false, true, false}, Case{false, true, false, false},
                         Case{false, false, false, false}}) {
        set().maps[1].smpThreshMin = 4.0f;
        set().maps[1].smpThreshMax = 8.0f;
        SurfaceMapsDlg dlg(maps);
        dlg.initDlg();
        dlg.setIndexAsCurrentSMPItem(1);
        dlg.checkControls(1);
        dlg.m_UpdateImmediately->setChecked(c.values);
        dlg.m_UpdateSRFImmediately->setChecked(c.srf);
        const int before = redraws;
        dlg.MinStatValueDSpBx->setValue(10.0);
        emit dlg.MinStatValueDSpBx->editingFinished();
        EXPECT_EQ(set().maps[1].smpThreshMin == 10.0f, c.written) << c.values << c.srf;
        EXPECT_EQ(redraws > before, c.recoloured) << c.values << c.srf;
        if (c.written) {  // a t minimum above the maximum raises it to min + 2
            EXPECT_FLOAT_EQ(set().maps[1].smpThreshMax, 12.0f);
            EXPECT_DOUBLE_EQ(dlg.MaxStatValueDSpBx->value(), 12.0);
        }
        if (!c.values) {  // ticking "Update values" applies the controls once
            dlg.m_UpdateImmediately->click();
            EXPECT_FLOAT_EQ(set().maps[1].smpThreshMin, 10.0f);
        }
    }
}

TEST_F(MapsDlgFixture, FdrThresholdAndRefusals)
{
    SurfaceMapsDlg dlg(maps);
    dlg.initDlg();
    dlg.setIndexAsCurrentSMPItem(0);
    dlg.checkControls(0);
    EXPECT_EQ(dlg.m_MapType->text(), QStringLiteral(" t"));
    EXPECT_EQ(dlg.m_df->text(), QStringLiteral(" 20"));
    EXPECT_FALSE(dlg.qValueDSpBx->isEnabled());

    // FDR on the t map: p values computed, the threshold that the engine rule gives.
    dlg.m_ThresholdWithFDR->click();
    SurfaceMap& map = set().maps[0];
    ASSERT_GT(map.smpNrOfPValues, 0);
    EXPECT_TRUE(dlg.m_ThresholdWithFDR->isChecked());
    EXPECT_FALSE(dlg.MinStatValueDSpBx->isEnabled());
    EXPECT_TRUE(dlg.qValueDSpBx->isEnabled());
    EXPECT_EQ(dlg.m_NrOfVerticesFDR->text(), QString::number(map.smpNrOfPValues));
    SurfaceMap expected = map;
    ASSERT_NE(recomputeFDRThreshFromPValues(expected), FdrThresholdOutcome::NoPValues);
    // The value fields hold 5 decimals and are written back into the map.
    EXPECT_NEAR(map.smpThreshMin, expected.smpThreshMin, 1e-5);
    EXPECT_NEAR(dlg.MinStatValueDSpBx->value(), expected.smpThreshMin, 1e-5);
    EXPECT_EQ(map.smpThreshFromFDR, 1);
    // Back to the statistic value: the FDR threshold stays in "Min:".
    const float fdrMin = map.smpThreshMin;
    dlg.m_ThresholdWithStatisticValue->click();
    EXPECT_EQ(map.smpThreshFromFDR, 0);
    EXPECT_FLOAT_EQ(map.smpThreshMin, fdrMin);
    EXPECT_TRUE(dlg.MinStatValueDSpBx->isEnabled());

    // A probability map has no p conversion: refused, "Use statistic value" kept.
    SurfaceMap& pm = set().maps[1];
    pm.smpType = kSmpTypeProbability;
    pm.smpSortedPValues = {0.001f, 0.5f};
    pm.smpNrOfPValues = 2;
    pm.smpThreshMin = 30.0f;
    dlg.setIndexAsCurrentSMPItem(1);
    dlg.checkControls(1);
    EXPECT_EQ(dlg.m_MapType->text(), QStringLiteral(" PM [%]"));
    EXPECT_DOUBLE_EQ(dlg.MinStatValueDSpBx->maximum(), 100.0);
    rec.clear();
    dlg.m_ThresholdWithFDR->click();
    EXPECT_TRUE(rec.hasMessageContaining(kFdrNoConversionMessage));
    EXPECT_TRUE(dlg.m_ThresholdWithStatisticValue->isChecked());
    EXPECT_FLOAT_EQ(pm.smpThreshMin, 30.0f);
    EXPECT_EQ(pm.smpThreshFromFDR, 0);

    // Nothing survives: the threshold lies above every value and the user is told.
    SurfaceMap& weak = set().maps[2];
    for (float& v : weak.smpData)
        v *= 0.05f;
    dlg.setIndexAsCurrentSMPItem(2);
    dlg.checkControls(2);
    rec.clear();
    dlg.m_ThresholdWithFDR->click();
    EXPECT_TRUE(rec.hasMessageContaining(kFdrNoneSurvivesMessage));
    float maxValue = 0;
    for (float v : weak.smpData)
        maxValue = std::max(maxValue, v);
    EXPECT_GT(weak.smpThreshMin, maxValue);
}
