/*
 * Connects the plot canvas and its controls to the editor that derives from this dialog. A click
 * or list press becomes pickCondition or editSegment, followed by redraw, which by default only
 * sets a flag; paintEvent later draws the image through drawPlot. The run is fetched from plotRun
 * on each use, so edits show up without a copy to keep in step. setUpPlot must come first, as the
 * other steps use the canvas and controls it stores.
 */
#include "glm/dialogs/editor_plot_dlg.h"

#include "plots/render_area.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>

namespace {

QColor rgb(const std::array<int, 3>& c)
{
    return QColor(c[0], c[1], c[2]);
}

}  // namespace

EditorPlotDlg::EditorPlotDlg(QWidget* parent, float widthDivisor, float heightDivisor)
    : QDialog(parent), widthDivisor(widthDivisor), heightDivisor(heightDivisor)
{
}

void EditorPlotDlg::setUpPlot(QBoxLayout* row, const EditorPlotControls& controls)
{
    plotControls = controls;
    renderArea = new RenderArea(this);
    // Ignored lets the layout size the canvas without regard to its size hint.
    renderArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    row->insertWidget(0, renderArea, 4);
    controls.conditionList->hide();
    // Without tracking, Qt reports moves only while a button is held, and mouseMoveEvent acts only
    // when none is.
    setMouseTracking(true);
    renderArea->setMouseTracking(true);
    // Calls the virtual redraw, so an editor's override also runs when one of these controls
    // changes.
    auto again = [this] { redraw(); };
    connect(controls.useProtocol, &QCheckBox::clicked, this, again);
    connect(controls.segmentSize, &QSpinBox::valueChanged, this, again);
    connect(controls.segmentOffset, &QSpinBox::valueChanged, this, again);
    connect(controls.protocolButton, &QPushButton::clicked, this, &EditorPlotDlg::clickedProtocol);
    connect(controls.conditionList, &QListWidget::itemPressed, this, &EditorPlotDlg::slotConditionFromList);
}

// Made from the same size and divisors as the drawing, so a mouse position maps to what is painted
// there.
EditorPlotLayout EditorPlotDlg::plotLayout() const
{
    return editorPlotLayout(renderArea->width(), renderArea->height(), plotRun().nrOfTimePoints, widthDivisor,
                            heightDivisor);
}

void EditorPlotDlg::requestRedraw()
{
    // Several requests before the next paint lead to a single drawing.
    redrawPending = true;
    update();
}

QColor EditorPlotDlg::timeCourseColor() const
{
    return rgb(displayProtocol.timeCourseColor);
}

void EditorPlotDlg::clickedProtocol()
{
    QListWidget* list = plotControls.conditionList;
    if (list->isHidden()) {
        const std::vector<ProtocolCondition>& conditions = *plotRun().conditions;
        if (conditions.empty())
            return;
        // Filled anew each time it is shown, so changes to the conditions since the last time
        // appear. Without conditions the list stays hidden.
        fillConditionList(list, conditions);
        list->show();
        plotControls.protocolButton->setText(QStringLiteral("Hide conds"));
    } else {
        list->hide();
        plotControls.protocolButton->setText(QStringLiteral("Show conds"));
        redraw();
    }
}

void EditorPlotDlg::slotConditionFromList(QListWidgetItem* item)
{
    // itemPressed carries no mouse state, so buttons and modifiers are asked from the application.
    // A press without the left or right button does nothing, and with both held the right one
    // decides.
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    const int r = plotControls.conditionList->row(item);
    if (r < 0 || !(buttons & (Qt::LeftButton | Qt::RightButton)))
        return;
    pickCondition(r, buttons & Qt::RightButton, QGuiApplication::keyboardModifiers());
    redraw();
}

void EditorPlotDlg::drawPlot()
{
    if (renderArea->pixmap.size() != renderArea->size())
        renderArea->pixmap = QImage(renderArea->size(), QImage::Format_RGB32);
    // A canvas without width or height gives a null image, which cannot be painted on.
    if (renderArea->pixmap.isNull())
        return;
    const EditorPlotRun run = plotRun();
    EditorPlotInput in;
    in.nrOfTimePoints = run.nrOfTimePoints;
    in.timeResolution = run.timeResolution;
    in.repetitionTime = run.repetitionTime;
    in.conditions = run.conditions;
    in.useProtocol = plotControls.useProtocol->isChecked();
    in.segSize = plotControls.segmentSize->value();
    in.segOffset = plotControls.segmentOffset->value();
    in.timeCourseThick = displayProtocol.timeCourseThick;
    in.referenceFuncThick = displayProtocol.referenceFuncThick;
    in.referenceFuncColor = rgb(displayProtocol.referenceFuncColor);
    in.backgroundColor = rgb(displayProtocol.backgroundColor);
    in.textColor = rgb(displayProtocol.textColor);
    in.widthDivisor = widthDivisor;
    in.heightDivisor = heightDivisor;
    // Comes after the shared fields, so the editor can read them and override them.
    fillPlot(in);
    drawEditorPlot(renderArea->pixmap, in);
}

void EditorPlotDlg::paintEvent(QPaintEvent* event)
{
    // Drawn when something changed or the canvas was resized: redrawing on
    // every paint would repaint the canvas, and so this dialog, for ever.
    if (redrawPending || renderArea->pixmap.size() != renderArea->size()) {
        drawPlot();
        // drawPlot only changes the image; this schedules the canvas to show it.
        renderArea->update();
        redrawPending = false;
    }
    QDialog::paintEvent(event);
}

void EditorPlotDlg::mouseMoveEvent(QMouseEvent* event)
{
    QDialog::mouseMoveEvent(event);
    const EditorPlotRun run = plotRun();
    // The list follows the mouse only while it is visible, the protocol is in use and no button is
    // down, so a drag does not change the selection.
    if (run.nrOfTimePoints == 0 || plotControls.conditionList->isHidden() || event->buttons() != Qt::NoButton ||
        !plotControls.useProtocol->isChecked())
        return;
    QPoint pos;
    if (canvasPoint(renderArea, event, pos))
        selectConditionUnderX(plotControls.conditionList, *run.conditions, plotLayout(), pos.x(), run.timeResolution,
                              run.repetitionTime);
}

void EditorPlotDlg::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    const bool left = event->button() == Qt::LeftButton, right = event->button() == Qt::RightButton;
    const EditorPlotRun run = plotRun();
    if (run.nrOfTimePoints == 0 || !(left || right))
        return;
    QPoint pos;
    // The position is tested first, so a click beside the canvas does not bring up the TR warning.
    if (!canvasPoint(renderArea, event, pos) || refuseWithoutTR(this, run.milliseconds(), run.repetitionTime))
        return;
    const EditorPlotLayout l = plotLayout();
    if (plotControls.useProtocol->isChecked()) {
        const int k = conditionUnderTimePoint(*run.conditions, timePointUnderX(l, pos.x()), run.timeResolution,
                                              run.repetitionTime);
        // A condition under the mouse takes the click. Where there is none, or the protocol is
        // off, it falls through to the segment below.
        if (k >= 0) {
            pickCondition(k, right, event->modifiers());
            redraw();
            return;
        }
    }
    const std::array<int, 2> seg =
        segmentUnderX(l, pos.x(), plotControls.segmentSize->value(), plotControls.segmentOffset->value());
    // The editor makes the change itself; redrawing afterwards fetches the run again and so shows
    // the result.
    editSegment(seg[0], seg[1], right, event->modifiers() & Qt::ShiftModifier);
    redraw();
}
