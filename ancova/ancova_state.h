#pragma once

// ANCOVA design and results of a document.

#include "spatial/vtc_creation_box.h"

#include <QString>
#include <QStringList>

#include <vector>

struct ANCOVAState {
    int NrOfWithinFactors = 0;
    int NrOfBetweenFactors = 0;
    int NrOfCovariates = 0;
    int NrOfSubjects = 0;
    VolumeBox ANCOVABox;
    int NrOfLevels = 1;
    QStringList FactorNames;
    QStringList CovariateNames;
    std::vector<float> CovariateValues;
    std::vector<float> ANCOVAResults;
    int ANCOVAKind = 2;
};
