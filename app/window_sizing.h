#pragma once
// The arithmetic of document-window sizes: the content size of a document at
// its zoom, the "square" sizes that keep the content's proportions, the size
// a corner drag is allowed to reach, and where the segmentation dialog goes.
// Pure functions over plain values; the main window measures the widgets.
//
//   const SizingDocument d = sizingDocumentOf(*doc, view->threeColumnFlag());
//   frame->resize(extras + contentSize(d));

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class CerebrixZnDoc;

struct SizingDocument {
    enum Kind { Anatomical, SliceProject, Other };
    Kind kind = Other;
    int zoom = 1;
    bool threeColumns = false;   // anatomical: three panels wide instead of two
    int dimX = 256;              // anatomical
    int dimY = 256;
    int rows = 1;                // slice project: mosaic and slice image size
    int columns = 1;
    int resolutionX = 1;
    int resolutionY = 1;
    bool zoomedSlice = false;    // one slice shown alone instead of the mosaic
};

SizingDocument sizingDocumentOf(const CerebrixZnDoc& doc, bool threeColumns);

// Nearest integer, halves rounded up.
int roundHalfUp(double v);

// Size of the view area; nullopt for a document of another type.
std::optional<QSize> contentSize(const SizingDocument& d);

// Mode 0 fits both sides, 1 keeps the width, 2 keeps the height. nullopt when
// nothing changes (already square, or a document of another type).
std::optional<QSize> squaredViewSize(const SizingDocument& d, QSize view, int mode);

bool isSquareView(const SizingDocument& d, QSize view);

// The size a corner drag may reach for the wanted inner size.
std::optional<QSize> allowedDragSize(const SizingDocument& d, QSize wanted);

// A pointer closer than 16 pixels to the target in both axes stays where it is.
bool pointerNeedsMove(QPoint pointer, QPoint target);

// Zoom level 1..10; mosaic rows and columns at least 1.
int zoomedIn(int level);
int zoomedOut(int level);
int fewerTiles(int n);

// Top-left of the segmentation dialog beside a document window whose frame has
// `frameTopRight` as its global top-right corner: below the volume tools when
// they exist (their height, or -1), moved left to stay on a screen `screenWidth` wide.
QPoint segmentationDialogPosition(QPoint frameTopRight, int dialogFrameWidth, int screenWidth,
                                  int volumeToolsHeight);
