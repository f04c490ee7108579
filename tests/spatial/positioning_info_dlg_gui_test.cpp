// The positioning dialog: the record chosen by document type, the rows in
// their order, edits stored as floats and shown to six digits, range and
// the rows that cannot change.
#include "spatial/dialogs/positioning_info_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "tests/support/when_modal_shows.h"

#include <QInputDialog>

#include <gtest/gtest.h>

namespace {

PositionBlock sample()
{
    PositionBlock p;
    p.PosInfosVerified = 1;
    p.CoordinateSystem = 2;
    p.Slice1CenterX = -12.5f;
    p.Slice1CenterY = 3.25f;
    p.SliceNCenterZ = 1500.0f;
    p.RowDirX = 0.99984769515f;
    p.ColDirZ = -1.0f;
    return p;
}

// Goes through the rows in display order, so comparing the result checks the order and number of
// rows as well as their text.
QStringList column(QTreeWidget* list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

// Selects the row named `entry` and presses "Change...", answering the input box with `act`.
void change(PositioningInfoDlg& dlg, const QString& entry, std::function<void(QInputDialog*)> act)
{
    // A failed ASSERT leaves only this helper, before the click; the calling test goes on.
    const auto found = dlg.PosInfoListView->findItems(entry, Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1);
    dlg.PosInfoListView->setCurrentItem(found.first());
    // Has to be set up before the click: click() returns only after the input box has closed, so
    // the answer must come while it is open.
    const ModalCheck dialog = whenModalShows([act](QWidget* w) {
        auto* input = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(input, nullptr);
        act(input);
    });
    dlg.ChangeValueBtn->click();
    // Without this, a button that opens nothing would go unnoticed, because `act` and its checks
    // would simply not run.
    EXPECT_TRUE(dialog.ran());
}

}   // namespace

// Only the record that belongs to the extension is filled, so a dialog reading the other one would
// list zeros.
TEST(PositioningInfoDlg, ListsTheRecordOfTheDocumentTypeInOrder)
{
    struct Case {
        const char* extension;
        bool anatomical;
    } cases[] = {{".vmr", true}, {".fmr", false}, {".dmr", false}};
    for (const Case& c : cases) {
        CerebrixZnDoc doc;
        doc.TypeExtension = QString::fromLatin1(c.extension);
        (c.anatomical ? doc.AnatomicalPosition : doc.FunctionalPosition) = sample();
        PositioningInfoDlg dlg(nullptr, "PositioningInfoDlg", true);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Scan Positioning Information"));
        dlg.setDocument(&doc);
        dlg.fillListView();
        EXPECT_EQ(dlg.PosInfoListView->headerItem()->text(0), QStringLiteral("Entry")) << c.extension;
        EXPECT_EQ(dlg.PosInfoListView->headerItem()->text(1), QStringLiteral("Value"));
        EXPECT_EQ(column(dlg.PosInfoListView, 0),
                  (QStringList{"Slice1CenterX", "Slice1CenterY", "Slice1CenterZ", "SliceNCenterX", "SliceNCenterY",
                               "SliceNCenterZ", "RowDirX", "RowDirY", "RowDirZ", "ColDirX", "ColDirY", "ColDirZ",
                               "Coordinate system"}));
        // Six significant digits: 0.99984769515 becomes 0.999848, while 1500 stays free of an
        // exponent.
        EXPECT_EQ(column(dlg.PosInfoListView, 1),
                  (QStringList{"-12.5", "3.25", "0", "0", "0", "1500", "0.999848", "0", "0", "0", "0", "-1", "2"}))
            << c.extension;
    }
}

TEST(PositioningInfoDlg, ChangesGoIntoTheDocumentAsFloats)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".fmr");
    doc.FunctionalPosition = sample();
    PositioningInfoDlg dlg(nullptr, "PositioningInfoDlg", true);
    dlg.setDocument(&doc);
    dlg.fillListView();

    double offered = 0.0, lowest = 0.0, highest = 0.0;
    int decimals = 0;
    change(dlg, QStringLiteral("RowDirX"), [&](QInputDialog* input) {
        offered = input->doubleValue();
        lowest = input->doubleMinimum();
        highest = input->doubleMaximum();
        decimals = input->doubleDecimals();
        input->setDoubleValue(12.3456789);
        input->accept();
    });
    // The tolerance accepts both the stored 0.9998477 and the listed 0.999848, which differ by
    // about 3e-7.
    EXPECT_NEAR(offered, 0.999848, 1e-6);
    EXPECT_EQ(lowest, -1000.0);
    EXPECT_EQ(highest, 1000.0);
    EXPECT_EQ(decimals, 9);
    // An exact comparison: the entered double is narrowed to float, and is not read back from the
    // shorter text 12.3457.
    EXPECT_EQ(doc.FunctionalPosition.RowDirX, 12.3456789f);
    EXPECT_EQ(dlg.PosInfoListView->currentItem()->text(1), QStringLiteral("12.3457"));

    // The input box offers an out-of-range value clamped; cancelling keeps it.
    change(dlg, QStringLiteral("SliceNCenterZ"), [&](QInputDialog* input) {
        offered = input->doubleValue();
        // Changes the number before cancelling, so a dialog that stored it whatever the answer
        // would leave 5 in the record.
        input->setDoubleValue(5.0);
        input->reject();
    });
    EXPECT_EQ(offered, 1000.0);
    EXPECT_EQ(doc.FunctionalPosition.SliceNCenterZ, 1500.0f);

    // "Coordinate system" cannot change: no input box comes up.
    const auto row = dlg.PosInfoListView->findItems(QStringLiteral("Coordinate system"), Qt::MatchExactly, 0);
    // Clicks directly because change() expects an input box and would fail without one.
    dlg.PosInfoListView->setCurrentItem(row.first());
    dlg.ChangeValueBtn->click();
    EXPECT_EQ(doc.FunctionalPosition.CoordinateSystem, 2);
    // The edits went to the functional record; the anatomical one still has its default.
    EXPECT_EQ(doc.AnatomicalPosition.RowDirX, 0.0f);
}

TEST(PositioningInfoDlg, RunsModallyUntilClosed)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.AnatomicalPosition = sample();
    QString name;
    bool modal = false;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<PositioningInfoDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        // Name and modality are copied while the dialog is open, as the test has no pointer to it
        // after the run returns.
        name = dlg->objectName();
        modal = dlg->isModal();
        dlg->CloseBtn->click();
    });
    runPositioningInfoDlg(nullptr, doc, true);
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(name, QStringLiteral("PositioningInfoDlg"));
    EXPECT_TRUE(modal);
}
