#pragma once
// The option windows for applying a stored transformation to the anatomical
// volume (VMR) or to the volume maps (VMP). They hold no data: the caller
// presets them from a SpatialTransformationChoice, runs them modally and reads
// the choice back after OK.
//
//   SpatialTransformationOfVMRDlg dlg(mainWindow, "SpatialTransformationOfVMRDlg", true);
//   dlg.setChoice(presetSpatialTransformationChoice(doc, doc.FramingCubeDim, hasSecondary, false, proposed));
//   if (dlg.exec() == QDialog::Accepted) out = readBackSpatialTransformationChoice(dlg.choice(), false, doc);

#include "spatial/dialogs/anatomical_form_base.h"
#include "spatial/spatial_transformation_options.h"
#include "ui_spatial_transformation_of_vmps_dlg_base.h"
#include "ui_spatial_transformation_of_vmr_dlg_base.h"

class SpatialTransformationOfVMRDlgBase : public AnatomicalFormDlgBase, public Ui::SpatialTransformationOfVMRDlgBase
{
    Q_OBJECT

public:
    SpatialTransformationOfVMRDlgBase(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                      Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void retranslateForm() override { retranslateUi(this); }
};

class SpatialTransformationOfVMPsDlgBase : public AnatomicalFormDlgBase, public Ui::SpatialTransformationOfVMPsDlgBase
{
    Q_OBJECT

public:
    SpatialTransformationOfVMPsDlgBase(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                       Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void retranslateForm() override { retranslateUi(this); }
};

class SpatialTransformationOfVMRDlg : public SpatialTransformationOfVMRDlgBase
{
    Q_OBJECT

public:
    SpatialTransformationOfVMRDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                  Qt::WindowFlags flags = Qt::WindowFlags());

    void setChoice(const SpatialTransformationChoice& choice);
    SpatialTransformationChoice choice() const;

public slots:
    void browseResultingVMRFolder();
    void clickedTrilinearInterpolation();
    void clickedCubicSplineInterpolation();
    void clickedSincInterpolation();
    void clickedNearestNeighborInterpolation();
    void clickedPrimaryVolFwd();
    void clickedPrimaryVolBwd();
    void clickedSecondaryVolFwd();
    void clickedSecondaryVolBwd();
    void clickedCubeDim256();
    void clickedCubeDim384();
    void clickedCubeDim512();
    void clickedCubeDim1024();
};

class SpatialTransformationOfVMPsDlg : public SpatialTransformationOfVMPsDlgBase
{
    Q_OBJECT

public:
    SpatialTransformationOfVMPsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                   Qt::WindowFlags flags = Qt::WindowFlags());

    void setChoice(const SpatialTransformationChoice& choice);
    SpatialTransformationChoice choice() const;

public slots:
    void browseResultingVMRFolder();
    void clickedTrilinearInterpolation();
    void clickedCubicSplineInterpolation();
    void clickedSincInterpolation();
    void clickedNearestNeighborInterpolation();
    void clickedApplyFwd();
    void clickedApplyBwd();
    void clickedCubeDim256();
    void clickedCubeDim384();
    void clickedCubeDim512();
    void clickedCubeDim1024();
};
