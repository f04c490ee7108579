/*
 * Paints the editors' plot into an image and supports their condition list and mouse handling.
 * drawEditorPlot works from back to front: background, time axis, protocol blocks or segment
 * lines, value axis, event bars, then curves, so later parts cover earlier ones. Its positions
 * come from one editorPlotLayout made from the image size. The helpers below it work on a layout,
 * list or value the caller passes in and keep no state.
 */
#include "glm/dialogs/editor_plot.h"

#include "foundation/feedback.h"
#include "foundation/modal_dialog_run.h"

#include <QApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

QPen plotPen(const QColor& c, int width = 1)
{
    return QPen(c, std::max(1, width), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Icon of a condition in the list: an 8 x 13 block of its colour on black.
QIcon conditionIcon(const ProtocolCondition& c)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.fillRect(5, 2, 8, 13, QColor(c.red, c.green, c.blue));
    return QIcon(pm);
}

}  // namespace

void drawEditorPlot(QImage& image, const EditorPlotInput& in)
{
    QPainter p(&image);
    if (!p.isActive())
        return;
    const int W = image.width(), H = image.height(), N = in.nrOfTimePoints;
    // The font grows with the longer side: 1130 pixels give 1130 / 565 * 8 + 0.5, cut to 16
    // points.
    QFont font(QApplication::font().family(), std::max(1, int(std::max(W, H) / 565.0 * 8 + 0.5)), 75);
    p.setFont(font);
    const int fh = p.fontMetrics().height();
    p.fillRect(image.rect(), in.backgroundColor);
    // Tested after the fill, so a run without time points still clears the old picture.
    if (N <= 0)
        return;
    const EditorPlotLayout l = editorPlotLayout(W, H, N, in.widthDivisor, in.heightDivisor);
    const bool ms = in.timeResolution == 2;
    // A step of 0 would keep the tick and segment loops below from ever ending.
    const int S = std::max(1, in.segSize), O = in.segOffset;
    const int plotEnd = std::min(l.x0 + l.PW, l.XR);

    // Axes and time ticks.
    p.setPen(plotPen(in.textColor));
    p.drawLine(l.x0, H - l.B + 1, plotEnd, H - l.B + 1);
    p.drawLine(l.x0, l.T, plotEnd, l.T);
    int count = 0;
    // Every second segment start gets a tick and label. With size 10 and offset 0 these are k = 0,
    // 20, 40, labelled 1, 21, 41 in volumes and 0, 20, 40 in milliseconds.
    for (int k = O; k <= N; k += S, ++count) {
        const int x = l.x0 + int(k * l.xs + 0.5f);
        if (count % 2 != 0 || x >= l.XR)
            continue;
        p.drawLine(x, H - l.B, x, H - l.B + l.R);
        const QString label = QString::number(k + (ms ? 0 : 1));
        p.drawText(x - p.fontMetrics().horizontalAdvance(label) / 2, H - l.B + l.R + fh, label);
    }
    p.drawLine(l.x0, l.T, l.x0, H - l.B);
    p.drawLine(std::min(l.x0 + l.PW + 1, l.XR), l.T, std::min(l.x0 + l.PW + 1, l.XR), H - l.B);

    // Protocol blocks or segment lines.
    if (!in.useProtocol || !in.conditions) {
        p.setPen(plotPen(QColor(150, 150, 180)));
        for (int k = O; k < N; k += S)
            if (k != 0)
                p.drawLine(l.x0 + int(k * l.xs + 0.5f), l.T, l.x0 + int(k * l.xs + 0.5f), H - l.B);
    } else if (!ms || in.repetitionTime > 0.0f) {
        const int right = std::min(l.x0 + int((ms ? N + 1 : N) * l.xs + 0.5f), l.XR);
        for (const ProtocolCondition& c : *in.conditions) {
            // The shortest of the three counts, so an interval without both ends is not read.
            const int n = std::min({c.nrOfIntervals, int(c.from.size()), int(c.to.size())});
            for (int i = 0; i < n; ++i) {
                int a, b;
                if (ms) {
                    // Times become time points through the TR, which is why the branch needs it
                    // above 0: 4000 ms at a TR of 2000 and 4 pixels per point lies 8 pixels in.
                    a = l.x0 + int(c.from[size_t(i)] * l.xs / in.repetitionTime + 0.5f);
                    b = l.x0 + int(c.to[size_t(i)] * l.xs / in.repetitionTime + 0.5f);
                } else {
                    // Volumes count from 1 and include the last one: 11 to 20 at 4 pixels per
                    // point covers offsets 40 to 80.
                    a = l.x0 + int((c.from[size_t(i)] - 1) * l.xs + 0.5f);
                    b = l.x0 + int(c.to[size_t(i)] * l.xs + 0.5f);
                }
                // Starts one pixel right of the value axis so that line stays visible. The inner
                // max keeps the upper bound from falling below the lower, which std::clamp
                // requires.
                a = std::clamp(a, l.x0 + 1, std::max(l.x0 + 1, right));
                b = std::clamp(b, l.x0 + 1, std::max(l.x0 + 1, right));
                if (b >= a)
                    p.fillRect(a, l.T + 1, b - a + 1, H - l.B - l.T, QColor(c.red, c.green, c.blue));
            }
        }
    }

    // Value axis.
    const float bottom = in.axis[0], top = in.axis[1], span = top - bottom;
    p.setPen(plotPen(in.textColor));
    // At least two labels, as n - 1 divides below. They run from the top down: an axis of -0.5 to
    // 1.5 with five labels shows 1.5, 1.0, 0.5, 0.0, -0.5.
    const int n = std::max(2, l.nrOfLabels);
    for (int i = 0; i < n; ++i) {
        const int y = l.T + l.PH * i / (n - 1);
        p.drawLine(l.x0 - l.R, y, l.x0, y);
        const QString label = QString::asprintf("%5.1f", double(top - i * span / (n - 1.0f)));
        p.drawText(l.x0 - l.R - p.fontMetrics().horizontalAdvance(label) - 7, y + fh / 2, label);
    }
    // Gives the pixel row of a value, or false when it lies at least a pixel below the axis, so
    // the caller leaves it out. Values above the top are held at the upper edge instead.
    auto yOf = [&](float v, int& y) {
        const int yv = int((v - bottom) / span * l.PH);
        if (yv < 0)
            return false;
        y = std::clamp(H - l.B - yv, l.T, H - l.B);
        return true;
    };

    // Millisecond event bars.
    if (ms && in.useProtocol && in.repetitionTime > 0.0f && !in.bars.empty()) {
        const int w = std::max(1, in.referenceFuncThick);
        p.setPen(plotPen(in.referenceFuncColor, w));
        const int right = std::max(l.x0 + 1, std::min(l.x0 + int(N * l.xs + 0.5f), l.XR));
        auto xOf = [&](int t) { return std::clamp(l.x0 + int(t * l.xs / in.repetitionTime + 0.5f), l.x0 + 1, right); };
        // -1 marks a bar that was not drawn, so the joins below skip it.
        std::vector<int> ys(in.bars.size(), -1);
        for (size_t i = 0; i < in.bars.size(); ++i) {
            int y;
            if (!yOf(float(in.bars[i].weight) / 1000.0f, y))
                continue;
            ys[i] = y;
            // Square caps reach half the pen width past each end, so the line is shortened to stay
            // between onset and offset: a width of 3 starts 1 pixel later and ends 2 earlier.
            p.drawLine(xOf(in.bars[i].onset) + (w - 1) / 2, y, xOf(in.bars[i].offset) - (w + 1) / 2, y);
        }
        // Joins of events that follow each other: found through a sorted index, not pairwise.
        std::vector<size_t> byOnset(in.bars.size());
        for (size_t i = 0; i < byOnset.size(); ++i)
            byOnset[i] = i;
        std::sort(byOnset.begin(), byOnset.end(),
                  [&](size_t a, size_t b) { return in.bars[a].onset < in.bars[b].onset; });
        for (size_t i = 0; i < in.bars.size(); ++i) {
            if (ys[i] < 0)
                continue;
            // Finds the first event starting exactly where this one ends; the loop then takes all
            // with that onset. An event of zero length would find itself, hence the test against
            // i. Events 0-2000 and 2000-3000 are joined by a vertical line at 2000.
            auto it = std::lower_bound(byOnset.begin(), byOnset.end(), in.bars[i].offset,
                                       [&](size_t a, int v) { return in.bars[a].onset < v; });
            for (; it != byOnset.end() && in.bars[*it].onset == in.bars[i].offset; ++it)
                if (*it != i && ys[*it] >= 0)
                    p.drawLine(xOf(in.bars[i].offset), ys[i], xOf(in.bars[i].offset), ys[*it]);
        }
    }

    // Curves.
    const int hw = std::max(1, int(l.xs * 0.5f + 0.5f));
    for (const EditorPlotCurve& c : in.curves) {
        // A curve without values is skipped; otherwise values must hold nrOfTimePoints entries.
        if (!c.values)
            continue;
        p.setPen(plotPen(c.color, in.timeCourseThick));
        bool broken = true;
        QPoint last;
        for (int t = 0; t < N; ++t) {
            int y;
            if (!yOf(c.values[t], y)) {
                // A point below the axis leaves a gap, and the next visible one opens a new piece.
                broken = true;
                continue;
            }
            const int x = ms ? l.x0 + int((in.msCurveCentred ? t - 0.5f : float(t - 1)) * l.xs)
                             : l.x0 + int(t * l.xs + 0.5f);
            if (x >= l.XR)
                continue;
            if (!broken)
                p.drawLine(last, QPoint(x + hw, y));
            else
                p.drawLine(std::max(x - hw, l.x0), y, x + hw, y);
            last = QPoint(x + hw, y);
            broken = false;
        }
    }
}

void fillConditionList(QListWidget* list, const std::vector<ProtocolCondition>& conditions)
{
    list->clear();
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, Qt::white);
    list->setPalette(pal);
    for (const ProtocolCondition& c : conditions)
        list->addItem(new QListWidgetItem(conditionIcon(c), c.name));
}

float askConditionValue(QWidget* parent, float value, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ControlModifier))
        return value;
    InputRequest request;
    request.title = kCerebrixTitle;
    request.label = QStringLiteral("Enter a value for condition intervals");
    const std::optional<QVariant> answer = runInputBoxOver(parent, request);
    const QString text = answer ? answer->toString() : QString();
    // Text that is not a number gives 0, the result of a failed toFloat, not the passed value.
    return !text.isEmpty() ? text.toFloat() : value;
}

bool canvasPoint(const QWidget* canvas, const QMouseEvent* event, QPoint& pos)
{
    // Goes through global coordinates because the event's own position is relative to the widget
    // that received it, not to the canvas. The right and lower limits count as inside.
    pos = canvas->mapFromGlobal(event->globalPosition().toPoint());
    return pos.x() >= 0 && pos.y() >= 0 && pos.x() <= canvas->width() && pos.y() <= canvas->height();
}

void selectConditionUnderX(QListWidget* list, const std::vector<ProtocolCondition>& conditions,
                           const EditorPlotLayout& layout, int x, int timeResolution, float tr)
{
    const int k = conditionUnderTimePoint(conditions, timePointUnderX(layout, x), timeResolution, tr);
    if (k >= 0) {
        // The index serves as the row, which holds because fillConditionList adds the conditions
        // in their order.
        list->setCurrentRow(k);
        list->setFocus();
    }
}

bool refuseWithoutTR(QWidget* parent, bool milliseconds, float tr)
{
    // Volumes pass without a TR. True means refused, so callers return on it.
    if (!milliseconds || tr > 0.0f)
        return false;
    showWarningMessageBox(
        QStringLiteral("ERROR: The repetition time (TR) of the data is not known - this operation needs it."), parent);
    return true;
}
