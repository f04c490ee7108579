#pragma once
// Statistics of every ANCOVA design code over one voxel's table of subject
// values (n x V floats, subject-major). A model is prepared once per
// computation from the block (checks, group ids, design-11 matrices) and then
// computes one voxel at a time into that voxel's nMaps values; it holds no
// state per voxel, so any number of threads may share it.
//
//   AncovaModel model;
//   if (!prepareAncovaModel(block, V, model, why)) { showWarningMessageBox(why); return false; }
//   AncovaScratch scratch(model);
//   model.compute(table, out, scratch);   // out: model.nMaps floats
//   model.computeRow(tables, count, outs, scratch);   // count voxels at once

#include "ancova/ancova_state.h"

#include <QString>

#include <cstdint>
#include <vector>

struct AncovaModel {
    int code = 0;
    int n = 0;
    int V = 0;
    int G = 0;
    int C = 0;
    int levels[3] = {1, 1, 1};
    int cells = 1;                    // within cells
    int nMaps = 0;
    std::vector<int> assign;          // value index per cell (designs 6, 11: one entry)
    std::vector<int> group;           // 0-based group of each subject
    std::vector<int> groupSize;
    std::vector<int> weights;         // contrast weight per value (missing: 0)
    // Designs 4 and 11: covariates, subject-major.
    std::vector<double> covariates;
    // Design 11: the three models (full X, reduced R, slopes H), row-major,
    // their pseudo-inverted cross products and the degrees of freedom.
    int p = 0, q = 0;
    std::vector<double> X, R, H, XtXinv, RtRinv, HtHinv;
    double dfG = 1, dfE = 1, dfI = 1, dfEI = 1;
    std::vector<std::vector<float>> covariateGroupMeans;   // C rows of G
    // Projection of each within cell onto each subset of the within factors.
    std::vector<int> projection;      // [mask * cells + cell]
    int maskCells[8] = {};

    // Is the voxel skipped when a value it uses is exactly 0 (GLM input, designs 3, 9, 6, 11)?
    bool zeroSkips() const { return code == 3 || code == 9 || code == 6 || code == 11; }
    void compute(const float* table, float* out, struct AncovaScratch& scratch) const;
    // The same for a row of up to kAncovaRowVoxels voxels: tables[v] is voxel
    // v's table, or null for a voxel that is skipped (its values are 0); out
    // takes count x nMaps values, voxel after voxel, each voxel's as compute
    // gives them. The repeated-measures, mixed and regression designs take
    // the row's voxels side by side.
    void computeRow(const float* const* tables, int count, float* out, struct AncovaScratch& scratch) const;
};

// The voxels a row of computeRow holds at most.
inline constexpr int kAncovaRowVoxels = 64;

struct AncovaScratch {
    explicit AncovaScratch(const AncovaModel& m);
    std::vector<double> x, totals, subjectTotals, groupTotals, fit;
    std::vector<double> lanes;   // a row's kAncovaRowVoxels values of each quantity (designs 1, 2, 5, 3, 9, 11)
    std::vector<const float*> tables;   // the row's tables, a skipped voxel's the zeros
    std::vector<float> zeros;           // n x V
};

// Checks the block's design for a table of V values per subject and prepares
// its model. False with the message in `why` when the counts, the assignment
// or the groups do not allow the design, naming what is wrong.
bool prepareAncovaModel(const ANCOVAState& block, int V, AncovaModel& model, QString& why);
