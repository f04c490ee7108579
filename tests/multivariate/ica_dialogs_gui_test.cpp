// The ICA options dialog (preset, component count, parameter block) and the
// component overlay dialog (sorting, marks, browsing, deleting, thresholds,
// sign flip) over a document with a small component set.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "maps/map_store_ops.h"
#include "multivariate/dialogs/compute_ica_dlg.h"
#include "multivariate/dialogs/overlay_ica_dlg.h"
#include "pluginhost/plugin_parameters.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Drives two dialogs without a main window and checks them through their widgets and the data they
// leave behind. The options test presets one dialog, edits its fields and copies them into a
// parameter block. The overlay tests start from a fixture that fills a document with three
// components, hands the other dialog a pointer to it and calls initDlg to build the rows. From
// there a change goes from a widget or dialog method to the document, where the checks read it
// back.
TEST(ComputeICADlg, PresetComponentCountAndBlock)
{
    ComputeICADlg dlg(nullptr, "ComputeICADlg", true);
    EXPECT_EQ(dlg.objectName(), QStringLiteral("ComputeICADlg"));
    presetComputeICADlg(dlg, QStringLiteral("/d/run1.vtc"));
    EXPECT_EQ(dlg.ResultingICAFileEd->text(), QStringLiteral("/d/run1.ica"));
    EXPECT_TRUE(dlg.DeflationFastICAApproachOp->isChecked());
    EXPECT_FALSE(dlg.SymmetricFastICAApproachOp->isEnabled());
    EXPECT_TRUE(dlg.TanhNonlinearityOp->isChecked());
    EXPECT_EQ(dlg.NrOfComponentsLnEd->text(), QStringLiteral("30"));

    struct Case {
        int first, last;
        const char* count;
    };
    // The range 5 to 5 covers a single eigenvalue and leaves the count at 30, while 1 to 20 covers
    // twenty and sets it to 20.
    for (const Case c : {Case{5, 5, "30"}, Case{1, 20, "20"}}) {
        // An empty name leaves the file fields alone: the block written further down still gets
        // /d/run1.vtc from the first preset.
        presetComputeICADlg(dlg, {});
        setValueSilently(dlg.FirstEigenValueSpBx, c.first);
        dlg.LastEigenValueSpBx->setValue(c.last);
        EXPECT_EQ(dlg.NrOfComponentsLnEd->text(), QString(c.count)) << c.first << "/" << c.last;
    }

    dlg.GaussianNonlinearityOp->click();
    EXPECT_FALSE(dlg.TanhNonlinearityOp->isChecked());
    // Text that is no number does not stop the write; the epsilon text arrives as 0.0 in
    // floats[0]. The range 1 to 20 left by the last case lands in integers 6 and 7.
    dlg.NrOfComponentsLnEd->setText(QStringLiteral("many"));
    dlg.MaxNrOfIterationsEd->setText(QStringLiteral("x"));
    dlg.EpsilonEd->setText(QStringLiteral("small"));
    PluginDialogParameters block;
    block.integers[12] = 7;
    writeComputeICAParameters(dlg, block);
    EXPECT_EQ(block.strings[0], QStringLiteral("/d/run1.vtc"));
    EXPECT_EQ(block.strings[2], QStringLiteral("/d/run1.ica"));
    EXPECT_EQ(block.integers[0], 1);
    EXPECT_EQ(block.integers[1], 0);
    EXPECT_EQ(block.integers[2], 0);
    EXPECT_EQ(block.integers[3], 1);
    EXPECT_EQ(block.integers[6], 1);
    EXPECT_EQ(block.integers[7], 20);
    EXPECT_EQ(block.integers[8], 0);
    EXPECT_EQ(block.integers[9], 0);
    EXPECT_EQ(block.floats[0], 0.0f);
    EXPECT_EQ(block.integers[12], 7);   // unwritten slots keep their values
    EXPECT_EQ(block.floats[1], PluginDialogParameters::kFloatReset);
}

// Three components on a 2 x 2 x 2 grid with one measure.
void addComponents(CerebrixZnDoc& doc, const std::vector<float>& measure)
{
    // Bounds of 0 to 6 at resolution 3 give 2 voxels per axis, so each map holds the 8 values
    // assigned below.
    doc.cmpResolution = 3;
    doc.cmpXStart = 0;
    doc.cmpXEnd = 6;
    doc.cmpYStart = 0;
    doc.cmpYEnd = 6;
    doc.cmpZStart = 0;
    doc.cmpZEnd = 6;
    const int n = static_cast<int>(measure.size());
    doc.cmpNrOfMaps = n;
    EXPECT_TRUE(doc.allocateCMPsMemory1(n, 4, 1));
    doc.allocateCMPsMemory2();
    // Set again so that the count is n whatever the two allocation calls leave in it.
    doc.cmpNrOfMaps = n;
    doc.cmpComponentParamNames = {QStringLiteral("Measure")};
    doc.cmpShowParamsFrom = 0;
    doc.cmpShowParamsTo = 1;
    for (int c = 0; c < n; ++c) {
        // Map c is filled with 1 + c, so a change to one component can be told from the others:
        // component 1 holds 2.0 in its data. The 4 time points and the single parameter match the
        // sizes passed to the allocation.
        VolumeMapNR& m = doc.CMPs[static_cast<size_t>(c)];
        m.cmpComponentParams.assign(1, measure[static_cast<size_t>(c)]);
        m.cmpData.assign(8, 1.0f + static_cast<float>(c));
        m.cmpTimeCourses.assign(4, 2.0f);
        m.cmpMapType = 12;
    }
}

// Reads the first column in display order, so the result shows how the list is sorted. The labels
// count components from 1.
QStringList rowNumbers(const OverlayICADlg& dlg)
{
    QStringList out;
    for (int r = 0; r < dlg.ComponentListTrWdg->topLevelItemCount(); ++r)
        out << dlg.ComponentListTrWdg->topLevelItem(r)->text(0).trimmed();
    return out;
}

// The members are destroyed in reverse order, so the dialog goes before the document it points to.
// The measures 0.2, 0.9 and 0.5 are in neither rising nor falling order, which makes a sort
// visible.
struct OverlayFixture : ::testing::Test {
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    OverlayICADlg dlg;
    void SetUp() override
    {
        addComponents(doc, {0.2f, 0.9f, 0.5f});
        dlg.doc = &doc;
        dlg.initDlg();
    }
    // Adds up the marks, which equals the number of marked rows as long as each mark is 0 or 1.
    int marked() const
    {
        int n = 0;
        for (int r = 0; r < dlg.ComponentListTrWdg->topLevelItemCount(); ++r)
            n += dlg.markOfRow(r);
        return n;
    }
};

// Sorting by the measure puts the largest first: 0.9, 0.5, 0.2 gives components 2, 3, 1. It also
// drops the mark set beforehand, and column 0 brings back the component order.
TEST_F(OverlayFixture, SortingByAMeasureAndBack)
{
    EXPECT_EQ(rowNumbers(dlg), QStringList({"1", "2", "3"}));
    dlg.setRowMark(0, 1);
    dlg.selectedColumnForSorting(1);
    EXPECT_EQ(rowNumbers(dlg), QStringList({"2", "3", "1"}));
    EXPECT_EQ(marked(), 0);
    dlg.selectedColumnForSorting(0);
    EXPECT_EQ(rowNumbers(dlg), QStringList({"1", "2", "3"}));
}

TEST_F(OverlayFixture, SingleSelectionClicksAndBrowsing)
{
    QTreeWidgetItem* second = dlg.ComponentListTrWdg->topLevelItem(1);
    // The signal is emitted by hand, which does not move the current item as a real mouse click
    // would, so that is done first.
    dlg.ComponentListTrWdg->setCurrentItem(second);
    emit dlg.ComponentListTrWdg->itemClicked(second, 2);
    EXPECT_EQ(dlg.markOfRow(1), 1);
    EXPECT_EQ(doc.cmpNrOfShownMaps, 1);
    EXPECT_EQ(dlg.BrowseComponentSpBx->value(), 2);
    // A click on the only marked row unmarks it and the overlay goes.
    emit dlg.ComponentListTrWdg->itemClicked(second, 2);
    EXPECT_EQ(marked(), 0);
    EXPECT_EQ(doc.cmpNrOfShownMaps, 0);
    EXPECT_EQ(doc.vmpNrOfMaps, 0);

    // The spin box counts from 1 and the rows from 0, so 3 marks row 2.
    dlg.BrowseComponentSpBx->setValue(3);
    EXPECT_EQ(dlg.markOfRow(2), 1);
    EXPECT_EQ(marked(), 1);
    dlg.BrowseComponentSpBx->setValue(4);   // one past the rows: back to 3, nothing else
    EXPECT_EQ(dlg.BrowseComponentSpBx->value(), 3);
    EXPECT_EQ(dlg.markOfRow(2), 1);
    dlg.setRowMark(0, 1);
    dlg.BrowseComponentSpBx->setValue(0);   // unmarks the first row only
    EXPECT_EQ(dlg.markOfRow(0), 0);
    EXPECT_EQ(dlg.markOfRow(2), 1);
}

TEST_F(OverlayFixture, DeleteWhileSortedReturnsToComponentOrder)
{
    dlg.selectedColumnForSorting(1);   // rows 2, 3, 1
    // The argument is a row, not a component: row 0 of the sorted list holds component 2 with
    // measure 0.9. After the deletion 0.2 and 0.5 remain and are numbered 1 and 2 again.
    dlg.setIndexAsCurrentCMPItem(0);
    dlg.show();
    dlg.ComponentListTrWdg->setFocus();
    // Lets the pending show and focus events take effect before the focus is tested.
    QApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    if (!dlg.ComponentListTrWdg->hasFocus())
        GTEST_FAIL() << "the list has no focus";
    QApplication::sendEvent(dlg.ComponentListTrWdg, &press);
    EXPECT_EQ(doc.cmpNrOfMaps, 2);
    EXPECT_EQ(doc.CMPs[0].cmpComponentParams[0], 0.2f);
    EXPECT_EQ(doc.CMPs[1].cmpComponentParams[0], 0.5f);
    EXPECT_EQ(rowNumbers(dlg), QStringList({"1", "2"}));
    EXPECT_EQ(dlg.sortColumn, 0);
}

// Type 2 has an upper limit of 1: 0.5/0.3 becomes 0.5/0.7, and 1.0/0.8 becomes 0.999/1.0 to leave
// room below the limit. Type 1 turns 3/3 into 3/5 and raises a lower value of -1 to 0. Type 12
// keeps 3/2 as entered.
TEST_F(OverlayFixture, ThresholdsFollowTheMapType)
{
    struct Case {
        int type;
        double lo, hi;
        float storedLo, storedHi;
    };
    // The shared map rule puts the step above the lower threshold, so the
    // range never ends up empty or reversed (F 6/2 gives 6/10, not 6/6).
    const Case cases[] = {{2, 0.5, 0.3, 0.5f, 0.7f}, {2, 1.0, 0.8, 0.999f, 1.0f}, {1, 3, 3, 3, 5},
                          {4, 6, 2, 6, 10},          {12, 3, 2, 3, 2},             {1, -1, 4, 0, 4}};
    for (const Case& c : cases) {
        // The type has to be set before showCMPValues, which adapts the spin box limits to it, as
        // the maximum of 100 for type 16 shows.
        doc.CMPs[0].cmpMapType = c.type;
        dlg.setIndexAsCurrentCMPItem(0);
        dlg.showCMPValues(0);
        {
            // With the signals blocked, no handler can act on a half-entered pair; both values
            // reach the document together through setCMPValues.
            const QSignalBlocker a(dlg.MinStatValueDSpBx);
            const QSignalBlocker b(dlg.MaxStatValueDSpBx);
            dlg.MinStatValueDSpBx->setValue(c.lo);
            dlg.MaxStatValueDSpBx->setValue(c.hi);
        }
        dlg.setCMPValues();
        EXPECT_FLOAT_EQ(doc.CMPs[0].cmpThreshMin, c.storedLo) << "type " << c.type << " " << c.lo << "/" << c.hi;
        EXPECT_FLOAT_EQ(doc.CMPs[0].cmpThreshMax, c.storedHi) << "type " << c.type << " " << c.lo << "/" << c.hi;
    }
    doc.CMPs[0].cmpMapType = 16;
    dlg.showCMPValues(0);
    EXPECT_EQ(dlg.MaxStatValueDSpBx->maximum(), 100.0);
    EXPECT_EQ(dlg.m_MapType->text(), QStringLiteral(" PM [%]"));
}

// Without a mark the button only gives the message. With one, it negates the map and its time
// course together, which leaves their product unchanged, and a second click restores both.
TEST_F(OverlayFixture, SignFlipNeedsOneMarkAndUndoesItself)
{
    dlg.FlipPosNegZValuesBtn->click();
    EXPECT_EQ(rec.lastMessageText(),
              QStringLiteral("INFO - At present this function requires that exactly one component is \"plus\" selected."));
    dlg.setRowMark(1, 1);
    dlg.FlipPosNegZValuesBtn->click();
    EXPECT_EQ(doc.CMPs[1].cmpData[0], -2.0f);
    EXPECT_EQ(doc.CMPs[1].cmpTimeCourses[3], -2.0f);
    EXPECT_EQ(doc.CMPs[0].cmpData[0], 1.0f);
    dlg.FlipPosNegZValuesBtn->click();
    EXPECT_EQ(doc.CMPs[1].cmpData[0], 2.0f);
    EXPECT_EQ(doc.CMPs[1].cmpTimeCourses[3], 2.0f);
}

} // namespace
