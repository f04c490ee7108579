#pragma once
// What the time-course plot window saves: all curves with their region
// descriptions as an RTC file (the version-1 layout without a version line,
// which the RTC reader takes as reference time courses), the values as last
// drawn as a plain text file (optionally in percent signal change), and the
// file-name rules of its save dialogs.
//
//   QByteArray rtc = timeCourseRTCText(plot, 11, 20);   // values 10 .. 19
//   if (!saveBytesSafely(name, rtc, why)) report(why);

#include <QByteArray>
#include <QString>

struct TimeCoursePlotData;

// The RTC text of every curve for the drawn range firstTime .. lastTime (1-based).
QByteArray timeCourseRTCText(const TimeCoursePlotData& d, int firstTime, int lastTime);
// The plotted values, one a line; in percent mode mapped from the value
// range minValue .. maxValue onto the window's percent range.
QByteArray timeCourseTXTText(const TimeCoursePlotData& d, bool percentMode, int minValue, int maxValue);
// A value as the text stream writes it (6 significant digits, shorter form).
QString timeCourseNumber(float value);
// name + "." + extension unless its last extension is already that one (any case).
QString withExtension(const QString& name, const QString& extension);
