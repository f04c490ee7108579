#pragma once
// Texts of the region GLM: the HTML report of a fit (ANOVA, predictors,
// contrasts, contribution tests, the section after the serial-correlation
// correction and the random-effects section), the per-subject result page,
// and the design text file.
//
//   const QString html = regionGlmReportHtml(result, names, contrasts, options, rfxSection);

#include "roi/region_glm.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

struct RegionGlmReportOptions {
    QString heading = QStringLiteral("ROI Time Course - GLM Results");
    int nrOfStudies = 1;
    bool showConfounds = false;
    bool afterCorrection = false;
};

QString regionGlmReportHtml(const RegionGlmResult& result, const QStringList& predictorNames,
                            const std::vector<RegionGlmContrast>& contrasts, const RegionGlmReportOptions& options,
                            const QString& randomEffectsSection = {});

// Subject blocks (first predictor, count) of the predictors before the
// confounds whose names read "subject: condition"; at most `maxBlocks`.
std::vector<std::pair<int, int>> regionSubjectBlocks(const QStringList& predictorNames, int nrOfNonConfounds,
                                                     int maxBlocks);

// The random-effects section of the report: one row per contrast from the
// subjects' contrast values over their blocks. Empty with fewer than 3
// subjects or no contrast; false with a message when the groups do not fit.
bool regionRfxSectionHtml(const std::vector<float>& betas, const std::vector<std::pair<int, int>>& blocks,
                          const std::vector<RegionGlmContrast>& contrasts, bool groupsDefined,
                          const std::vector<int>& groupOfSubject, QString& html, QString& error);

// The per-subject result page from the store (S x (P + 1) values): the
// betas of every subject and, with 3 subjects or more and a contrast, the
// random-effects tests. False with a message when the store and the
// contrasts or groups do not fit.
bool regionRfxGlmPageHtml(const RegionGlmStore& store, const QString& title, const std::vector<RegionGlmContrast>& contrasts,
                          bool groupsDefined, const std::vector<int>& groupOfSubject, QString& html, QString& error);

// "%8.6f " per value, one design row per line.
QString regionDesignText(const float* X, int n, int p);
bool writeRegionDesignText(const QString& path, const float* X, int n, int p, QString& why);
