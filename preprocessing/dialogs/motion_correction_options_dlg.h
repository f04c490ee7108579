#pragma once
// Advanced options of 3D motion correction: voxel threshold, in-plane only,
// iteration limit, start values, reference volume, a target volume of another
// run (whose header is probed for its volume count) and the alignment of a
// T1-saturated first volume. The opener fills the widgets and reads them after OK.
//
//   MotionCorrectionOptionsDlg dlg(this, "MotionCorrectionOptionsDlg", true);
//   dlg.doc = &doc;
//   if (runDialogOver(dlg, this).accepted()) use(dlg.m_ReferenceVolume->value());

#include "preprocessing/dialogs/preprocessing_option_forms.h"

class CerebrixZnDoc;

class MotionCorrectionOptionsDlg : public MotionCorrectionOptionsDlgBase
{
    Q_OBJECT

public:
    explicit MotionCorrectionOptionsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                        Qt::WindowFlags flags = Qt::WindowFlags());

    CerebrixZnDoc* doc = nullptr;   // the project being preprocessed; its header probe is used

public slots:
    void browseTargetFMR();
    void checkTargetFMR();
    void browseT1FMR();
    void enableT1FMRAlignment();
    void checkMakeRefT1FMR();
};
