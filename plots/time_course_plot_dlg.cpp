/*
 * Builds the plot window, keeps its canvas image current and undoes its traces in the document
 * when it is destroyed. Control values are copied into a TimeCourseControls, drawn together with
 * the window's own data record into the image held by renderArea, then written back with signals
 * blocked. A creator sets document, and for meshes also sourceKind and mesh, before
 * registerWithDocument; nothing is drawn while document is null. Windows of one document share its
 * window list and its region list, so closing one window adjusts the indices and colours of the
 * others. Optional subsystems are reached through g_TimeCoursePlotHooks, whose entries are tested
 * here before use.
 */
#include "plots/time_course_plot_dlg.h"

#include "app/cerebrix_zn.h"
#include "app/command_hold.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "glm/rtc_file.h"
#include "plots/plot2d_dlg.h"
#include "plots/render_area.h"
#include "plots/roi_details_report.h"
#include "plots/time_course_drawing.h"
#include "plots/time_course_export.h"
#include "plots/time_course_plot_hooks.h"
#include "plots/time_course_plot_math.h"
#include "plots/time_course_plot_options_dlg.h"
#include "plots/time_course_regions.h"
#include "roi/roi_details_dlg.h"
#include "foundation/dialog_watch.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>

namespace {

// Gives null for a null object or one of another class, so callers can pass the data of an expired
// QPointer straight in.
TimeCoursePlotDlg* asPlot(QObject* o) { return qobject_cast<TimeCoursePlotDlg*>(o); }

QList<TimeCoursePlotDlg*> documentWindows(CerebrixZnDoc* doc)
{
    return doc ? openTimeCourseWindows(*doc) : QList<TimeCoursePlotDlg*>();
}

// Accepts null, which lets keyPressEvent and others ask before a document has been set.
bool isVMR(const CerebrixZnDoc* doc) { return doc != nullptr && isDocumentKind(doc->TypeExtension, DocumentKind::VMR); }

}  // namespace

// Entries whose window is already gone are skipped, so the result can be shorter than
// doc.TimeCourseWindows and its positions need not match that list. A window still inside its
// destructor body is included, because its QPointer and its class are intact until the base
// destructors run.
QList<TimeCoursePlotDlg*> openTimeCourseWindows(const CerebrixZnDoc& doc)
{
    QList<TimeCoursePlotDlg*> out;
    for (const QPointer<QObject>& w : doc.TimeCourseWindows)
        if (TimeCoursePlotDlg* p = asPlot(w.data()))
            out.append(p);
    return out;
}

TimeCoursePlotDlg::TimeCoursePlotDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setObjectName(QStringLiteral("TimeCoursePlotDlg"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::Tool);
    ConditionLsWdg->setMaximumWidth(200);
    renderArea = new RenderArea;
    renderArea->setObjectName(QStringLiteral("renderArea"));
    renderArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    upperRowLayout->insertWidget(0, renderArea);
    PlotReplacementLbl->hide();
    m_GLMVTCsCbBx->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Ranges and start values are set before init() makes the connections. Setting a range can
    // itself change a value, as the minimum of 2 does for m_LastTime, and would otherwise start a
    // redraw on a half-built window.
    m_FirstTime->setRange(0, 32000);
    m_LastTime->setRange(2, 32000);
    m_MinValue->setRange(0, 32000);
    m_MaxValue->setRange(0, 32000);
    m_SegmentSize->setRange(1, 32000);
    m_SegmentOffset->setRange(0, 1000);
    m_CurrentTC->setRange(0, 10000);
    m_SegmentSize->setValue(G_segsize);
    m_SegmentOffset->setValue(G_segmoffset);
    referenceScale = G_scale_ref_func;
    // Runs while document and sourceKind are not yet assigned here; the toggle inside it takes the
    // hiding branch, which reads neither.
    init();
    document = nullptr;
    windowNumberText = QStringLiteral("0");
    avgPlotShown = false;
    sourceKind = 0;
    mesh = nullptr;
    pscLowerPercent = pscUpperPercent = 0.0f;
    showCorrelation = percentSignalChange = true;
    roiPixelsX.clear();
    roiPixelsY.clear();
}

// Order matters: regions are removed while this window is still listed, so that its own remaining
// indices are shifted along with those of the others; only then does it leave the lists.
TimeCoursePlotDlg::~TimeCoursePlotDlg()
{
    conditions.clear();
    nrOfConditions = 0;
    freeAVGData();
    removeRegionsFromDocument();
    leaveWindowLists();
    if (avgPlot) {
        // Cuts the average plot's signals to this window first, so that deleting it cannot call a
        // slot on an object that is being destroyed.
        disconnect(avgPlot, nullptr, this, nullptr);
        delete avgPlot.data();
    }
    avgPlotShown = false;
}

void TimeCoursePlotDlg::init()
{
    adjustSize();
    fixedPlotWidth = 590;
    fixedPlotHeight = 220;
    // Starting from true, the toggle on the next line flips to false, so a new window opens with
    // the option groups hidden and the canvas at the 590 by 220 set above.
    optionsShown = firstOptionsToggle = true;
    slotToggleOptions();
    connect(QuitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(UpdatePlotBtn, &QPushButton::clicked, this, &TimeCoursePlotDlg::slotUpdateAsFirstPlot);
    connect(m_CurrentTC, &QSpinBox::valueChanged, this, &TimeCoursePlotDlg::slotUpdateAsFirstPlot);
    // clicked fires for user action but not for setChecked, so addCurve and checkShowProtocol can
    // change these buttons without causing a redraw.
    connect(m_AverageTCs, &QCheckBox::clicked, this, &TimeCoursePlotDlg::slotUpdateAsFirstPlot);
    connect(ShowProtocolOp, &QRadioButton::clicked, this, &TimeCoursePlotDlg::showProtocol);
    connect(ShowGridOp, &QRadioButton::clicked, this, &TimeCoursePlotDlg::showGrid);
    // valueChanged also fires when code sets a value. Code that must not trigger a redraw goes
    // through setSpin.
    for (QSpinBox* s : {m_MinValue, m_MaxValue, m_FirstTime, m_LastTime, m_SegmentSize, m_SegmentOffset})
        connect(s, &QSpinBox::valueChanged, this, &TimeCoursePlotDlg::slotUpdatePlot);
    connect(SpinGLMVTCs, &QSpinBox::valueChanged, this, &TimeCoursePlotDlg::slotSelectGLMVTC);
    connect(m_GLMVTCsCbBx, &QComboBox::highlighted, this, &TimeCoursePlotDlg::slotSelectGLMVTCInComboBox);
    connect(BrEventRelatedAVGBtn, &QPushButton::clicked, this, &TimeCoursePlotDlg::slotSetEAVGFile);
    connect(m_EventRelatedAVG, &QCheckBox::clicked, this, &TimeCoursePlotDlg::slotEnableAVG);
    connect(BrRefTCFile, &QPushButton::clicked, this, &TimeCoursePlotDlg::slotSetRefTCFile);
    connect(m_ShowRefTC, &QCheckBox::clicked, this, &TimeCoursePlotDlg::slotEnableRefTC);
    connect(ROIGLMBtn, &QPushButton::clicked, this, &TimeCoursePlotDlg::slotInvokeROIGLMDlg);
    connect(SaveRTCBtn, &QPushButton::clicked, this, &TimeCoursePlotDlg::slotSaveTCsAsRTCFile);
    connect(SaveAsTXTBtn, &QPushButton::clicked, this, &TimeCoursePlotDlg::slotSaveTCsAsTXTFile);
    connect(OptionsBtn, &QPushButton::clicked, this, &TimeCoursePlotDlg::slotCallOptionsDlg);
    connect(UseSSMFileOp, &QCheckBox::clicked, this, &TimeCoursePlotDlg::slotUseSSMFile);
    // Controls whose subsystem is not installed stay disabled.
    ROIGLMBtn->setEnabled(bool(g_TimeCoursePlotHooks.runROIGLMDlg));
    // The menu is built on first use, when sourceKind is known.
    contextMenu.reset();
    contextMenuDismissed = false;
    ConditionLsWdg->hide();
}

// ---- Filling ----

bool TimeCoursePlotDlg::addCurve(const TimeCourseRegionCurve& curve)
{
    // Decides between replacing the content and adding to it. With one curve of 200 points and a
    // known source file, another of 200 is added as the second, while one of 180 replaces the
    // first. From two curves on this is false, so a differing length is left for addRegionCurve to
    // refuse.
    const bool refill = nrOfCurves <= 1 && (timeCourses.empty() || nrOfTimePoints == 0 ||
                                            static_cast<int>(curve.values.size()) != nrOfTimePoints ||
                                            sourceFileNames.isEmpty());
    QString why;
    if (!addRegionCurve(curve, refill, why)) {
        showWarningMessageBox(why, this);
        return false;
    }
    // Both spin boxes are set silently; for a first curve the creator does the drawing once the
    // window is registered.
    setSpin(m_LastTime, nrOfTimePoints);
    setSpin(m_CurrentTC, nrOfCurves);
    m_NRTCsLbl->setText(QString::asprintf("/%i", nrOfCurves));
    // Several curves switch the display to their average and ask for a new scale. The image is
    // redrawn without scheduling a repaint of the canvas.
    if (nrOfCurves > 1) {
        m_AverageTCs->setChecked(true);
        rescaleRequested = true;
        updateRenderArea(false);
        if (m_EventRelatedAVG->isChecked())
            avgPlotNeedsUpdate = true;
        updateAVGPlot();
    }
    return true;
}

void TimeCoursePlotDlg::registerWithDocument()
{
    if (document == nullptr)
        return;
    // A creator that left sourceKind at 0 gets VTC for a VMR document and slices for any other
    // kind. Mesh plots must therefore set their kind themselves.
    if (sourceKind == 0)
        sourceKind = isVMR(document) ? kTimeCourseSourceVTC : kTimeCourseSourceSlices;
    if (sourceKind != kTimeCourseSourceMTC) {
        // The colour scheme is the count before this window is appended: the first window gets 0,
        // the third gets 2. Appending first would shift every scheme by one.
        setPlotROIColor(document->NrOfTimeCourseWindows);
        document->TimeCourseWindows.append(this);
        document->NrOfTimeCourseWindows = static_cast<int>(document->TimeCourseWindows.size());
    } else if (g_TimeCoursePlotHooks.surfaceViewOf && g_TimeCoursePlotHooks.meshWindows) {
        // Mesh windows are listed by the surface view (their creator).
        if (QObject* view = g_TimeCoursePlotHooks.surfaceViewOf(document))
            setPlotROIColor(static_cast<int>(g_TimeCoursePlotHooks.meshWindows(view).size()));
    }
    // Its buttons, keys and context menu (Define VOI..., Define POI...) work
    // inside a hold over its document's window (a mesh plot's: the view's).
    const QPointer<CerebrixZnDoc> doc(document);
    const bool ofMesh = sourceKind == kTimeCourseSourceMTC;
    holdInputOver(this, [doc, ofMesh]() -> QObject* {
        if (doc && ofMesh && g_TimeCoursePlotHooks.surfaceViewOf)
            if (QObject* view = g_TimeCoursePlotHooks.surfaceViewOf(doc.data()))
                return view;
        return doc.data();
    });
    referenceTCFileName = document->referenceRTCFileName;
    // The label stays empty when the reference file cannot be opened, but the name itself is kept
    // in referenceTCFileName.
    m_ShowTCFile->setText(tryOpen(referenceTCFileName) ? getFileNameFromFullFileName(referenceTCFileName) : QString());
    checkMultiVTCSpinBox();
    if (sourceKind == kTimeCourseSourceMTC) {
        setProtocolFromMesh(mesh);
        updateSSMOptions();
    } else {
        setProtocol();
    }
    checkShowProtocol();
    updateDlgCaption();
}

// Checks a button without drawing, since setChecked does not emit clicked; the caller has to
// redraw.
void TimeCoursePlotDlg::checkShowProtocol()
{
    if (nrOfConditions >= 1)
        ShowProtocolOp->setChecked(true);
    else
        ShowGridOp->setChecked(true);
}

void TimeCoursePlotDlg::updateDlgCaption()
{
    const QString data = getFileNameFromFullFileName(dataFileName);
    if (sourceKind == kTimeCourseSourceMTC) {
        if (ssmFileName.isEmpty())
            setWindowTitle(QStringLiteral("POI Signal Time Course  [%1]").arg(data));
        else
            setWindowTitle(QStringLiteral("POI Signal Time Course  [%1, %2]")
                               .arg(data, getFileNameFromFullFileName(ssmFileName)));
        ROIGLMBtn->setText(QStringLiteral(" POI GLM..."));
    } else {
        setWindowTitle(QStringLiteral("ROI Signal Time Course  [%1]").arg(data));
    }
}

// Blocks the signal because drawTimeCourse writes adjusted values back through here; with signals
// on, each write would call slotUpdatePlot and draw again from inside the drawing. The value is
// still clamped to the spin box's range.
void TimeCoursePlotDlg::setSpin(QSpinBox* spin, int value)
{
    const QSignalBlocker block(spin);
    spin->setValue(value);
}

// ---- Option panel ----

void TimeCoursePlotDlg::slotToggleOptions()
{
    // Folds or unfolds the option groups while the canvas keeps its size. The canvas is pinned and
    // the layout set to a fixed size, so the dialog shrinks or grows around it;
    // relaxFixedSizeLayout later makes both resizable again.
    optionsShown = !optionsShown;
    QWidget* groups[] = {ScalingGrpBx,          TCSegmentationGrpBx,  MultiGLMVTCsGrpBx,   MultiTCsGrpBx,
                         UseSSMGrpBx,           DisplayReferenceGrpBx, EventRelatedAvgGrpBx, ButtonsGrpBx};
    if (!optionsShown) {
        // On the first call, from init, the canvas has no real size yet, so the preset width and
        // height are used. Later calls record the size the user has given it.
        if (!firstOptionsToggle) {
            fixedPlotWidth = renderArea->width();
            fixedPlotHeight = renderArea->height();
        }
        firstOptionsToggle = false;
        renderArea->setFixedSize(fixedPlotWidth, fixedPlotHeight);
        mainLayout->setSizeConstraint(QLayout::SetFixedSize);
        for (QWidget* g : groups) {
            mainLayout->removeWidget(g);
            g->hide();
        }
    } else {
        renderArea->setFixedSize(renderArea->size());
        mainLayout->setSizeConstraint(QLayout::SetFixedSize);
        mainLayout->addWidget(ScalingGrpBx, 1, 0);
        mainLayout->addWidget(TCSegmentationGrpBx, 1, 1);
        mainLayout->addWidget(MultiGLMVTCsGrpBx, 2, 0);
        mainLayout->addWidget(MultiTCsGrpBx, 2, 1);
        mainLayout->addWidget(ButtonsGrpBx, 3, 1, 2, 1);
        mainLayout->addWidget(EventRelatedAvgGrpBx, 4, 0);
        // The reference group and the SSM group share row 3, column 0, so only one can be shown.
        // The SSM group wins for a mesh plot whose document has at least two studies and a list of
        // SSM files.
        const bool mapping = sourceKind == kTimeCourseSourceMTC && document != nullptr &&
                             document->NrOfPredictors >= 0 && document->NrOfStudies >= 2 &&
                             !document->glmStudySSMFiles.isEmpty();
        QWidget* row3 = mapping ? static_cast<QWidget*>(UseSSMGrpBx) : DisplayReferenceGrpBx;
        QWidget* other = mapping ? static_cast<QWidget*>(DisplayReferenceGrpBx) : UseSSMGrpBx;
        mainLayout->addWidget(row3, 3, 0);
        other->hide();
        for (QWidget* g : groups)
            if (g != other)
                g->show();
    }
    // The delay lets the layout settle at the fixed size before it is released. With this as
    // context the timer does not fire on a deleted window.
    QTimer::singleShot(200, this, &TimeCoursePlotDlg::relaxFixedSizeLayout);
}

void TimeCoursePlotDlg::relaxFixedSizeLayout()
{
    mainLayout->setSizeConstraint(QLayout::SetDefaultConstraint);
    // Going back to the default constraint does not lift the maximum that the fixed size imposed
    // on the dialog, so it is lifted here, and likewise for the canvas below.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    renderArea->setMinimumSize(100, 50);
    renderArea->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// ---- Drawing ----

void TimeCoursePlotDlg::drawTimeCourse(bool onlyIfResized)
{
    if (document == nullptr)
        return;
    const QSize size = renderArea->size();
    // A changed canvas size always forces a new image and a full drawing. At an unchanged size,
    // onlyIfResized leaves the existing image alone, which keeps ordinary paint events cheap.
    if (renderArea->pixmap.size() != size)
        renderArea->pixmap = QImage(size, QImage::Format_RGB32);
    else if (onlyIfResized)
        return;
    // The drawing works on this copy of the control values and may correct them; the corrected
    // ones are read back after the call.
    TimeCourseControls c;
    c.firstTime = m_FirstTime->value();
    c.lastTime = m_LastTime->value();
    c.minValue = m_MinValue->value();
    c.maxValue = m_MaxValue->value();
    c.segmentSize = m_SegmentSize->value();
    c.segmentOffset = m_SegmentOffset->value();
    c.currentTC = m_CurrentTC->value();
    c.currentTCEnabled = m_CurrentTC->isEnabled();
    c.average = m_AverageTCs->isChecked();
    c.showGrid = ShowGridOp->isChecked();
    c.showProtocol = ShowProtocolOp->isChecked();
    c.showRefTC = m_ShowRefTC->isChecked();
    c.refTCEnabled = m_ShowRefTC->isEnabled();
    c.anatomicalDocument = isVMR(document);
    c.referenceFileOpens = tryOpen(referenceTCFileName);
    // The name is copied into the reader, so the reader does not depend on this window's member.
    const QString refFile = referenceTCFileName;
    c.readReference = [refFile](std::vector<float>& values, int n) { return readFileRTC(refFile, 3, values, n); };
    drawTimeCoursePlot(renderArea->pixmap, *this, c, QApplication::font());
    // With two time points or fewer there is no usable range to report, so the controls keep what
    // the user entered.
    if (nrOfTimePoints <= 2)
        return;
    setSpin(m_CurrentTC, c.currentTC);
    m_CurrentTC->setEnabled(c.currentTCEnabled);
    setSpin(m_FirstTime, c.firstTime);
    setSpin(m_LastTime, c.lastTime);
    setSpin(m_MinValue, c.minValue);
    setSpin(m_MaxValue, c.maxValue);
    // Drawing can disable the reference box but does not enable it again here.
    if (!c.refTCEnabled)
        m_ShowRefTC->setEnabled(false);
}

// With updateScreen false only the image is redrawn; the canvas shows it at its next paint.
void TimeCoursePlotDlg::updateRenderArea(bool updateScreen)
{
    drawTimeCourse(false);
    if (updateScreen)
        renderArea->update();
}

void TimeCoursePlotDlg::repaintRenderArea()
{
    renderArea->repaint();
}

void TimeCoursePlotDlg::paintEvent(QPaintEvent* event)
{
    // Renders into the canvas image, not onto the dialog, and only when the canvas size has
    // changed. Changes of data or controls need updateRenderArea.
    drawTimeCourse(true);
    QDialog::paintEvent(event);
}

void TimeCoursePlotDlg::slotUpdatePlot()
{
    updateRenderArea(true);
}

// Sets rescaleRequested before drawing, unlike slotUpdatePlot, which redraws without asking for a
// new scale and so suits changes to the range boxes themselves.
void TimeCoursePlotDlg::slotUpdateAsFirstPlot()
{
    rescaleRequested = true;
    updateRenderArea(true);
}

void TimeCoursePlotDlg::clearPlot()
{
    // Zeroes the values but keeps the array and the point count, so the record still counts as
    // filled when addCurve tests for a refill.
    std::fill(timeCourses.begin(), timeCourses.end(), 0.0f);
    updateRenderArea(true);
}

void TimeCoursePlotDlg::showProtocol()
{
    // Sets both buttons itself so that the slot also works when called from code. setChecked does
    // not emit clicked, so it does not call itself again.
    ShowProtocolOp->setChecked(true);
    ShowGridOp->setChecked(false);
    updateRenderArea(true);
}

void TimeCoursePlotDlg::showGrid()
{
    ShowGridOp->setChecked(true);
    ShowProtocolOp->setChecked(false);
    updateRenderArea(true);
}

// ---- Events ----

bool TimeCoursePlotDlg::pointerOverCanvas(const QPoint& windowPos) const
{
    // geometry() is in the coordinates of the canvas's parent, which need not be the dialog, hence
    // the mapping before the test.
    return renderArea->geometry().contains(renderArea->parentWidget()->mapFrom(this, windowPos));
}

void TimeCoursePlotDlg::mousePressEvent(QMouseEvent* event)
{
    // After a context menu was closed without a choice, a left click outside the canvas that
    // reaches the dialog toggles the options too.
    if (event->button() == Qt::LeftButton && (pointerOverCanvas(event->position().toPoint()) || contextMenuDismissed))
        slotToggleOptions();
}

void TimeCoursePlotDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (!ConditionLsWdg->isVisible() || g_MouseIsDown || nrOfTimePoints < 4 || !ShowProtocolOp->isChecked())
        return;
    const QPoint onCanvas = renderArea->mapFrom(this, event->position().toPoint());
    if (!renderArea->rect().contains(onCanvas))
        return;
    selectConditionAt(onCanvas.x());
}

// Makes the condition under the pointer the current row of the list, using the same geometry
// function with the visible time range.
void TimeCoursePlotDlg::selectConditionAt(int canvasX)
{
    // Forces at least one step between first and last, so the range cannot be empty. With 200
    // points, boxes at 0 and 500 give 1 to 200, and boxes at 200 and 200 give 200 to 201.
    const int first = std::max(1, m_FirstTime->value());
    const int last = std::max(first + 1, std::min(m_LastTime->value(), nrOfTimePoints));
    const TimeCourseGeometry g = timeCourseGeometry(renderArea->width(), renderArea->height(), first, last);
    xStepPixels = g.xStep;
    const int row = conditionRowAt(g, canvasX, conditions, ResolutionOfTime, protocolTR);
    if (row < 0)
        return;
    ConditionLsWdg->setCurrentRow(row);
    ConditionLsWdg->setFocus();
    // Drops the selection highlight; the row stays the current one.
    ConditionLsWdg->clearSelection();
}

void TimeCoursePlotDlg::keyPressEvent(QKeyEvent* event)
{
    // R over a VMR document goes to the view, marked as not accepted so that the view decides
    // about it. Other keys are swallowed here and never reach QDialog, whose own handling of
    // Escape and Enter therefore does not run.
    if (isVMR(document) && event->key() == Qt::Key_R) {
        event->ignore();
        if (g_TimeCoursePlotHooks.forwardKeyToView)
            g_TimeCoursePlotHooks.forwardKeyToView(document, event);
        return;
    }
    event->accept();   // Escape does not close the window
}

void TimeCoursePlotDlg::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

void TimeCoursePlotDlg::closeEvent(QCloseEvent* event)
{
    // Accepting is enough: WA_DeleteOnClose then destroys the window, and the destructor does the
    // cleanup.
    event->accept();
}

// Runs once and keeps the result, so the VOI or POI entry follows the sourceKind at the first
// request. An entry whose hook is not installed is shown but disabled.
void TimeCoursePlotDlg::buildContextMenu()
{
    contextMenu = std::make_unique<QMenu>(QStringLiteral("Context"));
    contextMenu->addAction(QStringLiteral("Show/hide options"), this, &TimeCoursePlotDlg::slotToggleOptions);
    contextMenu->addSeparator();
    contextMenu->addAction(QStringLiteral("Show/hide conditions"), this, &TimeCoursePlotDlg::slotToggleConditions);
    contextMenu->addSeparator();
    if (sourceKind == kTimeCourseSourceVTC) {
        QAction* a = contextMenu->addAction(QStringLiteral("Define VOI..."), this, &TimeCoursePlotDlg::slotDefineROI);
        a->setEnabled(bool(g_TimeCoursePlotHooks.defineVOI));
        contextMenu->addSeparator();
    } else if (sourceKind == kTimeCourseSourceMTC) {
        QAction* a = contextMenu->addAction(QStringLiteral("Define POI..."), this, &TimeCoursePlotDlg::slotDefinePOI);
        a->setEnabled(bool(g_TimeCoursePlotHooks.definePOI));
        contextMenu->addSeparator();
    }
    contextMenu->addAction(QStringLiteral("Save snapshot of plot..."), this, &TimeCoursePlotDlg::slotSavePlotSnapshot);
}

void TimeCoursePlotDlg::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (!pointerOverCanvas(event->pos()) && !contextMenuDismissed)
        return;
    if (!contextMenu)
        buildContextMenu();
    // exec returns null when the menu is closed without a choice; mousePressEvent and the test
    // above use that flag.
    contextMenuDismissed = contextMenu->exec(event->globalPos()) == nullptr;
}

// ---- Options dialog and regions ----

void TimeCoursePlotDlg::slotCallOptionsDlg()
{
    auto dlg = std::make_unique<TimeCoursePlotOptionsDlg>(this, "TimeCoursePlotOptionsDlg", true);
    const bool vtc = sourceKind == kTimeCourseSourceVTC;
    const bool mtc = sourceKind == kTimeCourseSourceMTC;
    dlg->DefineROIBtn->setText(mtc ? QStringLiteral("Define POI...") : QStringLiteral("Define VOI..."));
    dlg->DefineROIBtn->setEnabled((vtc && g_TimeCoursePlotHooks.defineVOI) || (mtc && g_TimeCoursePlotHooks.definePOI));
    const int c = curveForNumber(m_CurrentTC->value());
    // The fields are filled only while a single curve is displayed, since an average belongs to no
    // single region.
    if (!m_AverageTCs->isChecked() && nrOfCurves >= 1) {
        // Cluster and patch indices count from 0 and are shown from 1, so index 0 reads "1"; a
        // slice number is shown as stored.
        dlg->m_Slice->setText(QString::number(vtc || mtc ? regionIndices[c] + 1 : regionIndices[c]));
        dlg->m_NrOfPixels->setText(QString::number(voxelCounts[c]));
        dlg->m_XFrom->setText(QString::number(regionX1[c]));
        dlg->m_XTo->setText(QString::number(regionX2[c]));
        dlg->m_YFrom->setText(QString::number(regionY1[c]));
        dlg->m_YTo->setText(QString::number(regionY2[c]));
    }
    // For a VTC the rectangle fields carry a point instead: X1 holds x, Y1 holds y and X2 holds z.
    // The fourth field has no meaning and is hidden.
    if (vtc) {
        dlg->SliceLbl->setText(QStringLiteral("Cluster:"));
        dlg->NrOfPixelsLbl->setText(QStringLiteral("NrOfVoxels:"));
        dlg->XFromLbl->setText(QStringLiteral("TAL X:"));
        dlg->YFromLbl->setText(QStringLiteral("TAL Y:"));
        dlg->XToLbl->setText(QStringLiteral("TAL Z:"));
        dlg->YToLbl->hide();
        dlg->m_YTo->hide();
    } else if (mtc) {
        dlg->ROIDetailsBtn->setEnabled(false);
        dlg->SliceLbl->setText(QStringLiteral("Patch:"));
        dlg->NrOfPixelsLbl->setText(QStringLiteral("NrOfVertices:"));
        for (QWidget* w : std::initializer_list<QWidget*>{dlg->XFromLbl, dlg->m_XFrom, dlg->XToLbl, dlg->m_XTo,
                                                          dlg->YFromLbl, dlg->m_YFrom, dlg->YToLbl, dlg->m_YTo})
            w->hide();
    }
    dlg->CloseBtn->setFocus();
    const DialogRun run = runDialogOver(*dlg, this);
    // The dialog is a child of this plot and was deleted with it. Releasing the pointer prevents a
    // second delete, and returning at once avoids touching members that no longer exist.
    if (run.holderGone) {
        (void)dlg.release();   // went with this plot
        return;
    }
    if (run.result != QDialog::Accepted)
        return;
    // The flags live in the dialog, so they are copied before it is destroyed; it is gone before
    // any follow-up dialog opens.
    const bool define = dlg->defineROIRequested;
    const bool details = dlg->showROIDetailsRequested;
    dlg.reset();
    if (define && vtc)
        slotDefineROI();
    else if (define && mtc)
        slotDefinePOI();
    if (details)
        slotShowROIDetails();
}

void TimeCoursePlotDlg::slotDefineROI()
{
    if (g_TimeCoursePlotHooks.defineVOI)
        g_TimeCoursePlotHooks.defineVOI(document, this);
}

void TimeCoursePlotDlg::slotDefinePOI()
{
    // Needs a mesh and an existing surface view as well as the hook; otherwise the request is
    // silently dropped.
    if (g_TimeCoursePlotHooks.definePOI && mesh != nullptr && g_TimeCoursePlotHooks.surfaceViewOf &&
        g_TimeCoursePlotHooks.surfaceViewOf(document) != nullptr)
        g_TimeCoursePlotHooks.definePOI(this);
}

QString TimeCoursePlotDlg::roiDetailsText() const
{
    if (document == nullptr)
        return QString();
    RoiDetailsInput in;
    in.plot = this;
    in.anatomical = isVMR(document);
    // Hooks that are not installed leave their part of the input unset. The callbacks hold a plain
    // document pointer, which is enough because the input does not outlive this call.
    if (g_TimeCoursePlotHooks.mapInfo)
        in.map = g_TimeCoursePlotHooks.mapInfo(document);
    in.regions = &document->clusterVoxels;
    CerebrixZnDoc* doc = document;
    if (g_TimeCoursePlotHooks.getStatAndPValueFMR)
        in.fmr = [doc](int x, int y, int s, float& st, float& p) {
            return g_TimeCoursePlotHooks.getStatAndPValueFMR(doc, x, y, s, st, p);
        };
    if (g_TimeCoursePlotHooks.getStatAndPValueVMP)
        in.vmp = [doc](int x, int y, int z, int m, float& st, float& p) {
            return g_TimeCoursePlotHooks.getStatAndPValueVMP(doc, x, y, z, m, st, p);
        };
    return roiDetailsReport(in);
}

void TimeCoursePlotDlg::slotShowROIDetails()
{
    if (sourceKind == kTimeCourseSourceMTC || document == nullptr)
        return;
    // The report is modeless and shows the text as it was when opened; later changes to the plot
    // do not reach it. As a child it is deleted with this window at the latest.
    auto* dlg = new ROIDetailsDlg(this, "ROIDetailsDlg", false,
                                  Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    QFont font(QStringLiteral("Courier New"), 10, QFont::Normal);
    font.setStyleHint(QFont::TypeWriter);
    dlg->ROIDetailsTxEd->setFont(font);
    dlg->ROIDetailsTxEd->setPlainText(roiDetailsText());
    lastROIDetailsDlg = dlg;
    dlg->show();
}

// ---- Leaving ----

void TimeCoursePlotDlg::removeRegionsFromDocument()
{
    if (document == nullptr)
        return;
    QObject* view = g_TimeCoursePlotHooks.surfaceViewOf ? g_TimeCoursePlotHooks.surfaceViewOf(document) : nullptr;
    // Mesh windows are added because they are not in the document's list, yet their indices have
    // to move too.
    QList<TimeCoursePlotDlg*> windows = documentWindows(document);
    if (view != nullptr && g_TimeCoursePlotHooks.meshWindows)
        windows += g_TimeCoursePlotHooks.meshWindows(view);
    const int curves = std::min(nrOfCurves, kMaxTimeCourseCurves);
    for (int c = 0; c < curves; ++c) {
        // The index is read afresh on each pass because removals change it. If this window plots
        // regions 2 and 5, removing 2 turns 5 into 4 in this window as well, and the next pass
        // must remove 4.
        const int r = regionIndices[c];
        if (isVMR(document) && sourceKind == kTimeCourseSourceVTC && r >= 0 &&
            r < static_cast<int>(document->clusterVoxels.size())) {
            removePlottedRegion(*document, r);
            for (TimeCoursePlotDlg* w : windows)
                shiftRegionIndicesAbove(*w, r);
        }
        // Patches follow the same scheme in the surface view, which is refreshed once after the
        // loop.
        const int p = funcPatchIndices[c];
        if (view != nullptr && p >= 0 && g_TimeCoursePlotHooks.deleteFuncPatch) {
            g_TimeCoursePlotHooks.deleteFuncPatch(view, p);
            for (TimeCoursePlotDlg* w : windows)
                shiftPatchIndicesAbove(*w, p);
        }
    }
    if (view != nullptr && g_TimeCoursePlotHooks.refreshSurfaceView)
        g_TimeCoursePlotHooks.refreshSurfaceView(view);
}

void TimeCoursePlotDlg::leaveWindowLists()
{
    if (document == nullptr)
        return;
    // Mesh windows are listed by the surface view, so the document's list and count stay
    // untouched.
    if (sourceKind == kTimeCourseSourceMTC) {
        QObject* view = g_TimeCoursePlotHooks.surfaceViewOf ? g_TimeCoursePlotHooks.surfaceViewOf(document) : nullptr;
        if (view != nullptr && g_TimeCoursePlotHooks.forgetMeshWindow)
            g_TimeCoursePlotHooks.forgetMeshWindow(view, this);
        return;
    }
    QList<QPointer<QObject>>& list = document->TimeCourseWindows;
    int i = -1;
    for (int k = 0; k < list.size(); ++k)
        if (list[k].data() == this)
            i = k;
    // Each later window takes the colours of the one before it, from the end backwards. With A, B,
    // C, D coloured 0, 1, 2, 3, closing B gives D 2, then C 1, leaving A, C, D with 0, 1, 2. Going
    // forwards, D would copy the colour C had just received.
    if (i >= 0) {
        // Colours stay with the list positions.
        for (int j = static_cast<int>(list.size()) - 1; j > i; --j) {
            TimeCoursePlotDlg* to = asPlot(list[j].data());
            TimeCoursePlotDlg* from = asPlot(list[j - 1].data());
            // A list entry without a living plot window can neither give nor take colours, so that
            // pair is left out.
            if (to == nullptr || from == nullptr)
                continue;
            std::copy_n(from->curveRed.begin(), 10, to->curveRed.begin());
            std::copy_n(from->curveGreen.begin(), 10, to->curveGreen.begin());
            std::copy_n(from->curveBlue.begin(), 10, to->curveBlue.begin());
        }
        list.removeAt(i);
        document->NrOfTimeCourseWindows = std::max(0, document->NrOfTimeCourseWindows - 1);
    }
    // Comes after the removal, so the remaining windows redraw in their new colours and this one,
    // already being destroyed, is not drawn.
    for (TimeCoursePlotDlg* w : documentWindows(document))
        w->updateRenderArea(true);
    if (g_TimeCoursePlotHooks.repaintView)
        g_TimeCoursePlotHooks.repaintView(document, sourceKind == kTimeCourseSourceVTC);
}
