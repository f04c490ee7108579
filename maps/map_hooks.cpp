// The map readers and lookups that other subsystems wait for.
#include "maps/map_hooks.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "import/headers/analyze_export.h"
#include "maps/vmp_file.h"
#include "maps/vmp_native_file.h"
#include "plots/time_course_plot_hooks.h"

#include <QFileInfo>

#include <new>

namespace {

// Either layout of a VMP file as the maps the ANALYZE export writes.
bool readVmpForAnalyzeExport(const QString& vmpFile, MapExportSource& out)
{
    const MapFileProbe probe = probeMapFile(vmpFile);
    QString why;
    // Filled locally and moved to `out` only on success, so a failed read leaves the caller's
    // object unchanged.
    MapExportSource src;
    VmpReadStatus status = VmpReadStatus::Failed;
    try {
        if (probe.kind == MapFileKind::AnatomicalLayout) {
            VmpARFileRecord rec;
            status = readVmpFileAR(vmpFile, 0, rec, why);
            if (status == VmpReadStatus::Read) {
                const VmpFileHeader& h = rec.header;
                src.anatomicalResolution = true;
                src.resolution = 1;
                src.xStart = h.xStart, src.xEnd = h.xEnd, src.yStart = h.yStart, src.yEnd = h.yEnd;
                src.zStart = h.zStart, src.zEnd = h.zEnd;
                src.fullDimX = h.dimX, src.fullDimY = h.dimY, src.fullDimZ = h.dimZ;
                // The value arrays are moved and not copied, as the file record is discarded right
                // after.
                for (VolumeMapAR& m : rec.maps)
                    src.maps.push_back(std::move(m.vmpData));
            }
        } else if (probe.kind == MapFileKind::NativeWithMagic || probe.kind == MapFileKind::NativeWithoutMagic) {
            MapStoreNR store;
            int version = 0;
            // Handed to the reader with these starting sizes; what the array holds after the read
            // becomes the full dimensions.
            int dims[3] = {256, 256, 256};
            status = readVmpFileNR(vmpFile, probe.kind == MapFileKind::NativeWithMagic, store, version, why, dims);
            if (status == VmpReadStatus::Read) {
                src.anatomicalResolution = false;
                src.resolution = store.cmpResolution;
                src.xStart = store.cmpXStart, src.xEnd = store.cmpXEnd, src.yStart = store.cmpYStart;
                src.yEnd = store.cmpYEnd, src.zStart = store.cmpZStart, src.zEnd = store.cmpZEnd;
                src.fullDimX = dims[0], src.fullDimY = dims[1], src.fullDimZ = dims[2];
                for (VolumeMapNR& m : store.CMPs)
                    src.maps.push_back(std::move(m.cmpData));
            }
        } else {
            why = QStringLiteral("the file is too short for a map header");
        }
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("not enough memory for its maps");
        // The status may already be Read when collecting the maps runs out of memory. Without this
        // reset, a partly filled source would pass as complete.
        status = VmpReadStatus::Failed;
    }
    // A successful read without a single map counts as a failure too.
    if (status != VmpReadStatus::Read || src.maps.empty()) {
        // A reason given by the reader takes precedence over the general ones.
        if (why.isEmpty())
            why = status == VmpReadStatus::NoMaps ? QStringLiteral("it holds no maps")
                                                  : QStringLiteral("its version is not supported");
        showWarningMessageBox(QStringLiteral("ERROR: Could not open VMP file \"%1\".\n(%2)").arg(vmpFile, why));
        return false;
    }
    out = std::move(src);
    return true;
}

// Needs a document that is not null; mapInfoOf tests that before it calls.
bool isAnatomical(const CerebrixZnDoc* doc)
{
    return isDocumentKind(doc->TypeExtension, DocumentKind::VMR);
}

// A null document gives the default info. Otherwise the test for a map depends on the document
// kind, while the statistic fields are read in the same way for both.
RoiReportMapInfo mapInfoOf(CerebrixZnDoc* doc)
{
    RoiReportMapInfo info;
    if (doc == nullptr)
        return info;
    if (isAnatomical(doc)) {
        info.hasMap = doc->vmpNrOfMaps > 0;
    } else {
        // Documents of other kinds keep their maps per slice, and one non-empty slice is enough.
        for (const std::vector<float>& map : doc->sliceMaps)
            info.hasMap = info.hasMap || !map.empty();
    }
    info.mapType = doc->currentMapType;
    info.df1 = doc->currentDF1;
    info.df2 = doc->currentDF2;
    info.isRFX = doc->rfxMaps != 0;
    info.rfxNrOfSubjects = doc->glmNrOfSubjects;
    info.nrOfVolumeMaps = doc->vmpNrOfMaps;
    return info;
}

}  // namespace

// Plain assignments, so a second call sets the same functions again and adds nothing.
void installMapHooks()
{
    g_AnalyzeExportReaders.readVMP = readVmpForAnalyzeExport;
    g_TimeCoursePlotHooks.mapInfo = mapInfoOf;
    // Turns the document's success flag into 1 or 0. A null document gives 0 and leaves stat and p
    // untouched.
    g_TimeCoursePlotHooks.getStatAndPValueFMR = [](CerebrixZnDoc* doc, int x, int y, int slice, float& stat,
                                                   float& p) {
        return doc && doc->getStatAndPValueFMR(x, y, slice, stat, p) ? 1 : 0;
    };
    // Same convention as the slice lookup, with the index of the volume map as an additional
    // argument.
    g_TimeCoursePlotHooks.getStatAndPValueVMP = [](CerebrixZnDoc* doc, int x, int y, int z, int map, float& stat,
                                                   float& p) {
        return doc && doc->getStatAndPValueVMP(x, y, z, map, stat, p) ? 1 : 0;
    };
}
