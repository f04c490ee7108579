#pragma once
// Option dialogs of the anatomical resampling: the iso-voxel conversion
// (voxel sizes, interpolation, framing cube) and the turn to standard
// sagittal orientation by 90-degree steps with before and after previews.
// Callers preset them, run them and read them back; neither changes the
// document.

#include "foundation/3dmath/c3d_matrix.h"
#include "spatial/dialogs/anatomical_forms.h"

#include <QPixmap>

#include <array>
#include <optional>

class CerebrixZnDoc;
class QTimer;

class IsoVoxelDlg : public IsoVoxelDlgBase
{
    Q_OBJECT

public:
    explicit IsoVoxelDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = Qt::WindowFlags());

    // The framing cube chosen: 256 unless 384, 512 or 1024 is selected.
    int framingCube() const;
    // The scales the six size fields give (isoVoxelScales); none, after a
    // warning over this window, when a size is not a number above 0.
    std::optional<std::array<float, 3>> scales();

public slots:
    virtual void clickedTrilinearInterpolation();
    virtual void clickedCubicSplineInterpolation();
    virtual void clickedSincInterpolation();
    virtual void clickedCubeDim256();
    virtual void clickedCubeDim384();
    virtual void clickedCubeDim512();
    virtual void clickedCubeDim1024();
};

class ToStandardOrientationDlg : public ToStandardOrientationDlgBase
{
    Q_OBJECT

public:
    explicit ToStandardOrientationDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                      Qt::WindowFlags flags = Qt::WindowFlags());

    enum class Axis { None, X, Y, Z };

    void setDocument(CerebrixZnDoc* doc) { m_doc = doc; }
    // Previews the secondary volume when the document has one.
    void setPreviewSecondary(bool on) { m_previewSecondary = on; }
    void initDisplay();

    const C3dMatrix& rotationMatrix() const { return m_matrix; }
    // 256, 384, 512, 1024, or -1 for "Keep original dimensions".
    int framingChoice() const;
    Axis hoveredAxis() const { return m_hovered; }
    const QPixmap& targetPreview() const { return m_targetPixmap; }

public slots:
    virtual void slotRotateXPlus90();
    virtual void slotRotateXMinus90();
    virtual void slotRotateYPlus90();
    virtual void slotRotateYMinus90();
    virtual void slotRotateZPlus90();
    virtual void slotRotateZMinus90();
    virtual void slotClearMatrix();
    virtual void clickedCubeDim256();
    virtual void clickedCubeDim384();
    virtual void clickedCubeDim512();
    virtual void clickedCubeDim1024();
    virtual void clickedKeepOriginalDims();
    virtual void timerTick();

private:
    void rotate(float ax, float ay, float az);
    void checkFraming(QRadioButton* on);
    QImage preview(const C3dMatrix& m) const;
    void drawTarget();

    CerebrixZnDoc* m_doc = nullptr;
    C3dMatrix m_matrix;
    bool m_previewSecondary = false;
    QPixmap m_targetPixmap;
    Axis m_hovered = Axis::None;
    QTimer* m_timer = nullptr;
};
