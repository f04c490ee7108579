/*
 * Wires the dialog's buttons: Close rejects, while either action button sets its own request flag
 * and then accepts, so the flag is already set when the accepted dialog returns to its caller.
 */
#include "plots/time_course_plot_options_dlg.h"

TimeCoursePlotOptionsDlg::TimeCoursePlotOptionsDlg(QWidget* parent, const char* name, bool modal,
                                                   Qt::WindowFlags flags)
    : TimeCoursePlotOptionsDlgBase(parent, name, modal, flags)
{
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(DefineROIBtn, &QPushButton::clicked, this, &TimeCoursePlotOptionsDlg::defineROI);
    connect(ROIDetailsBtn, &QPushButton::clicked, this, &TimeCoursePlotOptionsDlg::showROIDetails);
}

void TimeCoursePlotOptionsDlg::defineROI()
{
    defineROIRequested = true;
    accept();
}

void TimeCoursePlotOptionsDlg::showROIDetails()
{
    showROIDetailsRequested = true;
    accept();
}
