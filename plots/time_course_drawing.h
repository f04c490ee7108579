#pragma once
// Draws the whole time-course plot into an image: background, frame, time
// ticks, grid or protocol bands, reference curve with correlation and
// percent axis, value axis and the shown curve. The window hands in its
// controls and takes back what the drawing decided (ranges, shown curve).
//
//   TimeCourseControls c = controlsFromWidgets();
//   drawTimeCoursePlot(image, plot, c, font);
//   writeBack(c);   // with the spin boxes' signals blocked

#include <QImage>

#include <functional>
#include <vector>

class QFont;
struct TimeCoursePlotData;

struct TimeCourseControls {
    int firstTime = 1;
    int lastTime = 2;
    int minValue = 0;
    int maxValue = 0;
    int segmentSize = 10;
    int segmentOffset = 0;
    int currentTC = 1;
    bool currentTCEnabled = true;   // false when the previous drawing averaged
    bool average = false;
    bool showGrid = true;
    bool showProtocol = false;
    bool showRefTC = false;
    bool refTCEnabled = true;       // the reference check box is enabled
    bool anatomicalDocument = false;
    // Reads the reference (n values); unset or failing disables it.
    std::function<bool(std::vector<float>& values, int n)> readReference;
    bool referenceFileOpens = false;
};

// Draws into image (kept at its size). Returns false when nothing was drawn
// beyond the background.
bool drawTimeCoursePlot(QImage& image, TimeCoursePlotData& d, TimeCourseControls& c, const QFont& baseFont);
