/*
 * Computes window sizes from a SizingDocument, which sizingDocumentOf fills from a document's
 * type, zoom and layout. The resizing functions scale one reference size, the content at zoom 1,
 * by a single factor so that the proportions hold; two-panel anatomical views are handled apart as
 * plain squares. A document of another type, or one with an empty reference, gets no size from
 * them.
 */
#include "app/window_sizing.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"

#include <algorithm>
#include <cmath>

SizingDocument sizingDocumentOf(const CerebrixZnDoc& doc, bool threeColumns)
{
    SizingDocument d;
    const QString ext = doc.TypeExtension.toLower();
    d.zoom = doc.LayoutZoomLevel;
    d.threeColumns = threeColumns;
    if (isDocumentKind(ext, DocumentKind::VMR)) {
        d.kind = SizingDocument::Anatomical;
        d.dimX = doc.ResolutionX;
        d.dimY = doc.ResolutionY;
    } else if (isDocumentKind(ext, DocumentKind::FMR) || isDocumentKind(ext, DocumentKind::DMR) || isDocumentKind(ext, DocumentKind::AMR)) {
        d.kind = SizingDocument::SliceProject;
        d.rows = doc.LayoutNRows;
        d.columns = doc.LayoutNColumns;
        d.resolutionX = doc.ResolutionX;
        d.resolutionY = doc.ResolutionY;
        // EnlargedSlice counts from 0; a negative value means that no single slice is shown alone.
        d.zoomedSlice = doc.EnlargedSlice >= 0;
    }
    return d;
}

// roundHalfUp is defined once, with the scanner loaders (import/loaders/dicom_loader.cpp).

namespace {

// Width and height of the content at zoom 1, the reference of the proportions.
QSize referenceSize(const SizingDocument& d)
{
    // With dimX and dimY at 256, three panels give 768 x 512. The 1 x 1 of two panels only stands
    // for a square and passes hasReference whatever the dimensions.
    if (d.kind == SizingDocument::Anatomical)
        return d.threeColumns ? QSize(3 * d.dimX, 2 * d.dimY) : QSize(1, 1);
    return QSize(d.columns * d.resolutionX, d.rows * d.resolutionY);
}

// Guards the divisions by the reference's sides: zero rows, columns or resolution end here.
bool hasReference(const SizingDocument& d)
{
    const QSize r = referenceSize(d);
    return d.kind != SizingDocument::Other && r.width() > 0 && r.height() > 0;
}

QSize scaled(QSize reference, double s)
{
    return QSize(roundHalfUp(reference.width() * s), roundHalfUp(reference.height() * s));
}

}  // namespace

std::optional<QSize> contentSize(const SizingDocument& d)
{
    switch (d.kind) {
    case SizingDocument::Anatomical:
        return QSize((d.threeColumns ? 768 : 512) * d.zoom, 512 * d.zoom);
    case SizingDocument::SliceProject:
        return QSize(d.columns * d.resolutionX * d.zoom, d.rows * d.resolutionY * d.zoom);
    default:
        return std::nullopt;
    }
}

std::optional<QSize> squaredViewSize(const SizingDocument& d, QSize view, int mode)
{
    if (!hasReference(d))
        return std::nullopt;
    const int vw = view.width();
    const int vh = view.height();
    if (d.kind == SizingDocument::Anatomical && !d.threeColumns) {
        if (vw == vh)
            return std::nullopt;
        if (mode == 1)
            return QSize(vw, vw);
        if (mode == 2)
            return QSize(vh, vh);
        const int s = std::min(vw, vh);
        return QSize(s, s);
    }
    if (d.kind == SizingDocument::Anatomical && vh == vw - vw / 2)
        return std::nullopt;
    const QSize ref = referenceSize(d);
    const double sx = double(vw) / ref.width();
    const double sy = double(vh) / ref.height();
    // Modes other than 1 and 2 choose between the scales. A 256 x 192 mosaic in a 600 x 400 view
    // has 2.34 and 2.08: the smaller gives 533 x 400, inside the view, while a single slice of
    // that reference takes the larger and gets 600 x 450.
    double s = 0.0;
    if (mode == 1)
        s = sx;
    else if (mode == 2)
        s = sy;
    else if (d.kind == SizingDocument::Anatomical || d.zoomedSlice)
        s = std::max(sx, sy);
    else
        s = std::min(sx, sy);
    return scaled(ref, s);
}

bool isSquareView(const SizingDocument& d, QSize view)
{
    if (!hasReference(d))
        return false;
    const int vw = view.width();
    const int vh = view.height();
    if (d.kind == SizingDocument::Anatomical)
        return d.threeColumns ? vh == vw - vw / 2 : vw == vh;
    const QSize ref = referenceSize(d);
    // Compares whole zoom steps, so small deviations pass: 2.34 and 2.08 both round to 2, but 2.4
    // and 2.6 differ.
    return roundHalfUp(double(vw) / ref.width()) == roundHalfUp(double(vh) / ref.height());
}

std::optional<QSize> allowedDragSize(const SizingDocument& d, QSize wanted)
{
    if (!hasReference(d))
        return std::nullopt;
    if (d.kind == SizingDocument::Anatomical && !d.threeColumns) {
        const int s = std::min(wanted.width(), wanted.height());
        return QSize(s, s);
    }
    const QSize ref = referenceSize(d);
    // The smaller scale keeps the result within the wanted size up to rounding: 500 x 300 over a
    // 768 x 512 reference gives 450 x 300.
    const double s = std::min(double(wanted.width()) / ref.width(), double(wanted.height()) / ref.height());
    return scaled(ref, s);
}

bool pointerNeedsMove(QPoint pointer, QPoint target)
{
    return std::abs(pointer.x() - target.x()) >= 16 || std::abs(pointer.y() - target.y()) >= 16;
}

int zoomedIn(int level)
{
    return std::min(level + 1, 10);
}

int zoomedOut(int level)
{
    return std::max(level - 1, 1);
}

int fewerTiles(int n)
{
    return std::max(n - 1, 1);
}

QPoint segmentationDialogPosition(QPoint frameTopRight, int dialogFrameWidth, int screenWidth, int volumeToolsHeight)
{
    int top = std::max(frameTopRight.y(), 0);
    if (volumeToolsHeight >= 0)
        top += volumeToolsHeight + 30;
    int left = frameTopRight.x();
    // With the corner at x 1500, a dialog 400 wide and a screen of 1800, the overhang is 100 and
    // left becomes 1400.
    const int overhang = frameTopRight.x() + dialogFrameWidth - screenWidth;
    if (overhang > 0)
        left -= overhang;
    return QPoint(left, top);
}
