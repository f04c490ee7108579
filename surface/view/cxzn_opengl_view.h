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

#include "surface/scene/scene_input.h"
#include "surface/scene/scene_overlays.h"
#include "surface/scene/scene_picking.h"
#include "surface/scene/surface_scene.h"

#include <QWidget>
#include <QPointer>
#include <QSurfaceFormat>
#include <QVector>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AlignmentSceneOps;
class CerebrixZnDoc;
class DipoleTables;
class DigitizerSource;
class Neuronavigation;
class NeuronavigationPanel;
struct PointRegistration;
class FiberStore;
class SceneAnimation;
struct ColorRGB;
struct Point3D;
class SceneRenderer;
class SurfaceMapService;
class MeshTimeCourseService;

class QAction;
class QMenu;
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
    // A shown viewpoint dialog follows this view's viewpoint (nothing is written back).
    void updateViewpointDlg();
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
    // The texts of the map legend the last frame drew (empty without one).
    QStringList legendTextsOfLastFrame() const;

    // Adds the mesh of the file as the new current mesh.
    bool addMesh(const QString& fileName) { return m_scene.addMesh(fileName); }
    // Draws the current mesh twice: shaded, and in white wireframe just outside.
    Q_INVOKABLE void drawGouraudAndWireVersionOfMesh();

    // Light set-up from the mouse (the last press, in widget pixels).
    void setLightFromMouse(int light);

    // Set when the scene overview dialog should open (its module connects it).
    std::function<void()> openSceneOverview;

    // ---- Interaction and picking ----
    SceneInput& input() { return *m_input; }
    // Paint colour, fill type, cut line and pick history of the editing modes.
    PickEditState& editState() { return m_edit; }
    // Whether the current mesh or the linked document carries a time course
    // (installed by the time-course module; none without it).
    std::function<bool()> timeCourseAvailable;
    // Shows the time course at the last mouse position (right-click command).
    std::function<void()> showTimeCourseAtMouse;
    // GL selection at (x, y from the bottom): a mesh index in mesh selection
    // mode, else the first corner of the picked triangle; -1 for none.
    int processSelection(int x, int y);
    // The surface point under lastMouseX/Y in the frame of `mesh` (scene without
    // one); none when the read-back found the background.
    std::optional<std::array<float, 3>> getUnprojectedCoordinates(const SurfaceMesh* mesh);
    int getSelectedVertexUsingUnprojection();
    void processSelectedVertex(int vertex);
    bool isDeletionMode() const { return m_scene.render.isDeletionMode(); }
    bool isDrawingMode() const { return m_scene.render.isDrawingMode(); }

    // ---- Overlays ----
    bool showTalairachGrid = false;
    std::vector<GridLineRecord> talairachGridLines;
    // Rebuilds the grid from the document's landmarks (off without a document).
    void makeTalairachGrid();
    // The menu of a right click, built once; its entries are named by their texts.
    QMenu* contextMenu() const { return m_contextMenu; }
    // Sets the entries' states as the menu would show them now.
    void updateContextMenuStates();

    // The surface maps of the scene's meshes; its redraws come back here and
    // it reads the associated document.
    SurfaceMapService& maps();
    // The mesh time courses of the scene's meshes, patches and their plots.
    MeshTimeCourseService& timeCourses();
    // A picked vertex (Shift or Ctrl click, "Show Time Course") plots the
    // mean time course of the patch around it.
    void connectTimeCourses();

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
    // One streamline from the vertex down the gradient field of the
    // anatomical-resolution maps, added as a fibre group
    // (emeg/fibres/opengl_view_streamline.cpp).
    void createStreamlineFromGradients(int vertex, bool trilinear);
    void undoMeshColors(bool redraw);

    // ---- Fibres and tensor glyphs (emeg/fibres/opengl_view_fibres.cpp) ----
    FiberStore& fibers();
    void initFiberVariables();
    // False when the user kept unsaved tracked fibres.
    bool freeFibers();
    void addTrackedFiber(QVector<Point3D> forwardPoints, QVector<Point3D> backwardPoints,
                         QVector<ColorRGB> forwardColors, QVector<ColorRGB> backwardColors);
    // Replaces the groups by the file's; false (after a message) keeps them.
    bool loadFibers(QString fileName);
    // False (after a message) when nothing was written; the old file stays.
    bool saveFibers(QString fileName);
    void applyROIFiberSelection();
    void selectFibersFromVoxel(int x, int y, int z);
    void applySpatialTransformationToFibers(float tx, float ty, float tz, float rx, float ry, float rz, float sx,
                                            float sy, float sz, bool backward);
    // Burns the visible groups into the linked document as VOIs.
    void projectFibersIntoVMR();

    // A picked vertex becomes the reference vertex of the patch selected in
    // the patch analysis window (nothing without the window).
    void setPOIReferenceVertex(int vertex);
    // Asks for a new patch of mesh (the current one when null) from the
    // painted region of the current entry, or from the plot's patches.
    void definePOI(SurfaceMesh* mesh, QString name, bool fromTimeCourse, class TimeCoursePlotDlg* plot);
    // Carries patch k of the current mesh into the document's marks and
    // makes a VOI of them named name.
    void defineVOIFromPOI(int k, QString name);
    // A details window on patch index of the current mesh, titled name.
    void showPOIDetails(int index, QString name);
    // The time courses of every vertex of the patch in a table window
    // (layout: 100 index row, 10 normal rows, 1 coordinate rows, summed).
    void showPOIVerticesTCsInTable(int patch, int layout, SurfaceMesh* mesh);
    // One probability map per area of the mesh's subject-named patches, shown.
    void createProbabilityMapFromPOIs(SurfaceMesh* mesh, QStringList areas);
    // Patch p of the current mesh takes the vertices of marked region p.
    void setPOIVertices(int p);
    // The marked regions of every mesh into the document's mark volume.
    void projectMarkedRegionsIntoVMR();
    // The region GLM dialog on patch `patch` of mesh (an RTC design with
    // its MTC, or an MDM), preset and modal; the contrasts go afterwards.
    void computeSinglePOIGLM(SurfaceMesh* mesh, QString designFile, QString mtcFile, int patch,
                             const struct RegionGlmCallerOptions& options);
    // One ANCOVA table file per patch from a per-subject GLM on an MDM, the
    // last in the ANCOVA dialog.
    void POIRFXGLMForANCOVATableAnalysis(SurfaceMesh* mesh, QString mdmFile, QVector<int> patches,
                                         bool separateSubjects, const RegionGlmCallerOptions& options);
    // The same from the patch means of a multi-subject SMP's maps.
    void POISMPANCOVATableExtraction(SurfaceMesh* mesh, QString smpFile, QVector<int> patches);

public slots:
    // Carries the marked region of the current paint entry into the document's
    // marks and lets the main window make a VOI of them (it asks for the name).
    void slotDefineVOIFromMarkedRegion();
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
    // The vertex movie dialog and the movie studio (surface/movies/opengl_view_movies.cpp).
    void slotCallVertexMovieDlg();
    void on_callMovieStudio();

    // Surface maps and mesh colours.
    bool loadSMPs(const QString& fileName);
    bool addSMPs(const QString& fileName);
    bool saveSMPs(const QString& fileName);
    void showSMP(int index);
    bool overlaySMP();
    void updateDisplayOfSMPsAndSHMs();
    void slotMeshSurfaceFunctionsDlg();
    void slotSurfaceMapsDlg();
    void slotSaveMeshColorsForUndo();
    void slotMeshColorUndo();
    void readColorsFromVMR();

    // Interaction modes of the mesh tool bar.
    void slotSetNavigationMode();
    void slotSelectPolygonMode();
    void slotSelectMeshMode();
    void slotCutMeshMode();
    void slotFillColorMode();
    void slotSwitchCuttedHalf();
    // Slice planes: show and select ("Slicing Mode"), toggle ("Cut"), dialog.
    void slotSetTextureSlicingSAG();
    void slotSetTextureSlicingCOR();
    void slotSetTextureSlicingTRA();
    void slotShowTextureSliceSAG();
    void slotShowTextureSliceCOR();
    void slotShowTextureSliceTRA();
    void slotRenderQuality();
    void slotMeshMaterialColorsDlg();
    // Option dialogs (opengl_view_option_dialogs.cpp).
    void slotLightingOptionsDlg();
    void slotProjectionDlg();
    void slotAxesOptionsDlg();
    void slotMeshSimplificationDlg();
    void slotStandardViewpointsDlg();
    void slotFloodfillOptionsDlg();
    void slotTriangleStripDlg();
    void slotSceneOverviewDlg();
    // Slice planes and global mesh transformation (opengl_view_scene_dialogs.cpp).
    void slotTextureSlicingDlg();
    void slotSurfWndMeshTransformDlg();
    void checkContextMenuOrRMBMove();
    void showContextMenu();
    // Mesh time courses and merging (surface/maps/dialogs/opengl_view_time_courses.cpp).
    void slotMergeMeshes();
    void slotMeshTimeCoursesDlg();
    void slotROIAndTimeCourseSelectionDlg();
    void slotCreateCortexBasedVTCMask();
    // Meshes > Cortex-Based Alignment... (surface/alignment/dialogs/opengl_view_cortex_alignment.cpp).
    void slotCortexBasedAlignmentDlg();
    // Meshes > Cortical Thickness Analysis...: the thickness analysis dialog on the
    // current mesh (anatomy/dialogs/opengl_view_thickness.cpp).
    void analyzeCortexThickness();
    // Fibres (emeg/fibres/opengl_view_fibres.cpp).
    void slotLoadFibers();
    void slotSaveFibers();
    void callVisualizeTensorsDlg();
    // A diffusion project's scene without meshes turns about its tensors' centre.
    void centreSceneOnTensors();
    // The patch analysis window (surface/patches/dialogs/opengl_view_patches.cpp).
    void slotPatchOfInterestAnalysisDlg();
    // Right-click "Define Patch-Of-Interest (POI)...": the painted region of the current entry.
    void slotDefinePOI();
    void slotSaveMarkedRegion();
    void slotLoadMarkedRegion();
    void slotSaveSMPInfosOfMarkedRegion();
    // Opens the fibre tracking window (armed), or tracks at the cross point
    // while interactive tracking is on (diffusion/dialogs/opengl_view_tracking.cpp).
    void callTrackFibersDlg();
    // Ctrl+click: the point under the mouse on the current mesh becomes the
    // cross point and is tracked at once.
    void seedFibersAtMouse();
    // The modal fibres table; OK redraws with fresh caches.
    void slotFibersList();
    // The modal fibre selection; OK keeps its values, Apply selects.
    void slotFiberSelectionFromROIs();
    // Morphing (surface/morphing/dialogs/opengl_view_morphing.cpp): the morphing
    // dialog, and Morph Mesh (with Shift held, the dialog).
    void slotMeshMorphingDlg();
    void slotStartMorphing();
    // The modal fibre transformation; OK applies what Apply has not.
    void spatialTransformationOfFibers();

    // The canvas's three GL calls, with its context current.
    void initializeGL();
    void resizeGL(int w, int h);
    void paintGL();

signals:
    // A vertex was picked outside the editing modes (report mode), after the
    // cross moved: the time-course side grows its patch from here.
    void vertexPicked(int meshIndex, int vertex);
    // A mesh is about to leave the scene (its data, time course, maps and
    // patches still readable); -1 for all meshes: the scene is emptied or the
    // view closes. Every holder of a mesh or of its data lets go here.
    void meshGoingAway(int meshIndex);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Events;
    class Canvas;
    struct OverlayState;
    void paintOverlayTexts();
    std::shared_ptr<OverlayState> m_overlays;
    void setUpInteraction();
    void createContextMenu();
    void installOverlaySections();
    void installFiberSections();
    void selectSlicePlane(int plane);
    void toggleSlicePlane(int plane);
    QMenu* m_contextMenu = nullptr;
    std::unique_ptr<SceneInput> m_input;
    PickEditState m_edit;
    QOpenGLWidget* m_canvas = nullptr;
    SurfaceScene m_scene;
    std::unique_ptr<Events> m_events;
    std::unique_ptr<SceneRenderer> m_renderer;
    SceneAnimation* m_animation = nullptr;
    QPointer<CerebrixZnDoc> m_associatedDoc;
    QPointer<QObject> m_associatedSliceView;

    // ---- Sphere mapping and cortex-based alignment (surface/alignment/dialogs/opengl_view_alignment.cpp) ----
public:
    // The scene operations of the alignment runs, with this view's redraw and tool box.
    std::unique_ptr<AlignmentSceneOps> alignmentOps();
    bool mapSphereToSphere(bool fromMesh0);
    bool setSphereVerticesToHemiVertices(bool unused, bool longEdgeRule, float maxEdge);
    bool readSphereToSphereMapping(const QString& fileName, bool reversed);
    bool createAndSaveSSMFile(const QString& sphereFile);
    bool createAndSaveGroupSSMFiles();
    int fillSphereMapFromSMPs();
    bool loadSphericalCoordinateMaps(QString fileName);
    bool saveSphericalCoordinateMaps(QString fileName);
    void overlaySphereMapsAsSMP();
    float computePotentialSphereRadius();
    void createCoordCirclesAsFibers();
    void prepareSphereMapMaskFromPOI();
    bool averageCurvatureSMPOrShapeOfSpheres();
    bool createProbabilityCurvatureMapOfSpheres();
    bool averageShapeOfFoldedSpheres();
    bool averageCurvatureOfSpheres();
    bool computeAveragePMPForGroupOfSpheresAlignment(int mapCount, int level, bool loadAligned, bool save, int step);
    // Completed, TooFewEntries, Cancelled or Failed (AlignmentRunResult as int).
    int alignEachSourceToTarget();
    int alignGroupOfSpheres(bool continueFromAligned);
    bool saveGroupAlignParameters(QString fileName);
    bool loadGroupAlignParameters(QString fileName);
    void callCopyPOIsFromTargetMeshDlg();
    void callCopyPOIsFromTargetSphereDlg();
    bool copyPOIsFromMesh1ToMesh2(QString poiFile, QString ssmFile);
    bool copyPOIsFromTargetSphere(QString poiFile, QString sourceMeshFile, QString ssmFile);
    void callMeshToMeshMorphingDlg();
    void morphMeshToMesh(QString mesh1File, QString mesh2File, QString ssm1File, QString ssm2File);
public slots:
    // Main window "Map mesh-to-mesh": the patch copy between the scene's two meshes.
    void mapMesh2ToMesh1();

    // ---- Dipoles, unfolding vectors and head fiducials (emeg/opengl_view_dipoles.cpp) ----
public:
    DipoleTables& dipoleTables();
    // DPL / UVC text of a file, or of `buffer` when given (the dialog's undo copy).
    bool readDipoleFile(const QString& fileName, const QByteArray* buffer = nullptr);
    bool writeDipoleFile(const QString& fileName, QByteArray* buffer = nullptr);
    bool readUnfoldingVectorFile(const QString& fileName, const QByteArray* buffer = nullptr);
    bool writeUnfoldingVectorFile(const QString& fileName, QByteArray* buffer = nullptr);
    bool readBESADipoleFile(const QString& fileName);
    void callFromBESA();
    // The head surface points are kept by name only; nothing is read yet.
    bool readSurfacePointsFile(const QString&, bool) { return true; }
    void prepareDipolesForVMR();
    void computeUnfoldingVectors();
    void setSliceAtActiveDipole();
    // Page keys: the next (+1) or previous (-1) dipole becomes the active one.
    void stepActiveDipole(int step);
    // Ctrl+click while the fiducials dialog is shown; false when it is not.
    bool pickFiducialAtMouse();
    bool saveMeshFiducialPoints(const QString& fileName);
    bool loadMeshFiducialPoints(const QString& fileName);
public slots:
    void removeDipoles();
    void removeUnfoldingDipoles();
    void findClosestVerticesForDipoles();
    void callDipolePropertiesDlg();
    void callUnfoldingVectorPropertiesDlg();
    void loadDipoleModel();
    void slotSendSeedToBESA();
    void loadSurfacePoints();
    void fitFiducials() {}
    void fitSurfacePoints() {}
    void setFiducials();
private:
    void installDipoleSections();
    void deleteFiducialsDialog();

    // ---- TMS neuronavigation (emeg/neuronavigation/opengl_view_neuronavigation.cpp) ----
public:
    Neuronavigation& neuronavigation();
    // The open panel while it controls this view, else null.
    NeuronavigationPanel* neuronavigationPanel();
    void initTMSNeuronavigationVariables();
    void buildRoleToChannelMap();
    // False (after a message) when nothing was written; the old file stays.
    bool saveDigitizerChannelSetup(QString fileName);
    // False (after a message) keeps the set-up: a bad file or one whose channel count is not the movie's.
    bool loadDigitizerChannelSetup(QString fileName);
    // Shows sample 0 of the movie and installs its replay as the digitizer source.
    bool loadDigitizedMarkerPointsMovie(QString fileName);
    bool initDigitizedMarkerDisplay(int sampleIndex);
    void updateDigitizedPoint(int sampleIndex);
    // Every sample once, redrawn after each; stops when the view goes meanwhile.
    void runDigitizedPointsMovie();
    // Starts the installed digitizer source (the record button); frames arrive in showDigitizerFrame.
    void runZebrisDigitizerForNeuronavigation();
    void stopDigitizerSource();
    void setDigitizerSource(std::unique_ptr<DigitizerSource> source);
    void determineHeadMarkerCoordSystem(int sampleIndex);
    void computePositionOfDigitizerTip(int sampleIndex);
    void checkStickButton();
    void switchCoilType(int coilType);
    void computePositionOfCoil(int sampleIndex);
    void fitCoilToDigitizedPoints();
    void fitDigitizedFiducialsToMesh();
    void applyCoregistrationMatrixToDipoles();
    void defineNeuronavigationTargetPointFromVertex(int vertexIndex);
public slots:
    void slotDefineTargetPoint();
    void updateTargetPointDistanceInfo();
    void callDigitizerNeuronavigationDlg();
    void showDigitizerFrame(const std::vector<C3dVector>& triples, bool penButtonDown);
private:
    void installNeuronavigationSections();
    void showMarkerDisplayInPanel();
    bool reportRegistration(const PointRegistration& r);
    void paintNeuronavigationTexts();
    std::unique_ptr<DigitizerSource> m_digitizerSource;
};

// The view of a 3D window's child widget, or null.
CXZNOpenGLView* openGLViewOf(QObject* widget);

// The 3D view that shows `scene`, or none.
CXZNOpenGLView* viewOfScene(const SurfaceScene& scene);

// The 3D view that holds `mesh`, or none (none for no mesh).
CXZNOpenGLView* viewOfMesh(const SurfaceMesh* mesh);
