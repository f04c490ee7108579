#pragma once

// Stimulation protocol of a document and its display settings; the field
// names are the PRT keywords' values.

#include <QString>

#include <vector>

struct ProtocolCondition {
    QString Name;                    // at most 255 characters in the file
    int NrOfIntervals = 0;
    std::vector<int> IntervalStart;  // one per interval
    std::vector<int> IntervalEnd;
    int ColorR = 0;
    int ColorG = 0;
    int ColorB = 0;
};

struct ProtocolState {
    QString ProtocolFile = "<none>";
    QString ExperimentName = "<untitled>";
    std::vector<ProtocolCondition> ConditionArray;   // NrOfConditions == ConditionArray.size()
    int NrOfConditions = 0;
    std::vector<ProtocolCondition> ConditionArrayTemp;   // temporary copy
    int NrOfConditionsTemp = 0;
    int ResolutionOfTime = 1;        // 1 volumes
    int TimeCourseThick = 3;
    int TimeCourseColorR = 255, TimeCourseColorG = 255, TimeCourseColorB = 255;
    int ReferenceFuncThick = 3;
    int ReferenceFuncColorR = 0, ReferenceFuncColorG = 0, ReferenceFuncColorB = 80;
    int BackgroundColorR = 0, BackgroundColorG = 0, BackgroundColorB = 0;
    int TextColorR = 255, TextColorG = 255, TextColorB = 255;
    int ProtocolFormat = 2;
    int ProtocolReaderSetting = 2;

    // The rest of the temporary protocol (the protocol of another run, read
    // for the averaging set-up windows).
    QString ExperimentNameTemp;
    int ProtocolFormatTemp = 2;      // FileVersion of the file read
    int ResolutionOfTimeTemp = 1;
    int TimeCourseThickTemp = 3;
    int TimeCourseColorRTemp = 255, TimeCourseColorGTemp = 255, TimeCourseColorBTemp = 255;
    int ReferenceFuncThickTemp = 3;
    int ReferenceFuncColorRTemp = 0, ReferenceFuncColorGTemp = 0, ReferenceFuncColorBTemp = 80;
    int BackgroundColorRTemp = 0, BackgroundColorGTemp = 0, BackgroundColorBTemp = 0;
    int TextColorRTemp = 255, TextColorGTemp = 255, TextColorBTemp = 255;
};
