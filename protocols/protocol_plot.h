#pragma once

// Geometry, drawing and mouse presses of the protocol time-course plot: the
// run's time axis in segments, the protocol as coloured bands and the marked
// time points. Pure functions over the editor's working copy; the plot window
// only holds the canvas and forwards presses.
//
//   const ProtocolPlotGeometry g = protocolPlotGeometry(565, 145, 100);   // x0 5, scale 5.6
//   drawProtocolPlot(image, {&editor.copy, 100, marks, 10, 0, true, true});
//   int first, last;
//   if (protocolPlotPress(565, 145, 100, x, 10, 0, false, editor.copy, first, last)) mark(first, last);

#include "protocols/protocol_editor.h"

#include <QImage>
#include <QString>

#include <vector>

struct ProtocolPlotGeometry {
    int width = 0;
    int height = 0;
    int n = 0;           // time points
    int bottom = 0;      // B
    int top = 0;         // T
    int tick = 0;        // K
    float scale = 0.0f;  // pixels per time point
    int x0 = 0;          // left end of the axis
    int xr = 0;          // right end of the axis
    int limit() const { return width - 10; }   // nothing is drawn at or right of it
    int x(double t) const { return x0 + int(t * scale + 0.5); }
};

// Geometry of a canvas of w x h pixels showing n time points (n >= 1).
ProtocolPlotGeometry protocolPlotGeometry(int w, int h, int n);

struct ProtocolPlotInput {
    const ProtocolWorkingCopy* protocol = nullptr;
    int nrOfTimePoints = 0;
    std::vector<float> marks;     // -1 unmarked, 0.5 marked; drawn when it holds n values
    int segmentSize = 10;
    int segmentOffset = 0;
    bool showGrid = true;
    bool showProtocol = false;
    QString fontFamily;
};

// Paints the whole plot into `image` (its size is the canvas size).
void drawProtocolPlot(QImage& image, const ProtocolPlotInput& in);

// The segment (time points first .. last, from 1) that a left press at x on
// a canvas w pixels wide marks; false when the press marks nothing (outside
// the canvas, or inside a shown interval).
bool protocolPlotPress(int w, int h, int n, int x, int y, int segmentSize, int segmentOffset, bool protocolShown,
                       const ProtocolWorkingCopy& protocol, int& first, int& last);
