#pragma once
// Reference time course (RTC) files as the time-course plots read them: the
// first time course of a version-1 file ("NrOfRTCs:" first) or of a
// version-2 file ("FileVersion:" first, design matrix or correlation
// reference).
//
//   std::vector<float> ref;
//   if (!readFileRTC(path, 3, ref, 120)) return;   // warning shown

#include <QString>

#include <vector>

// Reads the first time course of an RTC file; it must hold exactly
// `expected` values. False with the reason; out is left unchanged then.
[[nodiscard]] bool readRTCFirstTimeCourse(const QString& path, int expected, std::vector<float>& out, QString& why);

// Mode 3 of the document's RTC reader: the first time course into values
// (sized to n); failures are shown as warnings. Other modes read nothing.
bool readFileRTC(const QString& path, int mode, std::vector<float>& values, int n);
