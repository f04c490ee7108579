#pragma once
// Small dialogs of the 3D view: the render quality of the current mesh and
// the scene, the mesh's material (convex and concave) colours, and the scene
// overview tool window that lists the meshes of the active 3D window.

#include "ui_material_colors_dlg.h"
#include "ui_render_quality_dlg.h"
#include "ui_scene_overview_dlg.h"

#include <QDialog>
#include <QPointer>

class CXZNOpenGLView;
class SurfaceScene;
struct SurfaceMesh;

class RenderQualityDlg : public QDialog, public Ui::RenderQualityDlg
{
    Q_OBJECT
public:
    explicit RenderQualityDlg(QWidget* parent = nullptr);
    // The controls from the mesh and the scene, and back.
    void fillFrom(const SurfaceMesh& mesh, const SurfaceScene& scene);
    void applyTo(SurfaceMesh& mesh, SurfaceScene& scene) const;
};

class MaterialColorsDlg : public QDialog, public Ui::MaterialColorsDlg
{
    Q_OBJECT
public:
    static constexpr int kReadFromVMR = 2;
    explicit MaterialColorsDlg(QWidget* parent = nullptr);
    void fillFrom(const SurfaceMesh& mesh);
    void applyTo(SurfaceMesh& mesh) const;
    void init();

public slots:
    void adjustColorButton1();
    void adjustColorButton2();
    void slotSetColor1();
    void slotSetColor2();
    void slotReadColorsFromVMR();
};

class SceneOverviewDlgBase : public QDialog, public Ui::SceneOverviewDlgBase
{
    Q_OBJECT
public:
    explicit SceneOverviewDlgBase(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};

class SceneOverviewDlg : public SceneOverviewDlgBase
{
    Q_OBJECT
public:
    SceneOverviewDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

    void setView(CXZNOpenGLView* view) { m_view = view; }
    CXZNOpenGLView* view() const { return m_view; }
    void addRowsForMeshesTable(int rows);
    void initDlg();
    // Takes the active 3D window's view; false (view kept) when the active window is none.
    bool getOpenGLViewPtr();
    void updateSceneTable();

public slots:
    void valueChangedTableCell(int row, int col);
    void updateSceneState();

private:
    QPointer<CXZNOpenGLView> m_view;
};

// The scene overview of the main window (guarded: empty once deleted).
QPointer<SceneOverviewDlg>& sceneOverviewDialog();
// Refreshes a shown scene overview after the view's meshes changed.
void checkSceneOverviewTable(CXZNOpenGLView* view);
// Deletes the scene overview when `view` is the one it last showed.
void deleteSceneOverviewOf(const CXZNOpenGLView* view);
