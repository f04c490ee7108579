#pragma once
// The 3D view's lighting, projection, axes and mesh simplification dialogs.
// Each dialog only shows and returns values; the run functions fill it from
// the values of surface/scene/scene_option_values.h, run it, write the
// values back on OK and call the redraw the view passes.
//
//   if (runLightingOptions(mainWindow, scene.view, scene.render.moveLightsWithViewpoint, redraw)) ...

#include "foundation/form_dialog_base.h"
#include "surface/scene/scene_option_values.h"
#include "ui_axes_dlg_base.h"
#include "ui_lighting_options_dlg_base.h"
#include "ui_mesh_simplification_dlg.h"
#include "ui_projection_options_dlg_base.h"
#include "ui_triangle_strip_dlg_base.h"

#include <functional>
#include <optional>

class LightingOptionsDlgBase : public FormDialog<Ui::LightingOptionsDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class LightingOptionsDlg : public LightingOptionsDlgBase
{
    Q_OBJECT
public:
    LightingOptionsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags flags = Qt::WindowFlags());
    void setValues(const LightingValues& values);
    LightingValues values() const;
};

class ProjectionOptionsDlgBase : public FormDialog<Ui::ProjectionOptionsDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
public slots:
    virtual void init() {}
    virtual void destroy() {}
};

class ProjectionOptionsDlg : public ProjectionOptionsDlgBase
{
    Q_OBJECT
public:
    ProjectionOptionsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = Qt::WindowFlags());
    void setValues(const ProjectionValues& values);
    ProjectionValues values() const;
public slots:
    void slotPerspectiveProjection();
    void slotOrthographicProjection();
};

class AxesDlgBase : public FormDialog<Ui::AxesDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
public slots:
    virtual void init() {}
    virtual void destroy() {}
};

class SurfWindowAxesDlg : public AxesDlgBase
{
    Q_OBJECT
public:
    SurfWindowAxesDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = Qt::WindowFlags());
    void setValues(const AxesValues& values);
    AxesValues values() const;
};

class MeshSimplificationDlg : public QDialog, public Ui::MeshSimplificationDlg
{
    Q_OBJECT
public:
    explicit MeshSimplificationDlg(QWidget* parent = nullptr);
public slots:
    void updateSuggestedName(int nr_new_vertices);
};

class TriangleStripDlgBase : public FormDialog<Ui::TriangleStripDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class TriangleStripDlg : public TriangleStripDlgBase
{
    Q_OBJECT
public:
    TriangleStripDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags flags = Qt::WindowFlags());
    // Build or delete the current mesh's strips at once.
    std::function<void()> createStrip, deleteStrip;
public slots:
    void slotCreateTriangleStrip();
    void slotDeleteTriangleStrip();
};

// Triangle strips: building and deleting act at once; after OK whether the
// mesh is drawn through its strips, nothing after Cancel.
std::optional<bool> runTriangleStripDlg(QWidget* parent, bool hasStrips, bool useStrips,
                                        const std::function<void()>& createStrip,
                                        const std::function<void()>& deleteStrip);

// Lighting: redraws after OK and after Cancel; true after OK.
bool runLightingOptions(QWidget* parent, ViewingParams& view, bool& moveLightsWithViewpoint,
                        const std::function<void()>& redraw);
// Projection: after OK the values are stored (a refused far plane or field
// of view keeps its old value, with a message) and `rebuild` runs; after
// Cancel only `redraw`. True after OK.
bool runProjectionOptions(QWidget* parent, ViewingParams& view, const std::function<void()>& rebuild,
                          const std::function<void()>& redraw);
// Axes: the dialog's values after OK, nothing after Cancel (no redraw then).
std::optional<AxesValues> runAxesOptions(QWidget* parent, int axesMode, float axesLength, bool showGrid);

struct SimplificationChoice
{
    int target = 0;
    bool byShapeChange = false;
    QString fileName;  // without folder
};
// Simplification of a mesh of the given counts and file; nothing after Cancel.
// A mesh of kMinDecimatedVertices or fewer vertices is refused with a message.
std::optional<SimplificationChoice> runMeshSimplification(QWidget* parent, int nrOfVertices, int nrOfTriangles,
                                                          const QString& meshFileName);
