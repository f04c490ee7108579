#pragma once
// The forms of the preprocessing option dialogs: pixel size from the field of
// view, motion-correction options, slice scanning order, AMR image resizing
// and VTC preprocessing. Each is built with (parent, name, modal, flags); the
// dialogs derive from them and reach the widgets as members.
//
//   SliceScanOrderDlgBase form(parent, "SliceScanOrderDlg", true);
//   form.m_AscendingSliceSampling->setChecked(true);
//   form.languageChange();   // every text of the form again

#include "foundation/form_dialog_base.h"
#include "ui_motion_correction_options_dlg_base.h"
#include "ui_pixel_resolution_from_fov_dlg_base.h"
#include "ui_slice_scan_order_dlg_base.h"
#include "ui_transform_amr_images_dlg_base.h"
#include "ui_vtc_preprocessing_dlg_base.h"

class PixelResolutionFromFOVDlgBase : public FormDialog<Ui::PixelResolutionFromFOVDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class MotionCorrectionOptionsDlgBase : public FormDialog<Ui::MotionCorrectionOptionsDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class SliceScanOrderDlgBase : public FormDialog<Ui::SliceScanOrderDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class TransformAMRImagesDlgBase : public FormDialog<Ui::TransformAMRImagesDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class VTCPreprocessingDlgBase : public FormDialog<Ui::VTCPreprocessingDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};
