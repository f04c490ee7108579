#pragma once
// Draws the whole curve plot window (curves over an index axis, overlaid or
// one after another, or one curve as a polar profile) into an image of the
// canvas size. Writes back only yAxisMin and yAxisMax, the range it used.
//
//   drawPlot2D(canvasImage, QSize(800, 600), data, QGuiApplication::font());

#include <QFont>
#include <QImage>
#include <QSize>

#include <vector>

struct Plot2DData;

// Margins and tick rows that follow the canvas size.
struct Plot2DLayout
{
    int r = 0;    // right margin and tick length
    int b = 0;    // bottom margin
    int top = 0;  // top margin
    int t = 2;    // number of y tick rows
};
Plot2DLayout plot2DLayout(int width, int height);

// Point size of a plot font with the given size factor (limited to 4 .. 50).
int plot2DFontPointSize(int width, int height, float sizeFactor);

// The y range and tick rows used: lo and hi are the values of the bottom and
// top rows. valid is false when the range is not locked and no curve is shown.
struct Plot2DYRange
{
    bool valid = false;
    int lo = 0;
    int hi = 0;
    int t = 2;
};
Plot2DYRange plot2DYRange(const Plot2DData& data, const std::vector<int>& shown, int heightRows);

// Draws into image, replacing it by one of the given size when it differs.
void drawPlot2D(QImage& image, QSize size, Plot2DData& data, const QFont& applicationFont);
