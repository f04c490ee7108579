/*
 * Keeps a list of axis settings with an index to the current level and shows that level through an
 * image drawn off screen. Zooming, scrolling and resizing end in refreshPixmap, which has the
 * derived widget draw into the image and schedules a paint; paintEvent copies the image and adds
 * the rubber band and the focus frame on top. A drag runs from press to release: the flag set at
 * the press makes the move and release handlers act, and a large enough band becomes a new level.
 */
#include "plots/zoom_plot_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

// Stands outside any namespace because Q_INIT_RESOURCE cannot be used inside one; the icons'
// ":/images" paths need the resource registered first.
static void initPlotResources()
{
    Q_INIT_RESOURCE(plots);
}

ZoomPlotWidget::ZoomPlotWidget(QWidget* parent) : QWidget(parent)
{
    initPlotResources();
    QPalette pal = palette();
    pal.setColor(QPalette::Shadow, QColor(50, 50, 50));
    setPalette(pal);
    setBackgroundRole(QPalette::Shadow);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);

    zoomInButton = new QToolButton(this);
    zoomInButton->setObjectName(QStringLiteral("zoomInButton"));
    zoomInButton->setIcon(QIcon(QStringLiteral(":/images/zoomin.png")));
    zoomInButton->adjustSize();
    connect(zoomInButton, &QToolButton::clicked, this, &ZoomPlotWidget::zoomIn);
    zoomOutButton = new QToolButton(this);
    zoomOutButton->setObjectName(QStringLiteral("zoomOutButton"));
    zoomOutButton->setIcon(QIcon(QStringLiteral(":/images/zoomout.png")));
    zoomOutButton->adjustSize();
    connect(zoomOutButton, &QToolButton::clicked, this, &ZoomPlotWidget::zoomOut);
    // One default level from the start, since currentAxis() indexes the list without a check.
    zoomStack.assign(1, AxisSettings());
    zoomInButton->hide();
    zoomOutButton->hide();
}

QSize ZoomPlotWidget::sizeHint() const
{
    return QSize(15 * std::max(leftMargin, 5), 10 * std::max(bottomMargin, 5));
}

QSize ZoomPlotWidget::minimumSizeHint() const
{
    return QSize(6 * std::max(leftMargin, 5), 4 * std::max(bottomMargin, 5));
}

QRect ZoomPlotWidget::plotRect() const
{
    return plotRectangle(width(), height(), leftMargin, rightMargin, topMargin, bottomMargin);
}

void ZoomPlotWidget::resetZoomStack(const AxisSettings& settings)
{
    zoomStack.assign(1, settings);
    curZoom = 0;
    zoomInButton->hide();
    zoomOutButton->hide();
    refreshPixmap();
}

void ZoomPlotWidget::zoomIn()
{
    if (curZoom >= zoomLevelCount() - 1)
        return;
    ++curZoom;
    zoomInButton->setEnabled(curZoom < zoomLevelCount() - 1);
    zoomOutButton->setEnabled(true);
    zoomOutButton->show();
    refreshPixmap();
}

void ZoomPlotWidget::zoomOut()
{
    if (curZoom <= 0)
        return;
    --curZoom;
    zoomOutButton->setEnabled(curZoom > 0);
    zoomInButton->setEnabled(true);
    zoomInButton->show();
    refreshPixmap();
}

void ZoomPlotWidget::refreshPixmap()
{
    // An image with a zero side would be null and could not be painted on, hence at least 1 x 1.
    pixmap = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    pixmap.fill(palette().color(backgroundRole()));
    QPainter painter(&pixmap);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    drawContents(painter);
    update();
}

void ZoomPlotWidget::updateRubberBandRegion()
{
    const QRect r = rubberBandRect.normalized();
    update(r.left(), r.top(), r.width(), 1);
    update(r.left(), r.top(), 1, r.height());
    update(r.left(), r.bottom(), r.width(), 1);
    update(r.right(), r.top(), 1, r.height());
}

void ZoomPlotWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !plotRect().contains(pos))
        return;
    rubberBandIsShown = true;
    rubberBandRect.setTopLeft(pos);
    rubberBandRect.setBottomRight(pos);
    updateRubberBandRegion();
    setCursor(Qt::CrossCursor);
}

void ZoomPlotWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!rubberBandIsShown)
        return;
    // Called before and after the corner moves, so that the old outline is erased and the new one
    // drawn.
    updateRubberBandRegion();
    rubberBandRect.setBottomRight(event->position().toPoint());
    updateRubberBandRegion();
}

void ZoomPlotWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rubberBandIsShown)
        return;
    // Cleared first, so that the repaint scheduled next no longer draws the band.
    rubberBandIsShown = false;
    updateRubberBandRegion();
    unsetCursor();
    const QRect band = rubberBandRect.normalized();
    // A band under 4 pixels in either direction leaves the zoom as it is, so a plain click does
    // nothing.
    if (band.width() < 4 || band.height() < 4)
        return;
    const AxisSettings next = zoomedSettings(currentAxis(), band, plotRect());
    // Levels above the current one are dropped: with three levels and curZoom 0 the list shrinks
    // to 1, grows to 2, and zoomIn moves to level 1.
    zoomStack.resize(curZoom + 1);
    zoomStack.push_back(next);
    zoomIn();
}

void ZoomPlotWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
        zoomIn();
        break;
    case Qt::Key_Minus:
        zoomOut();
        break;
    case Qt::Key_Left:
        // Scrolling edits the current level in place, so zooming out and back in returns to the
        // scrolled view.
        currentAxis().scroll(-1, 0);
        refreshPixmap();
        break;
    case Qt::Key_Right:
        currentAxis().scroll(1, 0);
        refreshPixmap();
        break;
    case Qt::Key_Down:
        currentAxis().scroll(0, -1);
        refreshPixmap();
        break;
    case Qt::Key_Up:
        currentAxis().scroll(0, 1);
        refreshPixmap();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ZoomPlotWidget::wheelEvent(QWheelEvent* event)
{
    // Eighths of a degree; 15 degrees a step, both divisions truncating.
    const QPoint delta = event->angleDelta();
    // A delta of 120 gives 120 / 8 / 15 = 1 step; a delta of 60 gives 7 / 15 = 0 and moves
    // nothing.
    if (delta.x() != 0)
        currentAxis().scroll((delta.x() / 8) / 15, 0);
    else
        currentAxis().scroll(0, (delta.y() / 8) / 15);
    refreshPixmap();
}

void ZoomPlotWidget::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.drawImage(0, 0, pixmap);
    if (rubberBandIsShown) {
        painter.setPen(palette().light().color());
        painter.setBrush(Qt::NoBrush);
        // The outline of drawRect reaches one pixel beyond width and height, so the shrink keeps
        // it on the edges that updateRubberBandRegion repaints.
        painter.drawRect(rubberBandRect.normalized().adjusted(0, 0, -1, -1));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().dark().color();
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
}

void ZoomPlotWidget::resizeEvent(QResizeEvent*)
{
    // The 10 covers a gap of 5 between the buttons and 5 at the right edge.
    const int x = width() - (zoomInButton->width() + zoomOutButton->width() + 10);
    zoomInButton->move(x, 5);
    zoomOutButton->move(x + zoomInButton->width() + 5, 5);
    refreshPixmap();
}
