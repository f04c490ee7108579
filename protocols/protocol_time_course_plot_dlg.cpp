/*
 * Shows the time-course plot and collects marked time points for the protocol editor. Slots and
 * presses change only marks or controls and then ask for an update; the paint event redraws the
 * whole image from the current state. The editor pointer has to be set before initVars, which
 * takes the number of time points from it. Segment size and offset are also written to globals,
 * which the next window starts from.
 */
#include "protocols/protocol_time_course_plot_dlg.h"

#include "document/document_globals.h"
#include "plots/render_area.h"
#include "protocols/protocol_plot.h"
#include "protocols/stimulation_protocol_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

ProtocolTimeCoursePlotDlg::ProtocolTimeCoursePlotDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    setAttribute(Qt::WA_DeleteOnClose);
    // The canvas is created in code and put at the top of the layout, so setupUi must have run
    // first.
    canvas = new RenderArea(this);
    canvas->setObjectName(QStringLiteral("canvas"));
    canvas->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->insertWidget(0, canvas, 4);
    // setValue clamps to the range in force, so each range is set before its value.
    m_SegmentSize->setRange(1, 32000);
    m_SegmentSize->setValue(qBound(1, G_segsize, 32000));
    m_SegmentOffset->setRange(0, 1000);
    m_SegmentOffset->setValue(qBound(0, G_segmoffset, 1000));
    RedrawBtn->setDefault(false);
    // Connecting comes last, so setting the initial values triggers no slot of this window.
    init();
}

// The editor holds this window through a guarded pointer, which clears itself;
// the editor may be going too (it deletes this window as its child).
ProtocolTimeCoursePlotDlg::~ProtocolTimeCoursePlotDlg() = default;

void ProtocolTimeCoursePlotDlg::init()
{
    using D = ProtocolTimeCoursePlotDlg;
    // This is the window's own destroy slot, which hides QWidget::destroy.
    connect(QuitBtn, &QPushButton::clicked, this, &D::destroy);
    connect(RedrawBtn, &QPushButton::clicked, this, qOverload<>(&D::update));
    connect(ClearBtn, &QPushButton::clicked, this, &D::clearPlot);
    connect(AddToProtocolBtn, &QPushButton::clicked, this, &D::sentToProtocol);
    connect(ShowGridOp, &QCheckBox::clicked, this, &D::clickedShowGrid);
    connect(ShowProtocolOp, &QCheckBox::clicked, this, &D::clickedShowProtocol);
    connect(m_SegmentSize, &QSpinBox::valueChanged, this, qOverload<>(&D::update));
    connect(m_SegmentOffset, &QSpinBox::valueChanged, this, qOverload<>(&D::update));
    // setChecked does not emit clicked, so this only sets the state that the next paint reads.
    ShowGridOp->setChecked(true);
}

void ProtocolTimeCoursePlotDlg::initVars()
{
    if (!protocolDlg)
        return;
    nrOfTimePoints = protocolDlg->NrOfTimePointsSpBx->value();
    // One mark per time point: the plot draws marks only when their number equals the number of
    // time points. A negative count gives an empty list.
    timePointMarks.assign(size_t(qMax(nrOfTimePoints, 0)), -1.0f);
    clearPlot();
}

void ProtocolTimeCoursePlotDlg::clearPlot()
{
    std::fill(timePointMarks.begin(), timePointMarks.end(), -1.0f);
    update();
}

void ProtocolTimeCoursePlotDlg::clickedShowGrid()
{
    update();
}

void ProtocolTimeCoursePlotDlg::clickedShowProtocol()
{
    update();
}

void ProtocolTimeCoursePlotDlg::checkTurnProtocolOn()
{
    if (!protocolDlg)
        return;
    const auto& conditions = protocolDlg->editor().copy.conditions;
    // Only the first condition is looked at; the option is switched on here but never off.
    if (!conditions.empty() && !conditions.front().from.empty())
        ShowProtocolOp->setChecked(true);
}

void ProtocolTimeCoursePlotDlg::sentToProtocol()
{
    if (!protocolDlg)
        return;
    // The editor must take the marks first, because the check that follows reads its conditions.
    protocolDlg->slotAddIntervalsFromPlot();
    checkTurnProtocolOn();
}

void ProtocolTimeCoursePlotDlg::drawProtocolTimeCourse(bool)
{
    // The image is replaced only when the canvas size changed; its new content is undefined until
    // the drawing fills the background.
    if (canvas->pixmap.size() != canvas->size())
        canvas->pixmap = QImage(canvas->size(), QImage::Format_RGB32);
    G_segsize = m_SegmentSize->value();
    G_segmoffset = m_SegmentOffset->value();
    // An empty protocol stands in when there is no editor. It is declared here because the input
    // holds only a pointer to it, which must stay valid through the drawing.
    ProtocolWorkingCopy none;
    ProtocolPlotInput in;
    in.protocol = protocolDlg ? &protocolDlg->editor().copy : &none;
    in.nrOfTimePoints = nrOfTimePoints;
    in.marks = timePointMarks;
    in.segmentSize = G_segsize;
    in.segmentOffset = G_segmoffset;
    in.showGrid = ShowGridOp->isChecked();
    in.showProtocol = ShowProtocolOp->isChecked();
    in.fontFamily = QApplication::font().family();
    drawProtocolPlot(canvas->pixmap, in);
    canvas->update();
}

void ProtocolTimeCoursePlotDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    drawProtocolTimeCourse(false);
}

void ProtocolTimeCoursePlotDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !protocolDlg)
        return;
    // The event is in window coordinates. A press outside the canvas maps to a position outside
    // its size, which protocolPlotPress rejects. The segment values are those of the last drawing.
    const QPoint p = canvas->mapFrom(this, event->position().toPoint());
    int first = 0, last = 0;
    if (!protocolPlotPress(canvas->width(), canvas->height(), nrOfTimePoints, p.x(), p.y(), G_segsize, G_segmoffset,
                           ShowProtocolOp->isChecked(), protocolDlg->editor().copy, first, last))
        return;
    // Time points count from 1 and marks from 0, so segment 11 to 20 fills indices 10 to 19. The
    // second bound matters when the list is shorter or empty.
    for (int t = first; t <= last && t <= int(timePointMarks.size()); ++t)
        timePointMarks[size_t(t - 1)] = 0.5f;
    update();
}

void ProtocolTimeCoursePlotDlg::destroy()
{
    // With the marks gone, a press while the window is closing changes nothing. The editor pointer
    // is tested because the editor may already have been deleted.
    timePointMarks.clear();
    if (protocolDlg)
        protocolDlg->plotClosed();
    hide();
}

void ProtocolTimeCoursePlotDlg::closeEvent(QCloseEvent* event)
{
    // The Quit button only runs destroy, which hides the window; a real close also runs it, and
    // accepting the event lets WA_DeleteOnClose delete the window.
    destroy();
    event->accept();
}
