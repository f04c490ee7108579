#pragma once

// PRT stimulation protocol files: keyword text, FileVersion 2 written,
// versions 1 and 2 read. The reader takes the items by their order (only
// "FileVersion:" is compared), as every PRT reader of the program does.
//
//   PrtProtocol prt;
//   if (!readPrtFile("/data/run1.prt", prt, why)) report(why);
//   prt.experimentName = "Faces";
//   if (!writePrtFile("/data/run1.prt", prt, why)) report(why);

#include "protocols/protocol_state.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

// The protocol as the file holds it; names as in ProtocolState.
struct PrtProtocol {
    int prtFileVersion = 2;          // of the file read; 1 without a version line
    int resolutionOfTime = 1;        // 1 volumes, 2 milliseconds
    QString experimentName = "<untitled>";
    std::array<int, 3> backgroundColor{0, 0, 0};
    std::array<int, 3> textColor{255, 255, 255};
    std::array<int, 3> timeCourseColor{255, 255, 255};
    int timeCourseThick = 3;
    std::array<int, 3> referenceFuncColor{0, 0, 80};
    int referenceFuncThick = 3;
    std::vector<ProtocolCondition> conditions;   // nrOfIntervals == from.size() each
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
// settings, file version); protocolFileName is left to the caller.
void applyPrtProtocol(const PrtProtocol& protocol, ProtocolState& state);
// A document's protocol is replaced only through the leave its question makes
// (ProtocolReplace::protocol, document/unsaved_document_results.h).
class CerebrixZnDoc;
void applyPrtProtocol(const PrtProtocol& protocol, CerebrixZnDoc& doc) = delete;
