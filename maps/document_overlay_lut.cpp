// The document's overlay colour tables from and to ".olt" files.
#include "document/cerebrix_zn_doc.h"

#include "foundation/feedback.h"
#include "foundation/safe_write.h"
#include "maps/overlay_lut.h"
#include "views/slice/marker_tables.h"

// Moves colour tables between files and the document. loadOverlayLUT reads into a local array
// first, so a failed read changes no colours, and then splits the 60 numbers into three channels
// of 20. saveOverlayLUT writes the overlay table, not the map table.
void CerebrixZnDoc::loadOverlayLUT(const QString& fileName, bool intoMapTable)
{
    std::array<int, 60> rgb{};
    QString why;
    if (!readOverlayLutFile(fileName, rgb, why)) {
        showWarningMessageBox(QStringLiteral("WARNING: Can not read the colour table \"%1\" (%2); the colours stay "
                                             "as they were.")
                                  .arg(fileName, why));
        return;
    }
    auto& r = intoMapTable ? mapLUTColorR : overlayColorR;
    auto& g = intoMapTable ? mapLUTColorG : overlayColorG;
    auto& b = intoMapTable ? mapLUTColorB : overlayColorB;
    overlayLutColors(rgb, r, g, b);
    // Only the overlay table is mirrored in the g_lut tables; loading one map's own colours must
    // not change them.
    if (intoMapTable)
        return;
    g_lut_r = overlayColorR;
    g_lut_g = overlayColorG;
    g_lut_b = overlayColorB;
}

void CerebrixZnDoc::saveOverlayLUT(const QString& fileName)
{
    QString why;
    if (!saveBytesSafely(fileName, overlayLutText(overlayColorR, overlayColorG, overlayColorB), why))
        showWarningMessageBox(
            QStringLiteral("WARNING: Can not write the colour table \"%1\" (%2).").arg(fileName, why));
}
