/*
 * Connects the event-related averaging of a plot window to the document's data. Reading an AVG
 * file passes the document's type and sub-folder search along. Averaging goes through
 * averageEventsForPlot, which calls back into extractRunOfPlot for a run's region time course. The
 * slice and volume readers leave their curve and header in members of the document, so both are
 * copied out right after each call, before another run replaces them.
 */
#include "protocols/document_averaging.h"

#include "document/cerebrix_zn_doc.h"
#include "protocols/averaging_surface.h"

bool readEventRelatedAveragingFile(CerebrixZnDoc& doc, const QString& fileName, PlotAveragingRecord& rec,
                                   Plot2DData& plot)
{
    PlotReadContext context;
    context.documentType = doc.TypeExtension;
    context.subFolderLookup = [&doc](const QString& name, const QString& folder) {
        return doc.checkReadingFromSubFolder(name, folder);
    };
    return readAvgFileForPlot(fileName, context, rec, plot);
}

bool extractRunOfPlot(CerebrixZnDoc& doc, const PlotAveragingRecord& rec, const PlotRegion& region, int runIndex,
                      const QString& file, AveragingRun& out)
{
    switch (rec.dataKind) {
    case AvgDataKind::MTC: {
        if (!region.surfaceView)
            return false;
        const AVGDefinition& d = rec.definition;
        // value() gives an empty name when the list is shorter than runIndex, where operator[]
        // would be out of range.
        const QString ssm = d.includeSSM ? d.ssmFiles.value(runIndex) : QString();
        return region.surfaceView->getROITimeCourseOfMTC(ssm, file, region.vertices, rec.mappingTable, runIndex,
                                                         out.values, out.TR);
    }
    case AvgDataKind::VTC:
        if (!doc.getROITimeCourseOfVTC(file, region.region))
            return false;
        out.values = doc.RegionTimeCourse;
        out.TR = doc.vtcInfo.TR;
        return true;
    case AvgDataKind::FMR:
        if (!doc.getROITimeCourseOfFMR(file))
            return false;
        out.values = doc.RegionTimeCourse;
        // headerProbe was replaced by the call above, so this is the TR of this run, not of the
        // document's own project.
        out.TR = doc.headerProbe.probeTR;
        return true;
    }
    return false;
}

bool averageEventsOfDocument(CerebrixZnDoc& doc, PlotAveragingRecord& rec, const PlotRegion& region,
                             Plot2DData& plot, int& maxPoints)
{
    // getROITimeCourseOfFMR takes its pixels from the document, not from the region, so they must
    // be set before the first run is extracted. Free-form pixels take precedence over the map's
    // clusters.
    if (doc.TypeExtension.toLower() == QLatin1String(".fmr")) {
        if (!region.region.pixelColumns.empty())
            doc.getROIPixels(region.region);
        else
            doc.getROIPixelsFromMap(region.region);
    }
    PlotAveragingHooks hooks;
    hooks.extractRun = [&](int index, const QString& file, AveragingRun& out) {
        return extractRunOfPlot(doc, rec, region, index, file, out);
    };
    // Without a surface view the hook stays empty, and extractRunOfPlot refuses MTC runs.
    if (AveragingSurfaceView* view = region.surfaceView)
        hooks.readSSMColumn = [view](const QString& ssm, int column, std::vector<std::vector<int>>& table) {
            return view->readSphereToSphereMappingForMultiStudy(ssm, column, table);
        };
    return averageEventsForPlot(rec, hooks, plot, maxPoints);
}
