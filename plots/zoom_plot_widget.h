#pragma once
// What the curve and matrix plot widgets share: margins and plot rectangle,
// the zoom stack with its two tool buttons, rubber-band zoom with the left
// button, "+" and "-" keys, arrow-key and wheel scrolling, and an off-screen
// image redrawn at every change that the paint handler only copies.
// A derived widget draws its content in drawContents.

#include "plots/plot_settings.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <vector>

class QToolButton;

class ZoomPlotWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZoomPlotWidget(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int getCurrentZoomLevel() const { return curZoom; }
    int zoomLevelCount() const { return static_cast<int>(zoomStack.size()); }
    QRect plotRect() const;
    QToolButton* zoomInTool() const { return zoomInButton; }
    QToolButton* zoomOutTool() const { return zoomOutButton; }
    bool isRubberBandShown() const { return rubberBandIsShown; }

    bool showHorizontalGrid = false;
    bool showVerticalGrid = false;
    QImage pixmap;

public slots:
    void zoomIn();
    void zoomOut();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The stack becomes this one level; both buttons hidden; redraw.
    void resetZoomStack(const AxisSettings& settings);
    AxisSettings& currentAxis() { return zoomStack[curZoom]; }
    const AxisSettings& currentAxis() const { return zoomStack[curZoom]; }
    void refreshPixmap();
    virtual void drawContents(QPainter& painter) = 0;

    int leftMargin = 40;
    int rightMargin = 20;
    int topMargin = 20;
    int bottomMargin = 30;

private:
    void updateRubberBandRegion();

    bool unusedFlag = false;  // consulted by no drawing
    QToolButton* zoomInButton = nullptr;
    QToolButton* zoomOutButton = nullptr;
    std::vector<AxisSettings> zoomStack;
    int curZoom = 0;
    bool rubberBandIsShown = false;
    QRect rubberBandRect;
};
