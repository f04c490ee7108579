/*
 * Writes and reads the files of a component analysis: voxel coordinates, rows of eleven floats and
 * design matrices as text, and an eigen decomposition as raw doubles. The writers build the whole
 * content in memory and pass it on in one piece, returning whether that write succeeded. The
 * readers parse into local storage and hand it over only after the last check, so a refused file
 * leaves the caller's data as it was and puts the reason in `why`.
 */
#include "plugins/unmixer/ica_files.h"

#include "plugins/common/plugin_numerics.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <sys/stat.h>

namespace ica {

using plugnum::format;

bool WriteVoxMatrix2File(const std::string& path, const std::vector<int>& coords)
{
    // Three consecutive ints make one voxel, and an incomplete triple at the end is left out: 7
    // ints give n = 2. Each coordinate is written one higher, so (0, 4, 9) becomes 1 5 10.
    const std::size_t n = coords.size() / 3;
    std::string text = format("%6zu \n", n);
    for (std::size_t i = 0; i < n; ++i)
        text += format("%5d %5d %5d \n", coords[3 * i] + 1, coords[3 * i + 1] + 1, coords[3 * i + 2] + 1);
    return plugnum::writeFileAtomically(path, text);
}

bool WriteFloatMatrix2File(const std::string& path, const std::vector<std::array<float, 11>>& rows)
{
    std::string text;
    for (const auto& row : rows) {
        // %g keeps six significant digits, so 0.123456789 is stored as 0.123457.
        for (float v : row)
            text += format("%5g ", double(v));
        text += '\n';
    }
    return plugnum::writeFileAtomically(path, text);
}

bool WriteFloatMatrix2Rtc(const std::string& path, const std::vector<float>& C, int T, int K)
{
    // The reader takes finite single-precision values only: nothing else is written.
    for (std::size_t i = 0; i < std::size_t(T) * std::size_t(K) && i < C.size(); ++i)
        if (!std::isfinite(C[i]))
            return false;
    std::string text = "FileVersion:     2\nType:            DesignMatrix\n";
    text += format("NrOfPredictors:  %i\nNrOfDataPoints:  %i\n\n", K, T);
    // The opening quote of this line matters: ReadFloatMatrixFromRtc takes the first line starting
    // with one as the end of the header.
    for (int k = 1; k <= K; ++k)
        text += format("\"TC%i\" ", k);
    text += '\n';
    // C holds one time point after another and must have at least T * K values. With K = 3,
    // component 1 at time 2 is C[7].
    for (std::size_t t = 0; t < std::size_t(T); ++t) {
        for (std::size_t k = 0; k < std::size_t(K); ++k)
            text += format("%5g ", double(C[t * std::size_t(K) + k]));
        text += '\n';
    }
    return plugnum::writeFileAtomically(path, text);
}

// R gets T rows of 16 columns however many predictors the file has; the unused columns are zero.
RtcRead ReadFloatMatrixFromRtc(const std::string& path, int T, std::vector<float>& R, std::string& why)
{
    std::string bytes;
    // 16 values of at most a few dozen characters per volume
    const std::size_t limit = 4096 + std::size_t(std::max(T, 0)) * 16 * 64;
    struct stat st {};
    // Any failure of stat counts as Missing, and `why` is left untouched.
    if (::stat(path.c_str(), &st) != 0)
        return RtcRead::Missing;
    if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        return RtcRead::Refused;
    }
    // For T = 200 the limit is 4096 + 200 * 1024 = 208896 bytes. It is passed to the read as well,
    // because the file can change after stat.
    if (std::uint64_t(st.st_size) > limit) {
        why = format("it holds %llu bytes, more than the %zu that %i data points of 16 predictors can take",
                     (unsigned long long)st.st_size, limit, T);
        return RtcRead::Refused;
    }
    if (!plugnum::readWholeFile(path, bytes, limit)) {
        why = "the file is unreadable";
        return RtcRead::Refused;
    }
    const std::vector<std::string> text = plugnum::lines(bytes);
    // -1 stands for a count not found or not parsed; if a count is repeated, the last line wins.
    long long predictors = -1, points = -1;
    std::size_t at = 0;
    for (; at < text.size(); ++at) {
        const std::vector<std::string> t = plugnum::tokens(text[at]);
        if (t.empty())
            continue;
        if (t[0][0] == '"')
            break; // the predictor names
        if (t.size() == 2 && t[0] == "NrOfPredictors:" && !plugnum::parseInt(t[1], predictors))
            predictors = -1;
        if (t.size() == 2 && t[0] == "NrOfDataPoints:" && !plugnum::parseInt(t[1], points))
            points = -1;
    }
    if (predictors < 1 || points < 0 || at >= text.size()) {
        why = "no valid predictor and data point counts";
        return RtcRead::Refused;
    }
    if (predictors > 16) {
        why = format("%lld predictors, at most 16 are used", predictors);
        return RtcRead::Refused;
    }
    // points is not negative here, so equality also rules out a negative T before the conversions
    // to size_t below.
    if (points != T) {
        why = format("%lld data points for %i volumes", points, T);
        return RtcRead::Refused;
    }
    std::vector<float> out(std::size_t(T) * 16, 0.0f);
    std::size_t row = 0;
    // Starts behind the line of names, skips blank lines and stops after T rows; whatever follows
    // is not looked at.
    for (++at; at < text.size() && row < std::size_t(T); ++at) {
        const std::vector<std::string> t = plugnum::tokens(text[at]);
        if (t.empty())
            continue;
        if (t.size() != std::size_t(predictors)) {
            why = format("data point %zu holds %zu values, not %lld", row + 1, t.size(), predictors);
            return RtcRead::Refused;
        }
        for (std::size_t j = 0; j < t.size(); ++j) {
            double v = 0.0;
            if (!plugnum::parseDouble(t[j], v)) {
                why = format("data point %zu holds \"%s\", not a number", row + 1, t[j].substr(0, 40).c_str());
                return RtcRead::Refused;
            }
            // Tested after narrowing: 1e39 is finite as a double but infinite as a float.
            if (!std::isfinite(float(v))) {
                why = format("data point %zu holds \"%s\", beyond the single-precision range", row + 1,
                             t[j].substr(0, 40).c_str());
                return RtcRead::Refused;
            }
            // The stride is 16, not the predictor count: with 3 predictors, row 2 fills out[32] to
            // out[34] and leaves 35 to 47 at zero.
            out[row * 16 + j] = float(v);
        }
        ++row;
    }
    if (row != std::size_t(T)) {
        why = format("%zu data points instead of %i", row, T);
        return RtcRead::Refused;
    }
    R.swap(out);
    return RtcRead::Ok;
}

bool saveBinaryEigvalEigVec(const std::string& path, const Eigen& e)
{
    // Values first, then vectors, in the machine's own byte order and without a header, so the
    // reader must know T from elsewhere.
    std::string bytes(sizeof(double) * (e.values.size() + e.vectors.size()), '\0');
    std::memcpy(bytes.data(), e.values.data(), sizeof(double) * e.values.size());
    std::memcpy(bytes.data() + sizeof(double) * e.values.size(), e.vectors.data(), sizeof(double) * e.vectors.size());
    return plugnum::writeFileAtomically(path, bytes);
}

bool readBinaryEigvalEigVec(const std::string& path, int T, Eigen& e, std::string& why)
{
    if (T < 1) {
        why = "no volumes";
        return false;
    }
    // T values and T * T vector elements: 100 volumes take 8 * (100 + 10000) = 80800 bytes.
    const std::size_t t = std::size_t(T), expected = sizeof(double) * (t + t * t);
    std::string bytes;
    if (!plugnum::readWholeFile(path, bytes, expected + 1)) {
        why = "the file can not be read or is larger than the decomposition of this data";
        return false;
    }
    if (bytes.size() != expected) {
        why = format("the file holds %zu bytes, the decomposition of %i volumes takes %zu", bytes.size(), T, expected);
        return false;
    }
    Eigen read;
    read.T = T;
    read.values.resize(t);
    read.vectors.resize(t * t);
    std::memcpy(read.values.data(), bytes.data(), sizeof(double) * t);
    std::memcpy(read.vectors.data(), bytes.data() + sizeof(double) * t, sizeof(double) * t * t);
    // Raw bytes can form NaN or infinity even when the size is right, so each double is tested
    // before e is replaced.
    for (double v : read.values)
        if (!std::isfinite(v)) {
            why = "the file holds values that are not numbers";
            return false;
        }
    for (double v : read.vectors)
        if (!std::isfinite(v)) {
            why = "the file holds values that are not numbers";
            return false;
        }
    e = std::move(read);
    return true;
}

} // namespace ica
