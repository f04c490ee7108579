#pragma once
// The small dialogs of a coregistration: the blending options of the
// two-volume display, the choice of approach and result file of a VMR-VMR
// coregistration, and the read-only view of one 4 x 4 matrix. The run...
// functions are what their openers do around them.
//
//   if (runCoregistrationTabOptions(toolsWindow, doc)) applyDisplaySettings();
//   showTransformationMatrixInfo(this, doc.initialAlignmentMatrix);

#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/form_dialog_base.h"
#include "ui_coregistration_tab_options_dlg.h"
#include "ui_transformation_matrix_info_dlg_base.h"
#include "ui_vmr_vmr_coregistration_options_dlg_base.h"

#include <functional>

class CerebrixZnDoc;

class CoregistrationTabOptionsDlg : public QDialog, public Ui::CoregistrationTabOptionsDlg
{
    Q_OBJECT

public:
    explicit CoregistrationTabOptionsDlg(QWidget* parent);
    ~CoregistrationTabOptionsDlg() override;

    void setDocument(CerebrixZnDoc* doc) { m_doc = doc; }
    // The four boxes from the document, and back into it.
    void setDocValues();
    void writeBack() const;

public slots:
    void changedLowEdgeThreshold();
    void changedHighEdgeThreshold();
    void changedMosaicSize();

private:
    CerebrixZnDoc* m_doc = nullptr;
};

class VMRVMRCoregistrationOptionsDlgBase : public FormDialog<Ui::VMRVMRCoregistrationOptionsDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class VMRVMRCoregistrationOptionsDlg : public VMRVMRCoregistrationOptionsDlgBase
{
    Q_OBJECT

public:
    explicit VMRVMRCoregistrationOptionsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                            Qt::WindowFlags flags = Qt::WindowFlags());
    ~VMRVMRCoregistrationOptionsDlg() override;

public slots:
    virtual void clickedMultiScaleIntensityApproach();
    virtual void clickedPointMatchingApproach();
};

class TransformationMatrixInfoDlgBase : public FormDialog<Ui::TransformationMatrixInfoDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class TransformationMatrixInfoDlg : public TransformationMatrixInfoDlgBase
{
    Q_OBJECT

public:
    explicit TransformationMatrixInfoDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                         Qt::WindowFlags flags = Qt::WindowFlags());
    ~TransformationMatrixInfoDlg() override;
};

// The matrix view, modal over parent, deleted when closed.
void showTransformationMatrixInfo(QWidget* parent, const C3dMatrix& m);

// The volume tools' options command: presets the four boxes, runs the dialog
// and on OK copies them into the document. True when accepted (the caller
// then applies its display settings again).
bool runCoregistrationTabOptions(QWidget* parent, CerebrixZnDoc& doc);

// The volume tools' VMR-VMR coregistration (only with a secondary volume):
// asks for the approach and the TRF name, runs beforeFit (the caller's
// display switch) once accepted, then point matching or the intensity
// registration, and saves the result. False when cancelled, without a
// secondary volume or when the fit or registration failed (nothing saved).
bool runVMRVMRCoregistration(QWidget* parent, CerebrixZnDoc& doc, const std::function<void()>& beforeFit = {});
