// The high-pass options dialog: exclusive method and unit buttons, cut-off
// conversions over the document's volumes and the opener's TR field, and the
// opener's preset and read-back.
#include "preprocessing/dialogs/highpass_filter_options_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "tests/support/when_modal_shows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Stands for the functional preprocessing dialog with its TR field.
struct Opener
{
    // Declared before the TR field, whose initializer takes it as parent. The dialog then owns the
    // field and deletes it.
    QDialog widget;
    QLineEdit* tr = new QLineEdit(&widget);
    explicit Opener(const char* trText)
    {
        // The same object name as the TR field of the functional preprocessing dialog, so the
        // options dialog meets the field it would find there.
        tr->setObjectName(QStringLiteral("m_SliceTimeCorrectionTR"));
        tr->setText(QLatin1String(trText));
    }
};

TEST(HighpassFilterOptionsDlg, ConvertsTheCutOffOverVolumesAndTR)
{
    struct Case
    {
        const char* start;
        int startUnit;
        // A pointer to member, so the table can name a button before a dialog exists; it is
        // applied to the new dialog of each row.
        QRadioButton* HighpassFilterOptionsDlg::*click;
        const char* shown;
        int unit;
    } cases[] = {
        {"4", 1, &HighpassFilterOptionsDlg::TemporalHighPassFilterInHzOp, "0.01", 2},
        {"4", 1, &HighpassFilterOptionsDlg::TemporalHighPassFilterInCyclesPerPointOp, "0.02", 3},
        {"0.01", 2, &HighpassFilterOptionsDlg::TemporalHighPassFilterInCyclesInTimeCourseOp, "4", 1},
        {"0.8", 3, &HighpassFilterOptionsDlg::TemporalHighPassFilterInCyclesInTimeCourseOp, "100", 1},
        {"0.01", 2, &HighpassFilterOptionsDlg::TemporalHighPassFilterInCyclesPerPointOp, "0.02", 3},
        {"4", 1, &HighpassFilterOptionsDlg::TemporalHighPassFilterInCyclesInTimeCourseOp, "4", 1},
    };
    CerebrixZnDoc doc;
    doc.NrOfVolumes = 200;
    Opener opener("2000");
    for (const Case& c : cases) {
        HighpassFilterOptionsDlg dlg(&opener.widget);
        dlg.document = &doc;
        dlg.opener = &opener.widget;
        // The unit number and the checked button are preset together, because the conversion has
        // to know which unit the text is in before the click changes it.
        dlg.highPassUnit = c.startUnit;
        dlg.unitGroup->button(c.startUnit)->setChecked(true);
        dlg.HighPassFFTFilterValueEd->setText(QLatin1String(c.start));
        (dlg.*(c.click))->click();
        EXPECT_EQ(dlg.HighPassFFTFilterValueEd->text(), QLatin1String(c.shown)) << c.start << " -> " << c.unit;
        EXPECT_EQ(dlg.highPassUnit, c.unit);
        // The button ids in the group are the unit numbers themselves: 1 for cycles in the time
        // course, 2 for Hz, 3 for cycles per point.
        EXPECT_EQ(dlg.unitGroup->checkedId(), c.unit);
    }
}

TEST(HighpassFilterOptionsDlg, MethodAndUnitButtonsAreExclusiveApart)
{
    HighpassFilterOptionsDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("High-Pass Filter Options"));
    // A unit is recorded from the start although no unit button is checked yet; checking one is
    // left to the opener.
    EXPECT_EQ(dlg.highPassUnit, 1);
    EXPECT_EQ(dlg.document, nullptr);
    // Otherwise the Enter key could trigger Cancel when that button has the focus.
    EXPECT_FALSE(dlg.CancelBtn->autoDefault());
    for (QRadioButton* r : {dlg.UseFFTOp, dlg.UseFourierBasisOp, dlg.UseDCTOp,
                            dlg.TemporalHighPassFilterInCyclesInTimeCourseOp, dlg.TemporalHighPassFilterInHzOp,
                            dlg.TemporalHighPassFilterInCyclesPerPointOp})
        EXPECT_FALSE(r->isChecked());
    EXPECT_EQ(dlg.NrOfFourierCyclesSpBx->maximum(), 99);
    EXPECT_EQ(dlg.NrOfDCTPredictorsSpBx->value(), 0);

    // The clicks alternate between methods and units. If all six buttons shared one group, each
    // click would clear the choice made just before it.
    dlg.UseDCTOp->click();
    dlg.TemporalHighPassFilterInHzOp->click();   // no opener: no TR, the value stays
    dlg.UseFourierBasisOp->click();
    dlg.TemporalHighPassFilterInCyclesPerPointOp->click();
    EXPECT_TRUE(dlg.UseFourierBasisOp->isChecked());
    EXPECT_FALSE(dlg.UseDCTOp->isChecked());
    EXPECT_TRUE(dlg.TemporalHighPassFilterInCyclesPerPointOp->isChecked());
    EXPECT_FALSE(dlg.TemporalHighPassFilterInHzOp->isChecked());
    // The unit follows the click even though the value could not be converted without a TR.
    EXPECT_EQ(dlg.highPassUnit, 3);
}


TEST(HighpassFilterOptionsOpener, PresetsFromTheDocumentAndTakesTheChoicesBack)
{
    CerebrixZnDoc doc;
    doc.NrOfVolumes = 200;
    doc.hpfType = 1;
    Opener opener("2000");
    // Passed by reference below: these give the dialog its preset and receive the choice after OK.
    float cutOff = 4.0f;
    int unit = 1;
    QString preset;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<HighpassFilterOptionsDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("HighpassFilterOptionsDlg"));
        EXPECT_TRUE(dlg->UseFFTOp->isChecked());
        EXPECT_EQ(dlg->NrOfFourierCyclesSpBx->value(), 4);
        // Copied out, because the dialog and its fields may be gone by the time the value is
        // compared.
        preset = dlg->HighPassFFTFilterValueEd->text();
        dlg->TemporalHighPassFilterInHzOp->click();
        dlg->UseDCTOp->click();
        // Zero is a value the spin box accepts, so the lower limit has to be applied when the
        // choices are read back.
        dlg->NrOfDCTPredictorsSpBx->setValue(0);
        dlg->NrOfFourierCyclesSpBx->setValue(6);
        dlg->OkBtn->click();
    });
    ASSERT_TRUE(runHighpassFilterOptionsDlg(&opener.widget, doc, cutOff, unit));
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(preset, QStringLiteral("4"));
    // The value in the unit chosen last: 4 cycles over 400 s are 0.01 Hz.
    EXPECT_FLOAT_EQ(cutOff, 0.01f);
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(doc.hpfType, 3);
    EXPECT_EQ(doc.hpfNrOfDCTBasisFunctions, 1);   // at least one
    EXPECT_EQ(doc.hpfNrOfFourierCycles, 6);

    // Another method starts the cut-off at 3 cycles; Cancel takes nothing back.
    doc.hpfType = 2;
    const ModalCheck dialog2 = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<HighpassFilterOptionsDlg*>(w);
        preset = dlg->HighPassFFTFilterValueEd->text();
        EXPECT_TRUE(dlg->TemporalHighPassFilterInCyclesInTimeCourseOp->isChecked());
        // A changed method followed by Cancel, so the type in the document must still be 2
        // afterwards.
        dlg->UseFFTOp->click();
        dlg->CancelBtn->click();
    });
    EXPECT_FALSE(runHighpassFilterOptionsDlg(&opener.widget, doc, cutOff, unit));
    EXPECT_TRUE(dialog2.ran());
    EXPECT_EQ(preset, QStringLiteral("3"));
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(doc.hpfType, 2);
    EXPECT_FLOAT_EQ(cutOff, 0.01f);
}

}  // namespace
