#pragma once

// The working copy of the stimulation protocol editor and every edit on it:
// conditions, intervals, time units, the overlap check, shifting, intervals
// from plot marks and the time points shown. StimulationProtocolDlg is its
// view; nothing here reads a widget or a document.
//
//   ProtocolEditor e;
//   e.takeFrom(doc, doc.TR);
//   e.addCondition();                          // "<untitled>", current
//   e.addInterval(); e.setIntervalFrom(1, 10); // volumes: 10 .. 10 + block - 1
//   if (!e.checkProtocol()) warn();
//   e.applyTo(doc, doc.TR);

#include "protocols/protocol_state.h"
#include "protocols/prt_file.h"

#include <QString>

#include <array>
#include <vector>

class CerebrixZnDoc;

struct ProtocolWorkingCopy {
    QString protocolFileName = "<none>";
    QString experimentName = "untitled";
    std::vector<ProtocolCondition> conditions;   // nrOfIntervals == from.size() each
    int timeCourseThick = 3;
    std::array<int, 3> timeCourseColor{255, 255, 255};
    int referenceFuncThick = 3;
    std::array<int, 3> referenceFuncColor{0, 0, 80};
    std::array<int, 3> backgroundColor{0, 0, 0};
    std::array<int, 3> textColor{255, 255, 255};
    int tr = 3000;                 // whole milliseconds
    int resolutionOfTime = 1;      // 1 volumes, 2 milliseconds
};

class ProtocolEditor
{
public:
    ProtocolWorkingCopy copy;
    int currentCondition = -1;
    int eventDuration = 1000;      // ms, millisecond resolution
    int blockDuration = 1;         // volumes, volume resolution

    int nrOfConditions() const { return int(copy.conditions.size()); }
    bool inMilliseconds() const { return copy.resolutionOfTime == 2; }
    bool hasCurrentCondition() const { return currentCondition >= 0 && currentCondition < nrOfConditions(); }
    // Interval count of the current condition; 0 without one.
    int currentIntervalCount() const;

    // Colour of a condition added at index i (from 0).
    static std::array<int, 3> addedConditionColor(int index);

    // ---- Conditions ----
    void addCondition();           // "<untitled>", no interval, becomes current
    // Before the current one (colour 50, 50, 200); with the last one current it
    // appends. False when nothing was done.
    bool insertCondition();
    bool deleteCondition();        // the current one
    // A non-empty name (cut to 255 characters) for the current condition.
    bool renameCondition(const QString& name);
    bool setConditionColor(int r, int g, int b);

    // ---- Intervals of the current condition; k counts from 1 ----
    // Appends 1..1 (volumes) or 0..0 (ms); returns its number, 0 for none.
    int addInterval();
    bool deleteInterval(int k);
    // Volumes: the end follows at from + blockDuration - 1.
    bool setIntervalFrom(int k, int from);
    bool setIntervalTo(int k, int to);
    // Milliseconds: from = offset + tr x volume, the end follows at from +
    // eventDuration. False (why set) when the TR is below 1.
    bool setFromVolumeAndOffset(int k, int volume, int offset, QString& why);
    bool setToVolumeAndOffset(int k, int volume, int offset, QString& why);
    void setDuration(int value);   // eventDuration or blockDuration by the unit

    // ---- Time units ----
    // No effect without conditions. False (why set) when the TR is below 1.
    bool toMilliseconds(QString& why);
    bool toVolumes(QString& why);
    // Volume number and offset shown for a millisecond time (0, 0 for TR < 1).
    void volumeAndOffsetOf(int ms, int& volume, int& offset) const;

    // ---- Whole protocol ----
    // True when no two intervals overlap (volumes: sharing a volume overlaps;
    // milliseconds: an end may meet the next start).
    bool checkProtocol() const;
    // Largest interval end, at least 0; in volumes (ms divided by tr).
    int maxIntervalTimePoint() const;
    // Without conditions the spin box value, else the larger of the last
    // interval end and the data length.
    int maxTimePoint(int dataLength, int spinBoxValue) const;
    // Shifts every interval by n volumes and drops or cuts what leaves 1 ..
    // maxTimePoint. Millisecond protocols are refused (why set).
    bool shift(int n, int maxTimePoint, QString& why);
    // Appends every run of marked points (0 <= mark <= 1) as an interval of
    // the current condition. False when there is no current condition (or
    // for milliseconds with a TR below 1, why set).
    bool addIntervalsFromMarks(const std::vector<float>& marks, QString& why);

    // ---- Exchange ----
    // The document's (or another holder's) protocol; TR truncated to whole ms.
    void takeFrom(const ProtocolState& state, float tr);
    // Replaces the holder's protocol (its file name too) and TR.
    void applyTo(ProtocolState& state, float& tr) const;
    // A document's: through ProtocolReplace::protocol, after its question.
    void applyTo(CerebrixZnDoc& doc, float& tr) const = delete;
    PrtProtocol toPrt() const;
    void takePrt(const PrtProtocol& prt);   // conditions, name, unit, display settings
    void clear();                            // no conditions, no current one
};

// What the check timer does with the apply button.
struct ApplyButtonState {
    bool change = false;   // false: leave it as it is
    bool enabled = false;
    QString text;
};

enum class ActiveWindowKind2D3D { None, Document2D, Scene3D, Other };

// Table of the apply button: the active window's kind, whether it shows the
// editor's target (document or current mesh), the document's type and its
// linked VTC's volumes; hasCurrentMesh for 3D windows.
ApplyButtonState applyButtonState(ActiveWindowKind2D3D kind, bool showsTarget, const QString& docType,
                                  int nrOfVTCVolumes, bool hasCurrentMesh);
