#pragma once
// The 3D view of a 3D window: a widget that draws through an OpenGL canvas
// (a QOpenGLWidget child, compatibility profile) and owns one SurfaceScene (mesh table, viewpoint, lights, frame and drawing
// state) and draws it through a SceneRenderer. Everything the scene changes
// comes back through its SceneEvents: `redraw` repaints the widget at once
// (refreshWindow), `titleChanged` sets the 3D window's title.
//
// Other subsystems attach without touching this class:
//   - data: scene().addComponent(...) (released with the meshes);
//   - drawing: renderer().addSection(...) fills a fixed slot of the scene
//     drawing (see SceneSectionSlot), drawn with the matrices loaded;
//   - patch marks: renderer().setPatchMarks(...).
// After changing scene data call refreshWindow(), or updateCurrentMesh() when
// a mesh's coordinates, colours or cut planes changed. On a platform without
// OpenGL (the offscreen test platform) the canvas is left out: the scene and
// every command work, nothing is drawn and snapshots come out black.
//
//   auto* view = new CXZNOpenGLView(window);
//   view->slotLoadMesh(QStringLiteral("lh.srf"));
//   view->saveSnapshot(QStringLiteral("lh.png"));

#include "surface/scene/surface_scene.h"

#include <QWidget>
#include <QPointer>
#include <QSurfaceFormat>

#include <functional>
#include <memory>

class CerebrixZnDoc;
class SceneAnimation;
class SceneRenderer;
class SurfaceMapService;
class MeshTimeCourseService;

class QOpenGLWidget;

class CXZNOpenGLView : public QWidget
{
    Q_OBJECT
    // The current mesh's index (-1 none), read by the workspace list.
    Q_PROPERTY(int currentMeshIndex READ currentMeshIndex)

public:
    explicit CXZNOpenGLView(QWidget* parent = nullptr);
    ~CXZNOpenGLView() override;

    // The compatibility-profile format every 3D view asks for.
    static QSurfaceFormat surfaceFormat();

    // Whether this platform can show OpenGL widgets.
    static bool openGLSupported();
    // The GL canvas, null without OpenGL.
    QOpenGLWidget* canvas() const { return m_canvas; }

    SurfaceScene& scene() { return m_scene; }
    const SurfaceScene& scene() const { return m_scene; }
    SceneRenderer& renderer() { return *m_renderer; }
    SceneAnimation& animation() { return *m_animation; }

    // The anatomical document of the 2D window the scene was opened from.
    void setAssociatedDoc(CerebrixZnDoc* doc, QObject* sliceView);
    CerebrixZnDoc* associatedDoc() const;
    QObject* associatedSliceView() const { return m_associatedSliceView; }

    // Repaints at once; the one redraw entry of the system.
    void refreshWindow();
    // After a change of a projection value: every frame builds the projection
    // from the current values, so this only redraws.
    void refreshFrustum() { refreshWindow(); }
    void updateViewpointSettings() { refreshWindow(); }
    // Drops the current mesh's display list and redraws.
    void updateCurrentMesh() { m_scene.updateCurrentMesh(); }
    void setTitle();
    void initVarsFromAssociatedDoc();
    void setFocusSelf();
    Q_INVOKABLE void toggleAnimationState();
    void setCurrentMesh(int index) { m_scene.setCurrentMesh(index); }
    int currentMeshIndex() const { return m_scene.currentMesh; }

    // Writes the picture; an empty name asks for one. False (after a message)
    // when nothing was written; a cancelled dialog gives false silently.
    bool saveSnapshot(QString fileName);
    // The picture as the last frame drew it, at the widget's size, no alpha.
    QImage snapshotImage();

    // Adds the mesh of the file as the new current mesh.
    bool addMesh(const QString& fileName) { return m_scene.addMesh(fileName); }
    // Draws the current mesh twice: shaded, and in white wireframe just outside.
    Q_INVOKABLE void drawGouraudAndWireVersionOfMesh();

    // Light set-up from the mouse (the last press, in widget pixels).
    void setLightFromMouse(int light);

    // Set when the scene overview dialog should open (its module connects it).
    std::function<void()> openSceneOverview;

    // The surface maps of the scene's meshes; its redraws come back here and
    // it reads the associated document.
    SurfaceMapService& maps();
    // The mesh time courses of the scene's meshes, patches and their plots.
    MeshTimeCourseService& timeCourses();

    // Map operations on the current mesh, handed to the map service.
    void checkStatValueThreshMinMax(int index);
    bool recomputeSortedPValuesForFDR(int map);
    float getThresholdFromFDR(int map, float q);
    bool getMaskFromThresholdedSMPs(bool removeSmallClusters);
    int detectAllClusters();
    bool smoothSMP(int map, bool smoothValues, bool averageLags, bool circularLags);
    int smoothSMPUntilFWHM(int map, float targetFWHM, float vertexSpacing);
    bool createSMPfromVMP(bool onlySignificantClusters);
    bool createCurvatureSMP(bool useFolded, bool greyColors);
    bool createCortexThicknessSMPUsingLaplaceGradients(bool useFolded, bool trilinear);
    bool createCortexThicknessSMP(bool useFolded, int minIntensity, bool markVolume);
    void undoMeshColors(bool redraw);

public slots:
    bool slotLoadMesh(QString fileName);
    bool slotLoadMesh();
    bool slotAddMesh();
    void slotSaveMesh();
    void slotAnimationTimerTick() { refreshWindow(); }
    void slotAntialiasing();
    void slotRenderGouraud();
    void slotRenderWireframe();
    void slotEnableLight1();
    void slotEnableLight2();
    void slotSetLight1() { setLightFromMouse(1); }
    void slotSetLight2() { setLightFromMouse(2); }
    void slotSaveSnapshot() { saveSnapshot(QString()); }
    void slotLoadViewingParams();
    void slotSaveViewingParams();
    void slotExportMeshAsDXF();
    void slotExportMeshAsSTL();
    void slotExportMeshAsVRML();
    void slotCreateMesh();
    void slotCreateSurface();
    void spatialTransformationOfMeshes();

    // Surface maps and mesh colours.
    bool loadSMPs(const QString& fileName);
    bool addSMPs(const QString& fileName);
    bool saveSMPs(const QString& fileName);
    void showSMP(int index);
    bool overlaySMP();
    void updateDisplayOfSMPsAndSHMs();
    void slotMeshSurfaceFunctionsDlg();
    void slotSaveMeshColorsForUndo();
    void slotMeshColorUndo();
    void readColorsFromVMR();

    // Mesh time courses and merging (surface/maps/dialogs/opengl_view_time_courses.cpp).
    void slotMergeMeshes();
    void slotMeshTimeCoursesDlg();
    void slotROIAndTimeCourseSelectionDlg();
    void slotCreateCortexBasedVTCMask();

    // The canvas's three GL calls, with its context current.
    void initializeGL();
    void resizeGL(int w, int h);
    void paintGL();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    class Events;
    class Canvas;
    QOpenGLWidget* m_canvas = nullptr;
    SurfaceScene m_scene;
    std::unique_ptr<Events> m_events;
    std::unique_ptr<SceneRenderer> m_renderer;
    SceneAnimation* m_animation = nullptr;
    QPointer<CerebrixZnDoc> m_associatedDoc;
    QPointer<QObject> m_associatedSliceView;
};

// The view of a 3D window's child widget, or null.
CXZNOpenGLView* openGLViewOf(QObject* widget);
