#pragma once
// The single-study GLM over plain records: the design as read from an SDM
// or RTC (or the document's), the fitted design copy (the constant appended
// when the design has none, all-zero columns dropped unless kept), and the
// fit of N elements whose time courses a reader hands over block by block.
// Nothing here reads or writes a document.
//
//   SingleStudyFitDesign fit;
//   if (!prepareSingleStudyFit(design, false, ar1, fit)) return;   // no predictor, or fit.dependent
//   GlmRunMaps run;
//   if (allocateGlmRunMaps(run, glmMapCount(fit.P, ar1), N, options.estimateAR1, ar1) &&
//       fitSingleStudyBlocks(fit, options, reader, run, pool)) ...

#include "foundation/numerics/design_rank.h"
#include "glm/glm_block_fit.h"
#include "glm/glm_fit.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct GLMState;
class WorkerPool;

// A single-study design: value of predictor p at time point t at
// p x nrOfTimePoints + t.
struct SingleStudyDesign
{
    int nrOfPredictors = 0;
    int nrOfTimePoints = 0;
    int firstConfoundPredictor = 0; // 0-based
    bool includesConstant = false;
    std::vector<float> values;
    QStringList names;
    bool hasColors = false; // an RTC holds none
    std::vector<std::array<int, 3>> colors;
};
SingleStudyDesign singleStudyDesignOf(const GLMState& g);
// Sets the document's design to the record (its colours only when it has them).
void setSingleStudyDesign(GLMState& g, const SingleStudyDesign& design);

// The design as fitted: X (T x P, row after row), its names and the first
// confound lowered by the dropped predictors of interest.
struct SingleStudyFitDesign
{
    int T = 0, P = 0;
    std::vector<float> X;
    QStringList names;
    int firstConfound = 0;
    GlmFitDesign fit; // prepared for the fit (its inverse, dropped columns)
    DependentColumn dependent; // the column the ones before it determine (prepareSingleStudyFit)
    QString refusal;           // why prepare refused the design (no prefix), by the columns' names
};
// The fitted copy of the design; with prepare also the fit's design (AR(1)
// when ar1). False when no predictor is left, or (prepare) when the fit
// refuses the design: a column a linear combination of the ones before it
// (out.dependent names them) or a value not a finite number (out.refusal says why).
bool singleStudyFitDesign(const SingleStudyDesign& design, bool keepZeroColumns, SingleStudyFitDesign& out);
bool prepareSingleStudyFit(const SingleStudyDesign& design, bool keepZeroColumns, bool ar1, SingleStudyFitDesign& out);

// Hands the data to the fit block by block: fitBlock(first, count, read,
// residuals) fits elements first .. first + count - 1 whose samples read(i, y)
// gives. False when the data could not be read (after its message).
using SingleStudyBlockFit = std::function<void(
    std::int64_t first, int count, const std::function<bool(int i, float* y)>& read, std::int16_t* residualOut)>;
using SingleStudyReader = std::function<bool(const SingleStudyBlockFit& fitBlock)>;

// Fits the elements the reader gives into run (sized by allocateGlmRunMaps
// with glmMapCount(P, AR(1)) maps) on the pool; residuals go where the reader
// points them. False when the reader could not read the data.
bool fitSingleStudyBlocks(const SingleStudyFitDesign& design, const GlmFitOptions& options,
                          const SingleStudyReader& reader, GlmRunMaps& run, WorkerPool& pool);

// The mask count and the mean AR(1) estimates (NaN where none) before and
// after the correction, summed in element order; reported says whether they
// were asked for (AR(1) maps or the correction), else both means are 0.
struct SingleStudyAr1Summary
{
    int maskVoxels = 0;
    float before = 0.0f, after = 0.0f;
    bool reported = false;
};
SingleStudyAr1Summary singleStudyAr1Summary(const std::vector<char>& fitted, const std::vector<float>& rBefore,
                                            const std::vector<float>& rAfter, bool ar1, bool ar1MapBefore,
                                            bool ar1MapAfter);
