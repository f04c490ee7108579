/*
 * Reads averaging definitions and turns them, with the runs' time courses, into event-related
 * average curves for two kinds of caller. For a plot window, readAvgFileForPlot fills the record
 * and averageEventsForPlot then loads whatever the record still lacks, averages and writes the
 * curves into the plot. EventRelatedAveraging does the same for one region through its document
 * and keeps the curves in its own fields. Both paths cache the loaded runs and drop them when a
 * new definition is read, because the runs are matched to the definition's file list by position.
 * Both hand the actual averaging to averageEventCurves.
 */
#include "protocols/averaging_front_ends.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "plots/plot2d_data.h"

#include <QDir>

#include <algorithm>
#include <new>

namespace {

// The plot steps between the header and the curves: the data kind must be the
// window's; runs moved with the AVG file are found again; the first run's
// extension must match the window's data.
bool checkRunsForPlot(AVGDefinition& d, const QString& fileName, const PlotReadContext& context,
                      AvgDataKind windowKind, QString& why)
{
    // A file name without a folder part is looked up in the current directory, which is then left
    // as it is.
    const QString folder = selectPath(fileName);
    const QString lookIn = folder.isEmpty() ? getCurrentDir() : folder;
    if (!folder.isEmpty() && context.changeCurrentFolder)
        QDir::setCurrent(folder);   // later file dialogs start there
    if (!resolveAvgLinkedFiles(d.funcFiles, lookIn, context.subFolderLookup, why))
        return false;
    // The SSM files are resolved only where averaging will read them, for MTC data with SSM
    // switched on; for other kinds an unresolved SSM entry does not fail the read.
    if (d.dataKind == AvgDataKind::MTC && d.includeSSM &&
        !resolveAvgLinkedFiles(d.ssmFiles, lookIn, context.subFolderLookup, why))
        return false;
    // Only the first run decides the data type; value(0) gives an empty string rather than failing
    // when the list has no entries.
    const QString fileData = avgDataNameOfExtension(getExtension(d.funcFiles.value(0)));
    const QString windowData = avgDataKindDataName(windowKind);
    if (fileData != windowData) {
        why = QStringLiteral("ERROR - This AVG file is for %1 data, not for %2 data!").arg(fileData, windowData);
        return false;
    }
    return true;
}

}  // namespace

void copyAvgDisplayToPlot(const AVGDefinition& def, Plot2DData& plot)
{
    // Curves past kMaxPlotCurves are left out, since the plot's per-curve arrays are indexed
    // directly by c.
    const int n = std::min(int(def.curves.size()), kMaxPlotCurves);
    for (int c = 0; c < n; ++c) {
        const AVGCurve& curve = def.curves[std::size_t(c)];
        plot.TimeCourseColorR[c] = curve.timeCourseColor1[0];
        plot.TimeCourseColorG[c] = curve.timeCourseColor1[1];
        plot.TimeCourseColorB[c] = curve.timeCourseColor1[2];
        plot.TimeCourseThick[c] = curve.timeCourseThick;
        plot.StdDevErrColorR[c] = curve.stdErrColor[0];
        plot.StdDevErrColorG[c] = curve.stdErrColor[1];
        plot.StdDevErrColorB[c] = curve.stdErrColor[2];
        plot.StdDevErrThick[c] = curve.stdErrThick;
        SegmentIntervals& seg = plot.segmentIntervals[std::size_t(c)];
        // The count is clamped because it comes from the definition and later bounds the use of
        // fixed-size arrays. The loop below still copies every slot, so unused ones hold the
        // definition's values too.
        seg.NrOfSegIntervals = std::clamp(curve.nrOfIntervals, 0, kMaxSegIntervals);
        for (int i = 0; i < kMaxSegIntervals; ++i) {
            // The plot keeps a start and a length per interval.
            seg.segIntervalStart[std::size_t(i)] = curve.intervalStart[std::size_t(i)];
            // Despite its name this field takes the length: an interval that starts at 5 and lasts
            // 10 is stored as 5 and 10, not as 5 and 15.
            seg.segIntervalEnd[std::size_t(i)] = curve.intervalLength[std::size_t(i)];
            seg.segIntervalColorR[std::size_t(i)] = curve.intervalColor[std::size_t(i)][0];
            seg.segIntervalColorG[std::size_t(i)] = curve.intervalColor[std::size_t(i)][1];
            seg.segIntervalColorB[std::size_t(i)] = curve.intervalColor[std::size_t(i)][2];
        }
    }
    plot.backgroundColorR = def.backgroundColor[0];
    plot.backgroundColorG = def.backgroundColor[1];
    plot.backgroundColorB = def.backgroundColor[2];
    plot.textColorR = def.textColor[0];
    plot.textColorG = def.textColor[1];
    plot.textColorB = def.textColor[2];
}

bool readAvgFileForPlot(const QString& fileName, const PlotReadContext& context, PlotAveragingRecord& rec,
                        Plot2DData& plot)
{
    const AvgDataKind windowKind = rec.dataKind;
    AvgReadOptions options;
    options.keepTimeCourseColor2 = false;
    options.checkKind = [windowKind](AvgDataKind kind, QString& why) {
        if (kind == windowKind)
            return true;
        why = QStringLiteral("ERROR - AVG file does not fit to functional data !");
        return false;
    };
    // Capturing by reference is fine here because options, and with it this callback, ends with
    // the function that owns the captured values.
    options.checkRuns = [&](AVGDefinition& d, QString& why) {
        return checkRunsForPlot(d, fileName, context, windowKind, why);
    };
    AVGDefinition def;
    QString why;
    const AvgReadStatus status = readAvgFileV4(fileName, options, def, why);
    if (status == AvgReadStatus::Failed) {
        if (!why.isEmpty())
            showWarningMessageBox(why);
        return false;
    }
    if (status == AvgReadStatus::NotVersion4) {
        // Legacy files fill no run list: the window's previous one is cleared.
        def = rec.definition;
        // The reader works on a copy of the window's definition, so a failed read leaves the
        // record and the plot as they were.
        if (!readAvgFileLegacy(fileName, context.documentType, def, why)) {
            if (!why.isEmpty())
                showWarningMessageBox(why);
            return false;
        }
    }
    // The display values must be copied before def is moved into the record. Runs and mapping
    // table are then emptied because they belong to the previous definition's files; the next
    // averaging loads them again.
    copyAvgDisplayToPlot(def, plot);
    rec.definition = std::move(def);
    rec.runs.clear();
    rec.mappingTable.clear();
    return true;
}

bool averageEventsForPlot(PlotAveragingRecord& rec, const PlotAveragingHooks& hooks, Plot2DData& plot,
                          int& maxPoints)
{
    // Averaging works on a copy, since file indices and interval starts are changed along the way;
    // only the interval starts are written back at the end.
    AVGDefinition def = rec.definition;
    if (rec.dataKind == AvgDataKind::MTC && !hooks.readSSMColumn)
        return false;
    // The table is built once and reused until another AVG file is read or a run fails to load. It
    // has one row per mesh vertex and one column per SSM file, starting at zero: 3 vertices and 2
    // files give 3 rows of 2 zeros, and each reader call gets its column number j.
    if (def.includeSSM && rec.dataKind == AvgDataKind::MTC && rec.mappingTable.empty() && !def.ssmFiles.isEmpty()) {
        std::vector<std::vector<int>> table;
        try {
            table.assign(std::size_t(std::max(0, rec.meshVertexCount)),
                         std::vector<int>(std::size_t(def.ssmFiles.size()), 0));
        } catch (const std::bad_alloc&) {
            showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
            return false;
        }
        for (qsizetype j = 0; j < def.ssmFiles.size(); ++j)
            if (!hooks.readSSMColumn(def.ssmFiles[j], int(j), table))
                return false;   // the table is not kept; the next averaging builds it anew
        rec.mappingTable = std::move(table);
    }
    if (!hooks.extractRun)
        return false;
    std::vector<AveragingRun> runs;
    if (def.fileVersion > 3) {
        if (rec.runs.empty()) {
            for (qsizetype i = 0; i < def.funcFiles.size(); ++i) {
                AveragingRun run;
                if (!hooks.extractRun(int(i), def.funcFiles[i], run)) {
                    if (def.includeSSM && rec.dataKind == AvgDataKind::MTC)
                        rec.mappingTable.clear();
                    return false;
                }
                runs.push_back(std::move(run));
            }
            // The runs are cached only after the whole list has loaded, so a failure halfway
            // leaves the cache empty and the next call starts over.
            rec.runs = runs;
        }
        runs = rec.runs;
    } else {
        // Older files name runs by file: each distinct file is read once.
        QStringList files;
        for (AVGCurve& c : def.curves) {
            c.eventGroupFileIndex.resize(c.eventGroupFirstEvent.size());
            for (qsizetype g = 0; g < c.eventGroupFileName.size() && g < qsizetype(c.eventGroupFileIndex.size()); ++g) {
                // files and runs grow together, so a position in one is valid in the other. If the
                // first curve's groups name A, B and the second's B, A, the indices become 0, 1
                // and 1, 0, and A and B are extracted once each. These runs are not cached in the
                // record.
                qsizetype k = files.indexOf(c.eventGroupFileName[g]);
                if (k < 0) {
                    AveragingRun run;
                    const int index = int(files.size());
                    if (!hooks.extractRun(index, c.eventGroupFileName[g], run))
                        return false;
                    files << c.eventGroupFileName[g];
                    runs.push_back(std::move(run));
                    k = index;
                }
                c.eventGroupFileIndex[std::size_t(g)] = int(k);
            }
        }
    }
    AveragingResult result;
    QString why;
    // Nothing has been written to the plot up to here, so each earlier return leaves the old
    // curves standing.
    if (!averageEventCurves(def, runs, result, why)) {
        showWarningMessageBox(why);
        return false;
    }
    if (result.emptyBaselines)
        showWarningMessageBox(kEmptyBaselineWarning);
    const int n = std::min(int(def.curves.size()), kMaxPlotCurves);
    plot.NrOfCurves = n;
    // The iterator range needs at least n rows in the result, one for each curve that is shown.
    plot.curveValues.assign(result.values.begin(), result.values.begin() + n);
    plot.curveErrors.assign(result.errors.begin(), result.errors.begin() + n);
    plot.curveNames = result.labels.mid(0, n);
    for (int c = 0; c < n; ++c)
        plot.NrOfCurveDataPoints[c] = def.curves[std::size_t(c)].nrOfTimePoints;
    plot.totalNrOfDataPoints = result.totalPoints;
    for (int c = 0; c < n; ++c) {
        // The third interval moved by the event duration.
        plot.segmentIntervals[std::size_t(c)].segIntervalStart[2] = def.curves[std::size_t(c)].intervalStart[2];
    }
    // Only the first averaging sets these view flags; later ones keep what the window has. This
    // function reads averageShown but leaves setting it to the caller.
    if (!rec.averageShown) {
        plot.overPlotMode = true;
        plot.horizontalPlotMode = false;
        plot.showSegmentationInfos = true;
        plot.segmentationInfosAvailable = true;
    }
    // The moved interval starts go back into the record so that its definition agrees with what
    // the plot shows.
    for (std::size_t c = 0; c < rec.definition.curves.size() && c < def.curves.size(); ++c)
        rec.definition.curves[c].intervalStart = def.curves[c].intervalStart;
    maxPoints = result.maxPoints;
    return true;
}

bool EventRelatedAveraging::readAVGFile()
{
    if (avgFileName.isEmpty() || !tryOpen(avgFileName) || !document)
        return false;
    AvgReadOptions options;
    options.onlyVTC = true;
    AVGDefinition def;
    QString why;
    switch (readAvgFileV4(avgFileName, options, def, why)) {
    case AvgReadStatus::Ok:
        definition = std::move(def);
        // Runs loaded for the previous definition would no longer match the new file list.
        freeTimeCoursesOfRunsData();
        return true;
    case AvgReadStatus::NotVersion4:
        showInfoMessageBox(
            QStringLiteral("INFO - This averaging routine can only be used with new AVG files (version 4 and above)."));
        return false;
    case AvgReadStatus::Failed:
        break;
    }
    if (!why.isEmpty())
        showWarningMessageBox(why);
    return false;
}

void EventRelatedAveraging::freeTimeCoursesOfRunsData()
{
    runs.clear();
}

bool EventRelatedAveraging::loadTimeCoursesOfRuns()
{
    if (definition.fileVersion < 4 || !document)
        return false;
    freeTimeCoursesOfRunsData();
    for (const QString& file : definition.funcFiles) {
        // The VOI is extracted from each run; without it each run takes the
        // document's current region time course. Each run keeps its own TR.
        if (loadVOITimeCourses ? !document->getVOITimeCourseOfVTC(file, voiIndex) : !document->getInfosFromVTC(file))
            return false;
        AveragingRun run;
        run.values = document->RegionTimeCourse;
        // The course is brought to exactly the run's volume count: 3 values for 5 volumes gain two
        // zeros, a longer course is cut, and a negative count is treated as 0.
        run.values.resize(std::size_t(std::max(0, document->vtcInfo.NrOfVolumes)), 0.0f);
        run.TR = document->vtcInfo.TR;
        runs.push_back(std::move(run));
    }
    return true;
}

bool EventRelatedAveraging::averageEvents()
{
    if (voiIndex < 0)
        return false;
    // Loading happens on first use and the runs are then kept. After a change of voiIndex or
    // loadVOITimeCourses, call freeTimeCoursesOfRunsData first, or the old courses are averaged
    // again.
    if (definition.fileVersion > 3 && runs.empty() && !loadTimeCoursesOfRuns())
        return false;
    AveragingResult result;
    QString why;
    if (!averageEventCurves(definition, runs, result, why)) {
        showWarningMessageBox(why);
        return false;
    }
    if (result.emptyBaselines)
        showWarningMessageBox(kEmptyBaselineWarning);
    // Results are replaced only after success, so a failed averaging keeps the previous curves and
    // counts.
    curveValues = std::move(result.values);
    curveErrors = std::move(result.errors);
    curveLabels = std::move(result.labels);
    totalPoints = result.totalPoints;
    maxPoints = result.maxPoints;
    return true;
}
