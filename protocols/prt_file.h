#pragma once

// PRT stimulation protocol files: keyword text, FileVersion 2 written,
// versions 1 and 2 read. The reader takes the items by their order (only
// "FileVersion:" is compared), as every PRT reader of the program does.
//
//   PrtProtocol prt;
//   if (!readPrtFile("/data/run1.prt", prt, why)) report(why);
//   prt.ExperimentName = "Faces";
//   if (!writePrtFile("/data/run1.prt", prt, why)) report(why);

#include "protocols/protocol_state.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The protocol as the file holds it; names as in ProtocolState.
struct PrtProtocol {
    int FileVersion = 2;             // of the file read; 1 without a version line
    int ResolutionOfTime = 1;        // 1 volumes, 2 milliseconds
    QString ExperimentName = "<untitled>";
    int BackgroundColorR = 0, BackgroundColorG = 0, BackgroundColorB = 0;
    int TextColorR = 255, TextColorG = 255, TextColorB = 255;
    int TimeCourseColorR = 255, TimeCourseColorG = 255, TimeCourseColorB = 255;
    int TimeCourseThick = 3;
    int ReferenceFuncColorR = 0, ReferenceFuncColorG = 0, ReferenceFuncColorB = 80;
    int ReferenceFuncThick = 3;
    std::vector<ProtocolCondition> ConditionArray;   // NrOfIntervals == IntervalStart.size() each
};

// Counts a file may hold: more are refused as damaged.
inline constexpr int kMaxPrtConditions = 100000;
inline constexpr int kMaxPrtIntervals = 10000000;
// Condition names are kept to 255 characters.
inline constexpr int kMaxPrtNameLength = 255;

// Reads a PRT file. False (out unchanged) with the reason when the file cannot
// be opened, a version above 2 is named, a count is negative or beyond what
// the file can hold, or the file ends before its last condition.
[[nodiscard]] bool readPrtFile(const QString& path, PrtProtocol& out, QString& why);
// Parses PRT text (the same rules).
[[nodiscard]] bool parsePrtText(const QByteArray& text, PrtProtocol& out, QString& why);

// The FileVersion 2 text of a protocol (an empty experiment name is written
// as "<untitled>").
QByteArray prtFileBytes(const PrtProtocol& protocol);
// Writes the protocol safely (temporary file, then rename).
[[nodiscard]] bool writePrtFile(const QString& path, const PrtProtocol& protocol, QString& why);

// Between the file record and the document's protocol members.
PrtProtocol prtProtocolFromState(const ProtocolState& state);
// Replaces the protocol of `state` (conditions, count, unit, name, display
// settings); ProtocolFile is left to the caller.
void applyPrtProtocol(const PrtProtocol& protocol, ProtocolState& state);
