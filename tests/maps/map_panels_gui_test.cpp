// The map dialogs offscreen: the anatomical-resolution maps dialog (list,
// marks, shown maps, FDR, the settings panel and its clamps, files), the two
// combination dialogs (lists, a two-group t map against scipy), the slice
// maps dialog with its opener's write-back, and the main window's openers.
#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "maps/dialogs/combine_maps_dlg.h"
#include "maps/dialogs/fmr_maps_dlg.h"
#include "maps/dialogs/volume_maps_dlg.h"
#include "surface/maps/surface_map_block.h"
#include "surface/scene/surface_scene.h"
#include "tests/maps/map_test_document.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <random>

namespace {

// A VMR with a t, an r and a z map (thresholds 4 and 8 as new maps have),
// a cross-correlation map with 20 lags and an F map.
void makeTypedMaps(CerebrixZnDoc& doc)
{
    // The rows the later tests pick depend on this order: 0 is the t map, 1 the r map, 2 the z
    // map, 3 the cross-correlation map and 4 the F map. Reordering the types breaks the row
    // numbers in the tests that use them.
    makeShownMapDocument(doc, 8, 8, 8, 5);
    const int types[] = {1, 2, 5, 3, 4};
    for (int m = 0; m < 5; ++m)
        doc.VMPs[size_t(m)].vmpMapType = types[m];
    // The r map and the lag map get bounds below 1, because 4 and 8 lie outside the range of a
    // correlation. The t and F maps keep the new-map values.
    doc.VMPs[1].vmpThreshMin = 0.3f, doc.VMPs[1].vmpThreshMax = 0.8f;
    // A lower threshold that no other map here has, so a test can tell whether the z map's own
    // value survived a change of row.
    doc.VMPs[2].vmpThreshMin = 2.3f;
    doc.VMPs[3].vmpNrOfLags = 20;
    doc.VMPs[3].vmpThreshMin = 0.3f, doc.VMPs[3].vmpThreshMax = 0.8f;
}

// Bundles a document, a dialog bound to it and the recorder that answers its questions. The
// document is declared before the dialog, so it is destroyed after it and the dialog's pointer
// stays valid for the dialog's whole life.
struct Panel {
    CerebrixZnDoc doc;
    VolumeMapsDlg dlg;
    RecordingFeedback feedback;
    Panel()
    {
        makeTypedMaps(doc);
        // The document has to be set before initDlg, which fills the list from it. Showing the
        // dialog and processing events then gives the rows real geometry, which click() needs.
        dlg.doc = &doc;
        dlg.initDlg();
        dlg.show();
        QApplication::processEvents();
    }
    // Changes the row through the dialog's own methods, without a mouse event, so the settings
    // panel follows while the shown marks are left out of it.
    void select(int row)
    {
        dlg.setIndexAsCurrentVMPItem(row);
        dlg.checkControls(row);
        dlg.setVMPFocus();
    }
    // Here x counts from the left edge of the tree widget, while mouse events go to its viewport,
    // so x is mapped across. The item rectangle is already in viewport coordinates and supplies y.
    // The row is scrolled into view first, since the rectangle of a hidden row can lie outside the
    // viewport.
    void click(int row, int x)
    {
        QTreeWidget* tree = dlg.VMPTreeWdg;
        tree->scrollToItem(tree->topLevelItem(row));
        const QRect r = tree->visualItemRect(tree->topLevelItem(row));
        const QPoint inTree(x, 0);
        const int vx = tree->viewport()->mapFrom(tree, inTree).x();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(vx, r.center().y()));
    }
    // The mark is a number in the user role of column 0: 1 for a map to be shown, 0 for one that
    // is not. It is the dialog's pending choice; the document's list of shown maps follows when
    // slotUpdateVMR runs.
    int mark(int row) const { return dlg.VMPTreeWdg->topLevelItem(row)->data(0, Qt::UserRole).toInt(); }
};

}  // namespace

// The steps build on each other: marks set by one click are still there for the next, and
// slotUpdateVMR carries them into the document. Inserting or moving a click changes what the later
// expectations see.
TEST(VolumeMapsDlg, ListTextsMarksAndShownMaps)
{
    Panel p;
    // The widgets are looked up by object name rather than by member, so a widget whose object
    // name is missing or changed fails here even though the code still compiles.
    for (const char* name : {"VMPTreeWdg", "ThresholdWithFDROp", "qValuesCmBx", "NrOfVoxelsFDREd", "m_VMPClusterSize",
                             "m_MinLag", "m_MaxLag", "MaxStatValueDSpBx", "MinStatValueDSpBx", "ColorNegMaxBtn",
                             "IncludeValuesGreaterMaxOp", "m_UpdateVMRImmediately", "m_UpdateImmediately",
                             "CombineVMPsBtn", "UpdateVMRBtn", "line5"})
        EXPECT_NE(p.dlg.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(p.dlg.windowTitle(), " Volume Maps");
    EXPECT_EQ(p.dlg.m_VMPClusterSize->maximum(), 100000);
    QTreeWidget* tree = p.dlg.VMPTreeWdg;
    ASSERT_EQ(tree->topLevelItemCount(), 5);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), " 1");
    EXPECT_EQ(tree->topLevelItem(0)->text(3), "4");
    EXPECT_EQ(tree->topLevelItem(0)->text(4), "8");
    EXPECT_EQ(tree->topLevelItem(1)->text(3), "0.3");
    EXPECT_EQ(tree->topLevelItem(0)->text(7), "1");
    EXPECT_EQ(p.mark(0), 1);   // shown in the document
    EXPECT_EQ(p.mark(1), 0);
    // After initDlg the last row is the current one, not the first.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(4));

    // A click on the mark (10 px from the edge) toggles it; at 25 px it only selects.
    p.click(1, 10);
    EXPECT_EQ(p.mark(1), 1);
    p.click(1, 25);
    EXPECT_EQ(p.mark(1), 1);
    EXPECT_EQ(p.dlg.getIndexOfHighlightedItem(), 1);
    p.click(1, 10);
    EXPECT_EQ(p.mark(1), 0);

    // FDR thresholds only for map 0 shown alone; otherwise the flag goes.
    p.doc.fdrEnabled = true;
    p.doc.currentMapType = 1;
    p.doc.VMPs[0].vmpDF1 = p.doc.VMPs[1].vmpDF1 = 20;
    // The p values run 0.01, 0.02 to 1.00, and the first is then replaced by 1e-6. Under the usual
    // step-up rule the k-th value k/100 is compared with q * k/100 and fails for any q below 1, so
    // the planted value alone can pass.
    for (int i = 1; i <= 100; ++i)
        p.doc.fdrPValues.p.push_back(float(i) / 100.0f);
    p.doc.fdrPValues.p[0] = 1e-6f;
    p.click(0, 10);   // map 0 off
    p.click(1, 10);   // map 1 on
    p.dlg.slotUpdateVMR();
    EXPECT_EQ(p.doc.vmpShownMaps, std::vector<int>{1});
    EXPECT_FALSE(p.doc.fdrEnabled);
    // The r map still has its own 0.3, so the FDR threshold was not written into a map other than
    // map 0.
    EXPECT_FLOAT_EQ(p.doc.VMPs[1].vmpThreshMin, 0.3f);
    // The previous update cleared the flag, so it is set again before the case in which it must
    // survive.
    p.doc.fdrEnabled = true;
    p.click(1, 10);
    p.click(0, 10);
    p.dlg.slotUpdateVMR();
    EXPECT_EQ(p.doc.vmpShownMaps, std::vector<int>{0});
    EXPECT_TRUE(p.doc.fdrEnabled);
    EXPECT_FLOAT_EQ(p.doc.VMPs[0].vmpThreshMin, p.doc.currentThreshMin);
    // The map started with a lower threshold of 4, so a value strictly above that shows that it
    // was replaced by one derived from the p values.
    EXPECT_GT(p.doc.VMPs[0].vmpThreshMin, 4.0f);   // p = 1e-6 at df 20

    // Delete All asks about the maps no file holds and leaves no shown map behind.
    p.feedback.saveChoices = {SaveChoice::Discard};
    p.dlg.slotVMPDeleteAll();
    EXPECT_TRUE(p.feedback.saveChoices.empty());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(p.doc.vmpNrOfShownMaps, 0);
    EXPECT_TRUE(p.doc.vmpShownMaps.empty());
    // An update over the empty list must also cope with there being no rows and must not bring a
    // shown map back.
    p.dlg.slotUpdateVMR();
    EXPECT_EQ(p.doc.vmpNrOfShownMaps, 0);
}

TEST(VolumeMapsDlg, SettingsPanelClampsAndWritesOnlyEdits)
{
    Panel p;
    VolumeMapsDlg& d = p.dlg;
    // With immediate updating off, the boxes can pass through inconsistent pairs without touching
    // the map; the click on SetValuesBtn does the clamping and writing.
    d.m_UpdateImmediately->setChecked(false);
    struct Clamp {
        int map;
        double lo, hi;
        float wantLo, wantHi;
        const char* type;
    };
    // Each case enters a lower bound above the upper one. The t map raises the upper to lower + 2
    // (5 and 3 give 5 and 7), the F map to lower + 4 (5 and 9). The r map is capped: a lower bound
    // of 1 becomes 0.999 and the upper becomes 1.
    for (const Clamp& c : {Clamp{0, 5, 3, 5, 7, " t"}, Clamp{4, 5, 3, 5, 9, " F"}, Clamp{1, 1, 0.5, 0.999f, 1, " r"}}) {
        p.select(c.map);
        EXPECT_EQ(d.m_MapType->text(), c.type);
        d.MinStatValueDSpBx->setValue(c.lo);
        d.MaxStatValueDSpBx->setValue(c.hi);
        d.SetValuesBtn->click();
        EXPECT_FLOAT_EQ(p.doc.VMPs[size_t(c.map)].vmpThreshMin, c.wantLo) << c.type;
        EXPECT_FLOAT_EQ(p.doc.VMPs[size_t(c.map)].vmpThreshMax, c.wantHi) << c.type;
        // The clamped value also goes back into the box, so the panel shows what the map holds.
        EXPECT_FLOAT_EQ(float(d.MinStatValueDSpBx->value()), c.wantLo);
    }
    EXPECT_EQ(d.m_df->text(), " 0");

    // Lags of a map with 20 lags.
    p.select(3);
    EXPECT_EQ(d.ConfidenceRangeGrpBx->title(), "MaxCrossCorr range");
    // Lags count from 0, so 20 lags give 19 as the highest one.
    EXPECT_EQ(d.m_MaxLag->value(), 19);
    struct Lags {
        int lo, hi, wantLo, wantHi;
    };
    // Both ends are first limited to 19, so 30 and 50 both become 19. If the upper lag is then
    // below the lower, it is raised to it: 15 and 10 give 15 and 15, not 10 and 10.
    for (const Lags& l : {Lags{5, 50, 5, 19}, Lags{30, 50, 19, 19}, Lags{15, 10, 15, 15}}) {
        d.m_MinLag->setValue(l.lo);
        d.m_MaxLag->setValue(l.hi);
        d.SetValuesBtn->click();
        EXPECT_EQ(p.doc.VMPs[3].vmpLagMin, l.wantLo) << l.lo << " " << l.hi;
        EXPECT_EQ(p.doc.VMPs[3].vmpLagMax, l.wantHi) << l.lo << " " << l.hi;
    }

    // Sign codes from the two boxes.
    p.select(0);
    struct Sign {
        bool pos, neg;
        int code;
    };
    // Positive values contribute 1 and negative values 2, so both boxes give 3 and neither gives
    // 0.
    for (const Sign& s : {Sign{true, true, 3}, Sign{true, false, 1}, Sign{false, true, 2}, Sign{false, false, 0}}) {
        d.ShowPosValuesOp->setChecked(s.pos);
        d.ShowNegValuesOp->setChecked(s.neg);
        d.SetValuesBtn->click();
        EXPECT_EQ(p.doc.VMPs[0].vmpShowPosNeg, s.code);
    }

    // With "Update values" on, showing a map writes nothing into it; a z map
    // after an r map keeps its own threshold and ranges.
    d.m_UpdateImmediately->setChecked(true);
    // Filling the panel changes its widgets, which looks like an edit when immediate updating is
    // on. Going from the r map to the z map would expose values of one map being written into the
    // other.
    p.select(1);
    // A copy of all the maps, so the comparison below also catches a write into a map that is not
    // selected. The thresholds are compared exactly, because even a round trip through a spin box
    // could change a float.
    const auto before = p.doc.VMPs;
    p.select(2);
    EXPECT_EQ(d.m_MapType->text(), " z");
    // The stored float is not exactly 2.3; the spin box rounds it to its number of decimals, which
    // is why the comparison with the double 2.3 holds.
    EXPECT_DOUBLE_EQ(d.MinStatValueDSpBx->value(), 2.3);
    for (size_t m = 0; m < before.size(); ++m) {
        EXPECT_EQ(p.doc.VMPs[m].vmpThreshMin, before[m].vmpThreshMin);
        EXPECT_EQ(p.doc.VMPs[m].vmpLagMax, before[m].vmpLagMax);
        EXPECT_EQ(p.doc.VMPs[m].vmpShowPosNeg, before[m].vmpShowPosNeg);
    }
    d.m_VMPClusterSize->setValue(77);   // the next edit writes the shown values
    EXPECT_EQ(p.doc.VMPs[2].vmpClusterSize, 77);
    EXPECT_FLOAT_EQ(p.doc.VMPs[2].vmpThreshMin, 2.3f);

    // A map without FDR table: no FDR choice, statistic values.
    EXPECT_FALSE(d.ThresholdWithFDROp->isEnabled());
    EXPECT_TRUE(d.ThresholdWithStatisticValueOp->isChecked());

    // Colours: the chooser's colour goes to the map on the next write.
    d.m_UseColorOfVMP->click();
    EXPECT_TRUE(p.doc.VMPs[2].vmpUseMapColors);
}

// The FDR panel over a map's 3-column table (q, threshold for c(V) = 1, for
// c(V) = ln(V) + E): the second level is offered first, the c(V) choice picks
// the column, and a map without table between two with one takes the FDR
// choice away only while it is shown.
TEST(VolumeMapsDlg, FdrLevelsFromTheMapsTable)
{
    Panel p;
    VolumeMapsDlg& d = p.dlg;
    // A reference into the document's vector of maps. It stays valid because this test neither
    // adds nor deletes maps.
    VolumeMapAR& m = p.doc.VMPs[0];
    // Three values per row: q = 0.01 with 6.5 and 7.5, q = 0.05 with 4.5 and 5.25, q = 0.1 with
    // 4.25 and 4.75. All the thresholds differ, so each expected value identifies one row and one
    // column.
    m.vmpFDRTable = {0.01f, 6.5f, 7.5f, 0.05f, 4.5f, 5.25f, 0.1f, 4.25f, 4.75f};
    m.vmpFDRNrOfLevels = 3;
    m.vmpFDRNrOfPValues = 1000;
    // No level has been chosen yet; the panel then offers index 1, the row with q = 0.05.
    m.vmpFDRLevelIndex = -1;
    m.vmpUseFDR = false;

    // The table was put into the map after initDlg had filled the dialog, so the panel picks it up
    // when row 0 is selected. Going through a map without a table first also checks that the FDR
    // choice comes back.
    p.select(2);
    EXPECT_FALSE(d.ThresholdWithFDROp->isEnabled());
    p.select(0);
    EXPECT_TRUE(d.ThresholdWithFDROp->isEnabled());
    EXPECT_TRUE(d.ThresholdWithStatisticValueOp->isChecked());
    ASSERT_EQ(d.qValuesCmBx->count(), 3);
    EXPECT_EQ(d.qValuesCmBx->itemText(0), "0.01");
    EXPECT_EQ(d.qValuesCmBx->currentIndex(), 1);
    EXPECT_EQ(d.NrOfVoxelsFDREd->text(), "1000");
    EXPECT_TRUE(d.cVEquals1Op->isChecked());
    // The levels are filled in but stay disabled while the statistic value is the chosen method.
    for (QWidget* w : std::initializer_list<QWidget*>{d.qValuesCmBx, d.NrOfVoxelsFDREd, d.cVEquals1Op})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(d.MinStatValueDSpBx->isEnabled());

    d.ThresholdWithFDROp->click();
    EXPECT_TRUE(m.vmpUseFDR);
    // Choosing FDR stores the offered level in place of -1 and takes the threshold from row 1,
    // column 1, which is 4.5.
    EXPECT_EQ(m.vmpFDRLevelIndex, 1);
    EXPECT_FLOAT_EQ(m.vmpThreshMin, 4.5f);
    EXPECT_FALSE(d.MinStatValueDSpBx->isEnabled());
    EXPECT_FALSE(d.MaxStatValueDSpBx->isEnabled());
    for (QWidget* w :
         std::initializer_list<QWidget*>{d.qValuesCmBx, d.NrOfVoxelsFDREd, d.cVEquals1Op, d.cVCorrectionOp})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // The level stays at row 1 and the column changes, so the threshold goes from 4.5 to 5.25.
    d.cVCorrectionOp->click();
    EXPECT_FLOAT_EQ(m.vmpThreshMin, 5.25f);
    // Setting the index from code does not emit the combo box's activated signal as a user's
    // choice does, so the slot is called directly.
    d.qValuesCmBx->setCurrentIndex(0);
    d.selectedNewQValue(0);
    EXPECT_FLOAT_EQ(m.vmpThreshMin, 7.5f);   // c(V) = ln(V) + E still chosen
    EXPECT_EQ(m.vmpFDRLevelIndex, 0);

    // Shown again: FDR with the stored level, c(V) = 1 preset.
    p.select(2);
    p.select(0);
    EXPECT_TRUE(d.ThresholdWithFDROp->isChecked());
    EXPECT_EQ(d.qValuesCmBx->currentIndex(), 0);
    EXPECT_TRUE(d.cVEquals1Op->isChecked());

    d.ThresholdWithStatisticValueOp->click();
    EXPECT_FALSE(m.vmpUseFDR);
    EXPECT_TRUE(d.MinStatValueDSpBx->isEnabled());
    EXPECT_FALSE(d.qValuesCmBx->isEnabled());
}

TEST(VolumeMapsDlg, SavingAppendsTheExtension)
{
    Panel p;
    QTemporaryDir dir;
    // A name without the map extension gets it appended, even if it has another one: "maps.txt"
    // becomes "maps.txt.vmp". The check ignores case, so "upper.VMP" is kept as it is.
    for (const char* name : {"maps", "maps.txt", "upper.VMP"}) {
        p.feedback.fileAnswers.push_back(dir.filePath(name));
        p.dlg.slotSaveVMPs();
    }
    EXPECT_TRUE(QFile::exists(dir.filePath("maps.vmp")));
    EXPECT_TRUE(QFile::exists(dir.filePath("maps.txt.vmp")));
    EXPECT_TRUE(QFile::exists(dir.filePath("upper.VMP")));
    EXPECT_FALSE(QFile::exists(dir.filePath("upper.VMP.vmp")));
}

TEST(CombineMapsDlg, MovesWrapAtTheEnds)
{
    struct Case {
        std::vector<int> selected;
        int step;   // -1 up, +1 down
        const char* order;
    };
    // A selected entry at the end wraps to the other end, and the other selected entries still
    // move by one. With A and B selected, moving up sends A to the bottom and B from row 1 to row
    // 0, giving BCDA rather than keeping the pair together.
    const std::vector<Case> cases = {
        {{0}, -1, "BCDA"}, {{3}, +1, "DABC"}, {{0, 1}, -1, "BCDA"}, {{1, 2}, -1, "BCAD"},
        {{1}, +1, "ACBD"}, {{}, -1, "ABCD"},
    };
    for (const Case& c : cases) {
        QListWidget list;
        // The list's default mode holds a single selected item, which would not allow the cases
        // with two.
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (const char* t : {"A", "B", "C", "D"})
            list.addItem(QLatin1String(t));
        for (int r : c.selected)
            list.item(r)->setSelected(true);
        if (c.step < 0)
            moveSelectedEntriesUp(&list);
        else
            moveSelectedEntriesDown(&list);
        QString order;
        for (int r = 0; r < list.count(); ++r)
            order += list.item(r)->text();
        EXPECT_EQ(order, QLatin1String(c.order)) << c.selected.size() << " " << c.step;
        // The selection must travel with the entry, so a repeated click goes on moving the same
        // ones. The letter at each row gives its original index, which is looked up among the
        // selected ones.
        for (int r = 0; r < list.count(); ++r) {
            const int original = QString("ABCD").indexOf(list.item(r)->text());
            EXPECT_EQ(list.item(r)->isSelected(),
                      std::find(c.selected.begin(), c.selected.end(), original) != c.selected.end());
        }
    }
}

TEST(CombineMapsDlg, SixTMapsGiveTwoGroupTAndAverage)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    makeShownMapDocument(doc, 7, 5, 3, 6);
    // The fixed seed makes the data the same from run to run on a given library.
    std::mt19937 rng(3);
    std::normal_distribution<float> normal(1.0f, 2.0f);
    QTemporaryDir dir;
    QFile f(dir.filePath("t.f32"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first three maps are shifted up by 1, so the two groups differ. Each map has 7 * 5 * 3 =
    // 105 values, written one map after another so that Python can reshape the file into six rows.
    for (int m = 0; m < 6; ++m) {
        doc.VMPs[size_t(m)].vmpMapName = QStringLiteral("t%1").arg(m);
        for (float& v : doc.VMPs[size_t(m)].vmpData)
            v = normal(rng) + (m < 3 ? 1.0f : 0.0f);
        f.write(reinterpret_cast<const char*>(doc.VMPs[size_t(m)].vmpData.data()), 105 * 4);
    }
    // Closing flushes the buffered data before the Python process reads the file.
    f.close();
    const auto ref = referenceLines(R"(
import sys, numpy as np, scipy.stats as st
m = np.fromfile(sys.argv[1], dtype='<f4').reshape(6, -1).astype(np.float64)
print(' '.join(repr(float(v)) for v in st.ttest_ind(m[:3], m[3:], axis=0, equal_var=True).statistic))
print(' '.join(repr(float(v)) for v in m.mean(axis=0)))
)",
                                    {dir.filePath("t.f32")});
    ASSERT_EQ(ref.size(), 2u);

    // Each call uses a new dialog filled from the document, so its list includes maps made by
    // earlier calls. The returned result is 2 when a combination was made and 0 when the dialog
    // was not finished.
    auto dialog = [&](auto act) {
        CombineVMPsDlg dlg;
        dlg.doc = &doc;
        dlg.fillG1List();
        act(dlg);
        return dlg.result();
    };
    EXPECT_EQ(dialog([](CombineVMPsDlg& d) {
                  ASSERT_EQ(d.Group1ListBox->count(), 6);
                  EXPECT_EQ(d.Group1ListBox->item(0)->text(), "VMP 1: t0");
                  // Rows 3 to 5 go to the second group, matching m[3:] in the reference. Both
                  // lists are then selected in full, since the test takes its maps from the
                  // selected entries.
                  for (int r = 3; r < 6; ++r)
                      d.Group1ListBox->item(r)->setSelected(true);
                  d.MoveToGroup2Btn->click();
                  d.Group1ListBox->selectAll();
                  d.Group2ListBox->selectAll();
                  d.TwoGroupsTTestBtn->click();
              }),
              2);
    ASSERT_EQ(doc.vmpNrOfMaps, 7);
    // This reference is read before the next combination, which adds another map to the same
    // vector.
    const VolumeMapAR& t = doc.VMPs[6];
    EXPECT_EQ(t.vmpMapName, "<comparison of two groups>");
    // Two groups of three maps leave 3 + 3 - 2 = 4 degrees of freedom.
    EXPECT_EQ(t.vmpDF1, 4);
    EXPECT_EQ(t.vmpShowPosNeg, 3);
    // The tolerance is relative for t values beyond 1 in size and absolute below that, since the
    // maps hold floats and the reference is computed in doubles.
    for (size_t i = 0; i < 105; ++i)
        EXPECT_NEAR(t.vmpData[i], ref[0][i], 1e-4 * std::max(1.0, std::fabs(ref[0][i])));

    EXPECT_EQ(dialog([](CombineVMPsDlg& d) {
                  // The list now has seven entries with the t map last; only the six source maps
                  // are selected, so the result is comparable with the reference mean.
                  for (int r = 0; r < 6; ++r)
                      d.Group1ListBox->item(r)->setSelected(true);
                  d.AvgVMPsBtn->click();
              }),
              2);
    ASSERT_EQ(doc.vmpNrOfMaps, 8);
    for (size_t i = 0; i < 105; ++i)
        EXPECT_NEAR(doc.VMPs[7].vmpData[i], ref[1][i], 1e-5);

    // Shown and drawn through the maps dialog: the t map alone with its thresholds.
    VolumeMapsDlg maps;
    maps.doc = &doc;
    maps.initDlg();
    // The marks are set directly in the role the dialog reads, leaving the t map at row 6 as the
    // single shown one.
    for (int r = 0; r < 8; ++r)
        maps.VMPTreeWdg->topLevelItem(r)->setData(0, Qt::UserRole, r == 6 ? 1 : 0);
    maps.slotUpdateVMR();
    EXPECT_EQ(doc.vmpShownMaps, std::vector<int>{6});
    EXPECT_TRUE(doc.mapOverlayShown);
    EXPECT_FLOAT_EQ(doc.currentThreshMin, doc.VMPs[6].vmpThreshMin);
    EXPECT_EQ(doc.currentDF1, 4);

    // Nothing selected: a message, the dialog stays, the store keeps its maps.
    EXPECT_EQ(dialog([](CombineVMPsDlg& d) { d.SumVMPsBtn->click(); }), 0);
    EXPECT_EQ(feedback.lastMessageText(), "INFO - At least two VMPs needed for this function!");
    EXPECT_EQ(doc.vmpNrOfMaps, 8);
}

TEST(CombineMapsDlg, SurfaceMapsOfTheCurrentMesh)
{
    RecordingFeedback feedback;
    SurfaceScene scene;
    scene.meshes[0].nrOfVertices = 2;
    scene.currentMesh = 0;
    SurfaceMesh& mesh = scene.meshes[0];
    appendSurfaceMaps(mesh, newSurfaceMaps(0, 2, false, 2));
    surfaceMapsOf(mesh)->maps[0].smpData = {3000.4f, -2000.2f};
    // For this type the multiplication leaves the whole part alone and scales the fraction: 3000.4
    // times 2 gives 3000.8, and -2000.2 gives -2000.4. Plain doubling would give 6000.8.
    surfaceMapsOf(mesh)->maps[0].smpType = 3;
    CombineSMPsDlg dlg;
    dlg.scene = &scene;
    dlg.fillG1List();
    ASSERT_EQ(dlg.Group1ListBox->count(), 2);
    EXPECT_EQ(dlg.Group1ListBox->item(0)->text(), "SMP 1: <SMP>");
    dlg.Group1ListBox->item(0)->setSelected(true);
    dlg.MultiplyWithValueEd->setText("2");
    dlg.MultiplyWithScalarBtn->click();
    EXPECT_EQ(dlg.result(), 2);
    ASSERT_EQ(nrOfSurfaceMaps(mesh), 3);
    const SurfaceMap& r = surfaceMapsOf(mesh)->maps[2];
    EXPECT_EQ(r.smpMapName, "<multiplied with 2>");
    EXPECT_NEAR(r.smpData[0], 3000.8f, 1e-3);
    EXPECT_NEAR(r.smpData[1], -2000.4f, 1e-3);
}

TEST(FMRMapsDlg, FillAndWriteBack)
{
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    doc.TypeExtension = ".fmr";
    doc.currentMapType = 3;
    doc.currentNrOfLags = 10;
    doc.ccLagMin = 2;
    // Deliberately beyond the 10 available lags; the dialog must show 9.
    doc.ccLagMax = 15;
    doc.sliceMapClusterThreshold = 150;
    doc.currentDF1 = 30;
    {
        FMRMapsDlg dlg;
        for (const char* name : {"m_ThresholdWithFDR", "MaxLagSpBx", "MinLagSpBx", "qValueDSpBx", "m_cVCorrection",
                                 "m_NrOfVoxelsFDR", "MaxStatValDSpBx", "m_df", "ClusterSizeSpBx", "m_ShowNegValues",
                                 "LoadMapsBtn", "SaveMapsBtn", "line11"})
            EXPECT_NE(dlg.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
        dlg.doc = &doc;
        dlg.initDlg();
        EXPECT_EQ(dlg.StatRangeGrpBx->title(), "Max CrossCorr range");
        EXPECT_EQ(dlg.MaxLagSpBx->value(), 9);
        EXPECT_EQ(dlg.ClusterSizeSpBx->value(), 150);
        EXPECT_FALSE(dlg.m_ThresholdWithFDR->isEnabled());   // no FDR list
        EXPECT_TRUE(dlg.m_ThresholdWithStatisticValue->isChecked());
        // In the dialog the box being edited gives way to the other one: with the highest lag at
        // 3, a lowest lag of 7 becomes 3. The order of these calls matters, because each limit
        // comes from the value set before it.
        dlg.MaxLagSpBx->setValue(3);
        dlg.MinLagSpBx->setValue(7);   // pulled back to the highest lag
        EXPECT_EQ(dlg.MinLagSpBx->value(), 3);
        dlg.MinLagSpBx->setValue(2);
        dlg.MaxLagSpBx->setValue(1);   // pulled back to the lowest lag
        EXPECT_EQ(dlg.MaxLagSpBx->value(), 2);
        EXPECT_EQ(dlg.MinLagSpBx->value(), 2);
        writeBackFMRMaps(dlg, doc);
        EXPECT_EQ(doc.sliceMapClusterThreshold, 150);
        EXPECT_FALSE(doc.fdrEnabled);
    }
    int lo = 0, hi = 0;
    // Unlike the boxes, this function keeps the lower lag and raises the upper one, so 7 and 3
    // give 7 and 7. With 5 lags, -2 and 9 are limited to 0 and 4.
    clampLagRange(7, 3, 10, lo, hi);
    EXPECT_EQ(lo, 7);
    EXPECT_EQ(hi, 7);
    clampLagRange(-2, 9, 5, lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 4);

    // FDR: the lower threshold comes from the list.
    doc.currentMapType = 1;
    // One planted value of 1e-7 among evenly spread ones. At q = 0.05 it is below 0.05 / 200 =
    // 0.00025, while the second value, 0.01, is above its limit of 0.0005.
    for (int i = 1; i <= 200; ++i)
        doc.fdrPValues.p.push_back(i == 1 ? 1e-7f : float(i) / 200.0f);
    doc.fdrEnabled = true;
    FMRMapsDlg dlg;
    dlg.doc = &doc;
    dlg.initDlg();
    EXPECT_TRUE(dlg.m_ThresholdWithFDR->isChecked());
    EXPECT_EQ(dlg.m_NrOfVoxelsFDR->text(), "200");
    EXPECT_EQ(dlg.m_MapType->text(), " t");
    EXPECT_EQ(dlg.m_df->text(), " 30");
    writeBackFMRMaps(dlg, doc);
    EXPECT_TRUE(doc.fdrEnabled);
    EXPECT_GT(doc.currentThreshMin, 5.0f);   // p = 1e-7 passes alone at q 0.05

    // Filled again after a list arrives: FDR offered, q free.
    {
        // The same dialog is initialised twice, first without p values and then with them, to show
        // that initDlg enables again what it had disabled.
        CerebrixZnDoc bare;
        bare.TypeExtension = ".fmr";
        bare.currentMapType = 1;
        FMRMapsDlg again;
        again.doc = &bare;
        again.initDlg();
        EXPECT_FALSE(again.m_ThresholdWithFDR->isEnabled());
        EXPECT_FALSE(again.qValueDSpBx->isEnabled());
        bare.fdrPValues = doc.fdrPValues;
        bare.fdrEnabled = true;
        again.initDlg();
        EXPECT_TRUE(again.m_ThresholdWithFDR->isEnabled());
        EXPECT_TRUE(again.m_ThresholdWithFDR->isChecked());
        EXPECT_TRUE(again.qValueDSpBx->isEnabled());
        EXPECT_TRUE(again.m_cVEquals1->isEnabled());
        EXPECT_FALSE(again.MinStatValDSpBx->isEnabled());
    }

    // Saving: the extension rule.
    doc.ResolutionX = doc.ResolutionY = 4;
    doc.NrOfSlices = 2;
    doc.sliceMaps.assign(2, std::vector<float>(16, 1.0f));
    doc.nrOfSliceMaps = 2;
    QTemporaryDir dir;
    for (const char* name : {"maps.txt", "upper.MAP"}) {
        feedback.fileAnswers.push_back(dir.filePath(name));
        dlg.slotSaveMaps();
    }
    EXPECT_TRUE(QFile::exists(dir.filePath("maps.txt.map")));
    EXPECT_TRUE(QFile::exists(dir.filePath("upper.MAP")));

    // Loading them back shows them and fills the dialog again.
    doc.sliceMapShown[0] = false;
    doc.sliceMaps.assign(2, std::vector<float>(16, 0.0f));
    feedback.fileAnswers.push_back(dir.filePath("maps.txt.map"));
    feedback.saveChoices.push_back(SaveChoice::Discard);   // the edited maps no file holds: asked first
    dlg.slotLoadMaps();
    EXPECT_TRUE(feedback.saveChoices.empty());
    EXPECT_TRUE(doc.sliceMapShown[0]);
    ASSERT_EQ(doc.sliceMaps.size(), 2u);
    EXPECT_EQ(doc.sliceMaps[1][15], 1.0f);
}

namespace {

class MapDialogOpeners : public MainWindowSuite
{
protected:
    // Gives the new window's document its type and name before making the window active, because
    // the openers act on the active document. The MDI window sits inside a QMdiSubWindow, which is
    // its parent widget and is what the workspace activates.
    MDIWindow* addDocumentWindow(const char* type)
    {
        MDIWindow* w = window->newMDIWindow(true);
        w->doc->TypeExtension = QString::fromLatin1(type);
        w->doc->DocumentName = QStringLiteral("doc") + QString::fromLatin1(type);
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QApplication::processEvents();
        return w;
    }
    RecordingFeedback rec;
};

}  // namespace

TEST_F(MapDialogOpeners, ShiftOpensTheVolumeMapsAndSlicesOpenTheirDialog)
{
    MDIWindow* vmr = addDocumentWindow(".vmr");
    makeTypedMaps(*vmr->doc);
    // A global stands in for the held key and sends the opener to the volume maps dialog. It is
    // reset after the call, as it would otherwise stay set for later code in the same process.
    g_ShiftKey = true;
    {
        // The check has to be registered before the opener runs, since a modal dialog blocks its
        // caller; clicking OK inside the check lets the opener return. Asking ran() afterwards
        // matters because the expectations inside would go unnoticed if no dialog appeared.
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            EXPECT_EQ(w->objectName(), "VolumeMapsDlg");
            auto* d = qobject_cast<VolumeMapsDlg*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->VMPTreeWdg->topLevelItemCount(), 5);
            d->OkBtn->click();
        });
        window->slotOverlayCMPs();
        EXPECT_TRUE(dialog.ran());
    }
    g_ShiftKey = false;

    MDIWindow* fmr = addDocumentWindow(".fmr");
    fmr->doc->currentMapType = 1;
    fmr->doc->currentThreshMin = 2.0f;
    fmr->doc->currentThreshMax = 8.0f;
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            EXPECT_EQ(w->objectName(), "FMRMapsDlg");
            auto* d = qobject_cast<FMRMapsDlg*>(w);
            ASSERT_NE(d, nullptr);
            d->MinStatValDSpBx->setValue(3.5);
            d->ClusterSizeSpBx->setValue(12);
            d->OkBtn->click();
        });
        // As the side panel's "Statistical Maps..." runs it: by name.
        QMetaObject::invokeMethod(window, "slotOverlayFMRorDMRMaps");
        EXPECT_TRUE(dialog.ran());
    }
    // The document started with a threshold of 2, so 3.5 and the cluster size 12 show that the
    // opener wrote the dialog's values back after OK.
    EXPECT_FLOAT_EQ(fmr->doc->currentThreshMin, 3.5f);
    EXPECT_EQ(fmr->doc->sliceMapClusterThreshold, 12);
}
