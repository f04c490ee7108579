#pragma once
// Pieces the document's GLM runs share (glm/document_glm_compute.cpp, the
// single-study side, and glm/document_glm_multi_study.cpp): the box grid, the
// worker pool, the published design, the AR(1) summary, the closing of a
// run and the hand-over of a map to the native-resolution store.

#include "glm/glm_state.h"
#include "glm/single_study_fit.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CerebrixZnDoc;
struct SurfaceMesh;
class VtcSamples;
class WorkerPool;

namespace glmrun {

extern const QString kNoMeshData;
extern const QString kSingular;
extern const QString kNothingSurvives;

struct BoxGrid {
    int nx = 0, ny = 0, nz = 0;
    std::int64_t n() const { return std::int64_t(nx) * ny * nz; }
};
BoxGrid gridOf(const VolumeBox& b);

// Samples of a block (little-endian int16) into floats.
void samplesToFloats(const char* row, int n, float* y);

std::unique_ptr<WorkerPool> makePool();

// The process-wide copy of the fitted design (T x P, row after row) and "DesignMatrix.txt".
void publishDesign(const float* X, int T, int P);

// The members of a fitted single-study GLM: its maps, sizes, predictor
// labels and names ("Mean (confound)" past the design's names), white colours.
void setSingleStudyGlm(GLMState& g, MapValues&& maps, const SingleStudyFitDesign& design);

// Status bar and information pane after a run with AR(1) estimates (-2: none).
void reportAr1Summary(float meanBefore, float meanAfter);
// The mask count and the mean AR(1) estimates (NaN where none) before and
// after the correction, summed in element order (the same at any thread
// count); reported when AR(1) maps or the correction were asked for.
void summariseAr1(CerebrixZnDoc& d, const std::vector<char>& fitted, const std::vector<float>& rBefore,
                  const std::vector<float>& rAfter, bool ar1);

// The linked VTC's samples (memory or file) and, with glmMaskUsed, the mask
// over its N voxels; false after the message.
bool openLinkedVtc(CerebrixZnDoc& d, std::int64_t N, VtcSamples& samples, std::vector<std::uint8_t>& mask);

// Thresholds, lag range and names after a correlation run.
void closeCorrelationRun(CerebrixZnDoc& d, int lags);

// Slice maps from values over columns x rows x slices, through the asking
// replace (false: the user kept the maps).
[[nodiscard]] bool setSliceMaps(CerebrixZnDoc& doc, const std::vector<float>& values, int C, int R, int S,
                                std::optional<std::size_t> model = std::nullopt);

// Thresholds, names, the default contrast (all predictors but the confounds)
// and the overlay options; a single-study run also sets the map type and the
// GLM file name.
void closeGlmRun(CerebrixZnDoc& d, bool singleStudy);
// The first contrast weighs every predictor but the last leftOut with 1 (when
// it spans the predictors) and takes its name from them.
void setDefaultContrast(CerebrixZnDoc& d, int leftOut);

// ---- Contrast maps
// The thresholds a new map of the type starts with: r and lag maps 0.4 and
// 0.8, F maps (or a second df) 16 and 64, percent signal change 1 and 4,
// others 4 and 8.
void startThresholdsOf(int type, int df2, float& min, float& max);
// The vertices of the mesh a map is drawn on; false after the message when
// the mesh or what maps are drawn with is missing.
bool meshMapVertexCount(SurfaceMesh* mesh, std::int64_t& N);
// The message for maps that do not cover the data's N elements.
void warnMapsDoNotCover(std::int64_t N);
// Every contrast's weights over P predictors; 0 where none is stored.
std::vector<std::vector<float>> contrastWeights(const CerebrixZnDoc& d, int P);
// The predictor ranges of the n subjects among the first count predictors,
// by the subject in each predictor's name.
void predictorSubjectRanges(const CerebrixZnDoc& d, int count, int n, std::vector<int>& first,
                            std::vector<int>& length);

// The native-resolution store: one map over the box (appended in add mode),
// its record (with useFdr the q = 0.05 threshold of its FDR table) and showing it.
// -1 when the user kept the maps it would replace.
int addNativeMap(CerebrixZnDoc& doc, const VolumeBox& box, std::vector<float>&& values);
bool addNativeMapReplaces(const CerebrixZnDoc& doc);
// A stamp of the document's GLM: its design, inverse, fitted box and files.
std::size_t glmModelStamp(const CerebrixZnDoc& doc);
void fillNativeMapRecord(CerebrixZnDoc& doc, int index, const QString& name, int type, int df1, int df2,
                         bool useFdr = true);
void showNativeMap(CerebrixZnDoc& doc, int index, bool show);

// The options of a single-study fit, copied from the document.
struct SingleStudyRunOptions
{
    GlmFitOptions fit;
    bool saveResiduals = false;
    bool useSSM = false; // mesh time courses through the mesh's sphere-to-sphere mapping
    bool keepResponsive = false;
};
SingleStudyRunOptions singleStudyRunOptionsOf(const GLMState& g, bool keepResponsive);

// What a single-study fit of the document's data gives: refused (after its
// message, nothing prepared), prepared (the design published, the fit not
// completed) or closed (fitted, unless the VMR has no VTC).
struct SingleStudyRun
{
    enum Stage
    {
        Refused,
        Prepared,
        Closed
    } stage = Refused;
    bool fitted = false;
    bool meshRun = false;
    SingleStudyFitDesign design;
    bool boxSet = false; // a VTC fit: the box its maps lie in
    VolumeBox box;
    GlmRunMaps run;
};
// A single-study design read from an SDM of the given time points; false
// after the message.
bool readSdmDesign(const QString& file, int expectedTimePoints, SingleStudyDesign& out);
// A study's design from its SDM or RTC (all its courses, the constant not
// included); rtcFile is set to the RTC when it becomes the reference time
// course file. False after the message.
bool readStudyDesign(const QString& file, int expectedTimePoints, SingleStudyDesign& out, QString& rtcFile);

// Fits the study the document holds (its linked VTC, its mesh's MTC or its
// FMR) with the given design and options; writes none of the document's
// GLM members (the data readers may load the study's mask and slices).
void runSingleStudy(CerebrixZnDoc& d, int dataType, SurfaceMesh* mesh, const SingleStudyDesign& design,
                    const SingleStudyRunOptions& options, SingleStudyRun& out);

}  // namespace glmrun
