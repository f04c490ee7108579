#pragma once
// The global mesh transformation dialog (the current mesh's display origin
// and rotation; the vertices stay where they are) and the transformation
// matrix window of the mesh transformation dialog.
//
//   runSurfWindMeshTransformations(mainWindow, meshPlacementOf(mesh), apply);
//   showTransformationMatrix(this, meshRotationMatrix(order, rx, ry, rz, backward));

#include "foundation/form_dialog_base.h"
#include "surface/scene/mesh_dialog_values.h"
#include "ui_surf_wind_mesh_transformations_dlg_base.h"
#include "ui_transformation_matrix_dlg_base.h"

#include <functional>

class SurfWindMeshTransformationsDlgBase : public FormDialog<Ui::SurfWindMeshTransformationsDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class SurfWindMeshTransformationsDlg : public SurfWindMeshTransformationsDlgBase
{
    Q_OBJECT
public:
    SurfWindMeshTransformationsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                   Qt::WindowFlags flags = Qt::WindowFlags());

    // Writes the values into the view's current mesh and redraws; none: Apply does nothing.
    std::function<void(const MeshPlacementValues&)> apply;

    // Fills the six spin boxes without applying anything (values outside a
    // box's range show clipped).
    void setValues(const MeshPlacementValues& values);
    MeshPlacementValues values() const;

public slots:
    void slotApply();
};

// Runs the dialog; every change of a box and Apply hand all six values to `apply`.
void runSurfWindMeshTransformations(QWidget* parent, const MeshPlacementValues& values,
                                    const std::function<void(const MeshPlacementValues&)>& apply);

class TransformationMatrixDlgBase : public FormDialog<Ui::TransformationMatrixDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class TransformationMatrixDlg : public TransformationMatrixDlgBase
{
    Q_OBJECT
public:
    TransformationMatrixDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                            Qt::WindowFlags flags = Qt::WindowFlags());

    // Shows the sixteen elements in storage order, four per row, 4 decimals;
    // "Decompose" fills translation, rotation and scale of this matrix.
    void setMatrix(const C3dMatrix& matrix);

private:
    C3dMatrix m_matrix;
};

// Shows the matrix modally; nothing typed into the window is read back.
void showTransformationMatrix(QWidget* parent, const C3dMatrix& matrix);
