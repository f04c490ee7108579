/*
 * Edits a stimulation protocol's display colours and pen sizes on private copies and writes them
 * to the editor's working copy when OK is pressed. The caller sets protocolDlg first and then
 * calls initDlgVars, which loads the fields, icons and spin boxes from that working copy. The
 * colour buttons change only the dialog's fields and icons, while shifting and checking act on the
 * protocol window directly. Cancel, shift and the imports close the dialog without storing pending
 * edits.
 */
#include "protocols/stimulation_protocol_options_dlg.h"

#include "foundation/color_chooser.h"

#include "foundation/feedback.h"
#include "protocols/stimulation_protocol_dlg.h"

#include <QPixmap>

namespace {

// Each channel is clamped, so {300, -5, 128} becomes (255, 0, 128); QColor would treat an
// out-of-range channel as an invalid colour.
QColor colourOf(const std::array<int, 3>& c)
{
    return QColor(qBound(0, c[0], 255), qBound(0, c[1], 255), qBound(0, c[2], 255));
}

std::array<int, 3> rgbOf(const QColor& c)
{
    return {c.red(), c.green(), c.blue()};
}

}   // namespace

StimulationProtocolOptionsDlg::StimulationProtocolOptionsDlg(QWidget* parent)
    : QDialog(parent)
{
    // The buttons used in the connects below exist only once setupUi has created them.
    setupUi(this);
    using D = StimulationProtocolOptionsDlg;
    connect(ShiftBtn, &QPushButton::clicked, this, &D::shiftProtocol);
    connect(ImportVantrelBtn, &QPushButton::clicked, this, &D::clickedImportEXP);
    connect(ImportTDATBtn, &QPushButton::clicked, this, &D::clickedImportTDAT);
    connect(ImportRTPBtn, &QPushButton::clicked, this, &D::clickedImportRTP);
    connect(CheckProtocolBtn, &QPushButton::clicked, this, &D::checkProtocol);
    connect(CancelBtn, &QPushButton::clicked, this, &D::reject);
    connect(OkBtn, &QPushButton::clicked, this, &D::clickedOkBtn);
    connect(TimeCourseColorBtn, &QToolButton::clicked, this, &D::changedTimeCourseColor);
    connect(ReferenceFunctionColorBtn, &QToolButton::clicked, this, &D::changedReferenceFunctionColor);
    connect(TextLabelsColorBtn, &QToolButton::clicked, this, &D::changedTextLabelsColor);
    connect(BackgroundColorBtn, &QToolButton::clicked, this, &D::changedBackgroundColor);
}

void StimulationProtocolOptionsDlg::initDlgVars()
{
    // A QPointer turns null when the protocol window is destroyed, so the slots that use it test
    // it first.
    if (!protocolDlg)
        return;
    const ProtocolWorkingCopy& c = protocolDlg->editor().copy;
    timeCourseColor = colourOf(c.timeCourseColor);
    referenceFunctionColor = colourOf(c.referenceFuncColor);
    textLabelsColor = colourOf(c.textColor);
    backgroundColor = colourOf(c.backgroundColor);
    TimeCourseColorBtn->setIcon(colorSwatch(timeCourseColor));
    ReferenceFunctionColorBtn->setIcon(colorSwatch(referenceFunctionColor));
    TextLabelsColorBtn->setIcon(colorSwatch(textLabelsColor));
    BackgroundColorBtn->setIcon(colorSwatch(backgroundColor));
    TimeCoursePenSizeSpinBox->setValue(c.timeCourseThick);
    ReferenceFunctionPenSizeSpinBox->setValue(c.referenceFuncThick);
}

void StimulationProtocolOptionsDlg::clickedOkBtn()
{
    // With the protocol window gone the edits are dropped, yet the dialog still closes as
    // accepted.
    if (protocolDlg) {
        ProtocolWorkingCopy& c = protocolDlg->editor().copy;
        c.timeCourseColor = rgbOf(timeCourseColor);
        c.referenceFuncColor = rgbOf(referenceFunctionColor);
        c.textColor = rgbOf(textLabelsColor);
        c.backgroundColor = rgbOf(backgroundColor);
        c.timeCourseThick = TimeCoursePenSizeSpinBox->value();
        c.referenceFuncThick = ReferenceFunctionPenSizeSpinBox->value();
    }
    accept();
}

void StimulationProtocolOptionsDlg::chooseColour(QColor& colour, QToolButton* button)
{
    const QColor chosen = chooseColor(this, colour);
    // An invalid colour leaves both field and icon untouched, so the two stay in step.
    if (!chosen.isValid())
        return;
    colour = chosen;
    button->setIcon(colorSwatch(chosen));
}

void StimulationProtocolOptionsDlg::changedTimeCourseColor()
{
    chooseColour(timeCourseColor, TimeCourseColorBtn);
}

void StimulationProtocolOptionsDlg::changedReferenceFunctionColor()
{
    chooseColour(referenceFunctionColor, ReferenceFunctionColorBtn);
}

void StimulationProtocolOptionsDlg::changedTextLabelsColor()
{
    chooseColour(textLabelsColor, TextLabelsColorBtn);
}

void StimulationProtocolOptionsDlg::changedBackgroundColor()
{
    chooseColour(backgroundColor, BackgroundColorBtn);
}

void StimulationProtocolOptionsDlg::checkProtocol()
{
    if (!protocolDlg)
        return;
    showInfoMessageBox(protocolDlg->checkProtocol()
                           ? QStringLiteral("Protocol OK: No overlapping condition intervals.")
                           : QStringLiteral("WARNING: Protocol contains overlapping condition intervals!"),
                       this);
}

void StimulationProtocolOptionsDlg::shiftProtocol()
{
    if (!protocolDlg)
        return;
    // The shift takes effect at once and reject does not undo it; the caller sees result 0, the
    // same as for Cancel.
    protocolDlg->shiftProtocol(NrOfVolumesSpinBox->value());
    reject();
}

void StimulationProtocolOptionsDlg::clickedImportRTP()
{
    // The number becomes the dialog's result and must match the value the caller tests.
    done(13);
}

void StimulationProtocolOptionsDlg::clickedImportTDAT()
{
    done(10);
}

void StimulationProtocolOptionsDlg::clickedImportEXP()
{
    done(11);
}
