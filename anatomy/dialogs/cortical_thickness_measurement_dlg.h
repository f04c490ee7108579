#pragma once
// The modal dialog that starts the volume thickness measurement of an
// anatomical document: the segmented VMR, the interpolation along the paths
// and the name of the map file. It computes nothing: "GO" accepts, and the
// main window's command reads the two choices.
//
//   CorticalThicknessMeasurementDlg dlg(this);
//   dlg.setDocument(doc); dlg.initDlg();
//   if (runDialogOver(dlg, doc).accepted()) run(dlg.TrilinearIntegrationOp->isChecked(), ...);

#include "ui_cortical_thickness_measurement_dlg.h"

#include <QDialog>
#include <QPointer>

class CerebrixZnDoc;

class CorticalThicknessMeasurementDlg : public QDialog, public Ui::CorticalThicknessMeasurementDlg
{
    Q_OBJECT

public:
    explicit CorticalThicknessMeasurementDlg(QWidget* parent = nullptr);
    ~CorticalThicknessMeasurementDlg() override;

    void setDocument(CerebrixZnDoc* doc);
    // Trilinear checked, the VMR's name shown, the map file proposed.
    void initDlg();
    // The VMR's name without folder and extension, then "_Thickness.vmp"
    // (an empty name stands for the document's file).
    void recommendResultingVMPFileName(QString name);

public slots:
    void computeCortexThickness();
    void clickedNearestNeighborInterpolation();
    void clickedTrilinearInterpolation();

private:
    QPointer<CerebrixZnDoc> m_Doc;
};
