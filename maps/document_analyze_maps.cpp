// The document's import of an ANALYZE float image as its one anatomical-
// resolution map (maps/analyze_map_import.h).
#include "document/cerebrix_zn_doc.h"
#include "foundation/regular_file.h"
#include "maps/map_type.h"

#include "document/unsaved_document_results.h"
#include "foundation/feedback.h"
#include "import/headers/header_pages.h"
#include "maps/analyze_map_import.h"
#include "maps/map_hooks.h"
#include "maps/map_store_ops.h"

#include <QFile>
#include <QFileInfo>

#include <new>

namespace {

// Whether the path names a regular file that opens for reading.
bool opensForReading(const QString& path)
{
    // The probe closes when the function returns, so a true result only says the file could be
    // opened now; the readers get the path, not this handle.
    QFile probe(path);
    return openRegularFile(probe);
}

}  // namespace

// Returns 1 once the map is in the store and 0 on every early exit. Checks and reading come before
// freeVMPMemory, so a bad header or image is rejected while the old maps are still held.
int CerebrixZnDoc::loadAnalyzeMaps(const QString& headerPath)
{
    if (ResolutionX != 256 || ResolutionY != 256 || DimZ != 256) {
        showWarningMessageBox(QStringLiteral("ERROR: Anatomical .VMR file must have dimensions 256 x 256 x 256!"));
        return 0;
    }
    if (!mayReplaceDocumentMaps(this, DocumentMaps::Volume))
        return 0;
    // A named local, so it lives until the function returns and spans the release of the old maps
    // below.
    const MapsReplaceGranted asked(this, DocumentMaps::Volume);
    if (!opensForReading(headerPath)) {
        showQtMessageBox(QStringLiteral("Can not open ANALYZE file !"));
        return 0;
    }
    dsr header;
    QString byteOrder;
    if (!readAnalyzeHeader(headerPath, byteOrder, &header))
        return 0;
    if (g_MapHooks.showAnalyzeHeader)
        g_MapHooks.showAnalyzeHeader(makeAnalyzeHeaderHTML(headerPath, byteOrder, &header));
    // Only the file name is searched, because the cut below takes the last dot of the whole path:
    // "/a.b/scan" would otherwise become "/a.img".
    if (!QFileInfo(headerPath).fileName().contains(QLatin1Char('.'))) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not handle ANALYZE file extension."));
        return 0;
    }
    // Only the last suffix is replaced, so "run.1.hdr" leads to "run.1.img".
    const QString imagePath = headerPath.left(headerPath.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".img");
    if (!opensForReading(imagePath)) {
        showWarningMessageBox(QStringLiteral("ERROR: Could not open ANALYZE file !"));
        return 0;
    }
    AnalyzeMapImport map;
    QString why;
    bool ok = false;
    try {
        ok = readAnalyzeMap(header, byteOrder, imagePath, map, why);
    } catch (const std::bad_alloc&) {
        // ok is still false here, so running out of memory ends in the same message as a failed
        // read.
        why = QStringLiteral("not enough memory for its values");
    }
    if (!ok) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not import the ANALYZE image:\n%1.").arg(why));
        return 0;
    }
    if (!freeVMPMemory())
        return 0;
    // The end coordinates are inclusive: a start of 10 with 5 voxels ends at 14.
    vmpXStart = map.xStart, vmpXEnd = map.xStart + map.nx - 1;
    vmpYStart = map.yStart, vmpYEnd = map.yStart + map.ny - 1;
    vmpZStart = map.zStart, vmpZEnd = map.zStart + map.nz - 1;
    vmpResolution = 1;
    vmpNrOfMaps = 1;
    if (!allocateVMPMemory1(1))
        return 0;
    VMPs[0].vmpData = std::move(map.values);
    VMPs[0].vmpMapName = QStringLiteral("Imported-ANALYZE");
    currentDF1 = 0;
    currentDF2 = 0;
    currentMapType = kMapTypeT;
    currentNrOfLags = 0;
    // Fixed starting thresholds, not derived from the imported values.
    currentThreshMin = 4.0f;
    currentThreshMax = 8.0f;
    sliceMapClusterThreshold = 6;
    sliceMapShown[0] = true;
    return 1;
}
