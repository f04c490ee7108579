// Resliced slices of the anatomical volume saved as an AMR slice-image file
// (spatial/resliced_amr.h paints them, the document's AMR writer saves them).
#include "document/cerebrix_zn_doc.h"

#include "document/amr_file.h"
#include "foundation/feedback.h"
#include "spatial/resliced_amr.h"
#include "views/slice/document_overlays.h"

#include <algorithm>
#include <memory>
#include <new>

bool CerebrixZnDoc::createAMRFromReslicedVMR(const QString& fileName, int nrOfSlices, float sliceDistance,
                                             int orientation, int, int)
{
    const VolumeRef anatomy = anatomyOf(*this);
    if (!anatomy.isValid()) {
        showWarningMessageBox(QStringLiteral("ERROR: No anatomical volume to cut slices from!"));
        return false;
    }
    if (nrOfSlices > kMaxAmrSlices) {
        showWarningMessageBox(QStringLiteral("ERROR: An AMR file holds at most %1 slices!").arg(kMaxAmrSlices));
        return false;
    }
    // The document's colours become the current tables of the view's colour
    // functions and of the AMR writer's palette.
    const AnatomicalColours shown = installDocumentColourTables(*this);

    ResliceColours colours;
    colours.base = vmrColorTable(shown, false);
    colours.markOpacity = markOpacity;
    colours.mapOpacity = mapOpacity;
    colours.mapsOnlyOnNonZeroVoxels = mapsOnlyOnNonZeroVoxels;
    // The document keeps no mark volume, so marks are never painted here.
    std::unique_ptr<MapOverlayState> maps;
    if (mapOverlayShown && vmpNrOfMaps > 0) {
        maps = std::make_unique<MapOverlayState>(*this);
        const MapColourRule* rule = &maps->rule();
        colours.map = [rule](int x, int y, int z, int r, int g, int b) { return rule->colourOf(x, y, z, r, g, b); };
    }

    std::vector<QImage> slices;
    showBusyCursor();
    try {
        slices = reslicedSliceImages({anatomy.voxels, anatomy.dimX, anatomy.dimY, anatomy.dimZ}, nrOfSlices,
                                     sliceDistance, orientation, colours);
    } catch (const std::bad_alloc&) {
        hideBusyCursor();
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
    hideBusyCursor();
    // The slice list is borrowed for the save and holds what it held before.
    SlicePixmaps.swap(slices);
    const bool saved = saveAMR(fileName, nrOfSlices);
    SlicePixmaps.swap(slices);
    return saved;
}
