#pragma once
// The ".dat" plot file of the curve plot window: every curve's name, style,
// flags, display-order entry, segment intervals, values and (for the whole
// file) optional errors, as keyword text. Version 2 is written; versions 1
// and 2 are read. Reading parses into a record first; the window's curves
// are replaced or appended only when the whole file was read.
//
//   PlotFileRecord rec;
//   QString why;
//   if (parsePlotFileText(text, rec, why) == PlotFileStatus::Ok) appendPlotFileCurves(data, rec);
//   addPlotDataFromFile(data, fileName);   // the same with the user's messages

#include "plots/plot2d_data.h"

#include <QString>

#include <vector>

class QIODevice;

struct PlotFileCurve
{
    QString name;  // version 1 files carry none
    int TimeCourseThick = 3;
    int TimeCourseColorR = 255, TimeCourseColorG = 255, TimeCourseColorB = 255;
    int StdDevErrThick = 2;
    int StdDevErrColorR = 30, StdDevErrColorG = 200, StdDevErrColorB = 30;
    unsigned char ShowCurveProperty = 1;
    unsigned char ShowCurveLine = 1;
    unsigned char ShowCurveSymbol = 0;
    unsigned char ShowErrorBars = 1;
    int ShowSelectedCurves = 0;  // display-order entry; names a curve of the same file
    int m_SymbolColorR = 255, m_SymbolColorG = 255, m_SymbolColorB = 255;
    int m_SymbolSize = 5;
    SegmentIntervals intervals;
    std::vector<float> values;
    std::vector<float> errors;  // empty unless the file holds error values
};

struct PlotFileRecord
{
    int version = 2;
    bool hasErrors = false;
    std::vector<PlotFileCurve> curves;
};

enum class PlotFileStatus { Ok, UnknownVersion, Malformed };

// Parses a whole plot file. Malformed: why says where and what.
[[nodiscard]] PlotFileStatus parsePlotFileText(const QString& text, PlotFileRecord& out, QString& why);

// The file text of the window's curves (version 2).
QString plotFileText(const Plot2DData& data);

// Appends the record's curves after the window's m curves. False (and
// nothing changed) when m plus the file's curves exceed 100.
[[nodiscard]] bool appendPlotFileCurves(Plot2DData& data, const PlotFileRecord& record);

// The operations of the window, with the user's messages. Each returns
// whether the curves changed (or, for saving, the file was written).
bool savePlotDataToFile(const Plot2DData& data, const QString& fileName);
bool addPlotDataFromFile(Plot2DData& data, const QString& fileName);
// Replaces the window's curves by the file's; a file that cannot be read
// leaves them as they were.
bool loadPlotDataFromFile(Plot2DData& data, const QString& fileName);
