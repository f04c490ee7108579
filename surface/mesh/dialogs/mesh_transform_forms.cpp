/*
 * Holds two small modal windows, one that edits a mesh placement live and one that displays a
 * matrix. The placement dialog sends all six values through its apply callback on each box change,
 * so its effect does not wait for closing. The matrix window works from its own copy, which
 * setMatrix stores and the decompose button reads later.
 */
#include "surface/mesh/dialogs/mesh_transform_forms.h"

#include "surface/scene/scene_option_values.h"
#include "foundation/dialog_watch.h"

#include <memory>

SurfWindMeshTransformationsDlg::SurfWindMeshTransformationsDlg(QWidget* parent, const char* name, bool modal,
                                                               Qt::WindowFlags flags)
    : SurfWindMeshTransformationsDlgBase(parent, name, modal, flags)
{
    connect(ApplyBtn, &QPushButton::clicked, this, &SurfWindMeshTransformationsDlg::slotApply);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The boxes share the Apply button's slot; Qt drops the signal's int argument because the slot
    // takes none.
    for (QSpinBox* box : {TranslationXSpBx, TranslationYSpBx, TranslationZSpBx, RotationXSpBx, RotationYSpBx,
                          RotationZSpBx})
        connect(box, &QSpinBox::valueChanged, this, &SurfWindMeshTransformationsDlg::slotApply);
}

// Filling the boxes silently keeps slotApply from running with some boxes new and others still
// old.
void SurfWindMeshTransformationsDlg::setValues(const MeshPlacementValues& v)
{
    QSpinBox* origin[3] = {TranslationXSpBx, TranslationYSpBx, TranslationZSpBx};
    QSpinBox* rotation[3] = {RotationXSpBx, RotationYSpBx, RotationZSpBx};
    for (size_t i = 0; i < 3; ++i) {
        setValueSilently(origin[i], v.origin[i]);
        setValueSilently(rotation[i], v.rotation[i]);
    }
}

MeshPlacementValues SurfWindMeshTransformationsDlg::values() const
{
    MeshPlacementValues v;
    v.origin = {TranslationXSpBx->value(), TranslationYSpBx->value(), TranslationZSpBx->value()};
    v.rotation = {RotationXSpBx->value(), RotationYSpBx->value(), RotationZSpBx->value()};
    return v;
}

// Reads all six boxes afresh, whichever one changed, so the callback receives a complete
// placement.
void SurfWindMeshTransformationsDlg::slotApply()
{
    if (apply)
        apply(values());
}

// The dialog result is ignored because changes have already gone through apply. Close rejects the
// dialog but does not take them back. Opening it applies nothing, since setValues is silent.
void runSurfWindMeshTransformations(QWidget* parent, const MeshPlacementValues& values,
                                    const std::function<void(const MeshPlacementValues&)>& apply)
{
    auto dlg = std::make_unique<SurfWindMeshTransformationsDlg>(parent, "SurfWindMeshTransformationsDlg", true);
    dlg->apply = apply;
    dlg->setValues(values);
    (void)runDialogOver(*dlg, parent);   // `apply` checks its own view
}

TransformationMatrixDlg::TransformationMatrixDlg(QWidget* parent, const char* name, bool modal,
                                                 Qt::WindowFlags flags)
    : TransformationMatrixDlgBase(parent, name, modal, flags)
{
    adjustSize();
    setFixedSize(sizeHint().expandedTo(size()));
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    // m_matrix is read at the moment of the click, so the decomposition follows the last setMatrix
    // call and not any text in the sixteen fields.
    connect(DecomposeMatrixBtn, &QPushButton::clicked, this, [this] {
        const MatrixDecompositionTexts t = matrixDecompositionTexts(m_matrix);
        // The rows are translation, rotation and scale; the columns are x, y and z.
        QLineEdit* fields[3][3] = {{m_RealShiftSurfX, m_RealShiftSurfY, m_RealShiftSurfZ},
                                   {m_RealRotSurfX, m_RealRotSurfY, m_RealRotSurfZ},
                                   {m_RealScaleSurfX, m_RealScaleSurfY, m_RealScaleSurfZ}};
        for (size_t i = 0; i < 3; ++i) {
            fields[0][i]->setText(t.translation[i]);
            fields[1][i]->setText(t.rotation[i]);
            fields[2][i]->setText(t.scale[i]);
        }
    });
    CloseBtn->setFocus();
}

void TransformationMatrixDlg::setMatrix(const C3dMatrix& matrix)
{
    m_matrix = matrix;
    // The field order must match matrixTexts: text 0 goes to m11, text 4 to m21 and text 15 to
    // m44.
    QLineEdit* fields[16] = {m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44};
    const std::array<QString, 16> texts = matrixTexts(matrix);
    for (size_t i = 0; i < 16; ++i)
        fields[i]->setText(texts[i]);
}

void showTransformationMatrix(QWidget* parent, const C3dMatrix& matrix)
{
    auto dlg = std::make_unique<TransformationMatrixDlg>(parent, "TransformationMatrixDlg", true);
    dlg->setMatrix(matrix);
    (void)runDialogHoldingNothing(*dlg);   // shows a copy of the matrix
}
