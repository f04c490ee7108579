/*
 * Moves settings between the dialogs' controls and the current mesh or its scene, and holds the
 * view's slots that open these dialogs. The two modal ones follow one path: fill from the mesh,
 * run under a watch, apply on acceptance, mark the display list stale, redraw. The watch must be
 * asked first after the run, since the view may have gone meanwhile. The scene overview is instead
 * one modeless window shared by the views; its check boxes act at once, so code that fills the
 * table blocks its signals.
 */
#include "surface/view/surface_view_dialogs.h"

#include "app/cerebrix_zn.h"
#include "app/surface_commands.h"
#include "app/workspace_zn.h"
#include "foundation/color_chooser.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"
#include "foundation/dialog_watch.h"

#include <QColorDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QPixmap>
#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

// ---- Render quality ----

RenderQualityDlg::RenderQualityDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    adjustSize();
}

void RenderQualityDlg::fillFrom(const SurfaceMesh& mesh, const SurfaceScene& scene)
{
    // The mode is a style from 1 to 4, plus 100 when alpha values are used. So 103 gives 103 % 100
    // = 3, flat, and the test for 101 or more ticks the alpha box. An unknown style shows as
    // Gouraud.
    switch (mesh.renderMode % 100) {
    case 2: m_Wireframe->setChecked(true); break;
    case 3: m_Flat->setChecked(true); break;
    case 4: m_Points->setChecked(true); break;
    default: m_Gouraud->setChecked(true); break;
    }
    m_UseAlphaValues->setChecked(mesh.renderMode >= 101);
    m_BackFaceCulling->setChecked(scene.view.cullBackFaces);
    m_UseFog->setChecked(scene.render.fogEnabled);
    m_RedGreenStereo->setChecked(scene.render.redGreenStereo);
    m_FogStart->setValue(int(scene.render.fogStart));
    m_FogEnd->setValue(int(scene.render.fogEnd));
    if (scene.render.transparencyDestFactor == glenum::kOneMinusSrcAlpha)
        m_DestOneMinusSAlpha->setChecked(true);
    else
        m_DestOne->setChecked(true);
    AlphaValueDSpBx->setValue(double(scene.transparencyAlpha));
}

// Reverses fillFrom: the style goes into the mesh, the rest into the scene, so the caller must
// still invalidate the display list and redraw. Flat with alpha values gives 100 + 3 = 103.
void RenderQualityDlg::applyTo(SurfaceMesh& mesh, SurfaceScene& scene) const
{
    int style = 1;
    if (m_Wireframe->isChecked())
        style = 2;
    else if (m_Flat->isChecked())
        style = 3;
    else if (m_Points->isChecked())
        style = 4;
    mesh.renderMode = (m_UseAlphaValues->isChecked() ? 100 : 0) + style;
    ViewingParams& v = scene.view;
    if (style == 3) {
        v.polygonMode = int(glenum::kFill);
        v.shadeModel = int(glenum::kFlat);
    } else if (style == 1) {
        v.polygonMode = int(glenum::kFill);
        v.shadeModel = int(glenum::kSmooth);
    } else {
        // Lines and points leave the shade model as it was, so a change from Gouraud to wireframe
        // keeps smooth shading.
        v.polygonMode = int(style == 2 ? glenum::kLine : glenum::kPoint);
    }
    SceneRenderState& s = scene.render;
    // The alpha box feeds both the mesh's mode and this scene-wide switch, so the two agree after
    // each apply.
    s.transparencyEffect = m_UseAlphaValues->isChecked();
    scene.transparencyAlpha = float(AlphaValueDSpBx->value());
    v.cullBackFaces = m_BackFaceCulling->isChecked();
    s.fogEnabled = m_UseFog->isChecked();
    s.fogStart = float(m_FogStart->value());
    s.fogEnd = float(m_FogEnd->value());
    s.redGreenStereo = m_RedGreenStereo->isChecked();
    s.transparencyDestFactor = m_DestOneMinusSAlpha->isChecked() ? glenum::kOneMinusSrcAlpha : glenum::kOne;
}

// ---- Material colours ----

MaterialColorsDlg::MaterialColorsDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
}

void MaterialColorsDlg::fillFrom(const SurfaceMesh& mesh)
{
    // Adding a half rounds to the nearest step instead of cutting off: 0.5 gives 127.5 + 0.5 =
    // 128.
    const auto byte = [](float c) { return int(c * 255.0f + 0.5f); };
    m_M1R->setValue(byte(mesh.convexColor[0]));
    m_M1G->setValue(byte(mesh.convexColor[1]));
    m_M1B->setValue(byte(mesh.convexColor[2]));
    m_M2R->setValue(byte(mesh.concaveColor[0]));
    m_M2G->setValue(byte(mesh.concaveColor[1]));
    m_M2B->setValue(byte(mesh.concaveColor[2]));
}

void MaterialColorsDlg::applyTo(SurfaceMesh& mesh) const
{
    // Maps 0 to 255 back onto 0 to 1, so 128 becomes about 0.502. A colour that lay between two
    // steps is therefore stored as the nearest step once applied, even if the user changed
    // nothing.
    const auto unit = [](int v) { return std::clamp(float(v) / 255.0f, 0.0f, 1.0f); };
    mesh.convexColor[0] = unit(m_M1R->value());
    mesh.convexColor[1] = unit(m_M1G->value());
    mesh.convexColor[2] = unit(m_M1B->value());
    mesh.concaveColor[0] = unit(m_M2R->value());
    mesh.concaveColor[1] = unit(m_M2G->value());
    mesh.concaveColor[2] = unit(m_M2B->value());
}

// Call once, after fillFrom: a second call would connect every signal twice. The spin boxes are
// not yet connected while fillFrom sets them, so the two calls at the end paint the first
// swatches.
void MaterialColorsDlg::init()
{
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    for (QSpinBox* b : {m_M1R, m_M1G, m_M1B})
        connect(b, &QSpinBox::valueChanged, this, &MaterialColorsDlg::adjustColorButton1);
    for (QSpinBox* b : {m_M2R, m_M2G, m_M2B})
        connect(b, &QSpinBox::valueChanged, this, &MaterialColorsDlg::adjustColorButton2);
    connect(Color1Btn, &QToolButton::clicked, this, &MaterialColorsDlg::slotSetColor1);
    connect(Color2Btn, &QToolButton::clicked, this, &MaterialColorsDlg::slotSetColor2);
    connect(ReadColorFromVMRBtn, &QPushButton::clicked, this, &MaterialColorsDlg::slotReadColorsFromVMR);
    adjustColorButton1();
    adjustColorButton2();
}

namespace {

// An invalid colour from the chooser leaves the spin boxes and swatch alone. Otherwise each
// setValue that changes a number also repaints the swatch through the connections of init: from
// (10, 20, 30) to (200, 100, 50) it passes (200, 20, 30) and (200, 100, 30) before it settles.
void pickColor(QWidget* parent, QAbstractButton* button, QSpinBox* r, QSpinBox* g, QSpinBox* b)
{
    const QColor c = chooseColor(parent, QColor(r->value(), g->value(), b->value()));
    if (!c.isValid())
        return;
    showColorSwatch(button, c);
    r->setValue(c.red());
    g->setValue(c.green());
    b->setValue(c.blue());
}

}  // namespace

void MaterialColorsDlg::adjustColorButton1()
{
    showColorSwatch(Color1Btn, QColor(m_M1R->value(), m_M1G->value(), m_M1B->value()));
}

void MaterialColorsDlg::adjustColorButton2()
{
    showColorSwatch(Color2Btn, QColor(m_M2R->value(), m_M2G->value(), m_M2B->value()));
}

void MaterialColorsDlg::slotSetColor1()
{
    pickColor(this, Color1Btn, m_M1R, m_M1G, m_M1B);
}

void MaterialColorsDlg::slotSetColor2()
{
    pickColor(this, Color2Btn, m_M2R, m_M2G, m_M2B);
}

void MaterialColorsDlg::slotReadColorsFromVMR()
{
    // Closes the dialog with a result that is neither Accepted nor Rejected, so the slot that
    // opened it applies the spin boxes and then reads the colours itself.
    done(kReadFromVMR);
}

// ---- Scene overview ----

SceneOverviewDlgBase::SceneOverviewDlgBase(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setupUi(this);
}

SceneOverviewDlg::SceneOverviewDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : SceneOverviewDlgBase(parent, flags | Qt::Tool)
{
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    // Connected for the dialog's whole life, so a change made by code would look like a user's
    // click unless the table's signals are blocked.
    connect(MeshesTable, &QTableWidget::cellChanged, this, &SceneOverviewDlg::valueChangedTableCell);
}

// Rebuilds the table when the count differs; with an equal count the old items stay and initDlg
// overwrites their contents. Columns 1 (visible) and 2 (current) get check boxes here, while the
// name in column 0 comes from initDlg.
void SceneOverviewDlg::addRowsForMeshesTable(int rows)
{
    if (MeshesTable->rowCount() == rows)
        return;
    const QSignalBlocker block(MeshesTable);
    for (int r = MeshesTable->rowCount() - 1; r >= 0; --r)
        MeshesTable->removeRow(r);
    for (int r = 0; r < rows; ++r) {
        MeshesTable->insertRow(r);
        for (int c = 1; c <= 2; ++c) {
            auto* item = new QTableWidgetItem;
            // Without the editable flag the user can toggle the box but not type text into the
            // cell.
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            item->setCheckState(Qt::Unchecked);
            MeshesTable->setItem(r, c, item);
        }
    }
}

void SceneOverviewDlg::initDlg()
{
    const QSignalBlocker block(MeshesTable);
    MeshesTable->setShowGrid(false);
    MeshesTable->setSelectionMode(QAbstractItemView::NoSelection);
    if (m_view) {
        const SurfaceScene& scene = m_view->scene();
        // Bounded by both counts, because the table may have been sized for a different number of
        // meshes than the scene holds now.
        for (int r = 0; r < MeshesTable->rowCount() && r < scene.meshCount; ++r) {
            const SurfaceMesh& mesh = scene.meshes[size_t(r)];
            auto* name = new QTableWidgetItem(QFileInfo(mesh.fileName).fileName());
            name->setFlags(Qt::ItemIsEnabled);   // read-only
            // The table owns its items and deletes the one replaced here, so repeated refreshes do
            // not pile up names.
            MeshesTable->setItem(r, 0, name);
            if (QTableWidgetItem* v = MeshesTable->item(r, 1))
                v->setCheckState(mesh.visible ? Qt::Checked : Qt::Unchecked);
            if (QTableWidgetItem* c = MeshesTable->item(r, 2))
                c->setCheckState(r == scene.currentMesh ? Qt::Checked : Qt::Unchecked);
        }
    }
    CloseBtn->setFocus();
}

bool SceneOverviewDlg::getOpenGLViewPtr()
{
    CerebrixZn* main = cxznMainWnd();
    auto* workspace = main ? qobject_cast<WorkspaceZN*>(main->workspace()) : nullptr;
    if (!workspace)
        return m_view != nullptr;   // no workspace: the dialog's own view
    QObject* target = workspace ? surfaceCommandTarget(workspace->activeChildWindow(), SurfaceCommand::W) : nullptr;
    CXZNOpenGLView* view = openGLViewOf(target);
    if (!view)
        return false;
    m_view = view;
    return true;
}

void SceneOverviewDlg::updateSceneTable()
{
    if (getOpenGLViewPtr()) {
        addRowsForMeshesTable(m_view->scene().meshCount);
        initDlg();
    } else {
        // With no 3D window active the table is emptied, but the last view stays remembered.
        addRowsForMeshesTable(0);
    }
}

void SceneOverviewDlg::valueChangedTableCell(int row, int col)
{
    if (col == 0)
        return;
    {
        const QSignalBlocker block(MeshesTable);
        // Column 2 works like radio buttons: a click in row 2 checks row 2 and clears the others,
        // and a click on the row already checked checks it again, so one mesh stays current. The
        // blocker's scope must end before the scene is updated, and without it each setCheckState
        // would call this slot again.
        if (col == 2) {
            for (int r = 0; r < MeshesTable->rowCount(); ++r)
                if (QTableWidgetItem* c = MeshesTable->item(r, 2))
                    c->setCheckState(r == row ? Qt::Checked : Qt::Unchecked);
        }
    }
    updateSceneState();
}

// Carries the whole table into the scene, not just the clicked cell. It does nothing once the view
// has been deleted, as the guarded pointer is then empty.
void SceneOverviewDlg::updateSceneState()
{
    if (!m_view)
        return;
    SurfaceScene& scene = m_view->scene();
    for (int r = 0; r < MeshesTable->rowCount() && r < scene.meshCount; ++r) {
        SurfaceMesh& mesh = scene.meshes[size_t(r)];
        if (QTableWidgetItem* v = MeshesTable->item(r, 1))
            mesh.visible = v->checkState() == Qt::Checked;
        const QTableWidgetItem* c = MeshesTable->item(r, 2);
        // A row that is already current is skipped, so toggling visibility does not select the
        // mesh anew or reset what depends on that choice.
        if (c && c->checkState() == Qt::Checked && r != scene.currentMesh) {
            m_view->setCurrentMesh(r);
            scene.currentFileName = mesh.fileName;
            m_view->setTitle();
            // Functional patches belong to their module, which clears them on the change of mesh.
            if (CerebrixZn* main = cxznMainWnd())
                main->slotUpdateMeshToolBoxState();
        }
    }
    m_view->refreshWindow();
}

QPointer<SceneOverviewDlg>& sceneOverviewDialog()
{
    static QPointer<SceneOverviewDlg> dialog;
    return dialog;
}

// A hidden overview is left stale, since slotSceneOverviewDlg refills it when shown again. The
// view passed in is a fallback: updateSceneTable replaces it with the active 3D window's view when
// there is one.
void checkSceneOverviewTable(CXZNOpenGLView* view)
{
    SceneOverviewDlg* dialog = sceneOverviewDialog();
    if (!dialog || !dialog->isVisible())
        return;
    dialog->setView(view);
    dialog->updateSceneTable();
}

void deleteSceneOverviewOf(const CXZNOpenGLView* view)
{
    SceneOverviewDlg* dialog = sceneOverviewDialog();
    if (dialog && dialog->view() == view)
        delete dialog;   // the guarded reference becomes empty
}

// ---- The view's slots ----

void CXZNOpenGLView::slotRenderQuality()
{
    SurfaceMesh* mesh = m_scene.current();
    if (!mesh)
        return;
    QWidget* parent = cxznMainWnd() ? static_cast<QWidget*>(cxznMainWnd()) : this;
    // The guarded pointer covers a dialog deleted during its own run, for example together with
    // its parent.
    const QPointer<RenderQualityDlg> dialog = new RenderQualityDlg(parent);
    const DialogWatch watch(this, dialog);
    dialog->setObjectName(QStringLiteral("RenderQualityDlg"));
    dialog->fillFrom(*mesh, m_scene);
    const int result = runDialogOver(*dialog, watch).result;
    if (watch.viewLetGo() || !dialog) {   // this view may be gone
        delete dialog.data();
        return;
    }
    // The current mesh may have changed while the dialog ran, so the settings are applied just
    // when the address filled from is still the current one.
    if (result == QDialog::Accepted && m_scene.current() == mesh) {
        dialog->applyTo(*mesh, m_scene);
        mesh->displayListValid = false;
        if (CerebrixZn* main = cxznMainWnd())
            main->slotUpdateMeshToolBoxState();
    }
    delete dialog;
    if (result == QDialog::Accepted)
        refreshWindow();
}

void CXZNOpenGLView::slotMeshMaterialColorsDlg()
{
    SurfaceMesh* mesh = m_scene.current();
    if (!mesh)
        return;
    QWidget* parent = cxznMainWnd() ? static_cast<QWidget*>(cxznMainWnd()) : this;
    const QPointer<MaterialColorsDlg> dialog = new MaterialColorsDlg(parent);
    const DialogWatch watch(this, dialog);
    dialog->setObjectName(QStringLiteral("MaterialColorsDlg"));
    dialog->fillFrom(*mesh);
    dialog->init();
    const int result = runDialogOver(*dialog, watch).result;
    if (watch.viewLetGo() || !dialog) {   // this view may be gone
        delete dialog.data();
        return;
    }
    // Both OK and the request to read from the VMR take the spin box values; for the latter they
    // are stored first and the read follows once the dialog is deleted.
    if (result != QDialog::Rejected && m_scene.current() == mesh) {
        dialog->applyTo(*mesh);
        mesh->displayListValid = false;
    }
    delete dialog;
    if (result == MaterialColorsDlg::kReadFromVMR && m_scene.current() == mesh)
        readColorsFromVMR();
    refreshWindow();
}

// Acts as a toggle with three cases: no dialog yet, so create, fill and place it at the bottom
// right; visible, so hide it; hidden, so show it at the top left and refill it.
void CXZNOpenGLView::slotSceneOverviewDlg()
{
    QPointer<SceneOverviewDlg>& dialog = sceneOverviewDialog();
    CerebrixZn* main = cxznMainWnd();
    if (!dialog) {
        dialog = new SceneOverviewDlg(main, "SceneOverviewDlg", false,
                                      Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
        dialog->setView(this);
        dialog->addRowsForMeshesTable(m_scene.meshCount);
        dialog->initDlg();
        if (main) {
            const QRect frame = main->frameGeometry();
            const QMdiArea* area = main->workspace();
            const int bottom = area ? area->mapToGlobal(QPoint(0, area->height())).y() : frame.bottom();
            dialog->adjustSize();
            // QRect::right() is the last column inside the frame, hence the + 1: a frame over
            // columns 0 to 999 and a dialog 300 wide give x = 999 - 300 + 1 = 700.
            dialog->move(frame.right() - dialog->frameGeometry().width() + 1,
                         bottom - dialog->frameGeometry().height());
        }
        dialog->show();
        return;
    }
    if (dialog->isVisible()) {
        dialog->hide();
        return;
    }
    if (main) {
        const QMdiArea* area = main->workspace();
        const int top = area ? area->mapToGlobal(QPoint(0, 0)).y() : main->frameGeometry().top();
        dialog->move(main->frameGeometry().left(), top);
    }
    dialog->show();
    dialog->setView(this);
    // Needed because changes made while the dialog was hidden were not carried into the table.
    dialog->updateSceneTable();
}
