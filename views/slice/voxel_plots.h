#pragma once
// The small curve plots of a slice view: the GLM betas of the voxel under the
// mouse, the two-gamma response of the GLM options and the fingerprint of an
// independent component. What they show and how they are set up is computed
// here; the view makes the windows (Plot2DDlg) and copies the values in.
//
//   BetaPlotShape shape;
//   if (betaPlotShape(doc, shape)) configureVoxelPlot(plot, VoxelPlotKind::Beta, shape.curves, shape.points, shape.subjects);
//   std::vector<std::vector<float>> betas;
//   if (voxelBetaValues(doc, x, y, z, betas)) copyBetaValues(betas, plot);

#include <array>
#include <vector>

struct GLMState;
struct Plot2DData;

enum class VoxelPlotKind { Beta, HRF, ICFingerprint };

// Curves of the beta plot: one per subject of a random-effects design with
// separate subject predictors (its predictors but the constant), else one with
// the predictors but the confounds. False when no plot is made: separate
// predictors without the random-effects form, or nothing to show.
struct BetaPlotShape {
    int curves = 0;
    int points = 0;
    bool subjects = false;
};
[[nodiscard]] bool betaPlotShape(const GLMState& g, BetaPlotShape& shape);

// Fixed y range of the beta plot for the GLM's time-course transformation.
void betaPlotYRange(const GLMState& g, float& low, float& high);

// Sets the plot up as the kind's table says: titles, fonts, axis, range,
// modes, curve names, colours, symbols, flags, per-point predictor colours
// (beta plot), and curves x points values of 0. Calls initCurves itself.
void configureVoxelPlot(Plot2DData& plot, VoxelPlotKind kind, int curves, int points, bool subjectCurves,
                        const GLMState* glm = nullptr);

// Beta values of anatomical voxel (x, y, z) per curve, read from glmBetaMaps
// through the GLM box. False when the GLM has no maps, separate predictors
// without the random-effects form, the voxel lies outside the box's
// functional grid, or its first map is 0 there.
[[nodiscard]] bool voxelBetaValues(const GLMState& g, int x, int y, int z, std::vector<std::vector<float>>& curves);
// The same for pixel (x, y) of slice `slice` (from 0) of a functional project
// whose GLM covers width x height x slices pixels (common predictors only).
[[nodiscard]] bool pixelBetaValues(const GLMState& g, int width, int height, int slices, int slice, int x, int y,
                                   std::vector<std::vector<float>>& curves);
// Writes the first min(values, points) values of each curve into the plot.
void copyBetaValues(const std::vector<std::vector<float>>& curves, Plot2DData& plot);

// Samples of the HRF plot: the two-gamma response at 1 s steps (16 sub-steps)
// over the time window, at most the 32 the plot shows. Empty when the
// parameters give no response.
std::vector<float> hrfPlotValues(const std::array<float, 7>& parameters);
