#pragma once
// The options of the temporal high-pass filter of functional preprocessing:
// an FFT filter with its cut-off in cycles, cycles per data point or Hz, or a
// GLM with a Fourier or a DCT basis set with its number of basis functions.
// The cut-off is converted whenever its unit changes, over the document's
// volumes and the TR field ("m_SliceTimeCorrectionTR") of the opening dialog.
//
//   float cutOff = 3; int unit = 1;
//   if (runHighpassFilterOptionsDlg(preprocessingDlg, doc, cutOff, unit)) showHighPass(cutOff, unit);

#include "ui_highpass_filter_options_dlg.h"

#include <QDialog>
#include <QPointer>

class CerebrixZnDoc;
class QButtonGroup;

class HighpassFilterOptionsDlg : public QDialog, public Ui::HighpassFilterOptionsDlg
{
    Q_OBJECT

public:
    explicit HighpassFilterOptionsDlg(QWidget* parent = nullptr);

    const CerebrixZnDoc* document = nullptr;   // its NrOfVolumes is the time course length
    QPointer<QWidget> opener;                  // holds the TR field the conversions read
    int highPassUnit = 1;                      // 1 cycles, 2 Hz, 3 cycles per data point
    QButtonGroup* unitGroup = nullptr;

public slots:
    void slotHighPassInHz();
    void slotHighPassInCyclesPerDataPoint();
    void slotHighPassInCyclesInTimeCourse();
    void slotChangeTemporalHighPassFilterValue() {}

private:
    void setUnit(int unit);
};

// The opener's part: checks the document's method, presets the cut-off from
// cutOff and unit for the FFT method (else "3" cycles, and unit becomes 1),
// the two counts from cutOff rounded, and runs the dialog with the object name
// "HighpassFilterOptionsDlg". After OK the document takes the method and the
// counts (each at least 1) and cutOff and unit the dialog's; true then.
bool runHighpassFilterOptionsDlg(QWidget* opener, CerebrixZnDoc& doc, float& cutOff, int& unit);
