// The ".dat" plot file: the text parser, adding and replacing the curves of a
// window that already holds some, the table the window shows of them, and
// saving what was read and reading it again.

#include "fuzz/fuzz_support.h"
#include "plots/data_table_text.h"
#include "plots/plot2d_data.h"
#include "plots/plot_file.h"

#include <vector>

namespace {

// A window with two curves and errors, as the plot windows hold them.
Plot2DData twoCurveWindow()
{
    Plot2DData d;
    d.NrOfCurves = 2;
    d.NrOfCurveDataPoints[0] = 3;
    d.NrOfCurveDataPoints[1] = 2;
    d.totalNrOfDataPoints = 5;
    d.curveValues = {{1.0f, 2.5f, 2.0f}, {-1.0f, 4.0f}};
    d.curveErrors = {{0.1f, 0.2f, 0.3f}, {0.5f, 0.5f}};
    d.initCurves();
    return d;
}

bool sameCurves(const Plot2DData& a, const Plot2DData& b)
{
    return a.NrOfCurves == b.NrOfCurves && a.curveValues == b.curveValues && a.curveErrors == b.curveErrors &&
           a.curveNames == b.curveNames && a.ShowSelectedCurves == b.ShowSelectedCurves;
}

// Every curve of the record must survive saving and reading again: names,
// point counts and intervals exactly (values are written with six digits).
void checkRoundTrip(const FuzzInput& input, const PlotFileRecord& rec)
{
    Plot2DData window;
    if (!appendPlotFileCurves(window, rec))
        return;   // more curves than a window holds
    (void)plot2DTableContents(window);
    (void)window.shownCurves();
    PlotFileRecord back;
    QString why;
    input.require(parsePlotFileText(plotFileText(window), back, why) == PlotFileStatus::Ok,
                  "a saved plot file can not be read");
    input.require(back.curves.size() == rec.curves.size(), "a saved plot file reads back with other curves");
    for (size_t c = 0; c < rec.curves.size(); ++c) {
        const PlotFileCurve& a = rec.curves[c];
        const PlotFileCurve& b = back.curves[c];
        input.require(b.values.size() == a.values.size(), "a saved curve reads back with other points");
        input.require(rec.version == 1 || b.name == a.name, "a saved curve reads back with another name");
        input.require(b.intervals.NrOfSegIntervals == a.intervals.NrOfSegIntervals &&
                          b.intervals.segIntervalStart == a.intervals.segIntervalStart &&
                          b.intervals.segIntervalEnd == a.intervals.segIntervalEnd,
                      "a saved curve reads back with other intervals");
    }
}

void parseText(const FuzzInput& input)
{
    PlotFileRecord rec;
    QString why;
    const PlotFileStatus status = parsePlotFileText(QString::fromUtf8(input.bytes()), rec, why);
    input.requireReason(status != PlotFileStatus::Malformed, why, "parsePlotFileText");
    if (status == PlotFileStatus::Ok)
        checkRoundTrip(input, rec);
}

void readIntoWindows(FuzzInput& input)
{
    // The window's readers open the file in text mode, which drops every carriage return.
    PlotFileRecord rec;
    QString why;
    const QString text = QString::fromUtf8(QByteArray(input.bytes()).replace('\r', QByteArray()));
    const bool emptyFile = parsePlotFileText(text, rec, why) == PlotFileStatus::Ok && rec.curves.empty();
    {
        Plot2DData window = twoCurveWindow();
        const Plot2DData before = window;
        input.beginOperation();
        const bool added = addPlotDataFromFile(window, input.path());
        if (!emptyFile)
            input.requireMessage(added, "addPlotDataFromFile");
        input.require(added || sameCurves(before, window), "a refused plot file changed the window");
        if (added) {
            (void)plot2DTableContents(window);
            input.require(int(window.shownCurves().size()) <= window.NrOfCurves, "more curves shown than held");
        }
    }
    {
        Plot2DData window = twoCurveWindow();
        const Plot2DData before = window;
        input.beginOperation();
        const bool loaded = loadPlotDataFromFile(window, input.path());
        input.requireMessage(loaded, "loadPlotDataFromFile");
        input.require(loaded || sameCurves(before, window), "a refused plot file changed the window");
        if (loaded)
            (void)plot2DTableContents(window);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".dat");
    parseText(input);
    readIntoWindows(input);
    return 0;
}
