#pragma once
// Overlays drawn on the scaled picture of the slice view: the cross through
// the cross point on every plane, the plane names and orientation letters,
// the slice numbers and the bevelled frames between tiles. Positions come
// from the slice geometry, so they match the planes at every zoom.
//
//   CrossStyle style; style.length = doc.crossLength;
//   drawOrthoCross(zoomed, layout, scale, cross, second, style);

#include "views/slice/slice_geometry.h"

#include <QImage>

#include <vector>

struct TimeCoursePlotData;

struct CrossStyle {
    unsigned length = 256;   // voxels
    int gap = 10;            // screen pixels
    int thickness = 1;       // screen pixels
    bool lowerRowCopy = false;   // alignment: green copy on the lower row
};

// Picture scale of an overlay target: its width over the picture width.
float overlayScale(const SliceLayout& l, int targetWidth);

// One cross with its centre square; arms end at the bounds x0..x1, y0..y1.
void drawCross(QImage& target, QPoint centre, QRect bounds, int lengthPixels, int gap, int thickness, QColor pen);

// All crosses of an anatomical layout. `second` is the lower row's point.
void drawOrthoCross(QImage& target, const SliceLayout& l, const VoxelPoint& cross, const VoxelPoint& second,
                    const CrossStyle& style);

// "SAG", "COR", "TRA" and the orientation letters; radiological puts "R"
// first. legendSide leaves out the letters under the map legend.
void drawPlaneLabels(QImage& target, const SliceLayout& l, bool radiological, bool legendSide);

// Numbers of the slices in their mosaic tiles.
void drawSliceNumbers(QImage& target, int sliceCount, int firstDisplaySlice, int rows, int columns, int resolutionX,
                      int resolutionY);

// Bevelled frames between rows and columns of tiles.
void drawImageBorders(QImage& target, int rows, int columns);

// A rectangle region of a slice project as a time-course curve shows it:
// slice and box from 1, in the curve's colour.
struct RegionRectangle {
    int slice = 1;
    int left = 1, right = 1, top = 1, bottom = 1;
    QColor colour;
};

// The rectangles of every curve of the windows, in list order.
std::vector<RegionRectangle> regionRectanglesOf(const std::vector<const TimeCoursePlotData*>& windows);
// Outlines the rectangles on a mosaic picture of rows x columns tiles.
void drawRegionRectangles(QImage& target, const std::vector<RegionRectangle>& rects, int sliceCount,
                          int firstDisplaySlice, int rows, int columns, int resolutionX, int resolutionY);
// Outline colour of each of regionCount regions: the colour of the first
// curve (windows in list order) that shows it, white when none does.
std::vector<QRgb> regionOutlineColours(int regionCount, const std::vector<const TimeCoursePlotData*>& windows);
