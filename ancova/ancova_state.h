#pragma once

// ANCOVA design and results of a document.

#include "spatial/vtc_creation_box.h"

#include <QString>
#include <QStringList>

#include <array>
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
    std::vector<float> CovariateValues;       // covariate table, subjects x covariates, row by row
    std::vector<float> ANCOVAResults;
    int ANCOVAKind = 2;

    // Design copied from the ANCOVA dialog.
    int NrOfValuesPerSubject = 0;
    std::array<int, 3> WithinFactorLevels{};
    std::array<int, 2> BetweenFactorLevels{};
    std::array<QString, 3> WithinFactorNames;
    std::array<QString, 2> BetweenFactorNames;
    std::array<QStringList, 3> WithinFactorLevelNames;
    std::array<QStringList, 2> BetweenFactorLevelNames;
    QString ANCOVAContrastName;
    std::array<int, 3> WithinFactorTypes{};   // 1: fixed factor
    std::array<int, 2> BetweenFactorTypes{};
    std::vector<int> GroupingTable;           // subjects x between factors, row by row
    std::vector<float> WithinContrastWeights;
    std::vector<float> BetweenContrastWeights;
    std::vector<float> DependentData;         // subjects x values per subject
    QString ANCOVAResultFile;
    QString ANCOVAGLMFileName;
    QStringList ANCOVAStudyFiles;
    bool ANCOVAResultsAvailable = false;
    int ANCOVADataCode = 0;                   // 1 FMR, 2 VTC, 3 mesh time course
    int ANCOVAOverlaySelector = 0;
};
