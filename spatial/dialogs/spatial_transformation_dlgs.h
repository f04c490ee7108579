#pragma once
// The option windows for applying a stored transformation to the anatomical
// volume (VMR) or to the volume maps (VMP). They hold no data: the caller
// presets them from a SpatialTransformationChoice, runs them modally and reads
// the choice back after OK.
//
//   SpatialTransformationOfVMRDlg dlg(mainWindow, "SpatialTransformationOfVMRDlg", true);
//   dlg.setChoice(presetSpatialTransformationChoice(doc, doc.FramingCubeDim, hasSecondary, false, proposed));
//   if (runDialogOver(dlg, doc).accepted()) out = readBackSpatialTransformationChoice(dlg.choice(), false, doc);

#include "spatial/dialogs/anatomical_form_base.h"
#include "spatial/spatial_transformation_options.h"
#include "ui_spatial_transformation_of_vmps_dlg_base.h"
#include "ui_spatial_transformation_of_vmr_dlg_base.h"

// What both windows hold under the same names: interpolation and sinc radius,
// framing cube, result folder and name, and the OK, cancel and browse buttons.
class SpatialTransformationDlgCommon : public AnatomicalFormDlgBase
{
    Q_OBJECT

public:
    using AnatomicalFormDlgBase::AnatomicalFormDlgBase;

public slots:
    void browseResultingVMRFolder();
    void clickedTrilinearInterpolation();
    void clickedCubicSplineInterpolation();
    void clickedSincInterpolation();
    void clickedNearestNeighborInterpolation();
    void clickedCubeDim256();
    void clickedCubeDim384();
    void clickedCubeDim512();
    void clickedCubeDim1024();

protected:
    struct Shared {
        QRadioButton* nearest = nullptr;
        QRadioButton* trilinear = nullptr;
        QRadioButton* cubicSpline = nullptr;
        QRadioButton* sinc = nullptr;
        QRadioButton* cube256 = nullptr;
        QRadioButton* cube384 = nullptr;
        QRadioButton* cube512 = nullptr;
        QRadioButton* cube1024 = nullptr;
        QSpinBox* sincRadius = nullptr;
        QLineEdit* folder = nullptr;
        QLineEdit* fileName = nullptr;
    };
    // Takes the form's shared widgets and connects their buttons (after setupUi).
    template <class Form>
    void takeShared(Form* f)
    {
        bindShared({f->m_NearestNeighborInterpolation, f->m_TrilinearInterpolation, f->m_CubicSplineInterpolation,
                    f->m_SincInterpolation, f->CubeDim256Op, f->CubeDim384Op, f->CubeDim512Op, f->CubeDim1024Op,
                    f->m_SincInterpolationR, f->m_ResultingFolder, f->m_ResultingFileName},
                   f->GoBtn, f->CancelBtn, f->BrowseResultingFolderBtn);
    }
    void setShared(const SpatialTransformationChoice& c);
    SpatialTransformationChoice sharedChoice() const;

private:
    void bindShared(const Shared& shared, QPushButton* go, QPushButton* cancel, QPushButton* browse);
    void setInterpolation(TransformInterpolation interpolation);
    void setCube(int size);

    Shared m_shared;
};

class SpatialTransformationOfVMRDlgBase : public SpatialTransformationDlgCommon,
                                          public Ui::SpatialTransformationOfVMRDlgBase
{
    Q_OBJECT

public:
    SpatialTransformationOfVMRDlgBase(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                      Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void retranslateForm() override { retranslateUi(this); }
};

class SpatialTransformationOfVMPsDlgBase : public SpatialTransformationDlgCommon,
                                           public Ui::SpatialTransformationOfVMPsDlgBase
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
    void clickedPrimaryVolFwd();
    void clickedPrimaryVolBwd();
    void clickedSecondaryVolFwd();
    void clickedSecondaryVolBwd();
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
    void clickedApplyFwd();
    void clickedApplyBwd();
};
