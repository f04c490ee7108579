#pragma once
// The small modal dialog behind the time-course window's options button: it
// shows facts about the shown region and records which of its two actions
// (define a VOI or POI from the cluster, show the region details) was
// chosen; the window carries the action out after the dialog closed.
//
//   TimeCoursePlotOptionsDlg dlg(window, "TimeCoursePlotOptionsDlg", true);
//   if (runDialogOver(dlg, window).accepted() && dlg.showROIDetailsRequested) ...

#include "foundation/form_dialog_base.h"
#include "ui_time_course_plot_options_dlg_base.h"

class TimeCoursePlotOptionsDlgBase : public FormDialog<Ui::TimeCoursePlotOptionsDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class TimeCoursePlotOptionsDlg : public TimeCoursePlotOptionsDlgBase
{
    Q_OBJECT

public:
    explicit TimeCoursePlotOptionsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                      Qt::WindowFlags flags = Qt::WindowFlags());

    bool showROIDetailsRequested = false;
    bool defineROIRequested = false;

public slots:
    void defineROI();
    void showROIDetails();
};
