// The document's DICOM export: its volume as the slice view shows it, written
// into copies of the DICOM files it was made from (import/export/dicom_export.h).
#include "document/cerebrix_zn_doc.h"

#include "import/export/dicom_export.h"
#include "views/slice/document_overlays.h"
#include "views/slice/three_plane_render.h"

#include <algorithm>
#include <memory>

bool CerebrixZnDoc::createDicomOutputFromVMRAndOriginalFiles(const QString& firstDicomFile,
                                                             const QString& outputSuffix)
{
    // The document's tables become the current ones, as a new slice view makes them.
    const AnatomicalColours shown = installDocumentColourTables(*this);
    const std::array<QRgb, 256> table = vmrColorTable(shown, false);
    DicomExportColours colours;
    for (size_t v = 0; v < table.size(); ++v)
        colours.greyRed[v] = qRed(table[v]);
    colours.markOpacity = markOpacity;
    colours.mapOpacity = mapOpacity;
    colours.mapsOnlyOnNonZeroVoxels = mapsOnlyOnNonZeroVoxels;
    // The maps colour what the slice view colours: the shown maps past their thresholds and clusters.
    std::unique_ptr<MapOverlayState> maps;
    if (mapOverlayShown && vmpNrOfShownMaps > 0 && vmpNrOfMaps > 0) {
        maps = std::make_unique<MapOverlayState>(*this);
        const MapColourRule* rule = &maps->rule();
        colours.mapShows = [rule](int x, int y, int z) { return rule->colourOf(x, y, z, 0, 0, 0).isColour(); };
    }
    const qint64 voxels = qint64(ResolutionX) * ResolutionY * DimZ;
    if (voxels <= 0 || qint64(VMRData.size()) < voxels)
        return false;
    return exportVolumeIntoDicomCopies({VMRData.data(), ResolutionX, ResolutionY, DimZ}, colours, firstDicomFile,
                                       outputSuffix);
}
