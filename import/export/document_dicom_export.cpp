// The document's DICOM export: its volume as the slice view shows it, written
// into copies of the DICOM files it was made from (import/export/dicom_export.h).
#include "document/cerebrix_zn_doc.h"

#include "import/export/dicom_export.h"
#include "views/slice/intensity_tables.h"
#include "views/slice/marker_tables.h"
#include "views/slice/three_plane_render.h"

#include <algorithm>

bool CerebrixZnDoc::createDicomOutputFromVMRAndOriginalFiles(const QString& firstDicomFile,
                                                             const QString& outputSuffix)
{
    // The document's tables become the current ones, as a new slice view makes them.
    std::copy_n(GreyTableR.begin(), 216, g_intensity_lut_r.begin());
    std::copy_n(GreyTableG.begin(), 216, g_intensity_lut_g.begin());
    std::copy_n(GreyTableB.begin(), 216, g_intensity_lut_b.begin());
    std::copy(overlayColorR.begin(), overlayColorR.end(), g_lut_r.begin());
    std::copy(overlayColorG.begin(), overlayColorG.end(), g_lut_g.begin());
    std::copy(overlayColorB.begin(), overlayColorB.end(), g_lut_b.begin());
    AnatomicalColours shown;
    std::copy_n(g_intensity_lut_r.begin(), 216, shown.greyR.begin());
    std::copy_n(g_intensity_lut_g.begin(), 216, shown.greyG.begin());
    std::copy_n(g_intensity_lut_b.begin(), 216, shown.greyB.begin());
    shown.overlayR = overlayColorR;
    shown.overlayG = overlayColorG;
    shown.overlayB = overlayColorB;
    const std::array<QRgb, 256> table = vmrColorTable(shown, false);
    DicomExportColours colours;
    for (size_t v = 0; v < table.size(); ++v)
        colours.greyRed[v] = qRed(table[v]);
    colours.markOpacity = markOpacity;
    colours.mapOpacity = mapOpacity;
    const qint64 voxels = qint64(ResolutionX) * ResolutionY * DimZ;
    if (voxels <= 0 || qint64(VMRData.size()) < voxels)
        return false;
    return exportVolumeIntoDicomCopies({VMRData.data(), ResolutionX, ResolutionY, DimZ}, colours, firstDicomFile,
                                       outputSuffix);
}
