/*
 * Fills the view's option dialogs from plain value structs, runs them and carries the results
 * back. Each run function sets the controls, waits in runDialogOver and reads the controls only if
 * the dialog was accepted. Lighting and projection results are applied to the caller's
 * ViewingParams here, while axes, simplification and triangle strips return an optional that is
 * empty after Cancel. The strip dialog also acts while it is open: its buttons call the caller's
 * callbacks directly, and Cancel doesn't take that back.
 */
#include "surface/mesh/dialogs/view_option_dlgs.h"

#include "foundation/feedback.h"
#include "surface/mesh/mesh_decimation.h"
#include "foundation/dialog_watch.h"

#include <algorithm>
#include <memory>

namespace {
// Locks the dialog at the larger of its size hint and its adjusted size, taken separately for
// width and height: a hint of 300x200 and a size of 320x180 give 320x200. The hint counts because
// adjustSize limits a window to a part of the screen. It has to run after the controls exist,
// hence the calls from the constructor bodies.
void fixToNaturalSize(QDialog* d)
{
    d->adjustSize();
    d->setFixedSize(d->sizeHint().expandedTo(d->size()));
}
}  // namespace

LightingOptionsDlg::LightingOptionsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : LightingOptionsDlgBase(parent, name, modal, flags)
{
    fixToNaturalSize(this);
}

void LightingOptionsDlg::setValues(const LightingValues& v)
{
    m_Light1On->setChecked(v.light1On);
    m_Light2On->setChecked(v.light2On);
    m_MoveLightsWithViewpoint->setChecked(v.moveLightsWithViewpoint);
    // Indexed as [light][component], like position and diffuse in the values: l = 1, c = 2 reaches
    // m_Light2PosZ and m_Light2DiffuseB.
    QLineEdit* pos[2][3] = {{m_Light1PosX, m_Light1PosY, m_Light1PosZ}, {m_Light2PosX, m_Light2PosY, m_Light2PosZ}};
    QLineEdit* dif[2][3] = {{m_Light1DiffuseR, m_Light1DiffuseG, m_Light1DiffuseB},
                            {m_Light2DiffuseR, m_Light2DiffuseG, m_Light2DiffuseB}};
    for (size_t l = 0; l < 2; ++l)
        for (size_t c = 0; c < 3; ++c) {
            // The numbers travel as text in both directions; this dialog neither parses nor checks
            // them.
            pos[l][c]->setText(v.position[l][c]);
            dif[l][c]->setText(v.diffuse[l][c]);
        }
}

LightingValues LightingOptionsDlg::values() const
{
    LightingValues v;
    v.light1On = m_Light1On->isChecked();
    v.light2On = m_Light2On->isChecked();
    v.moveLightsWithViewpoint = m_MoveLightsWithViewpoint->isChecked();
    // These tables must keep the order of those in setValues, or an unchanged dialog would return
    // its fields swapped after OK.
    const QLineEdit* pos[2][3] = {{m_Light1PosX, m_Light1PosY, m_Light1PosZ},
                                  {m_Light2PosX, m_Light2PosY, m_Light2PosZ}};
    const QLineEdit* dif[2][3] = {{m_Light1DiffuseR, m_Light1DiffuseG, m_Light1DiffuseB},
                                  {m_Light2DiffuseR, m_Light2DiffuseG, m_Light2DiffuseB}};
    for (size_t l = 0; l < 2; ++l)
        for (size_t c = 0; c < 3; ++c) {
            v.position[l][c] = pos[l][c]->text();
            v.diffuse[l][c] = dif[l][c]->text();
        }
    return v;
}

ProjectionOptionsDlg::ProjectionOptionsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ProjectionOptionsDlgBase(parent, name, modal, flags)
{
    // The two radio buttons sit in one group box but follow each other by hand.
    m_PerspectiveProjection->setAutoExclusive(false);
    m_OrthographicProjection->setAutoExclusive(false);
    // Connected to clicked, not toggled, so the setChecked calls in setValues and in the two slots
    // don't start a slot.
    connect(m_PerspectiveProjection, &QRadioButton::clicked, this, &ProjectionOptionsDlg::slotPerspectiveProjection);
    connect(m_OrthographicProjection, &QRadioButton::clicked, this, &ProjectionOptionsDlg::slotOrthographicProjection);
    fixToNaturalSize(this);
}

void ProjectionOptionsDlg::slotPerspectiveProjection()
{
    // Without auto-exclusivity a click on the checked button clears it. Copying the opposite state
    // to the partner keeps exactly one checked: clicking a checked perspective button switches to
    // orthographic.
    m_OrthographicProjection->setChecked(!m_PerspectiveProjection->isChecked());
}

void ProjectionOptionsDlg::slotOrthographicProjection()
{
    m_PerspectiveProjection->setChecked(!m_OrthographicProjection->isChecked());
}

void ProjectionOptionsDlg::setValues(const ProjectionValues& v)
{
    // Both buttons are set by hand, as checking one doesn't clear the other here. values() relies
    // on this and reads only the perspective button.
    m_PerspectiveProjection->setChecked(v.perspective);
    m_OrthographicProjection->setChecked(!v.perspective);
    m_PerspectiveFoV->setText(v.fieldOfView);
    m_FrustumNear->setText(v.nearPlane);
    m_FrustumFar->setText(v.farPlane);
    m_OrthoRange->setText(v.orthoRange);
}

ProjectionValues ProjectionOptionsDlg::values() const
{
    ProjectionValues v;
    v.perspective = m_PerspectiveProjection->isChecked();
    v.fieldOfView = m_PerspectiveFoV->text();
    v.nearPlane = m_FrustumNear->text();
    v.farPlane = m_FrustumFar->text();
    v.orthoRange = m_OrthoRange->text();
    return v;
}

SurfWindowAxesDlg::SurfWindowAxesDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AxesDlgBase(parent, name, modal, flags)
{
    fixToNaturalSize(this);
}

void SurfWindowAxesDlg::setValues(const AxesValues& v)
{
    m_ShowOpenGLAxes->setChecked(v.showOpenGLAxes);
    m_Show3DAxes->setChecked(v.showTalAxes);
    m_3DAxesLength->setText(v.length);
    m_ShowTALGrid->setChecked(v.showGrid);
    TalGridThicknessEd->setText(v.gridThickness);
    // The spin boxes clamp to their own ranges, so a colour part outside them comes back from
    // values() changed.
    TalColRSpBx->setValue(v.gridRed);
    TalColGSpBx->setValue(v.gridGreen);
    TalColBSpBx->setValue(v.gridBlue);
}

AxesValues SurfWindowAxesDlg::values() const
{
    AxesValues v;
    v.showOpenGLAxes = m_ShowOpenGLAxes->isChecked();
    v.showTalAxes = m_Show3DAxes->isChecked();
    v.length = m_3DAxesLength->text();
    v.showGrid = m_ShowTALGrid->isChecked();
    v.gridThickness = TalGridThicknessEd->text();
    v.gridRed = TalColRSpBx->value();
    v.gridGreen = TalColGSpBx->value();
    v.gridBlue = TalColBSpBx->value();
    return v;
}

MeshSimplificationDlg::MeshSimplificationDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    connect(GoBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // valueChanged also fires for changes made by code, so setRange and setValue in
    // runMeshSimplification can rewrite the name too.
    connect(NrOfVerticesOfDecimatedMeshSpBx, &QSpinBox::valueChanged, this,
            &MeshSimplificationDlg::updateSuggestedName);
}

void MeshSimplificationDlg::updateSuggestedName(int nr_new_vertices)
{
    // The new suggestion is built from the name now in the field, so a name the user has typed is
    // the starting point for the next one.
    DecimatedMeshNameEd->setText(suggestedDecimatedName(DecimatedMeshNameEd->text(), nr_new_vertices));
}

bool runLightingOptions(QWidget* parent, ViewingParams& view, bool& moveLightsWithViewpoint,
                        const std::function<void()>& redraw)
{
    auto dlg = std::make_unique<LightingOptionsDlg>(parent, "LightingOptionsDlg", true);
    dlg->setValues(lightingValuesOf(view, moveLightsWithViewpoint));
    // Blocks until the dialog closes; view and moveLightsWithViewpoint are references and must
    // outlive it.
    const bool ok = runDialogOver(*dlg, parent).accepted();   // the opener's watch holds the view
    if (ok)
        applyLightingValues(dlg->values(), view, moveLightsWithViewpoint);
    // The values have been read by now. Destroying the dialog first lets the redraw run without
    // it.
    dlg.reset();
    if (redraw)
        redraw();
    return ok;
}

bool runProjectionOptions(QWidget* parent, ViewingParams& view, const std::function<void()>& rebuild,
                          const std::function<void()>& redraw)
{
    auto dlg = std::make_unique<ProjectionOptionsDlg>(parent, "ProjectionOptionsDlg", true);
    dlg->setValues(projectionValuesOf(view));
    if (!runDialogOver(*dlg, parent).accepted()) {
        dlg.reset();
        if (redraw)
            redraw();
        return false;
    }
    // Copied out because the dialog is destroyed before the values are applied; a refusal message
    // then appears over the parent alone.
    const ProjectionValues values = dlg->values();
    dlg.reset();
    QString why;
    // A refusal only shows its reason. The rebuild still runs and the result is still true, so
    // true means OK was pressed, not that each value was accepted.
    if (!applyProjectionValues(values, view, why))
        showQtMessageBox(why, parent);
    if (rebuild)
        rebuild();
    return true;
}

std::optional<AxesValues> runAxesOptions(QWidget* parent, int axesMode, float axesLength, bool showGrid)
{
    // Nothing is stored or redrawn here; the caller does both with the returned values.
    SurfWindowAxesDlg dlg(parent, "SurfWindowAxesDlg", true);
    dlg.setValues(axesValuesOf(axesMode, axesLength, showGrid));
    if (!runDialogOver(dlg, parent).accepted())
        return std::nullopt;
    return dlg.values();
}

std::optional<SimplificationChoice> runMeshSimplification(QWidget* parent, int nrOfVertices, int nrOfTriangles,
                                                          const QString& meshFileName)
{
    // This check keeps the range below from being empty. With kMinDecimatedVertices + 1 vertices,
    // the only target left is kMinDecimatedVertices.
    if (nrOfVertices <= kMinDecimatedVertices) {
        showQtMessageBox(QStringLiteral("The mesh has %1 vertices; a mesh needs more than %2 to be simplified.")
                             .arg(nrOfVertices)
                             .arg(kMinDecimatedVertices),
                         parent);
        return std::nullopt;
    }
    MeshSimplificationDlg dlg(parent);
    dlg.setObjectName(QStringLiteral("MeshSimplificationDlg"));
    dlg.NrOfVerticesEd->setText(QString::number(nrOfVertices));
    dlg.NrOfTrianglesEd->setText(QString::number(nrOfTriangles));
    dlg.NrOfVerticesOfDecimatedMeshSpBx->setRange(kMinDecimatedVertices, nrOfVertices - 1);
    // std::clamp needs its lower bound not above its upper one, which the early return has
    // ensured. The upper bound is one less than the present count, so the result always loses at
    // least one vertex.
    const int target = std::clamp(proposedDecimationTarget(nrOfVertices), kMinDecimatedVertices, nrOfVertices - 1);
    dlg.NrOfVerticesOfDecimatedMeshSpBx->setValue(target);
    // Set after the range and the value, because their valueChanged signals rewrite this field;
    // the name derived from the mesh file has to come last.
    dlg.DecimatedMeshNameEd->setText(decimatedMeshName(meshFileName, target));
    dlg.EdgeLengthCostOp->setChecked(true);
    if (!runDialogOver(dlg, parent).accepted())
        return std::nullopt;
    SimplificationChoice c;
    c.target = dlg.NrOfVerticesOfDecimatedMeshSpBx->value();
    // One flag is enough for the two cost choices: it stays false while the preset edge length
    // cost is selected.
    c.byShapeChange = dlg.GeometryChangeCostOp->isChecked();
    c.fileName = dlg.DecimatedMeshNameEd->text();
    return c;
}

TriangleStripDlg::TriangleStripDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : TriangleStripDlgBase(parent, name, modal, flags)
{
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(CreateStripBtn, &QPushButton::clicked, this, &TriangleStripDlg::slotCreateTriangleStrip);
    connect(DeleteStripBtn, &QPushButton::clicked, this, &TriangleStripDlg::slotDeleteTriangleStrip);
}

void TriangleStripDlg::slotCreateTriangleStrip()
{
    // The callback runs inside the click, before the check box changes. Afterwards the box is
    // enabled and checked, so a following OK returns true.
    if (createStrip)
        createStrip();
    m_UseTriangleStrip->setEnabled(true);
    m_UseTriangleStrip->setChecked(true);
}

void TriangleStripDlg::slotDeleteTriangleStrip()
{
    if (deleteStrip)
        deleteStrip();
    // Clearing the box matters as well as disabling it: a disabled check box keeps its state, and
    // runTriangleStripDlg returns that state after OK.
    m_UseTriangleStrip->setChecked(false);
    m_UseTriangleStrip->setEnabled(false);
}

// Test the result for a value before using it: an optional holding false means OK with strips off
// and is still true in a condition. After an empty result the strips may have been built or
// deleted all the same.
std::optional<bool> runTriangleStripDlg(QWidget* parent, bool hasStrips, bool useStrips,
                                        const std::function<void()>& createStrip,
                                        const std::function<void()>& deleteStrip)
{
    TriangleStripDlg dlg(parent, "TriangleStripDlg", true);
    dlg.createStrip = createStrip;
    dlg.deleteStrip = deleteStrip;
    // useStrips counts only if strips exist: hasStrips false with useStrips true shows a cleared,
    // disabled box, and OK then returns false.
    dlg.m_UseTriangleStrip->setChecked(hasStrips && useStrips);
    dlg.m_UseTriangleStrip->setEnabled(hasStrips);
    if (!runDialogOver(dlg, parent).accepted())
        return std::nullopt;
    return dlg.m_UseTriangleStrip->isChecked();
}
