/*
 * Plots the first curve of a small value table into the image of a RenderArea, optionally over the
 * condition bands of a stimulation protocol. The opener sets the table size with
 * setNrOfTimePoints(), fills it with setTCValue() and may load a protocol. Controls only request
 * an update; paintEvent() then redraws the whole image through drawTimeCourse(). Segment size and
 * offset live in the globals G_segsize and G_segmoffset, which are read on construction and
 * written back on drawing.
 */
#include "plots/simple_time_course_plot_dlg.h"

#include "document/document_globals.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "plots/render_area.h"
#include "plots/time_course_plot_math.h"
#include "protocols/prt_file.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// Clamps because QColor turns invalid when a component lies outside 0 .. 255.
QColor rgb(const std::array<int, 3>& c)
{
    return QColor(std::clamp(c[0], 0, 255), std::clamp(c[1], 0, 255), std::clamp(c[2], 0, 255));
}

}  // namespace

SimpleTimeCoursePlotDlg::SimpleTimeCoursePlotDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setObjectName(QStringLiteral("SimpleTimeCoursePlotDlg"));
    setAttribute(Qt::WA_DeleteOnClose);
    canvas = new RenderArea(this);
    canvas->setObjectName(QStringLiteral("canvas"));
    canvas->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    mainLayout->insertWidget(0, canvas, 4);
    resize(350, 250);
    // The ranges come before the values, since a spin box clamps setValue() to its current range,
    // by default 0 .. 99. init() connects the signals only afterwards, so these calls trigger no
    // redraw.
    SegmentSizeOp->setRange(1, 32000);
    SegmentOffsetOp->setRange(0, 1000);
    SegmentSizeOp->setValue(G_segsize);
    SegmentOffsetOp->setValue(G_segmoffset);
    init();
}

SimpleTimeCoursePlotDlg::~SimpleTimeCoursePlotDlg()
{
    // Emitted first, while the members still exist, so a directly connected receiver can still
    // read them.
    emit TimeCoursePlotDestroyed();
    deleteProtocol();
}

void SimpleTimeCoursePlotDlg::init()
{
    connect(QuitBtn, &QPushButton::clicked, this, &SimpleTimeCoursePlotDlg::destroy);
    // The lambda takes no arguments, so it fits clicked(bool) and valueChanged(int) alike. Passing
    // this as context ends the connections with the dialog.
    auto redraw = [this] { update(); };
    connect(RedrawBtn, &QPushButton::clicked, this, redraw);
    connect(UseProtocolOp, &QCheckBox::clicked, this, redraw);
    connect(SegmentSizeOp, &QSpinBox::valueChanged, this, redraw);
    connect(SegmentOffsetOp, &QSpinBox::valueChanged, this, redraw);
    connect(ClearBtn, &QPushButton::clicked, this, &SimpleTimeCoursePlotDlg::clearPlot);
}

// Must run before setTCValue(), which ignores indices outside the current size. Values are stored
// curve after curve: with 100 points, point 5 of curve 2 is entry 205. Earlier values are lost and
// negative counts become 0.
void SimpleTimeCoursePlotDlg::setNrOfTimePoints(int curves, int points)
{
    nrOfCurves = std::max(0, curves);
    nrOfTimePoints = std::max(0, points);
    tcValues.assign(static_cast<size_t>(nrOfCurves) * nrOfTimePoints, 0.0f);
    clearPlot();
}

// Stores the value without requesting a redraw, so a series can be filled cheaply; the caller
// updates the window afterwards.
void SimpleTimeCoursePlotDlg::setTCValue(int curve, int timePoint, float value)
{
    if (curve < 0 || curve >= nrOfCurves || timePoint < 0 || timePoint >= nrOfTimePoints)
        return;
    const size_t i = static_cast<size_t>(curve) * nrOfTimePoints + timePoint;
    if (i < tcValues.size())
        tcValues[i] = value;
}

float SimpleTimeCoursePlotDlg::getTCValue(int curve, int timePoint) const
{
    if (curve < 0 || curve >= nrOfCurves || timePoint < 0 || timePoint >= nrOfTimePoints)
        return 0.0f;
    const size_t i = static_cast<size_t>(curve) * nrOfTimePoints + timePoint;
    return i < tcValues.size() ? tcValues[i] : 0.0f;
}

// Zeroes the values but keeps the sizes, so the opener can go on calling setTCValue().
void SimpleTimeCoursePlotDlg::clearPlot()
{
    std::fill(tcValues.begin(), tcValues.end(), 0.0f);
    update();
}

void SimpleTimeCoursePlotDlg::destroy()
{
    // Quit empties the data and its sizes together, so a later paint or
    // setTCValue by the opener finds a consistent, empty window.
    tcValues.clear();
    nrOfCurves = 0;
    nrOfTimePoints = 0;
    // Hiding is not closing, so WA_DeleteOnClose does not act and the object outlives the Quit
    // button. closing the window goes through closeEvent() instead, and there the dialog is
    // deleted.
    hide();
}

void SimpleTimeCoursePlotDlg::deleteProtocol()
{
    conditions.clear();
    nrOfConditions = 0;
}

// Tries the given path first, then the bare file name relative to the current directory. An empty
// name returns false without a message, the other failures show a warning. Members change only
// after the file was read, so a failure leaves the earlier protocol in use.
bool SimpleTimeCoursePlotDlg::loadStimulationProtocol(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    QString path = fileName;
    if (!QFileInfo(path).isFile()) {
        const QString bare = getFileNameFromFullFileName(fileName);
        if (!QFileInfo(bare).isFile()) {
            showWarningMessageBox(QStringLiteral("ERROR: Unable to open protocol file \"%1\" for reading!").arg(fileName),
                                  this);
            return false;
        }
        path = bare;
    }
    PrtProtocol prt;
    QString why;
    if (!readPrtFile(path, prt, why)) {   // the protocol held stays
        showWarningMessageBox(why, this);
        return false;
    }
    protocolVersion = prt.prtFileVersion;
    resolutionOfTime = prt.resolutionOfTime;
    experimentName = prt.experimentName;
    backgroundColor = prt.backgroundColor;
    textColor = prt.textColor;
    timeCourseColor = prt.timeCourseColor;
    timeCourseThick = prt.timeCourseThick;
    referenceFuncColor = prt.referenceFuncColor;
    referenceFuncThick = prt.referenceFuncThick;
    conditions = std::move(prt.conditions);
    // Counted from the member, because prt.conditions has just been moved from.
    nrOfConditions = static_cast<int>(conditions.size());
    if (nrOfConditions > 0)
        UseProtocolOp->setChecked(true);
    // Needed even after the box is ticked: setChecked() does not emit clicked(), the signal that
    // init() connects to the redraw.
    update();
    return true;
}

// Does nothing, so a press counts as handled here and is not passed on to a parent widget.
void SimpleTimeCoursePlotDlg::mousePressEvent(QMouseEvent*) {}

void SimpleTimeCoursePlotDlg::paintEvent(QPaintEvent* event)
{
    // Paints into the canvas image, not onto the dialog; the canvas copies it to the screen in its
    // own paint event.
    drawTimeCourse(false);
    QDialog::paintEvent(event);
}

void SimpleTimeCoursePlotDlg::closeEvent(QCloseEvent* event)
{
    destroy();
    event->accept();
}

void SimpleTimeCoursePlotDlg::drawTimeCourse(bool onlyIfResized)
{
    const QSize size = canvas->size();
    if (onlyIfResized && canvas->pixmap.size() == size)
        return;
    if (canvas->pixmap.size() != size)
        canvas->pixmap = QImage(size, QImage::Format_RGB32);
    QPainter p;
    // A canvas with no area gives a null image, which cannot be painted on.
    if (canvas->pixmap.isNull() || !p.begin(&canvas->pixmap))
        return;
    const int W = size.width();
    const int H = size.height();
    const int n = nrOfTimePoints;
    const SimpleTimeCourseGeometry g = simpleTimeCourseGeometry(W, H, n);
    QFont font(QApplication::font().family());
    font.setPointSize(g.fontPointSize);
    font.setWeight(QFont::Bold);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int fh = fm.height();
    // Saved before the early return below, so the next dialog starts with these settings even if
    // nothing was plotted.
    G_segsize = SegmentSizeOp->value();
    G_segmoffset = SegmentOffsetOp->value();
    p.fillRect(canvas->pixmap.rect(), rgb(backgroundColor));
    // Needs at least three points and the first curve complete. An emptied window shows just the
    // background.
    if (n <= 2 || nrOfCurves < 1 || static_cast<int>(tcValues.size()) < n) {
        canvas->update();
        return;
    }
    xStep = g.xStep;
    // At least 1, since the loops below advance by this amount and would not end with 0.
    const int size_ = std::max(1, SegmentSizeOp->value());
    const int offset = SegmentOffsetOp->value();
    const int right = std::min(g.xEnd, g.R);
    p.setPen(QPen(rgb(textColor), 1));
    p.drawLine(g.x0, H - g.b + 1, right, H - g.b + 1);
    p.drawLine(g.x0, g.t, right, g.t);
    int j = 0;
    // Labels count from 1: offset 0 and size 10 give 1, 11, 21. With xLabelSkip 1 every second
    // position is left out, tick mark included.
    for (int v = offset; v <= n; v += size_, ++j) {
        const int x = g.x0 + static_cast<int>(v * xStep + 0.5f);
        if (j % (xLabelSkip + 1) == 0 && x < g.R) {
            p.drawLine(x, H - g.b, x, H - g.b + g.k);
            const QString label = QString::number(v + 1);
            p.drawText(x - fm.horizontalAdvance(label) / 2, H - g.b + g.k + fh, label);
        }
    }
    p.drawLine(g.x0, g.t, g.x0, H - g.b);
    p.drawLine(std::min(g.xEnd + 1, g.R), g.t, std::min(g.xEnd + 1, g.R), H - g.b);
    if (!UseProtocolOp->isChecked()) {
        p.setPen(QPen(QColor(150, 150, 180), 1));
        // With offset 0 the first line would fall on the left axis, so the loop starts one segment
        // later.
        for (int v = offset < 1 ? size_ : offset; v < n; v += size_) {
            const int x = g.x0 + static_cast<int>(v * xStep + 0.5f);
            if (x < g.R)
                p.drawLine(x, g.t, x, H - g.b);
        }
    } else {
        const auto edge = [&](double v) {
            // Keeps bands inside the frame. The inner max keeps the upper bound from dropping
            // below the lower one, which std::clamp requires.
            return std::clamp(g.x0 + static_cast<int>(v * xStep + 0.5), g.x0 + 1, std::max(g.x0 + 1, right));
        };
        for (const ProtocolCondition& c : conditions) {
            const QColor color(std::clamp(c.red, 0, 255), std::clamp(c.green, 0, 255), std::clamp(c.blue, 0, 255));
            for (size_t i = 0; i < std::min(c.from.size(), c.to.size()); ++i) {
                int xa = 0;
                int xb = 0;
                if (resolutionOfTime == 1) {
                    // Here from and to are 1-based point numbers, both included: 11 to 20 spans
                    // steps 10 to 20. Otherwise they are divided by TR: with TR 2000, 2001 to 4001
                    // spans steps 1 to 2.
                    xa = edge(c.from[i] - 1);
                    xb = edge(c.to[i]);
                } else {
                    const double tr = TR > 0 ? TR : 1;
                    xa = edge((c.from[i] - 1) / tr);
                    xb = edge((c.to[i] - 1) / tr);
                }
                if (xb >= xa)
                    p.fillRect(QRect(QPoint(xa, g.t + 1), QPoint(xb, H - g.b)), color);
            }
        }
    }
    // The first n entries are curve 0; further curves are stored but not drawn.
    std::vector<float> curve(tcValues.begin(), tcValues.begin() + n);
    float lo = 0.0f;
    float hi = 0.0f;
    followRange(curve, 0, n - 1, lo, hi);
    roundTimeCourseRange(lo, hi);
    const float range = hi - lo;
    // At least two ticks, because nY - 1 is a divisor below.
    int nY = std::max(2, g.nY);
    // Labels are cut to whole numbers, so a range under 2 would repeat them; only the two ends are
    // marked then. yLabelSkip is reset as well so that both get a label, and this member stays 0
    // for later draws.
    if (range < 2.0f)
        nY = 2;
    if (nY < 3)
        yLabelSkip = 0;
    p.setPen(QPen(rgb(textColor), 1));
    for (int i = 0; i < nY; ++i) {
        const int y = g.t + ((H - g.t - g.b) * i) / (nY - 1);
        p.drawLine(g.x0 - g.k, y, g.x0, y);
        if (i % (yLabelSkip + 1) == 0) {
            // Ticks run from the top down: for 0 .. 100 with 5 ticks the labels are 100, 75, 50,
            // 25, 0.
            const QString label = QString::number(static_cast<int>(hi - i * range / (nY - 1)));
            p.drawText(g.x0 - g.k - fm.horizontalAdvance(label) - 7, y + fh / 2, label);
        }
    }
    p.setPen(QPen(QBrush(rgb(timeCourseColor)), timeCourseThick, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const auto yOf = [&](float v) {
        // A flat range puts the curve on the bottom line instead of dividing by zero. The clamp
        // below keeps outliers within the frame.
        const int off = range != 0.0f ? static_cast<int>((v - lo) / range * (H - g.b - g.t)) : 0;
        return std::clamp(H - g.b - off, g.t, H - g.b);
    };
    QPoint previous(g.x0 + 1, yOf(curve[0]));
    p.drawPoint(previous);
    for (int i = 1; i < n; ++i) {
        const int m = resolutionOfTime == 1 ? i : i - 1;
        const QPoint pt(g.x0 + static_cast<int>(m * xStep + 0.5f), yOf(curve[i]));
        // Segments ending at or beyond the right limit are left out.
        if (pt.x() < g.R)
            p.drawLine(previous, pt);
        previous = pt;
    }
    // Ends painting on the image before the canvas is asked to show it.
    p.end();
    canvas->update();
}
