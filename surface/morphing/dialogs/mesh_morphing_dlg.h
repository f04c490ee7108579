#pragma once
// The mesh morphing dialog: the morphing parameters of a 3D view, the mode
// presets, the link of the current mesh to its folded version (whose edge
// lengths distortion correction keeps) and the auto cut before flattening.
// The presets change only the controls; the link and the reference lengths
// take effect for the mesh at once; the rest reaches the scene on "&GO"
// (runMeshMorphingDlg).
//
//   MeshMorphingDlg dlg(mainWindow, "MeshMorphingDlg", true);
//   dlg.setView(link);
//   dlg.setValues(morphingFormValuesOf(scene.morphing));

#include "foundation/form_dialog_base.h"
#include "surface/morphing/morphing_form_values.h"
#include "ui_mesh_morphing_dlg_base.h"

#include <functional>

class SurfaceScene;
struct PickEditState;

class MeshMorphingDlgBase : public FormDialog<Ui::MeshMorphingDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
public slots:
    virtual void init() {}
    virtual void destroy() {}
};

// What the dialog edits of a 3D view: its scene (current mesh, parameters,
// drawing state), its editing state (paint entry, picked calcarine vertices)
// and the main window's mesh tool box to refresh after a cut.
struct MorphingDialogView
{
    SurfaceScene* scene = nullptr;
    PickEditState* edit = nullptr;
    std::function<void()> meshToolBoxChanged;
};

class MeshMorphingDlg : public MeshMorphingDlgBase
{
    Q_OBJECT
public:
    MeshMorphingDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                    Qt::WindowFlags flags = Qt::WindowFlags());
    void setView(const MorphingDialogView& view) { m_View = view; }
    void setValues(const MorphingFormValues& v);
    MorphingFormValues values() const;

public slots:
    void slotSmoothingMode();
    void slotInflationMode();
    void slotUnfoldingMode();
    void slotDistortionCorrectionMode();
    void slotUseAvgLength();
    void slotUseLinkedMeshLengths();
    void slotUseLinkedMeshVertices();
    void slotBrowseLinkedMeshFile();
    void slotInvokeAutoCutUnfoldDlg();

private:
    SurfaceMesh* mesh() const;
    // The controls after a link attempt: `name` read, or empty on failure.
    void showLinkResult(const QString& name);

    MorphingDialogView m_View;
};

// The view's morphing command: fills the dialog from the scene, runs it and on
// "&GO" stores the values and starts the morphing (true when a run was started).
// Does nothing without a current mesh.
bool runMeshMorphingDlg(const MorphingDialogView& view, QWidget* parent);
