/*
 * Writes each control of the tensor dialog straight into the 3D view it follows and then asks that
 * view to redraw. The settings live in the view's fibre store, its scene and its current mesh, and
 * the dialog keeps no copy beyond its widgets. Until a view is set, or once it has been destroyed,
 * the slots that write settings do nothing. Changes to the threshold or the slice restriction also
 * mark the tensor lines as no longer valid.
 */
#include "emeg/fibres/tensor_visualization_dlg.h"

#include "emeg/fibres/fiber_store.h"
#include "surface/view/cxzn_opengl_view.h"
#include "ui_tensor_visualization_dlg.h"

TensorVisualizationDlg::TensorVisualizationDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool), m_ui(std::make_unique<Ui::TensorVisualizationDlg>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("TensorVisualizationDlg"));
    setMinimumSize(minimumSizeHint());
    Ui::TensorVisualizationDlg& u = *m_ui;
    // The check boxes use clicked, which setChecked from code does not emit. The spin boxes use
    // valueChanged, which setValue does emit, so filling them from code also writes to the view.
    connect(u.ShowCurrentMeshOp, &QCheckBox::clicked, this, &TensorVisualizationDlg::showCurrentMesh);
    connect(u.ShowTensorsOp, &QCheckBox::clicked, this, &TensorVisualizationDlg::showTensors);
    connect(u.PerspectiveViewingOp, &QCheckBox::clicked, this, &TensorVisualizationDlg::switchPerspectiveViewing);
    connect(u.FAThresholdSpBx, &QDoubleSpinBox::valueChanged, this, &TensorVisualizationDlg::changeFAThreshold);
    connect(u.ShowOnlyCloseToSliceOp, &QCheckBox::clicked, this, &TensorVisualizationDlg::showCloseToSlice);
    connect(u.DistanceToSliceSpBx, &QDoubleSpinBox::valueChanged, this,
            &TensorVisualizationDlg::changeDistanceToSlice);
}

// Defined here because the unique_ptr needs the complete form class to delete it, and the header
// only declares that class.
TensorVisualizationDlg::~TensorVisualizationDlg() = default;

// Stores the pointer only: the widgets keep their values and nothing is written to the new view
// until a control changes.
void TensorVisualizationDlg::setView(CXZNOpenGLView* view)
{
    m_view = view;
}

void TensorVisualizationDlg::showTensors()
{
    if (!m_view)
        return;
    // A plain switch that leaves tensorLinesValid alone, as it does not alter which glyphs
    // qualify.
    m_view->fibers().tensorsVisible = m_ui->ShowTensorsOp->isChecked();
    m_view->refreshWindow();
}

void TensorVisualizationDlg::showCurrentMesh()
{
    if (!m_view)
        return;
    // A view may have no current mesh; the click then changes nothing and no redraw is asked for.
    if (SurfaceMesh* mesh = m_view->scene().current()) {
        mesh->visible = m_ui->ShowCurrentMeshOp->isChecked();
        m_view->refreshWindow();
    }
}

void TensorVisualizationDlg::switchPerspectiveViewing()
{
    if (!m_view)
        return;
    // Every frame builds its projection from the view's values.
    m_view->scene().view.perspectiveProjection = m_ui->PerspectiveViewingOp->isChecked();
    m_view->updateViewpointDlg();
    m_view->refreshWindow();
}

void TensorVisualizationDlg::changeFAThreshold(double)
{
    if (!m_view)
        return;
    FiberStore& store = m_view->fibers();
    store.tensorFAThreshold = float(m_ui->FAThresholdSpBx->value());
    // Cleared before the redraw is requested, so that no frame takes lines made for the old
    // threshold as valid.
    store.tensorLinesValid = false;
    m_view->refreshWindow();
}

void TensorVisualizationDlg::showCloseToSlice()
{
    if (!m_view)
        return;
    FiberStore& store = m_view->fibers();
    store.tensorNearSlicesOnly = m_ui->ShowOnlyCloseToSliceOp->isChecked();
    store.tensorLinesValid = false;
    m_view->refreshWindow();
}

void TensorVisualizationDlg::changeDistanceToSlice(double)
{
    if (!m_view)
        return;
    FiberStore& store = m_view->fibers();
    // Stored even while the slice restriction is off, so the distance is in place when the box
    // gets ticked.
    store.tensorSliceDistance = float(m_ui->DistanceToSliceSpBx->value());
    store.tensorLinesValid = false;
    m_view->refreshWindow();
}

void TensorVisualizationDlg::slotClose()
{
    hide();
}
