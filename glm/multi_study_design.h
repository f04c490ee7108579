#pragma once
// The stacked design of a study list: each study's single-run design (its
// predictors of interest pooled, per study or per subject, its confounds in
// columns of their own) one below the other. Built aside from the document,
// which takes it over only when every study was read.
//
//   MultiStudyDesign d = stackMultiStudyDesign(studies, separate, studySubject, subjectIDs);

#include "glm/glm_state.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

// One study's design as read from its SDM or RTC.
struct StudyDesign {
    int timePoints = 0;        // rows the study's data have (T_s)
    int confounds = 0;         // C_s, the constant included
    int designTimePoints = 0;  // D
    int firstConfound = 0;     // F: the predictors of interest
    int nrOfPredictors = 0;    // P of the file
    bool fromSdm = true;
    std::vector<float> values;   // P x D, predictor after predictor
    QStringList names;
    std::vector<std::array<int, 3>> colors;
};

struct MultiStudyDesign {
    int T = 0;                     // rows
    int P = 0;                     // columns
    int K = 0;                     // predictors of interest per study
    int confounds = 0;             // sum of the studies' confounds
    int firstConfound = 0;         // K x groups
    std::vector<float> X;          // T x P, row after row
    QStringList names;             // per column
    std::vector<int> red, green, blue;
    QStringList studyPredictorNames;   // the first study's predictors of interest
    bool namesMismatch = false;
};

// separate: 0 shared, 1 per study, 2 per subject (studySubject: the subject
// index of each study, subjectIDs their names). Every study must have K
// predictors of interest (K = the first study's).
MultiStudyDesign stackMultiStudyDesign(const std::vector<StudyDesign>& studies, int separate,
                                       const std::vector<int>& studySubject, const QStringList& subjectIDs);

// A mesh GLM's maps (mapCount maps of one value per vertex) moved onto
// another mesh: vertex v takes the values of vertex mapping[v] (each below
// the vertex count).
MapValues projectMapsOnVertices(const MapValues& maps, std::int64_t mapCount, const std::vector<int>& mapping);
