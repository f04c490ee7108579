#pragma once

// Stimulation protocol of a document, a temporary copy the editor works on,
// and the display settings of protocol plots.

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

struct ProtocolCondition {
    QString name;                    // at most 255 characters in the file
    int nrOfIntervals = 0;
    std::vector<int> from;           // one per interval
    std::vector<int> to;
    int red = 0;
    int green = 0;
    int blue = 0;
};

struct ProtocolState {
    QString experimentName = "<untitled>";
    QString experimentNameTemp;
    int prtFileVersion = 2;          // of the PRT file read last
    QString protocolFileName = "<none>";
    int nrOfConditions = 0;
    int resolutionOfTime = 1;        // 1 volumes, 2 milliseconds
    std::vector<ProtocolCondition> conditions;   // nrOfConditions == conditions.size()
    int prtFileVersionTemp = 2;
    int nrOfConditionsTemp = 0;
    int resolutionOfTimeTemp = 1;
    std::vector<ProtocolCondition> conditionsTemp;
    int timeCourseThick = 3;
    std::array<int, 3> timeCourseColor{255, 255, 255};
    int referenceFuncThick = 3;
    std::array<int, 3> referenceFuncColor{0, 0, 80};
    std::array<int, 3> backgroundColor{0, 0, 0};
    std::array<int, 3> textColor{255, 255, 255};
    int timeCourseThickTemp = 3;
    std::array<int, 3> timeCourseColorTemp{255, 255, 255};
    int referenceFuncThickTemp = 3;
    std::array<int, 3> referenceFuncColorTemp{0, 0, 80};
    std::array<int, 3> backgroundColorTemp{0, 0, 0};
    std::array<int, 3> textColorTemp{255, 255, 255};
    // protocolStamp() when the protocol was last read from or written to its file.
    std::optional<std::size_t> protocolSavedStamp;
};
