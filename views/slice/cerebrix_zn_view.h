#pragma once
// The slice view of one document window. An anatomical volume shows as
// sagittal, coronal and transversal planes through the cross point, a slice
// project as a mosaic of its slices. The pictures are rebuilt into unscaled
// QImage buffers when the document changes; a paint composes, scales and
// decorates a copy. All positions come from views/slice/slice_geometry.h.
//
//   auto* view = new CerebrixZnView(window, doc, {});
//   doc->View = view;                 // documentChanged() rebuilds the view
//   view->slotDocumentChangedUpdate(); // after changing what the document shows

#include "views/slice/slice_geometry.h"

#include <QImage>
#include <QPointer>
#include <QRubberBand>
#include <QVector>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CerebrixZnDoc;
class MapOverlayState;
class NativeResolutionVolumeMapsDlg;
class Plot2DDlg;
class QMenu;
struct ThreePlaneInput;

class CerebrixZnView : public QWidget
{
    Q_OBJECT

public:
    CerebrixZnView(QWidget* parent, CerebrixZnDoc* doc, Qt::WindowFlags flags);
    ~CerebrixZnView() override;

    CerebrixZnDoc* document() const;
    // An anatomical volume is shown three panels wide (two-row layout).
    bool threeColumnFlag() const { return twoRowLayout; }

    // Rebuilds the title of the document window from the document's names.
    void updateTitle();

    // The geometry of the current anatomical layout.
    SliceLayout sliceLayout() const;
    // Widget pixels per picture pixel at the current widget size.
    float currentScale() const;

    // Pictures of anatomical documents (volume 0 primary, 1 secondary; target
    // 0 the upper row, else the lower row), the alignment reslicing and the
    // mosaic of slice projects.
    void render3DVolume(int volume, int target);
    void render3DVolumeAndRepaint();
    void resampleVolumeTraSagCor();
    void resampleVolumeTraSagCorAndRepaint();
    void renderMultipleBmps();

    // Colour of an anatomical voxel value with the view's colour tables.
    void getVMRColor(int value, int& r, int& g, int& b, bool invert) const;

    // Voxel (or slice pixel) and tile under mousePos; outputs are written also
    // when the result is false.
    bool getXYZCoordsFromMousePosVMR(int& x, int& y, int& z, int& column, int& row) const;
    bool getXYCoordsFromMousePosFMR(int& x, int& y, int& column, int& row) const;

    // Draws the overlays of the document type onto a picture.
    void drawOnZoomedBuffer(QImage& target);

    // Overlays of anatomical documents (Talairach grid, map legend, slice
    // lines of the coregistered project) and the legend of slice maps.
    void showTalairachGrid(QImage& target);
    void showStatisticsVMR(QImage& target);
    void showFMRDMRSliceLinesOnVMR(QImage& target);
    void showStatisticsFMR(QImage& target);

    // Map colours and clusters of the document's anatomical-resolution maps
    // (views/slice/map_colour.h, cluster_filter.h); r = -1: no colour.
    void getVMPColorForVoxel(int x, int y, int z, int& r, int& g, int& b, int anatomicalR, int anatomicalG,
                             int anatomicalB);
    bool isVoxelSignificant(int x, int y, int z, float* value = nullptr, int* map = nullptr) const;
    int getVMPColorFromStatValAsByte(float value) const;
    bool check3DMapClusterSize(int map, int x, int y, int z, bool collect, bool restrict);
    bool check3DMapClusterSizeExcludeMarked(int map, int x, int y, int z, bool collect, bool restrict);

    // Display state (set by the key, mouse and volume tools handling).
    bool showSagittalOnly = false;
    bool showCoronalOnly = false;
    bool showTransversalOnly = false;
    bool showFourthQuadrantOnly = false;
    bool twoRowLayout = false;
    bool fitToWindow = true;
    bool keepAspectRatio = true;
    QPoint mousePos;
    // Paging forward reached the last anatomical slice image of a functional project.
    bool reachedLastSlice = false;
    // Layout to return to from one enlarged plane (1 four tiles, 2 two rows,
    // -1 none); on slice projects the enlarged slice (-1 none).
    int zoomedSingleSlice = -1;
    int savedFirstDisplaySlice = 0;

    // Unscaled pictures: upper row (or mosaic), lower row, and the last
    // composition and scaled copy painted.
    QImage sliceBuffer;
    QImage secondBuffer;
    QImage composedBuffer;
    QImage zoomedBuffer;
    // Volume rendering: the N x N picture laid into the quadrant that holds no
    // plane (taken from the document's rendering when it has one); the voxel
    // of each pixel is in the document's renderTables.
    QImage renderBuffer;
    bool volumeRendered = false;

    // Colours of the corresponding point pairs of the document's table.
    std::array<QRgb, 20> matchingPointColours{};

    // Context menu of anatomical documents: built anew for each right press,
    // shown modally at the cursor, then deleted.
    void rightMouseVMR();
    void createVMRContextMenu();
    QMenu* contextMenu = nullptr;
    // Brings the document window forward in its normal state with the focus.
    void setFocusSelf();

    // Time courses of a voxel, its map cluster or a VOI into the document's
    // time-course windows (views/slice/slice_time_courses.cpp). The unnamed
    // integers and flags are passed on by callers and not used, except that
    // showVOITC's first one names the VOI's list index when it carries voiName.
    void showTimeCourse();
    void showTC(int x, int y, int z, bool singleVoxel, int, int, int, int, QString name, bool);
    void showVOITC(int, int, int, int, QString voiName, bool newWindow, bool addCurve, bool);
    // sums: one per time point of the document's time courses; count >= 1 voxels.
    void showRTCWindow(const float* sums, int count, int x, int y, int z, int, int, int, int, QString name, bool,
                       int patchIndex);
    // Writes the VOI's list index into the document's VOI overlay; out: its
    // mean voxel (left alone when nothing was written). voiIndex: the list
    // index meant when that VOI carries the name (several may).
    bool addVOIToVMROverlay(QString name, int& cx, int& cy, int& cz, int voiIndex = -1);
    // A new time-course window goes below `previous`, or with its top-right
    // corner at the workspace's; kept 50 pixels inside the screen.
    static void placeTimeCourseWindow(QWidget* window, QWidget* previous);

    // Rectangle region of a functional or diffusion project being dragged.
    std::unique_ptr<QRubberBand> rubberBand;
    QPoint rubberBandOrigin;
    QPoint dragStart;
    QPoint dragEnd;
    bool rubberBandActive = false;

public slots:
    void slotShowROITimeCourse();
    void slotTrackFibersFromCrossPosition();
    void slotTrackFibersFromVOIs();
    void slotSelectFibersFromVoxel();
    void slotSpecifyMatchingPoint();
    void slotSendSeedToBESADlg();
    void slotDocumentChanged();
    void slotDocumentChangedUpdate();
    void slotDocumentChangedRepaint();
    // Repaints the strips of the widget that the picture does not cover.
    void updateDirtyRegion();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    SinglePlane singlePlane() const;
    bool anyAlignmentMode() const;
    void fillThreePlaneInput(ThreePlaneInput& in, int volume, int target) const;
    void composePicture();
    // Stores nothing; tells linked anatomical windows or repaints this view.
    void crossMoved();
    void fitActiveWindow();
    void toggleEnlargedPlane();
    void toggleEnlargedSlice();
    void dragCrossVMR(QMouseEvent* event);
    // Status text of the voxel under the mouse.
    void reportVoxelUnderMouse(QMouseEvent* event);
    // The report of one voxel: on the information page (replacing the last) or in the status bar.
    void reportVoxel(int x, int y, int z);
    // Status text of the functional pixel under the mouse.
    void reportPixelUnderMouse(QMouseEvent* event);
    void drawBrush(int x, int y, int z, int column, int row, unsigned char value);
    // Rectangle regions: start, follow and finish (time course of its pixels).
    void startRectangle(QMouseEvent* event);
    void followRectangle(QMouseEvent* event);
    void finishRectangle();
    // The region's sums from the linked time course (memory or file); reports failures.
    bool sumDocumentRegion(const std::vector<struct ClusterVoxel>& voxels, struct RegionSums& out);

    QPointer<CerebrixZnDoc> m_doc;
    // Colour tables and cluster labels of the maps at the last rebuild.
    std::shared_ptr<MapOverlayState> m_mapOverlay;

public:
    // Regions of a functional project in a ".roi" file
    // (views/slice/slice_view_region_files.cpp): one entry per time-course
    // window; loading opens a window per entry after the whole file checked out.
    void saveFMRROIs(QString fileName);
    bool loadFMRROIs(QString fileName);
    // Adds the in-memory slice's values of the pixels to sums[t] (`slice` not used).
    bool getTimeCourseForPixelsInROI(CerebrixZnDoc* doc, float* sums, int slice, int nrOfPixels, QVector<int>& xs,
                                     QVector<int>& ys);

    // Dipole seed of voxel (x, y, z), with or without the seed dialog
    // (views/slice/slice_view_seed_export.cpp).
    void sendSeedPointToBESA(int x, int y, int z, bool withDialog);
    // The same for the voxel of the last mouse press; a message when there is none.
    void sendSeedFromPressedVoxel(bool withDialog);

    // Curve plots of the view (views/slice/slice_view_voxel_plots.cpp).
    void createBetaPlotDlg(bool recreate);
    void createHRFPlotDlg();
    void computeHRFAndUpdateHRFPlotDlg();
    void createICFingerprintPlot(int nrOfFeatures);
    void updateICFingerprintPlot(int curve, int nrOfValues, float* values);
    // The beta plot shows the GLM betas of an anatomical voxel or of a pixel of
    // a functional slice (from 0); nothing when the data holds none there.
    void updateBetaPlotForVoxel(int x, int y, int z);
    void updateBetaPlotForPixel(int slice, int x, int y);
    QPointer<Plot2DDlg> betaPlot;
    QPointer<NativeResolutionVolumeMapsDlg> nativeMapsDlg;   // the native-resolution maps window
    QPointer<Plot2DDlg> hrfPlot;
    QPointer<Plot2DDlg> icFingerprintPlot;

public slots:
    void slotSendSeedPointToBESA();
};
