#pragma once
// Confirms the replay of a volume's stored transformations: the source
// volume, the output folder and name, and the interpolation. The volume
// properties window presets it, runs it and reads it back. The three
// interpolation buttons exclude each other through the slots, so the caller
// can also preset none of them.

#include "foundation/form_dialog_base.h"
#include "ui_re_apply_trfs_dlg_base.h"

class ReApplyTRFsDlgBase : public FormDialog<Ui::ReApplyTRFsDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class ReApplyTRFsDlg : public ReApplyTRFsDlgBase
{
    Q_OBJECT

public:
    explicit ReApplyTRFsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                            Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    virtual void clickedSincInterpolation();
    virtual void clickedCubicSplineInterpolation();
    virtual void clickedTrilinearInterpolation();
    virtual void browseSourceFile();
    virtual void browseOutputFolder();
};
