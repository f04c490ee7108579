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
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class CerebrixZnDoc;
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
    void setThreeColumnFlag(bool on) { twoRowLayout = on; }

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

    // Display state (set by the key, mouse and volume tools handling).
    bool showSagittalOnly = false;
    bool showCoronalOnly = false;
    bool showTransversalOnly = false;
    bool showFourthQuadrantOnly = false;
    bool twoRowLayout = false;
    bool fitToWindow = true;
    bool keepAspectRatio = true;
    QPoint mousePos;

    // Unscaled pictures: upper row (or mosaic), lower row, and the last
    // composition and scaled copy painted.
    QImage sliceBuffer;
    QImage secondBuffer;
    QImage composedBuffer;
    QImage zoomedBuffer;
    // Volume rendering: N x N picture and, per pixel, the voxel it shows (-1: none).
    QImage renderBuffer;
    bool volumeRendered = false;
    std::vector<std::int16_t> renderX, renderY, renderZ;

    // Matching points of a point-based alignment, in voxels (x -1: none).
    struct MatchingPointF {
        float x = -1.0f, y = 0.0f, z = 0.0f;
    };
    std::array<MatchingPointF, 20> sourcePoints{};
    std::array<MatchingPointF, 20> targetPoints{};
    std::array<QRgb, 20> matchingPointColours{};
    int lastMatchingPoint = 0;
    int currentMatchingPoint = 0;

public slots:
    void slotDocumentChanged();
    void slotDocumentChangedUpdate();
    void slotDocumentChangedRepaint();
    // Repaints the strips of the widget that the picture does not cover.
    void updateDirtyRegion();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SinglePlane singlePlane() const;
    bool anyAlignmentMode() const;
    void fillThreePlaneInput(ThreePlaneInput& in, int volume, int target) const;
    void composePicture();

    QPointer<CerebrixZnDoc> m_doc;
};
