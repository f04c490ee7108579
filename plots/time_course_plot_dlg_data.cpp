// The time-course window's data side: study switching and re-extraction,
// run time courses for averaging, protocol copy and condition list,
// event-related averages, the reference time course, the region GLM and
// the exports.
#include "plots/time_course_plot_dlg.h"

#include "foundation/regular_file.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "glm/glm_publish.h"
#include "plots/plot2d_dlg.h"
#include "plots/render_area.h"
#include "plots/time_course_export.h"
#include "plots/time_course_plot_hooks.h"
#include "plots/time_course_plot_math.h"
#include "plots/time_course_regions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>

#include <algorithm>

// ---- Study selector and re-extraction ----

void TimeCoursePlotDlg::checkMultiVTCSpinBox()
{
    // While these blockers live, neither control emits its change signals, so refilling them here
    // cannot start a study switch.
    const QSignalBlocker blockSpin(SpinGLMVTCs);
    const QSignalBlocker blockCombo(m_GLMVTCsCbBx);
    m_GLMVTCsCbBx->clear();
    // The selector applies only to data read from VTC or MTC files and needs at least two studies;
    // otherwise both controls are disabled and the list stays empty.
    if (document != nullptr && (sourceKind == kTimeCourseSourceVTC || sourceKind == kTimeCourseSourceMTC) &&
        document->NrOfPredictors >= 0 && document->NrOfStudies >= 2) {
        SpinGLMVTCs->setRange(0, document->NrOfStudies + 1);   // one beyond each end, so that stepping wraps
        SpinGLMVTCs->setValue(1);
        SpinGLMVTCs->setEnabled(true);
        // StudyNames may hold fewer entries than NrOfStudies, so both bound the loop. Entry s of
        // the list stands for study s + 1, which the two selection slots rely on.
        for (int s = 0; s < document->NrOfStudies && s < document->StudyNames.size(); ++s)
            m_GLMVTCsCbBx->addItem(getFileNameFromFullFileName(document->StudyNames[s]));
        m_GLMVTCsCbBx->setEnabled(true);
    } else {
        SpinGLMVTCs->setEnabled(false);
        m_GLMVTCsCbBx->setEnabled(false);
    }
}

// Switches the window to another study, given its 1-based number. The numbers one beyond either
// end, which checkMultiVTCSpinBox allows in the spin box, wrap around here.
void TimeCoursePlotDlg::slotSelectGLMVTC(int study)
{
    if (document == nullptr || !SpinGLMVTCs->isEnabled() || document->NrOfStudies < 1)
        return;
    int s = study;
    // With 3 studies the box runs from 0 to 4: 0 becomes study 3 and 4 becomes study 1.
    if (s < 1)
        s = document->NrOfStudies;
    else if (s > document->NrOfStudies)
        s = 1;
    // The wrapped number is written back before the early return below, so the box shows a real
    // study even when no switch follows.
    setSpin(SpinGLMVTCs, s);
    const QStringList& files = document->StudyNames;
    // Choosing the study already on display ends here, which avoids extracting its curves again.
    if (s > files.size() || files[s - 1] == dataFileName)
        return;
    {
        // The list only follows the spin box here. Without the blocker its index change would be
        // reported as a second selection.
        const QSignalBlocker block(m_GLMVTCsCbBx);
        m_GLMVTCsCbBx->setCurrentIndex(s - 1);
    }
    if (sourceKind == kTimeCourseSourceMTC) {
        // Mapping files pair with studies by position; a study without an entry is switched with
        // an empty mapping file name.
        const QStringList& maps = document->glmStudySSMFiles;
        switchGLMMTC(files[s - 1], s - 1 < maps.size() ? maps[s - 1] : QString(), true);
    } else {
        switchGLMVTC(files[s - 1], true);
    }
}

void TimeCoursePlotDlg::slotSelectGLMVTCInComboBox(int index)
{
    // List indices start at 0 and studies at 1, so index 0 gives study 1. Signals stay enabled on
    // purpose: this slot only sets the number and leaves the switch to the spin box's change
    // signal.
    SpinGLMVTCs->setValue(index + 1);
}

// Moves the document to another VTC and then brings the window in line with it. A refused switch
// returns before any window field changes. True means that the document switched; the extraction
// shows its own error messages and does not affect the result.
bool TimeCoursePlotDlg::switchGLMVTC(const QString& vtcFile, bool redraw)
{
    if (document == nullptr || !document->switchToVTC(vtcFile, false, 2))
        return false;
    // The order counts from here on: protocol and curves are both taken from the document, which
    // by now describes the new run. The redraw comes last so that it sees the new curves and the
    // rescale request.
    dataFileName = vtcFile;
    updateDlgCaption();
    setProtocol();
    getTimeCourseFromVTC();
    rescaleRequested = true;
    if (redraw)
        updateRenderArea(true);
    return true;
}

// Mesh counterpart of switchGLMVTC. The switch itself belongs to the installed hook, and without a
// hook the method fails with the window unchanged. The mapping options are refreshed before the
// curves are extracted.
bool TimeCoursePlotDlg::switchGLMMTC(const QString& mtcFile, const QString& ssmFile, bool redraw)
{
    if (!g_TimeCoursePlotHooks.switchToMTC || !g_TimeCoursePlotHooks.switchToMTC(this, mtcFile, ssmFile))
        return false;
    dataFileName = mtcFile;
    updateDlgCaption();
    updateSSMOptions();
    setProtocolFromMesh(mesh);
    getTimeCourseFromMTC();
    rescaleRequested = true;
    if (redraw)
        updateRenderArea(true);
    return true;
}

// Extracts the mean time course of each curve's region from the document's current VTC, either
// from the linked file or from the data in memory. Curves lie one after another in the store, with
// point t of curve c at c * n + t.
void TimeCoursePlotDlg::getTimeCourseFromVTC()
{
    if (document == nullptr)
        return;
    const VtcGrid grid = vtcGridOf(*document);
    const int n = grid.nrOfVolumes;
    if (n < 1)
        return;
    // The file is opened once for all curves, and only in linked mode. If that fails the linked
    // flag is dropped, so that later extractions do not try the file again while the flag stays
    // down.
    QFile file(document->LinkedVTCFile);
    if (document->VTCLinked && !openRegularFile(file)) {
        document->VTCLinked = false;
        showWarningMessageBox(
            QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(document->LinkedVTCFile), this);
        return;
    }
    // Every curve is read into new buffers; the store changes only when all were read.
    std::vector<float> store;
    try {
        // The cast comes before the multiplication, so the product is formed in size_t and cannot
        // overflow an int.
        store.assign(static_cast<size_t>(nrOfCurves) * n, 0.0f);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"), this);
        return;
    }
    for (int c = 0; c < nrOfCurves; ++c) {
        const int r = regionIndices[c];
        if (r < 0 || r >= static_cast<int>(document->clusterVoxels.size())) {
            // getTCValue reads the old store, which is why the swap has to wait until after the
            // loop. If the old run had 200 points and the new one has 240, points 200 to 239 of
            // such a curve stay 0.
            for (int t = 0; t < n && t < nrOfTimePoints; ++t)   // curves without a region keep their values
                store[static_cast<size_t>(c) * n + t] = getTCValue(c, t);
            continue;
        }
        std::vector<float> mean;
        int used = 0;
        QString why;
        if (document->VTCLinked) {
            // A read error in any curve leaves the whole method, and the window keeps its former
            // curves and point count.
            if (!vtcRegionMeanFromFile(grid, document->clusterVoxels[r], file, mean, used, why)) {
                showWarningMessageBox(why, this);
                return;
            }
        } else {
            vtcRegionMean(grid, document->clusterVoxels[r], document->VTCData.data(), document->VTCData.size(), mean,
                          used);
        }
        std::copy(mean.begin(), mean.end(), store.begin() + static_cast<std::ptrdiff_t>(c) * n);
    }
    // The store and nrOfTimePoints must change together, because the point count is the stride
    // with which curves are found in the store. The last shown time then moves to the end of the
    // new run.
    timeCourses.swap(store);
    nrOfTimePoints = n;
    setSpin(m_LastTime, n);
}

// The hook replaces the window's curves and point count itself; the last shown time follows only
// if it reports success.
void TimeCoursePlotDlg::getTimeCourseFromMTC()
{
    if (g_TimeCoursePlotHooks.timeCourseFromMTC && g_TimeCoursePlotHooks.timeCourseFromMTC(this))
        setSpin(m_LastTime, nrOfTimePoints);
}

// Extracts the region's curve from each run of the averaging definition. A definition below
// version 4 is turned down before anything is freed.
bool TimeCoursePlotDlg::loadTimeCoursesOfRuns()
{
    if (avgFileVersion < 4)
        return false;
    freeTimeCoursesOfRunsData();
    const int runs = static_cast<int>(avgRunFiles.size());
    // Both lists get their full length first, so index i stays tied to avgRunFiles[i]. After a
    // failure the remaining runs are present as empty curves with 0 points.
    runTimeCourses.assign(static_cast<size_t>(runs), {});
    runNrOfTimePoints.assign(static_cast<size_t>(runs), 0);
    for (int i = 0; i < runs; ++i) {
        AveragingRun run;
        if (!regionTimeCourseOfRun(i, avgRunFiles[i], run))
            return false;   // the runs read so far stay
        runNrOfTimePoints[i] = static_cast<int>(run.values.size());
        runTimeCourses[i] = std::move(run.values);
    }
    return true;
}

// Gets the region's mean curve in one run. Mesh data can only go through its own hook; for other
// data an installed hook takes precedence over the document's readers. The two hook paths leave
// out.TR as the caller passed it.
bool TimeCoursePlotDlg::regionTimeCourseOfRun(int run, const QString& file, AveragingRun& out)
{
    if (document == nullptr)
        return false;
    if (sourceKind == kTimeCourseSourceMTC) {
        // The hook receives an empty mapping name when the definition does not include mapping
        // files or lists too few of them.
        const QString ssm = avgIncludeSSM && run < avgSSMFiles.size() ? avgSSMFiles[run] : QString();
        return g_TimeCoursePlotHooks.regionTimeCourseOfMTCRun &&
               g_TimeCoursePlotHooks.regionTimeCourseOfMTCRun(document, file, ssm, this, run, out.values);
    }
    if (g_TimeCoursePlotHooks.regionTimeCourseOfRun)
        return g_TimeCoursePlotHooks.regionTimeCourseOfRun(document, file, this, out.values);
    // The region follows the controls at the time of the call: the current curve number and
    // whether the curves are averaged.
    const TimeCourseRegionRecord region = regionRecord(m_CurrentTC->value(), m_AverageTCs->isChecked());
    if (sourceKind == kTimeCourseSourceVTC) {
        if (!document->getROITimeCourseOfVTC(file, region))
            return false;
        out.TR = document->vtcInfo.TR;
    } else {
        // The drawn pixels of the shown curve, else the rectangle's pixels that pass the map.
        if (!roiPixelsX.empty())
            document->getROIPixels(region);
        else
            document->getROIPixelsFromMap(region);
        // The FMR reader is given no region, so one of the two pixel calls above must have run
        // first.
        if (!document->getROITimeCourseOfFMR(file))
            return false;
        out.TR = document->headerProbe.probeTR;
    }
    // Both readers leave their result in the document, where the next run replaces it, so the
    // values are copied out at once.
    out.values = document->RegionTimeCourse;
    return true;
}

// Reads the averaging file into the shared averaging state and the given plot. The window's own
// avg fields are updated only after a successful read.
bool TimeCoursePlotDlg::readAVGIntoWindow(Plot2DDlg& plot)
{
    if (document == nullptr)
        return false;
    // Clamping keeps the cast within the range of source kinds from slices to MTC.
    averaging.dataKind = static_cast<AvgDataKind>(std::clamp(sourceKind, kTimeCourseSourceSlices, kTimeCourseSourceMTC));
    PlotReadContext context;
    context.documentType = document->TypeExtension;
    CerebrixZnDoc* doc = document;
    context.subFolderLookup = [doc](const QString& name, const QString& folder) {
        return doc->checkReadingFromSubFolder(name, folder);
    };
    if (!readAvgFileForPlot(avgFileName, context, averaging, plot))
        return false;
    copyDefinitionIntoFields();
    return true;
}

// Copies the definition just read into the window's separate avg fields, which checkAVGPlot and
// the run extraction use.
void TimeCoursePlotDlg::copyDefinitionIntoFields()
{
    const AVGDefinition& d = averaging.definition;
    avgFileVersion = d.fileVersion;
    avgProtocolTimeResolution = d.protocolTimeResolution;
    avgResolutionOfDataPoints = d.resolutionOfDataPoints;
    avgNrOfCurves = std::min(d.nrOfCurves, kMaxTimeCourseCurves);
    avgCurveNames = d.curveNames();
    // The loop covers the full array and not just the curves present, so that nothing survives
    // from an earlier file. After a file with 5 curves, one with 2 resets entries 2 to 4 to zero
    // counts and empty lists.
    for (int k = 0; k < kMaxTimeCourseCurves; ++k) {
        const bool has = k < static_cast<int>(d.curves.size());
        avgNrOfTimePoints[k] = has ? d.curves[k].nrOfTimePoints : 0;
        avgNrOfConditionEvents[k] = has ? d.curves[k].nrOfConditionEvents : 0;
        avgEventPoints[k] = has ? d.curves[k].eventPoints : std::vector<int>{};
        avgEventFileSwitchCounts[k] = has ? d.curves[k].nrOfEventGroups : 0;
        avgEventFileNames[k] = has ? d.curves[k].eventGroupFileName : QStringList{};
        avgEventFileSwitchEvents[k] = has ? d.curves[k].eventGroupFirstEvent : std::vector<int>{};
        avgEventFileSwitchRuns[k] = has ? d.curves[k].eventGroupFileIndex : std::vector<int>{};
    }
    avgBaseDirectory = d.baseDirectory;
    avgRunFiles = d.funcFiles;
    avgSSMFiles = d.ssmFiles;
    avgIncludeSSM = d.includeSSM;
    avgBaselineMode = d.baselineMode;
    avgBaselineFrom = d.averageBaselineFrom;
    avgBaselineTo = d.averageBaselineTo;
    avgStdErrBars = d.variationBarsStdErr;
}

// Computes the averages with the built-in code, which calls back into regionTimeCourseOfRun for
// the curve of a run. The column reader for mapping files is passed on only for mesh data.
bool TimeCoursePlotDlg::averageIntoPlot(Plot2DDlg& plot)
{
    PlotAveragingHooks hooks;
    hooks.extractRun = [this](int run, const QString& file, AveragingRun& out) {
        return regionTimeCourseOfRun(run, file, out);
    };
    if (sourceKind == kTimeCourseSourceMTC && g_TimeCoursePlotHooks.readSSMColumn)
        hooks.readSSMColumn = g_TimeCoursePlotHooks.readSSMColumn;
    averaging.averageShown = avgPlotShown;
    int maxPoints = 0;
    // maxPoints only satisfies the signature; its value is not needed here.
    return averageEventsForPlot(averaging, hooks, plot, maxPoints);
}

// The window's run curves and those in the averaging state are dropped together, so neither can
// outlast the other when the region or definition changes.
void TimeCoursePlotDlg::freeTimeCoursesOfRunsData()
{
    runTimeCourses.clear();
    runNrOfTimePoints.clear();
    averaging.runs.clear();
}

// Clearing the file list goes with resetting avgIncludeSSM; regionTimeCourseOfRun then passes
// empty mapping names.
void TimeCoursePlotDlg::freeSSMData()
{
    ssmVertexMaps.clear();
    averaging.mappingTable.clear();
    avgSSMFiles.clear();
    avgIncludeSSM = false;
}

// Lets useSSM follow whether the mapping file can be opened, and forgets the file name if it
// cannot.
void TimeCoursePlotDlg::updateSSMOptions()
{
    if (tryOpen(ssmFileName)) {
        SSMFileName->setText(getFileNameFromFullFileName(ssmFileName));
        useSSM = true;
    } else {
        ssmFileName.clear();
        SSMFileName->clear();
        useSSM = false;
    }
    // The box is set to match useSSM without emitting signals, because slotUseSSMFile itself calls
    // this method.
    const QSignalBlocker block(UseSSMFileOp);
    UseSSMFileOp->setChecked(useSSM);
}

void TimeCoursePlotDlg::slotUseSSMFile()
{
    const bool before = useSSM;
    useSSM = UseSSMFileOp->isChecked();
    if (useSSM)
        updateSSMOptions();
    // updateSSMOptions may have switched useSSM off again. Ticking the box with a file that cannot
    // be opened therefore ends with the old state and costs no new extraction.
    if (useSSM != before) {
        getTimeCourseFromMTC();
        rescaleRequested = true;
        updateRenderArea(true);
    }
}

// ---- Protocol ----

void TimeCoursePlotDlg::setProtocol()
{
    if (document == nullptr)
        return;
    try {
        copyProtocol(*document, document->TR, document->protocolFileName);
    } catch (const std::bad_alloc&) {
        // The window stays, without protocol shading.
        conditions.clear();
        // The count is kept apart from the list and bounds the loops over it, so both have to be
        // reset together.
        nrOfConditions = 0;
        showCriticalErrorMessageBox(QStringLiteral("Insufficient memory!"), this);
    }
}

void TimeCoursePlotDlg::setProtocolFromMesh(SurfaceMesh* m)
{
    if (g_TimeCoursePlotHooks.protocolFromMesh && m != nullptr)
        g_TimeCoursePlotHooks.protocolFromMesh(this, m);
    // The name is cleared after the hook, so a protocol taken from a mesh leaves no file name
    // behind, even if the hook set one.
    protocolFileName.clear();
}

// Hides the condition list if it is visible, otherwise rebuilds it from the current protocol and
// shows it. Rebuilding at each opening keeps it right after a study switch.
void TimeCoursePlotDlg::slotToggleConditions()
{
    if (ConditionLsWdg->isVisible()) {
        ConditionLsWdg->hide();
        return;
    }
    if (nrOfConditions < 1) {
        showInfoMessageBox(QStringLiteral("INFO: No protocol available!"), this);
        return;
    }
    ConditionLsWdg->clear();
    QPalette pal = ConditionLsWdg->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, Qt::white);
    ConditionLsWdg->setPalette(pal);
    for (int c = 0; c < nrOfConditions; ++c) {
        const ProtocolCondition& cond = conditions[c];
        QPixmap icon(16, 16);
        icon.fill(Qt::black);
        QPainter p(&icon);
        // Colours come from protocol data, and QColor treats components outside 0 to 255 as
        // invalid, hence the clamping.
        p.fillRect(5, 2, 8, 13, QColor(std::clamp(cond.red, 0, 255), std::clamp(cond.green, 0, 255),
                                       std::clamp(cond.blue, 0, 255)));
        // The painter has to finish before the pixmap is handed to the icon.
        p.end();
        ConditionLsWdg->insertItem(c, new QListWidgetItem(QIcon(icon), cond.name));
    }
    ConditionLsWdg->show();
}

// ---- Event-related averages ----

void TimeCoursePlotDlg::slotSetEAVGFile()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Select AVG File"), getCurrentDir(),
                                            QStringLiteral("Event-related averaging files (*.avg)"));
    // Cancelling the dialog leaves the present plot and definition untouched.
    if (name.isEmpty())
        return;
    if (avgPlot)
        delete avgPlot.data();
    avgPlotShown = false;
    freeAVGData();
    // The box is ticked only after the old plot is gone, since Plot2DHasBeenDestroyed unticks it
    // when a plot reports its end.
    m_EventRelatedAVG->setChecked(true);
    if (document != nullptr)
        document->avgFileName = name;
    avgFileName = name;
    // With the box ticked, no plot present and the new name stored, this call builds a new plot
    // and reads the chosen file.
    checkAVGPlot();
}

void TimeCoursePlotDlg::slotEnableAVG()
{
    freeTimeCoursesOfRunsData();
    checkAVGPlot();
}

// Drops the run curves and refreshes the plot. For a plot that is already open, new averages are
// computed only if avgPlotNeedsUpdate was set beforehand; this method does not set it.
void TimeCoursePlotDlg::updateAVGPlot()
{
    freeTimeCoursesOfRunsData();
    checkAVGPlot();
}

// Releases file lists, mapping data and run curves of the definition. The file name, curve counts
// and event points are left as they are.
void TimeCoursePlotDlg::freeAVGData()
{
    for (QStringList& names : avgEventFileNames)
        names.clear();
    freeSSMData();
    freeTimeCoursesOfRunsData();
    avgRunFiles.clear();
}

// Runs when the plot window reports its end, so that checkAVGPlot creates a new plot next time
// instead of using the old pointer.
void TimeCoursePlotDlg::Plot2DHasBeenDestroyed()
{
    avgPlot = nullptr;
    avgPlotShown = false;
    m_EventRelatedAVG->setChecked(false);
}

// Brings the averaging plot in line with its checkbox in three stages: close it if unticked,
// create it and read the definition if there is none, then compute the averages if an update is
// pending.
void TimeCoursePlotDlg::checkAVGPlot()
{
    m_EventRelatedAVGFile->setText(getFileNameFromFullFileName(avgFileName));
    if (!m_EventRelatedAVG->isChecked()) {
        if (avgPlot)
            delete avgPlot.data();
        avgPlotShown = false;
        return;
    }
    if (!avgPlotShown && !avgPlot) {
        auto* plot = new Plot2DDlg(cxznMainWnd());
        plot->gapCurveIndex = 0;
        plot->plotWindowTitle = QStringLiteral("Event-Related Averaging Plot");
        avgPlot = plot;
        const auto& read = g_TimeCoursePlotHooks.readEventRelatedAveragingFile;
        // The plot must exist before the read, because readAVGIntoWindow also fills the plot. A
        // failed read undoes everything, including the file name and the tick. The destroy signal
        // is connected further down, so deleting this plot does not reach Plot2DHasBeenDestroyed.
        if (read ? !read(document, avgFileName, this) : !readAVGIntoWindow(*plot)) {
            avgPlotShown = avgPlotNeedsUpdate = false;
            m_EventRelatedAVG->setChecked(false);
            delete avgPlot.data();
            avgFileName.clear();
            m_EventRelatedAVGFile->clear();
            return;
        }
        plot->NrOfCurves = std::clamp(avgNrOfCurves, 0, kMaxTimeCourseCurves);
        // Makes the computing stage below run for the new plot.
        avgPlotNeedsUpdate = true;
        plot->init();
        std::fill(plot->ShowErrorBars.begin(), plot->ShowErrorBars.end(), 1);
        connect(plot, &Plot2DDlg::Plot2DDestroyed, this, &TimeCoursePlotDlg::Plot2DHasBeenDestroyed);
        plot->show();
    }
    if (!avgPlotNeedsUpdate || !avgPlot)
        return;
    // Cleared before computing, so a failed attempt is not repeated until another update is
    // requested.
    avgPlotNeedsUpdate = false;
    Plot2DDlg* plot = avgPlot.data();
    plot->NrOfCurves = std::clamp(avgNrOfCurves, 0, kMaxTimeCourseCurves);
    // Version 1 definitions are averaged right here, from the current curve as already extracted;
    // no run files are read.
    if (avgFileVersion == 1) {
        const int P = std::max(0, avgNrOfTimePoints[0]);
        const int c = curveForNumber(m_CurrentTC->value());
        const auto begin = timeCourses.begin() + static_cast<std::ptrdiff_t>(c) * nrOfTimePoints;
        const std::vector<float> curve(begin, begin + nrOfTimePoints);
        std::vector<int> events = avgEventPoints[0];
        // Cuts the event list to the declared count but never lengthens it: 12 points with a count
        // of 10 leave 10, while 8 points stay 8.
        events.resize(std::min<size_t>(events.size(), std::max(0, avgNrOfConditionEvents[0])));
        plot->curveValues.assign(1, versionOneAverage(curve, events, P));
        // No spread is computed for this version, so the error values are zeros, as many as there
        // are points.
        plot->curveErrors.assign(1, std::vector<float>(static_cast<size_t>(P), 0.0f));
        plot->NrOfCurveDataPoints[0] = P;
        plot->totalNrOfDataPoints = P;
        plot->showSegmentationInfos = true;
    } else {
        int status = 0;
        showBusyCursor();
        // An installed hook replaces the built-in averaging. The status it sets is not evaluated;
        // only the return value decides.
        const bool ok = g_TimeCoursePlotHooks.averageEvents ? g_TimeCoursePlotHooks.averageEvents(document, this, status)
                                                            : averageIntoPlot(*plot);
        hideBusyCursor();
        if (!ok) {
            plot->NrOfCurves = 0;
            delete avgPlot.data();
            avgPlotShown = false;
            return;
        }
    }
    // Axis titles and tick spacing are set only at the first showing, so later updates leave
    // changes made to them alone.
    if (!avgPlotShown) {
        avgPlotShown = true;
        plot->showXAxisLabel = true;
        // Negative resolutions are codes: -1 stands for scans and -2 for seconds. Other values are
        // milliseconds, so 100 gives "Time (100 msec)".
        if (avgFileVersion <= 2 || avgResolutionOfDataPoints == -1)
            plot->xAxisLabel = QStringLiteral("Time (scans)");
        else if (avgResolutionOfDataPoints == -2)
            plot->xAxisLabel = QStringLiteral("Time (sec)");
        else
            plot->xAxisLabel = QString::asprintf("Time (%i msec)", avgResolutionOfDataPoints);
        plot->showYAxisLabel = true;
        plot->yAxisLabel = avgBaselineMode >= 1 ? QStringLiteral("fMRI response (% BOLD signal)")
                                                : QStringLiteral("fMRI response (arbitrary units)");
        const int end = plot->segmentIntervals[0].NrOfSegIntervals > 0 ? plot->segmentIntervals[0].segIntervalEnd[0] : 0;
        const int points = plot->NrOfCurves >= 1 ? plot->NrOfCurveDataPoints[0] : 0;
        // The first segment's end sets the tick spacing if it is at least 4. Without a segment, 20
        // points give a spacing of 5; with an end of 1 to 3 they give 4.
        if (end >= 4)
            plot->xAxisSepSteps = end;
        else if (end == 0)
            plot->xAxisSepSteps = plot->NrOfCurves < 1 ? 4 : points / 4;
        else
            plot->xAxisSepSteps = points / 5;
    }
    plot->update();
}

// ---- Reference time course ----

void TimeCoursePlotDlg::slotSetRefTCFile()
{
    const QString start = getCurrentDir();
    const QString name = chooseOpenFileName(this, QStringLiteral("Select RTC File"), start,
                                            QStringLiteral("Reference function files (*.rtc)"));
    if (name.isEmpty())
        return;
    m_ShowRefTC->setChecked(true);
    m_ShowRefTC->setEnabled(true);
    showCorrelation = percentSignalChange = true;
    m_ShowTCFile->setText(getFileNameFromFullFileName(name));
    referenceTCFileName = name;
    if (document != nullptr)
        document->referenceRTCFileName = name;
    // Puts back the working directory noted before the file dialog was opened.
    QDir::setCurrent(start);
    updateRenderArea(true);
}

void TimeCoursePlotDlg::slotEnableRefTC()
{
    // Without a chosen file there is no reference to draw, so the tick is taken back and no redraw
    // is needed.
    if (m_ShowTCFile->text().isEmpty())
        m_ShowRefTC->setChecked(false);
    else
        updateRenderArea(true);
}

// Correlates what is on display, either the average over the curves or the current curve, with the
// reference. Both must have the same number of points, otherwise r and p keep their old values.
bool TimeCoursePlotDlg::computeCorrOfROITCWithRef()
{
    if (static_cast<int>(referenceTimeCourse.size()) != nrOfTimePoints)
        return false;
    std::vector<float> curve;
    if (m_AverageTCs->isChecked()) {
        curve = weightedAverage(*this);
    } else {
        const int c = curveForNumber(m_CurrentTC->value());
        const auto begin = timeCourses.begin() + static_cast<std::ptrdiff_t>(c) * nrOfTimePoints;
        curve.assign(begin, begin + nrOfTimePoints);
    }
    return correlationWithReference(curve, referenceTimeCourse, correlationR, correlationP);
}

// ---- Region GLM ----

void TimeCoursePlotDlg::saveDocDesignAndGLMVars()
{
    if (document == nullptr)
        return;
    // Copies only the GLMState part of the document; its other members are not saved. The flag
    // tells restoreDocDesignAndGLMVars that a real snapshot exists.
    savedGLMDesign = static_cast<const GLMState&>(*document);
    hasSavedGLMDesign = true;
}

void TimeCoursePlotDlg::restoreDocDesignAndGLMVars()
{
    if (document == nullptr || !hasSavedGLMDesign)
        return;
    restoreGlmState(*document, std::move(savedGLMDesign), GlmSnapshotKeeps::Nothing);
    // The moved-from state is replaced by a fresh one, and the cleared flag keeps a second call
    // from restoring it.
    savedGLMDesign = GLMState{};
    hasSavedGLMDesign = false;
}

void TimeCoursePlotDlg::slotInvokeROIGLMDlg()
{
    if (!g_TimeCoursePlotHooks.runROIGLMDlg || document == nullptr)
        return;
    // The dialog may change the document's design and GLM while it runs. Since the hook runs it
    // modally, the restore comes after the dialog has closed.
    saveDocDesignAndGLMVars();
    g_TimeCoursePlotHooks.runROIGLMDlg(this);
    restoreDocDesignAndGLMVars();
}

// ---- Saving ----

bool TimeCoursePlotDlg::saveTCsAsRTCFile(const QString& fileName)
{
    QString name = fileName;
    // The ending is appended, not exchanged: "run1" becomes "run1.rtc" and "run1.txt" becomes
    // "run1.txt.rtc".
    if (getExtension(name) != QLatin1String("rtc"))
        name += QStringLiteral(".rtc");
    QString why;
    if (!saveBytesSafely(name, timeCourseRTCText(*this, m_FirstTime->value(), m_LastTime->value()), why)) {
        showWarningMessageBox(
            withOpenReason(QStringLiteral("ERROR: Can not open RTC file \"%1\" for writing.").arg(name), name, why), this);
        return false;
    }
    return true;
}

void TimeCoursePlotDlg::slotSaveTCsAsRTCFile()
{
    const QString name = chooseSaveFileName(this, QStringLiteral("Save RTC File"), getCurrentDir(),
                                            QStringLiteral("ROI time course files (*.rtc)"));
    if (!name.isEmpty())
        saveTCsAsRTCFile(name);
}

bool TimeCoursePlotDlg::saveTCsAsTXTFile(const QString& fileName)
{
    QString name = fileName;
    if (getExtension(name) != QLatin1String("txt"))
        name += QStringLiteral(".txt");
    // Asked after the ending was added, because only then is the name of the file to be written
    // known.
    if (!checkOverwrite(name))
        return false;
    // Percent values are exported only while the reference is shown, and not on the strength of
    // the percentSignalChange flag alone.
    const bool percent = m_ShowRefTC->isChecked() && percentSignalChange;
    QString why;
    if (!saveBytesSafely(name, timeCourseTXTText(*this, percent, m_MinValue->value(), m_MaxValue->value()), why)) {
        showWarningMessageBox(
            withOpenReason(QStringLiteral("ERROR: Can not open TXT file \"%1\" for writing.").arg(name), name, why), this);
        return false;
    }
    return true;
}

void TimeCoursePlotDlg::slotSaveTCsAsTXTFile()
{
    enteringModalDlg();
    const QString name = chooseSaveFileName(this, QStringLiteral("Save TXT File"), getCurrentDir(),
                                            QStringLiteral("Time course text files (*.txt)"));
    // Called before the name is checked, so that the modal state also ends when the dialog is
    // cancelled.
    leavingModalDlg();
    if (!name.isEmpty())
        saveTCsAsTXTFile(name);
}

void TimeCoursePlotDlg::slotSavePlotSnapshot()
{
    savePlotSnapshot(QString());
}

// Saves the rendered plot as a bitmap. An empty name asks the user for one, which is how
// slotSavePlotSnapshot calls it.
bool TimeCoursePlotDlg::savePlotSnapshot(const QString& fileName)
{
    const CerebrixZn* main = cxznMainWnd();
    const QString setting = main ? main->defaultSavePixmapFormat : QStringLiteral("PNG");
    const QString format = setting.toLower();
    // Without a main window the format falls back to PNG, and -1 selects Qt's default quality.
    const int quality = main ? main->saveBitmapQuality : -1;
    QString name = fileName;
    if (name.isEmpty()) {
        name = chooseSaveFileName(this, QStringLiteral("Save Bitmap File"), getCurrentDir() + "plot-snapshot",
                                  QStringLiteral("Bitmaps (*.") + format + QStringLiteral(")"));
        if (name.isEmpty())
            return false;
    }
    if (getExtension(name) != format)
        name += QLatin1Char('.') + format;
    if (!checkOverwrite(name))
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString why;
    // The picture is encoded in memory first. If that fails, the second call is skipped and an
    // existing file of that name stays as it was.
    if (!renderArea->pixmap.save(&buffer, setting.toLatin1().constData(), quality) ||
        !saveBytesSafely(name, bytes, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Could not save the plot snapshot \"%1\".").arg(name), this);
        return false;
    }
    return true;
}
