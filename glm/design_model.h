#pragma once
// The single-study design, the contrasts over the GLM's predictors and the
// record of dropped all-zero predictors: free functions over a document's
// GLMState. The design stores predictor p at time point t at
// p x designNrOfTimePoints + t; an index out of range reads 0 and writes
// nothing, a name that is not found does nothing.
//
//   clearDesignMatrix(g, 200, false);
//   addPredictor(g, "Faces", 200);
//   setPredictorValues(g, "Faces", 11, 20, 1.0f);

#include "glm/glm_state.h"

#include <QString>

// Accessors.
float getPredTCValue(const GLMState& g, int p, int t);
void setPredTCValue(GLMState& g, int p, int t, float v);
int getPredictorNameIndex(const GLMState& g, const QString& name);
int getContrastNameIndex(const GLMState& g, const QString& name);

// Design edits. nrOfVolumes is the length of the document's functional data.
void clearDesignMatrix(GLMState& g, int nrOfVolumes, bool millisecondProtocol);
// Nothing without data; a design of another length than the data is refused
// with a message (false).
bool addPredictor(GLMState& g, const QString& name, int nrOfVolumes);
// from and to are 1-based time points, clamped to the design.
void setPredictorValues(GLMState& g, const QString& name, int from, int to, float v);
void scalePredictorValues(GLMState& g, const QString& name, float scale, bool skipIfNegative);
void scalePredictorValuesIndex(GLMState& g, int p, float scale, bool skipIfNegative);

// All-zero columns of the nrOfTimePoints x nrOfPredictors GLMDesignMatrix;
// returns the remaining column count.
int removeZeroPredictors(GLMState& g, int nrOfPredictors, int nrOfTimePoints);
void removeDeletedPredictorNames(GLMState& g);
void removeDeletedPredictorColors(GLMState& g);
void removeZeroPredictorNamesTemp(GLMState& g);
// Removes the recorded positions one after the other from a per-predictor list.
template <class List>
void removeRecordedPositions(const GLMState& g, List& list)
{
    for (int k = 0; k < g.removedPredictorCount && k < int(g.removedPredictorIndices.size()); ++k) {
        const int i = g.removedPredictorIndices[size_t(k)];
        if (i >= 0 && i < int(list.size()))
            list.erase(list.begin() + i);
    }
}

// Contrasts.
void addContrast(GLMState& g);
void addContrast(GLMState& g, const QString& name);
void clearContrasts(GLMState& g);
void setCurrentContrastIndex(GLMState& g, int c);
void setCurrentContrast(GLMState& g, const QString& name);
void setContrastValue(GLMState& g, const QString& predictorName, int w);
void setContrastValueAtIndex(GLMState& g, int predictorNumber, int w);   // 1-based
void setContrastString(GLMState& g, const QString& weights);
void updateContrastName(GLMState& g, int c, bool withPredictorNames);
void removeAllZeroContrasts(GLMState& g);

// ---- Subjects and studies of a multi-study GLM ----
// Subject of each listed study: its data file name up to the first
// underscore. False when a name has none (what was found so far stays).
bool fillSubjectStudyList(GLMState& g);
void getSubjectToStudiesMapGLM(GLMState& g);
// Subjects of the GLM's predictors of interest ("S01: Faces"); -1 when a name has no colon.
int getNrOfGLMSubjects(GLMState& g);
// "S01: Faces" -> S01 and Faces; false (outputs unchanged) without a colon.
bool splitPredictorName(const QString& name, QString& subject, QString& condition);
bool getPredictorSubjectAndCondition(const GLMState& g, int p, QString& subject, QString& condition);
void setOtherSubjectsCondition(GLMState& g, const QString& subject, const QString& condition, int contrast,
                               int weight);
void setOtherStudysCondition(GLMState& g, const QString& study, const QString& condition, int contrast, int weight);
