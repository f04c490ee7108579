#pragma once
// The canvas of the plot windows: the owner paints its whole plot into the
// public image `pixmap` and asks for a repaint; the canvas only copies the
// image to the screen. The drawing-style slots store their values only.
//
//   drawPlot2D(area->pixmap, area->size(), data, font);
//   area->update();

#include <QBrush>
#include <QImage>
#include <QPen>
#include <QWidget>

class RenderArea : public QWidget
{
    Q_OBJECT

public:
    enum Shape { Line, Points, Polyline, Polygon, Rect, RoundedRect, Ellipse, Arc, Chord, Pie, Path, Text, Pixmap };

    explicit RenderArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QImage pixmap;

public slots:
    void setShape(Shape shape);
    void setPen(const QPen& pen);
    void setBrush(const QBrush& brush);
    void setAntialiased(bool antialiased);
    void setTransformed(bool transformed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape shape = Polygon;
    QPen pen;
    QBrush brush;
    bool antialiased = false;
    bool transformed = false;
    QImage secondImage;  // not drawn
};
