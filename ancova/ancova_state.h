#pragma once

// ANCOVA design and results of a document.

#include "foundation/unset_allocator.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

struct ANCOVAState {
    UnsetVector<float> ancovaMaps;     // nMaps blocks of nVox floats; empty: no result
    QString ancovaFileName;            // AVA file
    // Result box in anatomical voxels; (end - start) / resolution voxels per axis.
    int ancovaXStart = 57;
    int ancovaXEnd = 231;
    int ancovaYStart = 52;
    int ancovaYEnd = 172;
    int ancovaZStart = 59;
    int ancovaZEnd = 197;
    int ancovaResolution = 3;
    int ancovaFileVersion = 0;
    int ancovaDataType = 0;            // a FunctionalDataType; 0 none
    int ancovaDesignType = 0;

    // Design copied from the ANCOVA dialog or read from the AVA file.
    int ancovaNrOfWithinFactors = 0;
    int ancovaNrOfBetweenFactors = 0;
    int ancovaNrOfCovariates = 0;
    int ancovaNrOfSubjects = 0;
    int ancovaNrOfConditions = 0;      // input values per subject
    std::array<int, 3> ancovaNrOfLevels{};   // of within factors 1 to 3
    std::array<int, 2> ancovaNrOfGroups{};   // of between factors 1 and 2
    std::array<QString, 3> ancovaWithinFactorNames;
    std::array<QString, 2> ancovaBetweenFactorNames;
    std::array<QStringList, 3> ancovaLevelNames;
    std::array<QStringList, 2> ancovaGroupNames;
    QStringList ancovaCovariateNames;
    QString ancovaContrastName;
    QString ancovaGLMFileName;
    QStringList ancovaStudyFiles;
    std::array<int, 5> ancovaFactorFlags{};  // within 1..3, between 1..2
    int ancovaInputSource = 1;         // 1 multi-subject GLM, 2 native-resolution maps, 3 surface maps

    // Design matrices, row-major by subject.
    std::vector<float> ancovaCovariatesMatrix;    // n x covariates
    std::vector<float> ancovaSubjectValues;       // n x conditions
    std::vector<int> ancovaGroupingMatrix;        // n x between factors
    std::vector<int> ancovaContrastWeights;       // one per condition
    std::vector<int> ancovaAssignedConditions;    // per within cell, factor 1 fastest

    // Model values of the covariate designs.
    std::vector<std::vector<float>> ancovaCovariateGroupMeans;
    std::vector<float> ancovaCovariateWithinSS;
    std::vector<std::vector<float>> ancovaInverseXtX;

    // Overlay request.
    QString ancovaTestName;
    std::vector<float> ancovaContrast;   // weight per cell of the design
    int ancovaTestType = 0;
    int ancovaCovariateIndex = 0;
};
