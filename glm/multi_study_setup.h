#pragma once
// The multi-study GLM dialog's rules without widgets: the name its GLM file
// gets from the list and the options, and how a click on one model option
// changes the others.
//
//   MultiStudyNameValues v; v.firstFunctionalFile = "CG_OBJECTS_run1_3DMC.vtc"; ...
//   QString name = multiStudyGLMFileName(v);   // OBJECTS_VTC_N-3_FFX_ZT_ITHR-100.glm

#include "document/functional_data_type.h"

#include <QString>

struct MultiStudyNameValues {
    QString firstFunctionalFile;   // empty: the list is empty
    int nrOfStudies = 0;
    int dataType = FunctionalDataType::VTC;
    QString currentMeshFile;       // mesh data: the current mesh's file (empty: none)
    bool rfx = false;
    bool separateSubjects = false;
    bool separateStudies = false;
    bool psc = false;
    bool zTransform = true;
    bool zBaselineOnly = false;
    float zBaselineThreshold = 0.0f;
    bool serialCorrection = false;
    bool maskUsed = false;
    QString maskFile;
    int intensityThreshold = 0;
};

// The base of the name taken from the first study's data file (see the cpp).
QString multiStudyNameBase(const QString& functionalFile);
// The file name (no folder) of the GLM, ending in ".glm".
QString multiStudyGLMFileName(const MultiStudyNameValues& values);

// The six model boxes of the dialog and what a click on one does to the rest.
struct MultiStudyBoxes {
    bool rfx = false;
    bool psc = false;
    bool z = true;
    bool serial = false;
    bool separateSubjects = false;
    bool separateStudies = false;
};
enum class MultiStudyBox { RFX, PSC, Z, Serial, SeparateSubjects, SeparateStudies };

constexpr const char* kSeparateSubjectsRefused =
    "INFO - Multi-subject GLM analysis is not possible for FMR-STC projects. Use VMR-VTC or SRF-MTC projects instead.";

// `boxes` holds the states after the click toggled `clicked`. False when the
// click is refused (separate subject predictors for FMR data): the box is
// unticked again and the caller shows kSeparateSubjectsRefused.
bool applyMultiStudyInterlock(MultiStudyBoxes& boxes, MultiStudyBox clicked, int dataType);
