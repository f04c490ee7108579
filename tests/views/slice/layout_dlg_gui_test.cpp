// The layout dialog offscreen: controls filled from the document, every
// change written at once, Close keeping what was set.
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "tests/support/main_window_suite.h"
#include "views/slice/layout_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives LayoutDlg through its named child widgets and reads the results from the document, which
// the dialog changes as soon as a control does. The tests first hand over the document with
// setDocument, then fill the controls with setDocValues, and after that set values or click. The
// last test instead reaches the dialog through the main window's menu action, where it runs
// modally. Widgets are looked up by object name, so renaming one in the dialog breaks these tests.
template <class T>
T* child(QDialog& dlg, const char* name)
{
    auto* w = dlg.findChild<T*>(QLatin1String(name));
    // EXPECT is used because the ASSERT macros need a function that returns void.
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Images are ten times the slices, so a limit of 12 can be told from one wrongly taken from the
// 120 images. The 4 x 3 mosaic holds exactly 12 slices.
void fmr(CerebrixZnDoc& doc, int slices)
{
    doc.TypeExtension = QStringLiteral(".fmr");
    doc.NrOfSlices = slices;
    doc.NrOfImages = slices * 10;
    doc.LayoutNColumns = 4;
    doc.LayoutNRows = 3;
    doc.LayoutZoomLevel = 2;
}

}   // namespace

TEST(LayoutDlgGui, ChangesGoIntoTheDocumentAndStayAfterClose)
{
    // Declared before the dialog, so the document is destroyed after the dialog that points to it.
    CerebrixZnDoc doc;
    fmr(doc, 12);
    LayoutDlg dlg(nullptr, "LayoutDlg", true);
    dlg.setDocument(&doc);
    dlg.setDocValues(false);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Layout And Display Options"));
    auto* rows = child<QSpinBox>(dlg, "RowsSpinBox");
    auto* columns = child<QSpinBox>(dlg, "ColumnsSpinBox");
    auto* zoom = child<QSpinBox>(dlg, "ZoomLevelSpinBox");
    auto* first = child<QSpinBox>(dlg, "FirstSliceSpinBox");
    EXPECT_EQ(rows->value(), 3);
    EXPECT_EQ(columns->value(), 4);
    EXPECT_EQ(zoom->value(), 2);
    EXPECT_EQ(first->value(), 1);
    EXPECT_EQ(first->maximum(), 12);

    // 20 columns exceed the 12 slices, so the document gets 12.
    columns->setValue(20);
    EXPECT_EQ(doc.LayoutNColumns, 12);
    rows->setValue(1);
    EXPECT_EQ(doc.LayoutNRows, 1);
    rows->setValue(2);
    EXPECT_EQ(doc.LayoutNRows, 2);
    zoom->setValue(5);
    EXPECT_EQ(doc.LayoutZoomLevel, 5);
    // The spin box counts slices from 1 and the document from 0: 4 is stored as 3.
    first->setValue(4);
    EXPECT_EQ(doc.firstDisplaySlice, 3);

    auto* borders = child<QCheckBox>(dlg, "ShowBordersChkBx");
    // The starting state is read here, while the two checks that follow rely on their flags being
    // on in a new document.
    const bool before = doc.showBordersBetweenSlices;
    borders->click();
    EXPECT_EQ(doc.showBordersBetweenSlices, !before);
    child<QCheckBox>(dlg, "ShowSliceNumbersChkBx")->click();
    EXPECT_FALSE(doc.showSliceNumbers);
    child<QCheckBox>(dlg, "ShowThresholdInfoChkBx")->click();
    EXPECT_FALSE(doc.showStatisticsThreshold);

    child<QPushButton>(dlg, "CloseBtn")->click();
    // Close ends the dialog as Rejected, so a caller must not read that result as a wish to undo
    // the changes.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(doc.LayoutNColumns, 12);
    EXPECT_EQ(doc.LayoutZoomLevel, 5);
}

TEST(LayoutDlgGui, ZoomedSingleSliceOnAndOff)
{
    CerebrixZnDoc doc;
    fmr(doc, 12);
    LayoutDlg dlg(nullptr, "LayoutDlg", true);
    dlg.setDocument(&doc);
    dlg.setDocValues(false);
    auto* zoomed = child<QCheckBox>(dlg, "ZoomedSingleSliceChkBx");
    auto* rows = child<QSpinBox>(dlg, "RowsSpinBox");
    auto* first = child<QSpinBox>(dlg, "FirstSliceSpinBox");
    first->setValue(7);
    zoomed->click();
    EXPECT_EQ(doc.EnlargedSlice, 6);
    EXPECT_EQ(doc.LayoutNColumns, 1);
    EXPECT_EQ(doc.LayoutNRows, 1);
    EXPECT_FALSE(rows->isEnabled());
    // The first slice follows to 8, but the enlarged slice stays at 6, the slice that was chosen
    // when the zoom was switched on.
    first->setValue(9);
    EXPECT_EQ(doc.firstDisplaySlice, 8);
    EXPECT_EQ(doc.EnlargedSlice, 6);

    // Opened again while zoomed: the kept mosaic shows, disabled.
    {
        // A second dialog on the same document. The document itself is at 1 x 1 now, so the 3 rows
        // and 4 columns shown must come from the layout kept aside.
        LayoutDlg again(nullptr, "LayoutDlg", true);
        again.setDocument(&doc);
        again.setDocValues(false);
        EXPECT_TRUE(child<QCheckBox>(again, "ZoomedSingleSliceChkBx")->isChecked());
        EXPECT_EQ(child<QSpinBox>(again, "RowsSpinBox")->value(), 3);
        EXPECT_EQ(child<QSpinBox>(again, "ColumnsSpinBox")->value(), 4);
        EXPECT_FALSE(child<QSpinBox>(again, "ColumnsSpinBox")->isEnabled());
    }

    // Switching off brings back 4 x 3 and marks no slice as enlarged with -1. The first slice
    // returns to 0 and not to the 8 set meanwhile.
    zoomed->click();
    EXPECT_EQ(doc.EnlargedSlice, -1);
    EXPECT_EQ(doc.LayoutNColumns, 4);
    EXPECT_EQ(doc.LayoutNRows, 3);
    EXPECT_EQ(doc.firstDisplaySlice, 0);
    EXPECT_EQ(first->value(), 1);
    EXPECT_TRUE(rows->isEnabled());
}

TEST(LayoutDlgGui, DocumentTypeShapesTheControls)
{
    {
        CerebrixZnDoc doc;
        doc.TypeExtension = QStringLiteral(".vmr");
        LayoutDlg dlg(nullptr, "LayoutDlg", true);
        dlg.setDocument(&doc);
        dlg.setDocValues(true);
        EXPECT_FALSE(child<QGroupBox>(dlg, "LayoutGrpBx")->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(dlg, "ShowSliceNumbersChkBx")->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(dlg, "ShowSliceNumbersChkBx")->isChecked());
        EXPECT_FALSE(child<QSpinBox>(dlg, "ZoomLevelSpinBox")->isEnabled());
        // A disabled spin box refuses user input, but setValue still changes it and signals, so
        // the document is written all the same.
        child<QSpinBox>(dlg, "ZoomLevelSpinBox")->setValue(10);
        EXPECT_EQ(doc.LayoutZoomLevel, 10);
    }
    {
        CerebrixZnDoc doc;
        doc.TypeExtension = QStringLiteral(".amr");
        // For an .amr the image count is the limit: the first slice goes up to 5, and 9 columns
        // become 5.
        doc.NrOfImages = 5;
        doc.firstDisplaySlice = 2;
        LayoutDlg dlg(nullptr, "LayoutDlg", true);
        dlg.setDocument(&doc);
        dlg.setDocValues(false);
        EXPECT_FALSE(child<QCheckBox>(dlg, "ShowThresholdInfoChkBx")->isEnabled());
        EXPECT_EQ(child<QSpinBox>(dlg, "FirstSliceSpinBox")->maximum(), 5);
        EXPECT_EQ(child<QSpinBox>(dlg, "FirstSliceSpinBox")->value(), 3);
        child<QSpinBox>(dlg, "ColumnsSpinBox")->setValue(9);
        EXPECT_EQ(doc.LayoutNColumns, 5);
    }
    {
        CerebrixZnDoc doc;   // one slice: rows, columns and first slice stay put
        fmr(doc, 1);
        // Replaces the 4 x 3 that fmr() sets, which one slice could not fill.
        doc.LayoutNColumns = doc.LayoutNRows = 1;
        LayoutDlg dlg(nullptr, "LayoutDlg", true);
        dlg.setDocument(&doc);
        dlg.setDocValues(false);
        child<QSpinBox>(dlg, "RowsSpinBox")->setValue(4);
        child<QSpinBox>(dlg, "ColumnsSpinBox")->setValue(4);
        EXPECT_EQ(doc.LayoutNRows, 1);
        EXPECT_EQ(doc.LayoutNColumns, 1);
        EXPECT_EQ(doc.firstDisplaySlice, 0);
    }
}

// Adds nothing to the base fixture; it gives the menu test a suite name of its own.
class LayoutOpenerTest : public MainWindowSuite
{
};

TEST_F(LayoutOpenerTest, OptionsMenuOpensItForTheActiveVolume)
{
    CerebrixZnDoc* doc = window->createEmptyVMR(dir.filePath(QStringLiteral("new.vmr")), 40, 30, 21);
    ASSERT_NE(doc, nullptr);
    doc->LayoutZoomLevel = 1;
    auto* action = window->findChild<QAction*>(QStringLiteral("layoutOptionsAction"));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    bool seen = false;
    // Must be queued before the action is triggered: trigger() does not return while the modal
    // dialog is open, and the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&seen] {
        auto* dlg = qobject_cast<LayoutDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // A failed ASSERT leaves just the lambda, so this flag tells the test body that the dialog
        // was really found.
        seen = true;
        EXPECT_EQ(dlg->objectName(), QStringLiteral("LayoutDlg"));
        EXPECT_FALSE(dlg->findChild<QGroupBox*>(QStringLiteral("LayoutGrpBx"))->isVisible());
        dlg->findChild<QSpinBox*>(QStringLiteral("ZoomLevelSpinBox"))->setValue(3);
        // Ends the modal loop, which lets trigger() return to the test.
        dlg->findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    });
    action->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(doc->LayoutZoomLevel, 3);
}
