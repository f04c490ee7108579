/*
 * Shows the public image unscaled from the top left corner. The style setters store a value and
 * request a repaint, but paintEvent() reads none of them.
 */
#include "plots/render_area.h"

#include <QPaintEvent>
#include <QPainter>

// The QWidget base is built before pixmap, so size() is valid here. Nothing in this class resizes
// the image later.
RenderArea::RenderArea(QWidget* parent) : QWidget(parent), pixmap(size(), QImage::Format_RGB32)
{
    pixmap.fill(Qt::black);
    setBackgroundRole(QPalette::Base);
}

QSize RenderArea::sizeHint() const
{
    return QSize(400, 200);
}

QSize RenderArea::minimumSizeHint() const
{
    return QSize(100, 100);
}

void RenderArea::setShape(Shape s)
{
    shape = s;
    update();
}

void RenderArea::setPen(const QPen& p)
{
    pen = p;
    update();
}

void RenderArea::setBrush(const QBrush& b)
{
    brush = b;
    update();
}

void RenderArea::setAntialiased(bool a)
{
    antialiased = a;
    update();
}

void RenderArea::setTransformed(bool t)
{
    transformed = t;
    update();
}

void RenderArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(0, 0, pixmap);
    event->accept();
}
