/*
 * Provides the editing steps behind a design matrix editor and a single reference course editor:
 * filling from protocol conditions, convolving, combining, filtering, loading and plot geometry. A
 * design keeps its predictors one after another in values, nrOfTimePoints each, and values, names
 * and nrOfPredictors must change together. With a millisecond protocol the event list is the
 * source, and applyEditorHRF computes the values from it; with a volume protocol the values
 * themselves are edited and convolved. The automatic fills start from deleteAllEditorPredictors,
 * which leaves one blank predictor that the first condition reuses.
 */
#include "glm/design_editor_model.h"

#include "foundation/feedback.h"
#include "foundation/numerics/least_squares.h"
#include "foundation/safe_write.h"
#include "glm/design_files.h"
#include "glm/glm_text.h"
#include "glm/hrf_convolution.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

const double kPi = 3.14159265359;
const double kTwoPi = 6.28318530718;

// Weights are kept in thousandths. floor rounds negative values properly where a plain cast would
// not: -1 gives floor(-999.5) = -1000, while casting -999.5 gives -999.
int roundedWeight(float value)
{
    return int(std::floor(double(value) * 1000.0 + 0.5));
}

// Rounds to whole milliseconds, so 1999.6 becomes 2000. The boxcars are sized with this value.
int trMs(const DesignEditorModel& m)
{
    return int(m.repetitionTime + 0.5f);
}

const QString kNoTR = QStringLiteral(
    "ERROR: The repetition time (TR) of the data is not known - this operation needs it.");

// Stores v, which must hold nrOfTimePoints values, as the new last course. The count goes up last
// because it serves as the new index until then. firstConfoundPredictor stays put, unlike in
// addEditorPredictor.
void appendPredictor(DesignEditorModel& m, const QString& name, const std::vector<double>& v)
{
    m.values.resize(size_t(m.nrOfPredictors + 1) * size_t(m.nrOfTimePoints));
    for (int t = 0; t < m.nrOfTimePoints; ++t)
        m.value(m.nrOfPredictors, t) = float(v[size_t(t)]);
    m.names << name;
    ++m.nrOfPredictors;
}

void afterAppendingSet(DesignEditorModel& m)
{
    // Selects the last predictor of the new set. If the blank first one is then removed,
    // deleteEditorPredictor moves the selection to 0.
    m.currentPredictor = m.nrOfPredictors - 1;
    removeFirstPredictorIfZero(m);
}

// Removes the basis (columns of X, N rows, last column the constant) from
// every predictor by least squares, keeping each predictor's own constant.
bool filterByBasis(DesignEditorModel& m, const std::vector<std::vector<double>>& X, QString& why)
{
    const int N = m.nrOfTimePoints, K = int(X.size());
    std::vector<double> columns;
    columns.reserve(size_t(K) * size_t(N));
    for (const std::vector<double>& x : X)
        columns.insert(columns.end(), x.begin(), x.begin() + N);
    LeastSquaresDesign ls;
    bool factored = false;
    std::vector<double> b(static_cast<size_t>(K));
    for (int p = 0; p < m.nrOfPredictors; ++p) {
        float* y = &m.value(p, 0);
        // A constant course has nothing to filter and is left exactly as it is. If every course is
        // constant, the basis is never factored, so a singular one is not reported.
        if (std::all_of(y, y + N, [&](float v) { return v == y[0]; }))
            continue;
        // Factored once, at the first course that needs it, and reused for the rest. This happens
        // before any course is changed, so a singular basis leaves the design untouched. The steps
        // 1 and N describe columns lying one after another.
        if (!factored && !factorLeastSquares(columns.data(), N, K, 1, N, ls)) {
            why = QStringLiteral("ERROR: The basis set is singular for this number of time points.");
            return false;
        }
        factored = true;
        applyLeastSquares(ls, y, b.data());
        for (int t = 0; t < N; ++t) {
            double f = 0.0;
            for (int i = 0; i < K; ++i)
                f += b[size_t(i)] * columns[size_t(i) * size_t(N) + size_t(t)];
            // f includes the constant's share, b[K - 1], so adding that back keeps the course at
            // its own level. This is why the constant must be the last column of X.
            y[t] = float(double(y[t]) - f + b[size_t(K - 1)]);
        }
    }
    return true;
}

std::vector<double> dctColumn(int N, int k)
{
    std::vector<double> v(static_cast<size_t>(N));
    // Samples the cosine at the middle of each time point. N = 4 and k = 1 give about 0.92, 0.38,
    // -0.38, -0.92; k = 0 gives 1 throughout.
    for (int t = 0; t < N; ++t)
        v[size_t(t)] = std::cos((2.0 * t + 1.0) * kPi * k / (2.0 * N));
    return v;
}

std::vector<double> fourierColumn(int N, int f, bool sine)
{
    std::vector<double> v(static_cast<size_t>(N));
    for (int t = 0; t < N; ++t) {
        // f full cycles over the N points. The point after the last would repeat the first: N = 4
        // and f = 1 give the sine 0, 1, 0, -1.
        const double a = double(t) / N * f * kTwoPi;
        v[size_t(t)] = sine ? std::sin(a) : std::cos(a);
    }
    return v;
}

std::vector<double> linearTrend(int N)
{
    std::vector<double> v(static_cast<size_t>(N));
    // Runs from -1 to 1: N = 5 gives -1, -0.5, 0, 0.5, 1. N must be at least 2, or the division is
    // by 0; the callers test this.
    for (int t = 0; t < N; ++t)
        v[size_t(t)] = 2.0 * t / (N - 1) - 1.0;
    return v;
}

// Mode 2 leaves out the first entry and mode 3 the last. Any other mode keeps them all.
bool leftOut(int i, int count, int mode)
{
    return (mode == 2 && i == 0) || (mode == 3 && i == count - 1);
}

void rescale(DesignEditorModel& m, int p)
{
    if (m.rescaleMode == 0)
        return;
    float lo = 100000.0f, hi = -100000.0f;
    bool negative = false, positive = false;
    for (int t = 0; t < m.nrOfTimePoints; ++t) {
        const float v = m.value(p, t);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        negative |= v < 0.0f;
        positive |= v > 0.0f;
    }
    // Mode 1 leaves a course with negative values alone. A range under 0.001 is skipped in every
    // mode, as dividing by it would blow up rounding noise.
    if ((m.rescaleMode == 1 && negative) || hi - lo < 0.001f)
        return;
    for (int t = 0; t < m.nrOfTimePoints; ++t) {
        float u = (m.value(p, t) - lo) / (hi - lo);
        // The signs present choose the target range: 0 to 1 without negative values, -1 to 1 with
        // both signs, -1 to 0 without positive ones. A course from -2 to 4 takes the value 1 to u
        // = 0.5 and then to 0.
        if (negative && positive)
            u = 2.0f * u - 1.0f;
        else if (negative)
            u = u - 1.0f;
        m.value(p, t) = u;
    }
}

// Fills predictor p from every cell of row a (column < 0) or column b.
void fillFromCells(DesignEditorModel& m, int row, int column, int p)
{
    // Cells are numbered row by row: with 3 levels of B, row 1 and column 2 is cell 5. The table
    // must have been set by setTwoFactorsTable for the indices to hold.
    for (int a = 0; a < m.factorALevels; ++a)
        for (int b = 0; b < m.factorBLevels; ++b)
            if ((row < 0 || a == row) && (column < 0 || b == column))
                setConditionIntervals(m, m.factorCellConditions[size_t(a * m.factorBLevels + b)], 1.0f, p);
}

// A failure is shown and the fill goes on, with the predictor left unconvolved.
void convolveOrSay(DesignEditorModel& m, int p)
{
    QString why;
    if (!applyEditorHRF(m, p, why))
        showWarningMessageBox(why);
}

// Adds "TEMP" filled by fill, subtracts it from first..last and deletes it.
template <class Fill>
void subtractTemp(DesignEditorModel& m, int first, int last, bool applyHRF, Fill fill)
{
    // The helper predictor is appended, so first..last keep their indices. Deleting it again also
    // takes back the shift that adding it gave to firstConfoundPredictor.
    addEditorPredictor(m);
    const int temp = m.nrOfPredictors - 1;
    fill(temp);
    // Convolved before the subtraction, because with volumes the predictors it is taken from have
    // already been convolved.
    if (applyHRF)
        convolveOrSay(m, temp);
    m.names[temp] = QStringLiteral("TEMP");
    subtractExcludedPredictor(m, first, last, temp);
    // Event lists changed: their convolved values follow them.
    if (applyHRF && m.milliseconds())
        for (int p = first; p <= last; ++p)
            convolveOrSay(m, p);
    deleteEditorPredictor(m, temp);
}

}  // namespace

DesignEditorModel newDesignEditorModel(int nrOfTimePoints, float repetitionTime, const ProtocolState& protocol)
{
    DesignEditorModel m;
    m.nrOfTimePoints = std::max(0, nrOfTimePoints);
    m.repetitionTime = repetitionTime;
    m.conditions = protocol.conditions;
    m.timeResolution = protocol.resolutionOfTime;
    // Comes last because it sizes the values from nrOfTimePoints. The new model holds one blank
    // predictor named "P 1".
    deleteAllEditorPredictors(m);
    return m;
}

void addEditorPredictor(DesignEditorModel& m)
{
    m.values.resize(size_t(m.nrOfPredictors + 1) * size_t(m.nrOfTimePoints), 0.0f);
    ++m.nrOfPredictors;
    // A negative value means that no boundary is set yet, and it is left that way.
    if (m.firstConfoundPredictor >= 0)
        ++m.firstConfoundPredictor;
    m.names << QStringLiteral("P %1").arg(m.nrOfPredictors);
    m.currentPredictor = m.nrOfPredictors - 1;
}

void deleteEditorPredictor(DesignEditorModel& m, int p)
{
    // The last remaining predictor can not be deleted, so a model never drops to zero predictors
    // here.
    if (m.nrOfPredictors <= 1 || p < 0 || p >= m.nrOfPredictors)
        return;
    const size_t N = size_t(m.nrOfTimePoints);
    m.values.erase(m.values.begin() + ptrdiff_t(size_t(p) * N), m.values.begin() + ptrdiff_t(size_t(p + 1) * N));
    m.names.removeAt(p);
    if (m.milliseconds()) {
        // The deleted predictor's events go first, then the higher numbers move down. In the other
        // order the events of p + 1 would become those of p and be removed as well.
        removePredictorMsecIntervals(m, p);
        for (EditorMsEvent& e : m.msEvents)
            if (e.predictor > p)
                --e.predictor;
    }
    --m.nrOfPredictors;
    if (m.firstConfoundPredictor >= 0)
        m.firstConfoundPredictor = std::max(0, m.firstConfoundPredictor - 1);
    // Selects the predictor that moved into place p, or the last one if p was at the end.
    m.currentPredictor = std::min(p, m.nrOfPredictors - 1);
}

// Resets to a single blank predictor instead of none. Code that fills predictors in a loop
// therefore calls addEditorPredictor from the second one on.
void deleteAllEditorPredictors(DesignEditorModel& m)
{
    m.values.assign(size_t(m.nrOfTimePoints), 0.0f);
    m.names = QStringList{QStringLiteral("P 1")};
    m.nrOfPredictors = 1;
    m.currentPredictor = 0;
    m.firstConfoundPredictor = 1;
    if (m.milliseconds())
        m.msEvents.clear();
}

void clearEditorPredictor(DesignEditorModel& m, int p)
{
    if (p < 0 || p >= m.nrOfPredictors)
        return;
    for (int t = 0; t < m.nrOfTimePoints; ++t)
        m.value(p, t) = 0.0f;
    removePredictorMsecIntervals(m, p);
}

void removePredictorMsecIntervals(DesignEditorModel& m, int p)
{
    if (!m.milliseconds())
        return;
    m.msEvents.erase(std::remove_if(m.msEvents.begin(), m.msEvents.end(),
                                    [p](const EditorMsEvent& e) { return e.predictor == p; }),
                     m.msEvents.end());
}

void removeFirstPredictorIfZero(DesignEditorModel& m)
{
    if (m.nrOfPredictors < 2)
        return;
    // The negated test makes a NaN count as content, so such a predictor is kept.
    for (int t = 0; t < m.nrOfTimePoints; ++t)
        if (!(m.value(0, t) == 0.0f))
            return;
    deleteEditorPredictor(m, 0);
}

// Tests whether the predictor's name contains the condition's name, so "Face_D2" from
// autoFillDeconv still finds "Face". When several conditions match, the first in protocol order
// wins.
int conditionIndexFromPredictorName(const DesignEditorModel& m, const QString& name)
{
    for (size_t c = 0; c < m.conditions.size(); ++c)
        if (name.contains(m.conditions[c].name, Qt::CaseSensitive))
            return int(c);
    return -1;
}

void setConditionIntervals(DesignEditorModel& m, int condition, float value, int p, bool shift)
{
    if (condition < 0 || condition >= int(m.conditions.size()) || p < 0 || p >= m.nrOfPredictors)
        return;
    const ProtocolCondition& c = m.conditions[size_t(condition)];
    // The smallest of the three sizes is used, so an interval count larger than the lists does not
    // read past them.
    const int n = std::min({c.nrOfIntervals, int(c.from.size()), int(c.to.size())});
    if (!m.milliseconds()) {
        // Volume intervals count from 1 and include both ends, while t counts from 0: from 3 to 5
        // sets t = 2, 3 and 4. Both ends are cut to the run.
        for (int i = 0; i < n; ++i)
            for (int t = std::max(c.from[size_t(i)], 1) - 1; t < std::min(m.nrOfTimePoints, c.to[size_t(i)]); ++t) {
                float& v = m.value(p, t);
                v = (shift && value == 1.0f) ? shiftRaised(v) : value;
            }
        return;
    }
    const int weight = roundedWeight(value);
    for (int i = 0; i < n; ++i) {
        // An event of the same predictor with the same onset and offset gets the new weight.
        // Setting a condition twice therefore does not add a second event.
        auto it = std::find_if(m.msEvents.begin(), m.msEvents.end(), [&](const EditorMsEvent& e) {
            return e.predictor == p && e.onset == c.from[size_t(i)] && e.offset == c.to[size_t(i)];
        });
        if (it != m.msEvents.end())
            it->weight = weight;
        else
            m.msEvents.push_back({c.name, c.from[size_t(i)], c.to[size_t(i)], p, weight});
    }
}

// Marks one volume per interval, the onset moved by shift: an onset of 10 with shift 2 sets t =
// 11. Positions outside the run are dropped, and the interval's end plays no part.
void setConditionOnsetShifted(DesignEditorModel& m, int condition, int shift, float value, int p)
{
    if (p < 0 || p >= m.nrOfPredictors || condition < 0 || condition >= int(m.conditions.size()) ||
        m.milliseconds())
        return;
    const ProtocolCondition& c = m.conditions[size_t(condition)];
    const int n = std::min(c.nrOfIntervals, int(c.from.size()));
    for (int i = 0; i < n; ++i) {
        const int k = std::max(c.from[size_t(i)], 1) + shift - 1;
        if (k >= 0 && k < m.nrOfTimePoints)
            m.value(p, k) = value;
    }
}

// Draws a predictor's events at one value per millisecond: TR 2000 and 100 volumes give 200000
// values. Where events overlap, the later one in the list replaces the earlier, and gaps stay 0.
// An unknown TR gives an empty result.
std::vector<float> eventBoxcar(const DesignEditorModel& m, int p)
{
    const size_t M = size_t(std::max(0, trMs(m))) * size_t(m.nrOfTimePoints);
    std::vector<float> q(M, 0.0f);
    for (const EditorMsEvent& e : m.msEvents) {
        if (e.predictor != p)
            continue;
        const float v = float(e.weight) / 1000.0f;
        // The offset is not included, so an event from 0 to 500 fills 500 values. It is compared
        // as a 64-bit number, since M may not fit an int.
        const long long end = std::min<long long>(e.offset, (long long)M);
        for (long long i = std::max(0, e.onset); i < end; ++i)
            q[size_t(i)] = v;
    }
    return q;
}

// Writes the boxcar back as one event per stretch of equal values. 0 0 1 1 1 0 becomes 0..2 with
// weight 0, 2..5 with weight 1000 and 5..6 with weight 0. Events are appended, so the caller
// removes the predictor's old ones first.
void encodeBoxcar(DesignEditorModel& m, const std::vector<float>& q, int p, const QString& name)
{
    if (q.empty())
        return;
    size_t s = 0;
    float r = q[0];
    // Runs one step past the end to close the last stretch. The test for the end stands first so
    // that q[i] is not read there.
    for (size_t i = 1; i <= q.size(); ++i)
        if (i == q.size() || q[i] != r) {
            m.msEvents.push_back({name, int(s), int(i), p, roundedWeight(r)});
            if (i < q.size()) {
                s = i;
                r = q[i];
            }
        }
}

// With volumes the input is the course itself, so a second call convolves the convolved course
// again. With milliseconds each call starts from the events, which stay as they are, and can be
// repeated. An invalid p is ignored and counts as success.
bool applyEditorHRF(DesignEditorModel& m, int p, QString& why)
{
    if (p < 0 || p >= m.nrOfPredictors)
        return true;
    const int N = m.nrOfTimePoints;
    const bool ms = m.milliseconds();
    if (ms && trMs(m) <= 0) {
        why = kNoTR;
        return false;
    }
    if (m.hrf == EditorHRF::Shift) {
        std::vector<float> in(size_t(N), 0.0f);
        if (!ms) {
            for (int t = 0; t < N; ++t)
                in[size_t(t)] = m.value(p, t);
        } else {
            // Events to volumes: first (int)(onset / TR + 0.5), last (int)(offset / TR + 0.5) - 1.
            for (const EditorMsEvent& e : m.msEvents)
                if (e.predictor == p) {
                    // With TR 2000, an event from 4000 to 8000 covers volumes 2 and 3. When the
                    // rounding gives b below a, nothing is filled.
                    const int a = std::max(0, int(e.onset / m.repetitionTime + 0.5f));
                    const int b = std::min(N - 1, int(e.offset / m.repetitionTime + 0.5f) - 1);
                    for (int t = a; t <= b; ++t)
                        in[size_t(t)] = float(e.weight) / 1000.0f;
                }
        }
        for (int t = 0; t < N; ++t) {
            // A delay of 2 takes t = 5 from volume 3. The first two volumes have no source and
            // become 0.
            const int s = t - m.hemoDelay;
            m.value(p, t) = (s >= 0 && s < N) ? in[size_t(s)] : 0.0f;
        }
    } else {
        std::vector<float> kernel;
        const HRFModel model = m.hrf == EditorHRF::TwoGamma ? HRFModel::TwoGamma : HRFModel::Boynton;
        // The kernel's time step has to match its input: 1 ms for the boxcar, one TR for a volume
        // course.
        if (!hrfKernel(model, ms ? 1.0f : m.repetitionTime, ms, m.twoGamma, m.hemoDelta, m.hemoTau, kernel, why))
            return false;
        std::vector<float> out;
        if (!ms) {
            std::vector<float> in(m.values.begin() + ptrdiff_t(size_t(p) * size_t(N)),
                                  m.values.begin() + ptrdiff_t(size_t(p + 1) * size_t(N)));
            out = convolveVolumes(in, kernel);
        } else {
            out = convolveMilliseconds(eventBoxcar(m, p), trMs(m), N, kernel);
        }
        // Copies no more than the convolution returned; any volumes beyond that keep their old
        // values.
        for (int t = 0; t < N && t < int(out.size()); ++t)
            m.value(p, t) = out[size_t(t)];
    }
    rescale(m, p);
    return true;
}

void autoFillOneFactor(DesignEditorModel& m, int mode, bool effectCoding, bool applyHRF)
{
    deleteAllEditorPredictors(m);
    // Marked as not set while predictors are added, so addEditorPredictor does not move it. The
    // final value is written at the end, when the count is known.
    m.firstConfoundPredictor = -1;
    const int C = int(m.conditions.size());
    int k = 0, excluded = -1;
    for (int c = 0; c < C; ++c) {
        if (leftOut(c, C, mode)) {
            excluded = c;
            continue;
        }
        if (k > 0)
            addEditorPredictor(m);
        setConditionIntervals(m, c, 1.0f, k);
        if (applyHRF)
            convolveOrSay(m, k);
        m.names[k] = m.conditions[size_t(c)].name;
        ++k;
    }
    // Effect coding: with conditions A, B, C and mode 3, the predictors A and B both become -1
    // where C is on. Without a condition left out there is nothing to subtract.
    if (effectCoding && excluded >= 0 && k > 0)
        subtractTemp(m, 0, m.nrOfPredictors - 1, applyHRF,
                     [&](int temp) { setConditionIntervals(m, excluded, 1.0f, temp); });
    m.currentPredictor = 0;
    m.firstConfoundPredictor = m.nrOfPredictors;
}

// Matches each cell's text to a condition by its exact name. One unknown cell clears the whole
// table, so later fills see zero levels instead of a table with gaps.
bool setTwoFactorsTable(DesignEditorModel& m, int aLevels, int bLevels, const QStringList& cellTexts,
                        const QStringList& aHeaders, const QStringList& bHeaders)
{
    m.factorALevels = aLevels;
    m.factorBLevels = bLevels;
    m.factorCellConditions.assign(size_t(std::max(0, aLevels * bLevels)), -1);
    m.factorALevelNames.clear();
    m.factorBLevelNames.clear();
    for (int i = 0; i < aLevels * bLevels; ++i) {
        const QString text = i < cellTexts.size() ? cellTexts[i] : QString();
        int found = -1;
        for (size_t c = 0; c < m.conditions.size() && found < 0; ++c)
            if (m.conditions[c].name == text)
                found = int(c);
        if (found < 0) {
            m.factorALevels = m.factorBLevels = 0;
            m.factorCellConditions.clear();
            showWarningMessageBox(QStringLiteral("WARNING: Factor table error!"));
            return false;
        }
        m.factorCellConditions[size_t(i)] = found;
    }
    auto levelName = [](const QStringList& headers, int i, QChar prefix) {
        QString s = i < headers.size() ? headers[i] : QString();
        // One trailing space is dropped. A header that is then empty is replaced by the factor's
        // letter and the level counted from 1, such as "A1".
        if (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s.isEmpty() ? QStringLiteral("%1%2").arg(prefix).arg(i + 1) : s;
    };
    for (int a = 0; a < aLevels; ++a)
        m.factorALevelNames << levelName(aHeaders, a, QLatin1Char('A'));
    for (int b = 0; b < bLevels; ++b)
        m.factorBLevelNames << levelName(bHeaders, b, QLatin1Char('B'));
    return true;
}

// Builds the predictors in a fixed order: levels of A, levels of B, then the products. The later
// index arithmetic relies on it.
void autoFillTwoFactors(DesignEditorModel& m, int mode, bool interactions, bool applyHRF)
{
    deleteAllEditorPredictors(m);
    const int A = m.factorALevels, Bn = m.factorBLevels;
    int kA = 0;
    for (int a = 0; a < A; ++a) {
        if (leftOut(a, A, mode))
            continue;
        if (kA > 0)
            addEditorPredictor(m);
        fillFromCells(m, a, -1, kA);
        m.names[kA] = m.factorALevelNames.value(a);
        ++kA;
    }
    const int excludedA = mode == 2 ? 0 : A - 1;
    // Done before factor B is added, while the predictors present are exactly those of A.
    if ((mode == 2 || mode == 3) && kA > 0 && A > 0)
        subtractTemp(m, 0, kA - 1, false, [&](int temp) { fillFromCells(m, excludedA, -1, temp); });
    int kB = 0;
    for (int b = 0; b < Bn; ++b) {
        if (leftOut(b, Bn, mode))
            continue;
        // The blank predictor left by the reset is used for i = 0, which happens here if no level
        // of A was kept.
        const int i = kA + kB;
        if (i > 0)
            addEditorPredictor(m);
        fillFromCells(m, -1, b, i);
        m.names[i] = m.factorBLevelNames.value(b);
        ++kB;
    }
    const int excludedB = mode == 2 ? 0 : Bn - 1;
    if ((mode == 2 || mode == 3) && kB > 0 && Bn > 0)
        subtractTemp(m, kA, kA + kB - 1, false, [&](int temp) { fillFromCells(m, -1, excludedB, temp); });
    if (interactions) {
        // In mode 2 level 0 was left out, so predictor i belongs to level i + 1 and the names have
        // to be moved by one.
        const int shift = mode == 2 ? 1 : 0;
        for (int i = 0; i < kA; ++i)
            for (int j = 0; j < kB; ++j) {
                addEditorPredictor(m);
                // Index of the predictor just appended: with kA = kB = 2, i = 1 and j = 0 give 6.
                const int target = kA + kB + i * kB + j;
                multiplyPredictors(m, i, kA + j, target);
                m.names[target] =
                    m.factorALevelNames.value(i + shift) + QStringLiteral(" x ") + m.factorBLevelNames.value(j + shift);
            }
    }
    // Convolution waits until the products exist, because a product of two convolved courses
    // differs from the convolved product.
    if (applyHRF)
        for (int p = 0; p < m.nrOfPredictors; ++p)
            convolveOrSay(m, p);
    m.currentPredictor = 0;
    m.firstConfoundPredictor = m.nrOfPredictors;
}

void subtractExcludedPredictor(DesignEditorModel& m, int first, int last, int excluded)
{
    if (!m.milliseconds()) {
        for (int p = std::max(0, first); p <= last && p < m.nrOfPredictors; ++p)
            for (int t = 0; t < m.nrOfTimePoints; ++t)
                m.value(p, t) -= m.value(excluded, t);
        return;
    }
    // The excluded boxcar is drawn once, before any event list changes. It has the same length as
    // each q, since both depend on TR and volumes alone.
    const std::vector<float> ex = eventBoxcar(m, excluded);
    for (int p = std::max(0, first); p <= last && p < m.nrOfPredictors; ++p) {
        std::vector<float> q = eventBoxcar(m, p);
        for (size_t i = 0; i < q.size(); ++i)
            q[i] -= ex[i];
        // The old events must go before the new ones are written, or both would be drawn into the
        // next boxcar.
        removePredictorMsecIntervals(m, p);
        encodeBoxcar(m, q, p, QStringLiteral("subtracted"));
    }
}

void multiplyPredictors(DesignEditorModel& m, int a, int b, int target)
{
    if (!m.milliseconds()) {
        for (int t = 0; t < m.nrOfTimePoints; ++t)
            m.value(target, t) = m.value(a, t) * m.value(b, t);
        return;
    }
    // Both factors are read in full before the target's events are removed, so the target may be
    // one of them.
    std::vector<float> q = eventBoxcar(m, a);
    const std::vector<float> qb = eventBoxcar(m, b);
    for (size_t i = 0; i < q.size(); ++i)
        q[i] *= qb[i];
    removePredictorMsecIntervals(m, target);
    encodeBoxcar(m, q, target, QStringLiteral("multiplied"));
}

// Enough lags to span 20000 ms: TR 2000 gives 10, and TR 3000 gives 7 after rounding. An unknown
// TR gives 1.
int defaultDeconvLags(float repetitionTime)
{
    if (!(repetitionTime > 0.0f))
        return 1;
    return std::max(1, int(20000.0f / repetitionTime + 0.5f));
}

// Makes one predictor per condition and lag, each with a 1 at the onsets moved by that lag: 3
// conditions with 10 lags give 30 predictors. No convolution follows.
void autoFillDeconv(DesignEditorModel& m, int nrOfLags, int mode)
{
    if (m.conditions.empty()) {
        showInfoMessageBox(
            QStringLiteral("INFO: Operation can not be perfomred, no protocol available to define predictors!"));
        return;
    }
    if (m.milliseconds()) {
        showInfoMessageBox(QStringLiteral("INFO: The operation can not be perfomred\n\nAt present, deconvolution "
                                          "design matrices are generated\nonly for protocols with \"volume\" "
                                          "resolution."));
        return;
    }
    deleteAllEditorPredictors(m);
    const int C = int(m.conditions.size());
    int k = 0;
    for (int c = 0; c < C; ++c) {
        if (leftOut(c, C, mode))
            continue;
        for (int d = 0; d < nrOfLags; ++d) {
            if (k > 0)
                addEditorPredictor(m);
            setConditionOnsetShifted(m, c, d, 1.0f, k);
            m.names[k] = m.conditions[size_t(c)].name + QStringLiteral("_D") + QString::number(d);
            ++k;
        }
    }
    m.currentPredictor = m.nrOfPredictors - 1;
    m.firstConfoundPredictor = m.nrOfPredictors;
}

bool addDCTBasisSet(DesignEditorModel& m, int n, bool includeConstant, QString& why)
{
    const int N = m.nrOfTimePoints;
    // Nothing was asked for, which counts as success and leaves the design alone.
    if (n + (includeConstant ? 1 : 0) < 1)
        return true;
    if (N < 2) {
        why = QStringLiteral("ERROR: A basis set needs at least 2 time points.");
        return false;
    }
    // The constant is the cosine with k = 0, so including it just starts the loop earlier: n = 3
    // appends DCT 0 to DCT 3.
    for (int k = includeConstant ? 0 : 1; k <= n; ++k)
        appendPredictor(m, QStringLiteral("DCT %1").arg(k), dctColumn(N, k));
    afterAppendingSet(m);
    return true;
}

bool addFourierBasisSet(DesignEditorModel& m, int cycles, bool includeLinear, QString& why)
{
    const int N = m.nrOfTimePoints;
    if (cycles < 1 && !includeLinear)
        return true;
    if (N < 2) {
        why = QStringLiteral("ERROR: A basis set needs at least 2 time points.");
        return false;
    }
    if (includeLinear)
        appendPredictor(m, QStringLiteral("Linear Trend"), linearTrend(N));
    for (int f = 1; f <= cycles; ++f) {
        appendPredictor(m, QStringLiteral("Sine %1").arg(f), fourierColumn(N, f, true));
        appendPredictor(m, QStringLiteral("Cosine %1").arg(f), fourierColumn(N, f, false));
    }
    afterAppendingSet(m);
    return true;
}

bool filterPredictorsUsingDCTSet(DesignEditorModel& m, int n, QString& why)
{
    const int N = m.nrOfTimePoints;
    // The basis has n cosines and the constant. More columns than time points could not be told
    // apart, so 10 points allow n up to 9.
    if (N < 2 || n + 1 > N) {
        why = QStringLiteral("ERROR: The basis set has more functions than the design has time points.");
        return false;
    }
    std::vector<std::vector<double>> X;
    for (int k = 1; k <= n; ++k)
        X.push_back(dctColumn(N, k));
    X.push_back(std::vector<double>(size_t(N), 1.0));
    return filterByBasis(m, X, why);
}

bool filterPredictorsUsingFourierSet(DesignEditorModel& m, int cycles, QString& why)
{
    const int N = m.nrOfTimePoints;
    // Counts a sine and a cosine per cycle, the trend and the constant: 10 time points allow 4
    // cycles.
    if (N < 2 || 2 * cycles + 2 > N) {
        why = QStringLiteral("ERROR: The basis set has more functions than the design has time points.");
        return false;
    }
    std::vector<std::vector<double>> X;
    for (int f = 1; f <= cycles; ++f) {
        X.push_back(fourierColumn(N, f, true));
        X.push_back(fourierColumn(N, f, false));
    }
    X.push_back(linearTrend(N));
    // Appended last because filterByBasis adds the last column's weight back to each course.
    X.push_back(std::vector<double>(size_t(N), 1.0));
    return filterByBasis(m, X, why);
}

void zTransformPredictors(DesignEditorModel& m, bool all)
{
    const int N = m.nrOfTimePoints;
    if (N < 1)
        return;
    // The bounds give either every predictor or the current one alone; an invalid current index is
    // skipped inside.
    for (int p = all ? 0 : m.currentPredictor; p < (all ? m.nrOfPredictors : m.currentPredictor + 1); ++p) {
        if (p < 0 || p >= m.nrOfPredictors)
            continue;
        double s1 = 0.0, s2 = 0.0;
        for (int t = 0; t < N; ++t) {
            s1 += m.value(p, t);
            s2 += double(m.value(p, t)) * m.value(p, t);
        }
        const double mean = s1 / N;
        // Divides by N, not N - 1. The max keeps a tiny negative rounding result away from the
        // square root. The values 0, 0, 1, 1 have mean 0.5 and sd 0.5 and become -1, -1, 1, 1.
        const double sd = std::sqrt(std::max(0.0, (s2 - s1 * s1 / N) / N));
        // A nearly flat course stays as it is, and its mean is not removed either.
        if (sd > 0.01)
            for (int t = 0; t < N; ++t)
                m.value(p, t) = float((m.value(p, t) - mean) / sd);
    }
}

// Uses one factor for the whole design, so the predictors keep their sizes relative to each other.
// If the largest value is 0.5 and the target 1, every value doubles.
bool scaleAllPredictors(DesignEditorModel& m, float target, QString& why)
{
    float hi = -1000.0f;
    for (float v : m.values)
        hi = std::max(hi, v);
    if (!(hi > 0.0f)) {
        why = QStringLiteral("The predictors were not scaled: their largest value is not above 0.");
        return false;
    }
    const float f = target / hi;
    for (float& v : m.values)
        v *= f;
    return true;
}

// Reads the file into local variables and touches the model only after the length and count have
// been checked, so a refused file leaves the design as it was.
bool loadEditorDesignFile(DesignEditorModel& m, const QString& path, bool append, QString& why)
{
    int count = 0, firstConfound = -1;
    QStringList names;
    std::vector<float> values;
    int length = 0;
    if (path.toLower().endsWith(QLatin1String(".sdm"))) {
        SdmRecord sdm;
        if (!readSdmFile(path, sdm, why))
            return false;
        length = sdm.nrOfDataPoints;
        // The file's constant is dropped as the last predictor, because copyDesignToGLMState adds
        // one of its own.
        count = std::max(0, sdm.nrOfPredictors - (sdm.includesConstant ? 1 : 0));
        // The file counts from 1 and the model from 0.
        firstConfound = sdm.firstConfoundPredictor - 1;
        names = sdm.names.mid(0, count);
        values.assign(sdm.values.begin(), sdm.values.begin() + ptrdiff_t(size_t(count) * size_t(length)));
    } else {
        RtcRecord rtc;
        if (!readRtcFile(path, rtc, why))
            return false;
        length = rtc.nrOfDataPoints;
        count = int(rtc.courses.size());
        // This format is read without a confound boundary, so every course is placed ahead of it.
        firstConfound = count;
        for (int p = 0; p < count; ++p) {
            names << (p < rtc.names.size() ? rtc.names[p] : QStringLiteral("P %1").arg(p + 1));
            values.insert(values.end(), rtc.courses[size_t(p)].begin(), rtc.courses[size_t(p)].end());
        }
    }
    if (length != m.nrOfTimePoints) {
        why = QStringLiteral("ERROR: The design file has %1 time points, the data %2.").arg(length).arg(m.nrOfTimePoints);
        return false;
    }
    if (count < 1) {
        why = QStringLiteral("ERROR: The design file holds no predictor.");
        return false;
    }
    // Appending keeps the existing boundary; replacing takes the file's.
    if (append) {
        m.values.insert(m.values.end(), values.begin(), values.end());
        m.names << names;
        m.nrOfPredictors += count;
    } else {
        m.values = std::move(values);
        m.names = names;
        m.nrOfPredictors = count;
        m.firstConfoundPredictor = firstConfound;
    }
    m.currentPredictor = m.nrOfPredictors - 1;
    return true;
}

// The suffix is compared without regard to case, so "a.SDM" stays as it is. Another suffix is kept
// and extended: "a.rtc" becomes "a.rtc.sdm".
QString sdmSaveName(const QString& chosen)
{
    if (QFileInfo(chosen).suffix().toLower() == QLatin1String("sdm"))
        return chosen;
    return chosen + QStringLiteral(".sdm");
}

void copyDesignToGLMState(const DesignEditorModel& m, GLMState& g)
{
    const int N = m.nrOfTimePoints, P = m.nrOfPredictors;
    g.designNrOfTimePoints = N;
    g.designNrOfPredictors = P + 1;
    // Filled with 1 and one course longer than the design. The copy covers the first P courses,
    // and what remains is the constant.
    g.designPredictorValues.assign(size_t(P + 1) * size_t(N), 1.0f);
    std::copy(m.values.begin(), m.values.begin() + ptrdiff_t(size_t(P) * size_t(N)), g.designPredictorValues.begin());
    g.designPredictorNames.clear();
    g.designPredictorColors.clear();
    for (int p = 0; p < P; ++p) {
        g.designPredictorNames << m.names.value(p);
        const int c = conditionIndexFromPredictorName(m, m.names.value(p));
        if (c >= 0) {
            const ProtocolCondition& pc = m.conditions[size_t(c)];
            g.designPredictorColors.push_back({pc.red, pc.green, pc.blue});
        } else {
            g.designPredictorColors.push_back({255, 255, 255});
        }
    }
    g.designPredictorNames << QStringLiteral("Constant");
    g.designPredictorColors.push_back({255, 255, 255});
    g.designIncludesConstant = true;
    // Without a boundary the index of the constant is used, so no predictor of the model counts as
    // a confound.
    g.designFirstConfoundPredictor = m.firstConfoundPredictor < 0 ? P : m.firstConfoundPredictor;
}

int valueLabelCount(int H, float heightDivisor)
{
    return std::max(2, int(float(H) / heightDivisor * 4.5f + 0.5f));
}

EditorPlotLayout editorPlotLayout(int W, int H, int nrOfTimePoints, float widthDivisor, float heightDivisor)
{
    EditorPlotLayout l;
    l.W = W;
    l.H = H;
    l.s = float(W) / widthDivisor;
    l.B = int(30.0f * l.s + 0.5f);
    l.L = int(35.0f * l.s + 0.5f);
    l.T = int(15.0f * l.s + 0.5f);
    l.R = int(5.0f * l.s + 0.5f);
    // Pixels per time point. It is 0 for an empty run, which timePointUnderX takes as having no
    // points.
    l.xs = nrOfTimePoints > 0 ? float(W - (l.L + l.R)) / float(nrOfTimePoints) : 0.0f;
    l.PW = int(float(nrOfTimePoints) * l.xs + 0.5f);
    // The gap between the margins and the plot is at least 10 pixels. W = 400 with divisor 400 and
    // 100 points gives L + R = 40, xs = 3.6, PW = 360, G = 10 and x0 = 40.
    l.G = std::max(10, W - (l.L + l.R) - l.PW);
    l.x0 = l.L + l.G / 2;
    l.XR = W - 10;
    l.PH = H - l.B - l.T;
    l.nrOfLabels = valueLabelCount(H, heightDivisor);
    return l;
}

std::array<float, 2> editorAxisRange(float lo, float hi, bool lock, float lockMin, float lockMax)
{
    if (lock && lockMin < lockMax)
        return {lockMin, lockMax};
    float bottom;
    if (lo == 0.0f || (lo >= -0.3f && lo < 0.0f))
        bottom = -0.5f;
    else if (lo >= -0.5f && lo < -0.3f)
        bottom = -1.0f;
    else if (lo >= -1.0f && lo < -0.5f)
        bottom = -1.5f;
    else if (lo < -1.0f)
        bottom = lo - 0.5f;
    else
        bottom = lo;
    const float top = hi <= 1.5f ? 1.5f : hi + 0.5f;
    return {bottom, top};
}

// The result is not limited to the run: a position beside the plot can give a negative index or
// one past the last point, so the caller has to check it.
int timePointUnderX(const EditorPlotLayout& l, int x)
{
    if (!(l.xs > 0.0f))
        return -1;
    return int(float(x - l.x0) / l.xs + 0.5f);
}

// Returns a segment of S time points counted from 1, both ends included, as the segment edits
// expect. Only first is limited here; last may lie beyond the run, and the edits cut it.
std::array<int, 2> segmentUnderX(const EditorPlotLayout& l, int x, int S, int O)
{
    S = std::max(1, S);
    const int w = std::max(1, int(float(S) * l.xs + 0.5f));
    int first, last;
    if (O > 0) {
        // With an offset the first segment is shortened to O points, so the grid starts S - O
        // points further left. S = 5 and O = 2 give 1..2 for k = 0 and 3..7 for k = 1.
        const int k = (x - (l.x0 - int(float(S - O) * l.xs + 0.5f))) / w;
        first = S * k + O - S + 1;
        last = S * (k + 1) - (S - O);
    } else {
        const int k = (x - l.x0) / w;
        first = S * k + 1;
        last = S * (k + 1);
    }
    return {std::max(1, first), last};
}

// t counts from 0. The first condition in protocol order that covers it is returned, so
// overlapping conditions are decided by their order.
int conditionUnderTimePoint(const std::vector<ProtocolCondition>& conditions, int t, int timeResolution, float tr)
{
    const bool ms = timeResolution == 2;
    if (ms && !(tr > 0.0f))
        return -1;
    for (size_t c = 0; c < conditions.size(); ++c) {
        const ProtocolCondition& pc = conditions[c];
        const int n = std::min({pc.nrOfIntervals, int(pc.from.size()), int(pc.to.size())});
        for (int i = 0; i < n; ++i) {
            // Both cases give a first and last volume counted from 0, both included. With TR 2000,
            // 4000 to 8000 ms gives 2..3, the same rounding as the Shift case of applyEditorHRF;
            // volumes 3 to 5 give 2..4.
            const int first = ms ? int(float(pc.from[size_t(i)]) / tr + 0.5f) : pc.from[size_t(i)] - 1;
            const int last = ms ? int(float(pc.to[size_t(i)]) / tr + 0.5f) - 1 : pc.to[size_t(i)] - 1;
            if (first <= t && t <= last)
                return int(c);
        }
    }
    return -1;
}

// The right button sets 1, or raises the value with shift; the left sets 0, or -1 with shift.
// first and last count from 1 and are cut to the run.
void editDesignSegment(DesignEditorModel& m, int p, int first, int last, bool right, bool shift)
{
    if (p < 0 || p >= m.nrOfPredictors)
        return;
    for (int t = std::max(1, first) - 1; t < std::min(last, m.nrOfTimePoints); ++t) {
        float& v = m.value(p, t);
        v = right ? (shift ? shiftRaised(v) : 1.0f) : (shift ? -1.0f : 0.0f);
    }
}

ReferenceEditorModel newReferenceEditorModel(int nrOfTimePoints, float repetitionTime, const ProtocolState& protocol)
{
    ReferenceEditorModel m;
    m.nrOfTimePoints = std::max(0, nrOfTimePoints);
    // A new reference is -1 throughout, the mark that correlationReference skips, so no point is
    // used until one is set.
    m.values.assign(size_t(m.nrOfTimePoints), -1.0f);
    m.conditions = protocol.conditions;
    m.timeResolution = protocol.resolutionOfTime;
    m.repetitionTime = repetitionTime;
    return m;
}

void setReferenceConditionIntervals(ReferenceEditorModel& m, int condition, float value, bool shift)
{
    if (condition < 0 || condition >= int(m.conditions.size()))
        return;
    const ProtocolCondition& c = m.conditions[size_t(condition)];
    const int n = std::min({c.nrOfIntervals, int(c.from.size()), int(c.to.size())});
    if (!m.milliseconds()) {
        for (int i = 0; i < n; ++i)
            for (int t = std::max(c.from[size_t(i)], 1) - 1; t < std::min(c.to[size_t(i)], m.nrOfTimePoints); ++t) {
                float& v = m.values[size_t(t)];
                // With shift, the value 0 marks the points as left out, and the value 1 raises
                // points already in use by 0.1. A point still at -1 goes to 1 first, as adding to
                // the mark would give -0.9.
                if (shift && value == 0.0f)
                    v = -1.0f;
                else if (shift && value == 1.0f && v >= 0.0f)
                    v += 0.1f;
                else
                    v = value;
            }
        return;
    }
    // Events have no mark for points left out, so a negative value is stored as weight 0. A value
    // of 0.25 becomes 250.
    const int weight = value >= 0.0f ? int(value * 1000.0f + 0.5f) : 0;
    for (int i = 0; i < n; ++i) {
        auto it = std::find_if(m.msEvents.begin(), m.msEvents.end(), [&](const EditorMsEvent& e) {
            return e.onset == c.from[size_t(i)] && e.offset == c.to[size_t(i)];
        });
        if (it != m.msEvents.end())
            it->weight = weight;
        else
            m.msEvents.push_back({c.name, c.from[size_t(i)], c.to[size_t(i)], 0, weight});
    }
}

void editReferenceSegment(ReferenceEditorModel& m, int first, int last, bool right, bool shift)
{
    for (int t = std::max(1, first) - 1; t < std::min(last, m.nrOfTimePoints); ++t) {
        float& v = m.values[size_t(t)];
        // A right click with shift raises a point in use by 0.1, while one at -1 becomes 1. A left
        // click gives 0, a point in use at baseline; with shift it gives -1, a point left out.
        v = right ? (shift && v >= 0.0f ? v + 0.1f : 1.0f) : (shift ? -1.0f : 0.0f);
    }
}

void clearReference(ReferenceEditorModel& m)
{
    std::fill(m.values.begin(), m.values.end(), -1.0f);
    if (m.milliseconds())
        m.msEvents.clear();
}

bool applyReferenceHRF(ReferenceEditorModel& m, QString& why)
{
    const int N = m.nrOfTimePoints;
    const bool ms = m.milliseconds();
    const int TRi = int(m.repetitionTime + 0.5f);
    if (ms && TRi <= 0) {
        why = kNoTR;
        return false;
    }
    auto eventVolume = [&](int msTime) { return int(float(msTime) / m.repetitionTime + 0.5f); };
    if (m.hrf == EditorHRF::Shift) {
        std::vector<float> in = m.values;
        if (ms) {
            in.assign(size_t(N), 0.0f);
            for (const EditorMsEvent& e : m.msEvents)
                for (int t = std::max(0, eventVolume(e.onset) + 1); t < std::min(N, eventVolume(e.offset)); ++t)
                    in[size_t(t)] = float(e.weight) / 1000.0f;
        }
        for (int t = 0; t < N; ++t) {
            const int s = t - m.hemoDelay;
            // Volumes without a source become -1 and so drop out of the correlation, where
            // applyEditorHRF would put 0.
            m.values[size_t(t)] = (s >= 0 && s < N) ? in[size_t(s)] : -1.0f;
        }
        return true;
    }
    std::vector<float> kernel;
    const HRFModel model = m.hrf == EditorHRF::TwoGamma ? HRFModel::TwoGamma : HRFModel::Boynton;
    if (!hrfKernel(model, ms ? 1.0f : m.repetitionTime, ms, m.twoGamma, m.hemoDelta, m.hemoTau, kernel, why))
        return false;
    if (!ms) {
        std::vector<float> in(m.values);
        for (float& v : in)
            v = std::max(v, 0.0f);   // -1 and 0 give nothing
        const std::vector<float> out = convolveVolumes(in, kernel);
        // The points marked -1 are skipped, so convolving changes the values in use but not the
        // choice of points.
        for (int t = 0; t < N; ++t)
            if (m.values[size_t(t)] != -1.0f)
                m.values[size_t(t)] = out[size_t(t)];
        return true;
    }
    std::vector<float> q(size_t(TRi) * size_t(N), 0.0f);
    for (const EditorMsEvent& e : m.msEvents)
        for (long long i = std::max(0, e.onset); i < std::min<long long>(e.offset, (long long)q.size()); ++i)
            q[size_t(i)] = float(e.weight) / 1000.0f;
    const std::vector<float> out = convolveMilliseconds(q, TRi, N, kernel);
    // The convolved course is copied just to the volumes that events cover; the others keep what
    // they held. Event weights are 0 or more here, and an event of weight 0 still brings its
    // volumes into use.
    for (const EditorMsEvent& e : m.msEvents)
        for (int t = std::max(0, eventVolume(e.onset)); t < std::min(N, eventVolume(e.offset)); ++t)
            m.values[size_t(t)] = out[size_t(t)];
    return true;
}

std::array<float, 2> referenceAxisRange(const std::vector<float>& values)
{
    float lo = 30000.0f, hi = 0.0f;
    for (float v : values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // A low of 0 or less always gives -0.5, so points marked -1 fall below the visible range.
    return {lo <= 0.0f ? -0.5f : lo, hi > 1.5f ? hi + 0.5f : 1.5f};
}

bool loadReferenceRTC(ReferenceEditorModel& m, const QString& path, QString& why)
{
    RtcRecord rtc;
    if (!readRtcFile(path, rtc, why))
        return false;
    if (rtc.nrOfDataPoints != m.nrOfTimePoints || rtc.courses.empty()) {
        why = QStringLiteral("ERROR: The reference time course has %1 time points, the data %2.")
                  .arg(rtc.nrOfDataPoints)
                  .arg(m.nrOfTimePoints);
        return false;
    }
    // Takes the first course and ignores any others in the file.
    m.values = rtc.courses.front();
    return true;
}

QString rtcSaveName(const QString& chosen)
{
    if (QFileInfo(chosen).suffix().toLower() == QLatin1String("rtc"))
        return chosen;
    return chosen + QStringLiteral(".rtc");
}

bool saveReferenceRTC(const ReferenceEditorModel& m, const QString& path, QString& why)
{
    // Tested before the file is touched, so a course with NaN or infinite values does not replace
    // an existing file.
    if (!allFinite(m.values)) {
        why = QString::fromLatin1(kNotFiniteValue);
        return false;
    }
    return saveBytesSafely(path, rtcText({QStringLiteral("CorrelationReference")}, {m.values}, m.nrOfTimePoints, true),
                           why);
}
