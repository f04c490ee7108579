// The document's design, contrasts, protocol-based predictors and subjects:
// thin forwards to glm/design_model.h and glm/hrf_convolution.h.
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "glm/design_model.h"
#include "glm/hrf_convolution.h"
#include "import/loaders/scanner_image.h"   // roundHalfUp

#include <algorithm>

// The number of volumes of the functional data. A VMR document reports its VTC count only if VTC
// data are in memory or linked; document kinds other than FMR and VMR give 0.
int CerebrixZnDoc::getNrOfVolumes() const
{
    if (isDocumentKind(TypeExtension, DocumentKind::FMR))
        return NrOfVolumes;
    if (isDocumentKind(TypeExtension, DocumentKind::VMR))
        return VTCData.empty() && !VTCLinked ? 0 : VTCNrOfVolumes;
    return 0;
}

// The leading :: is needed in these forwards: inside the class the plain name finds the member,
// which hides the free function of the same name.
float CerebrixZnDoc::getPredTCValue(int p, int t) const { return ::getPredTCValue(*this, p, t); }
void CerebrixZnDoc::setPredTCValue(int p, int t, float v) { ::setPredTCValue(*this, p, t, v); }
int CerebrixZnDoc::getPredictorNameIndex(const QString& name) const { return ::getPredictorNameIndex(*this, name); }
int CerebrixZnDoc::getContrastNameIndex(const QString& name) const { return ::getContrastNameIndex(*this, name); }
int CerebrixZnDoc::getNrOfConfounds() const { return glmNrOfConfounds(*this); }

// The matrix takes its length from the functional data, so without such data it is cleared for 0
// volumes. The last argument is true for a design in milliseconds.
void CerebrixZnDoc::clearDesignMatrix()
{
    ::clearDesignMatrix(*this, getNrOfVolumes(), resolutionOfTime == 2);
}

void CerebrixZnDoc::addPredictor(const QString& name) { ::addPredictor(*this, name, getNrOfVolumes()); }

void CerebrixZnDoc::setPredictorValues(const QString& name, int from, int to, float v)
{
    ::setPredictorValues(*this, name, from, to, v);
}

void CerebrixZnDoc::scalePredictorValues(const QString& name, float scale, bool skipIfNegative)
{
    ::scalePredictorValues(*this, name, scale, skipIfNegative);
}

void CerebrixZnDoc::scalePredictorValuesIndex(int p, float scale, bool skipIfNegative)
{
    ::scalePredictorValuesIndex(*this, p, scale, skipIfNegative);
}

int CerebrixZnDoc::removeZeroPredictors(int nrOfPredictors, int nrOfTimePoints)
{
    return ::removeZeroPredictors(*this, nrOfPredictors, nrOfTimePoints);
}

void CerebrixZnDoc::removeDeletedPredictorNames() { ::removeDeletedPredictorNames(*this); }
void CerebrixZnDoc::removeDeletedPredictorColors() { ::removeDeletedPredictorColors(*this); }
void CerebrixZnDoc::removeZeroPredictorNamesTemp() { ::removeZeroPredictorNamesTemp(*this); }
void CerebrixZnDoc::addContrast() { ::addContrast(*this); }
void CerebrixZnDoc::addContrast(const QString& name) { ::addContrast(*this, name); }
void CerebrixZnDoc::clearContrasts() { ::clearContrasts(*this); }
void CerebrixZnDoc::setCurrentContrastIndex(int c) { ::setCurrentContrastIndex(*this, c); }
void CerebrixZnDoc::setCurrentContrast(const QString& name) { ::setCurrentContrast(*this, name); }
void CerebrixZnDoc::setContrastValue(const QString& predictorName, int w) { ::setContrastValue(*this, predictorName, w); }
void CerebrixZnDoc::setContrastValueAtIndex(int predictorNumber, int w)
{
    ::setContrastValueAtIndex(*this, predictorNumber, w);
}
void CerebrixZnDoc::setContrastString(const QString& weights) { ::setContrastString(*this, weights); }
void CerebrixZnDoc::updateContrastName(int c, bool withPredictorNames)
{
    ::updateContrastName(*this, c, withPredictorNames);
}
void CerebrixZnDoc::removeAllZeroContrasts() { ::removeAllZeroContrasts(*this); }

// A condition name that is not found changes nothing and gives no message.
void CerebrixZnDoc::setPredictorValuesFromCondition(const QString& predictorName, const QString& conditionName,
                                                    float value)
{
    const int c = getExistingConditionIndex(conditionName);
    if (c >= 0)
        setPredictorValuesFromConditionIndex(predictorName, c, value);
}

// Applies a value to all intervals of a condition. With a design in volumes it writes the
// predictor's values directly; in milliseconds (resolutionOfTime 2) it records events, which
// applyHRFToPredictorIndex later turns into a time course.
void CerebrixZnDoc::setPredictorValuesFromConditionIndex(const QString& predictorName, int condition, float value)
{
    const int p = getPredictorNameIndex(predictorName);
    if (condition < 0 || p < 0 || condition >= int(conditions.size()))
        return;
    const ProtocolCondition& cond = conditions[size_t(condition)];
    // The smallest of the three counts, so a condition whose lists differ in length is never read
    // past an end.
    const int intervals = std::min({cond.nrOfIntervals, int(cond.from.size()), int(cond.to.size())});
    for (int i = 0; i < intervals; ++i) {
        const int start = cond.from[size_t(i)], end = cond.to[size_t(i)];
        if (resolutionOfTime != 2) {
            // Intervals count volumes from 1 and include their end: 11 to 20 sets the indices 10
            // to 19. A start below 1 and an end beyond the design are clipped.
            for (int t = std::max(start, 1) - 1; t < std::min(designNrOfTimePoints, end); ++t)
                ::setPredTCValue(*this, p, t, value);
            continue;
        }
        // Event weights are integers in thousandths: 0.5 is stored as 500, and
        // applyHRFToPredictorIndex divides by 1000 again. Finer differences are rounded away.
        const int weight = roundHalfUp(double(value) * 1000.0);
        bool found = false;
        // An event with the same predictor, onset and offset gets the new weight, so repeating the
        // call adds no duplicates.
        for (int k = 0; k < msEventCount && !found; ++k) {
            if (msEventPredictors[size_t(k)] == p && msEventOnsets[size_t(k)] == start &&
                msEventOffsets[size_t(k)] == end) {
                msEventWeights[size_t(k)] = weight;
                found = true;
            }
        }
        if (!found) {
            // The five event lists run in parallel and share one index; each must grow together
            // with msEventCount.
            msEventOnsets.push_back(start);
            msEventOffsets.push_back(end);
            msEventConditionNames.append(cond.name);
            msEventWeights.push_back(weight);
            msEventPredictors.push_back(p);
            ++msEventCount;
        }
    }
}

// The success flag is dropped here; a negative index for an unknown name is rejected by
// applyHRFToPredictorIndex without a message.
void CerebrixZnDoc::applyTwoGammaHRFToPredictor(const QString& name)
{
    applyHRFToPredictorIndex(getPredictorNameIndex(name), true, false);
}

void CerebrixZnDoc::applyBoyntonHRFToPredictor(const QString& name)
{
    applyHRFToPredictorIndex(getPredictorNameIndex(name), false, true);
}

// Replaces a predictor by its convolution with the chosen response. All checks come before the
// first write, so a false result leaves the predictor unchanged. If both flags are set, the
// two-gamma model is used.
bool CerebrixZnDoc::applyHRFToPredictorIndex(int p, bool twoGamma, bool boynton)
{
    if (p < 0 || p >= designNrOfPredictors || (!twoGamma && !boynton))
        return false;
    const int nV = getNrOfVolumes();
    // The code below reads and writes one value per volume, so the design must have exactly that
    // length.
    if (designNrOfTimePoints != nV) {
        showWarningMessageBox(QStringLiteral("ERROR: The design matrix has %1 data points, but the functional data "
                                             "have %2 volumes - the predictor can not be convolved.")
                                  .arg(designNrOfTimePoints)
                                  .arg(nV));
        return false;
    }
    const bool ms = resolutionOfTime == 2;
    const int trMs = roundHalfUp(TR);
    std::vector<float> kernel;
    QString why;
    // The kernel is requested in steps of 1 ms for a design in milliseconds, else in steps of one
    // TR, to match the sampling of the signal it is convolved with.
    if (!hrfKernel(twoGamma ? HRFModel::TwoGamma : HRFModel::Boynton, ms ? 1 : trMs, ms, HRFValues, HemoDelta,
                   HemoTau, kernel, why)) {
        showWarningMessageBox(why);
        return false;
    }
    // With a TR of 0 the millisecond time course would have no samples at all.
    if (ms && trMs <= 0) {
        showWarningMessageBox(QStringLiteral("ERROR: The repetition time (TR) is 0 - the predictor can not be "
                                             "convolved with a haemodynamic response."));
        return false;
    }
    std::vector<float> out;
    if (!ms) {
        // Convolves a copy of the current values, so a second call convolves the already convolved
        // predictor once more. The millisecond branch starts from the events each time and does
        // not accumulate.
        std::vector<float> values(static_cast<size_t>(nV));
        for (int t = 0; t < nV; ++t)
            values[size_t(t)] = ::getPredTCValue(*this, p, t);
        out = convolveVolumes(values, kernel);
    } else {
        // One sample per millisecond of the whole run: a TR of 2000 ms and 300 volumes need 600000
        // floats. The size_t casts keep the product out of int.
        const size_t n = size_t(trMs) * size_t(nV);
        std::vector<float> boxcar(n, 0.0f);
        for (int k = 0; k < msEventCount && k < int(msEventPredictors.size()); ++k) {
            if (msEventPredictors[size_t(k)] != p)
                continue;
            const float w = float(msEventWeights[size_t(k)]) / 1000.0f;
            // The offset is exclusive and clipped to the run: an event from 0 to 2000 fills the
            // samples 0 to 1999.
            const long long end = std::min<long long>(msEventOffsets[size_t(k)], (long long)n);
            // Assigns and does not add, so where events of one predictor overlap, the later one in
            // the list wins.
            for (long long m = std::max(msEventOnsets[size_t(k)], 0); m < end; ++m)
                boxcar[size_t(m)] = w;
        }
        out = convolveMilliseconds(boxcar, trMs, nV, kernel);
    }
    // Written back only now, after the convolution has read all its input.
    for (int t = 0; t < nV; ++t)
        ::setPredTCValue(*this, p, t, out[size_t(t)]);
    return true;
}

bool CerebrixZnDoc::fillSubjectStudyList() { return ::fillSubjectStudyList(*this); }
void CerebrixZnDoc::getSubjectToStudiesMapGLM() { ::getSubjectToStudiesMapGLM(*this); }
int CerebrixZnDoc::getNrOfGLMSubjects() { return ::getNrOfGLMSubjects(*this); }

// The caller's two strings are passed on by reference, so the free function delivers its results
// through them in addition to the returned flag.
bool CerebrixZnDoc::getPredictorSubjectAndCondition(int p, QString& subject, QString& condition) const
{
    return ::getPredictorSubjectAndCondition(*this, p, subject, condition);
}

void CerebrixZnDoc::setOtherSubjectsCondition(const QString& subject, const QString& condition, int contrast,
                                              int weight)
{
    ::setOtherSubjectsCondition(*this, subject, condition, contrast, weight);
}

void CerebrixZnDoc::setOtherStudysCondition(const QString& study, const QString& condition, int contrast, int weight)
{
    ::setOtherStudysCondition(*this, study, condition, contrast, weight);
}
