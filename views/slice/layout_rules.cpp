/*
 * Limits each requested layout value and writes it to the document. The slice count is the bound
 * for all but the zoom level, and a value out of range is cut, not refused.
 */
#include "views/slice/layout_rules.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"

#include <algorithm>

int layoutSliceCount(const CerebrixZnDoc& doc)
{
    const int n = isDocumentKind(doc.TypeExtension, DocumentKind::FMR) ? doc.NrOfSlices
                                                                                              : doc.NrOfImages;
    // At least 1, so a document without slices still gets a 1 x 1 layout.
    return std::max(n, 1);
}

int clampLayoutCount(int value, int n)
{
    const int v = std::min(value, n);
    return v < 2 ? 1 : v;
}

int clampZoomLevel(int value)
{
    return std::clamp(value, 1, 10);
}

int clampFirstDisplaySlice(int firstSliceValue, int n)
{
    // With n = 20, input 3 gives 2 and input 25 gives 19. The inner max keeps the upper limit from
    // falling below the lower one, which std::clamp requires.
    return std::clamp(firstSliceValue - 1, 0, std::max(n - 1, 0));
}

void setLayoutRows(CerebrixZnDoc& doc, int value)
{
    doc.LayoutNRows = clampLayoutCount(value, layoutSliceCount(doc));
}

void setLayoutColumns(CerebrixZnDoc& doc, int value)
{
    doc.LayoutNColumns = clampLayoutCount(value, layoutSliceCount(doc));
}

void setLayoutZoomLevel(CerebrixZnDoc& doc, int value)
{
    doc.LayoutZoomLevel = clampZoomLevel(value);
}

void setFirstDisplaySlice(CerebrixZnDoc& doc, int firstSliceValue)
{
    doc.firstDisplaySlice = clampFirstDisplaySlice(firstSliceValue, layoutSliceCount(doc));
}

void setZoomedSingleSlice(CerebrixZnDoc& doc, bool on, int firstSliceValue)
{
    if (on) {
        if (doc.EnlargedSlice < 0) {   // a second switch-on keeps the mosaic already kept aside
            doc.SavedLayoutNColumns = doc.LayoutNColumns;
            doc.SavedLayoutNRows = doc.LayoutNRows;
        }
        // Comes first because EnlargedSlice takes the clamped index, not the raw input.
        setFirstDisplaySlice(doc, firstSliceValue);
        doc.EnlargedSlice = doc.firstDisplaySlice;
        doc.LayoutNColumns = 1;
        doc.LayoutNRows = 1;
        return;
    }
    // Without an enlargement to end, the saved counts may be stale and must not replace the
    // current layout.
    if (doc.EnlargedSlice >= 0) {
        doc.LayoutNColumns = doc.SavedLayoutNColumns;
        doc.LayoutNRows = doc.SavedLayoutNRows;
    }
    doc.EnlargedSlice = -1;
    doc.firstDisplaySlice = 0;
}
