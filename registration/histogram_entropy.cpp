/*
 * Writes the histogram of a volume to a text file and measures how alike two volumes are by
 * signal-to-noise ratio, mean square error and mutual information. histogram builds its lines in
 * memory through histogramLines, which either counts values exactly or spreads them with a
 * B-spline window, and then writes them in one go. histEntropy works on short volumes with exact
 * joint counts, parzenEntropy on float volumes with a windowed joint table. Both put their results
 * into the qParam they were given. Failures are shown as warnings, from the inner cause to the
 * outer one, and return 1.
 */
#include "registration/histogram_entropy.h"
#include "foundation/safe_write.h"

#include "foundation/feedback.h"
#include "registration/bspline.h"

#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <new>
#include <vector>

namespace {

// Threshold for totals and probabilities too small to use in a division or a logarithm.
constexpr double kEpsilon = 1.192092896e-07;

void warn(const char* text)
{
    showWarningMessageBox(QString::fromLatin1(text));
}

// The sum of the values, in their order.
double sumOf(const std::vector<double>& values)
{
    double total = 0.0;
    for (double v : values)
        total += v;
    return total;
}

// True for a total too small to divide by, after the two messages.
bool emptyTotal(double total, const char* empty, const char* unable)
{
    // The square is compared, so totals below about 3.45e-4 in size count as empty. A NaN total
    // fails the comparison and is not reported as empty.
    if (!(total * total < kEpsilon))
        return false;
    warn(empty);
    warn(unable);
    return true;
}

size_t voxelCount(const qParam* q)
{
    // Negative sizes count as 0. Each factor is widened before multiplying, since 2048 * 2048 *
    // 2048 would not fit a 32-bit int.
    return size_t(std::max(q->nx, 0)) * size_t(std::max(q->ny, 0)) * size_t(std::max(q->nz, 0));
}

// Lines of the histogram file, formatted in the C locale whatever the user's locale.
class HistogramLines
{
public:
    void integer(long long v)
    {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        m_text.append(buf, int(r.ptr - buf));
    }
    void real(double v) // printf's %e
    {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6);
        m_text.append(buf, int(r.ptr - buf));
    }
    // Writes index, intensity and value separated by blanks. With integerIntensity, (0, -5, 0.25)
    // becomes "0 -5 2.500000e-01"; otherwise the intensity also gets the exponent form.
    void line(long long index, double intensity, double value, bool integerIntensity = false)
    {
        integer(index);
        m_text.append(' ');
        if (integerIntensity)
            integer((long long)intensity);
        else
            real(intensity);
        m_text.append(' ');
        real(value);
        m_text.append('\n');
    }
    const QByteArray& text() const { return m_text; }

private:
    QByteArray m_text;
};

// Adds weight * beta^n(x - j) to every bin j within the window's reach.
void spread(std::vector<double>& bins, double x, double weight, int n)
{
    // Half the width of a degree n B-spline. For n = 3 and x = 5.3, h is 2 and bins 4 to 7 are
    // touched.
    const double h = 0.5 * double(n + 1);
    const long last = long(bins.size()) - 1;
    // Reach beyond either end is cut off and its weight lost, which is why callers divide by the
    // sum of the bins and not by the voxel count.
    const long lo = std::max(0L, long(std::ceil(x - h))), hi = std::min(long(std::floor(x + h)), last);
    for (long j = lo; j <= hi; ++j)
        bins[size_t(j)] += weight * BsplnWght(n, 0, x - double(j));
}

// Finds the smallest and largest value, passing over NaN. If there is no usable value it returns
// false and leaves lo and hi as they were.
bool floatRange(const float* v, size_t n, double& lo, double& hi)
{
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        const double x = v[i];
        if (!(x == x))
            continue;
        lo = any ? std::min(lo, x) : x;
        hi = any ? std::max(hi, x) : x;
        any = true;
    }
    return any;
}

// The histogram lines; false after the messages of a failure.
bool histogramLines(qParam* q, HistogramLines& out)
{
    // Degree -1 asks for plain counts without a window, degrees 0 to 7 for a Parzen window of that
    // degree. Short volumes (inType 0) start from the grey histogram, float volumes from the
    // voxels themselves.
    const size_t n = voxelCount(q);
    const int degree = q->parzenDegree;
    if (degree == -1) {
        warn("WARNING - Ignoring the width and levels directives");
        if (q->inType == 0) {
            GreyHistogram histogram;
            if (!requestHistogram(q, histogram))
                return false;
            const auto& [h, nbins, min] = histogram;
            // Bins are one grey value apart, so bin k stands for min + k, and its count is divided
            // by the voxel count.
            for (long k = 0; k < nbins; ++k)
                out.line(k, double(min) + double(k), h[size_t(k)] / double(n), true);
            return true;
        }
        // Distinct values in increasing order; values that are no number come last, together.
        std::map<float, double> counts;
        double undefined = 0.0;
        try {
            const float* v = static_cast<const float*>(q->inImage);
            for (size_t i = 0; i < n; ++i) {
                // A NaN compares false with everything and would break the ordering the map relies
                // on, so it is counted separately.
                if (v[i] == v[i])
                    counts[v[i]] += 1.0;
                else
                    undefined += 1.0;
            }
        } catch (const std::bad_alloc&) {
            warn("ERROR - Not enough memory for holding histogram entry");
            warn("ERROR - Unable to get float histogram");
            return false;
        }
        // The total includes the NaN voxels, so the written shares add up to 1 together with the
        // nan line.
        const double total = double(n);
        long index = 0;
        for (const auto& [value, count] : counts)
            out.line(index++, double(value), count / total);
        if (undefined > 0.0)
            out.line(index, std::nan(""), undefined / total);
        return true;
    }
    if (degree < 0 || degree > 7) {
        warn("ERROR - Unknown type of Parzen window");
        return false;
    }
    const unsigned int levels = q->levels;
    // The intensity scale divides by levels - 1, which would be 0 for a single level.
    if (levels < 2) {
        warn("ERROR - A Parzen histogram needs two levels at least");
        return false;
    }
    std::vector<double> bins;
    try {
        bins.assign(levels, 0.0);
    } catch (const std::bad_alloc&) {
        warn("ERROR - Not enough memory for holding output histogram");
        return false;
    }
    const double l1 = double(levels - 1);
    if (q->inType != 0) {
        const float* v = static_cast<const float*>(q->inImage);
        double m = 0.0, mx = 0.0;
        floatRange(v, n, m, mx);
        // A constant volume has no range to scale by, so each level gets the same intensity and an
        // equal share. A volume of NaN alone leaves both limits at 0 and also ends here.
        if (m == mx) {
            for (unsigned int i = 0; i < levels; ++i)
                out.line(i, m, 1.0 / double(levels));
            return true;
        }
        for (size_t i = 0; i < n; ++i)
            if (v[i] == v[i])
                spread(bins, (double(v[i]) - m) * l1 / (mx - m), 1.0, degree);
        const double total = sumOf(bins);
        if (emptyTotal(total, "ERROR - Empty histogram", "ERROR - Unable to perform parzenHistogram"))
            return false;
        for (unsigned int i = 0; i < levels; ++i)
            out.line(i, m + double(i) * (mx - m) / l1, bins[i] / total);
        return true;
    }
    GreyHistogram histogram;
    if (!requestHistogram(q, histogram))
        return false;
    const auto& [h, nbins, min] = histogram;
    // A single grey value would make nbins - 1 zero in the scaling below.
    if (nbins == 1) {
        for (unsigned int i = 0; i < levels; ++i)
            out.line(i, double(min), 1.0 / double(levels));
        return true;
    }
    // Each filled grey bin is spread once with its count as weight, which saves a pass over the
    // voxels.
    for (long k = 0; k < nbins; ++k)
        if (h[size_t(k)] != 0.0)
            spread(bins, l1 * double(k) / double(nbins - 1), h[size_t(k)], degree);
    const double total = sumOf(bins);
    // Grey levels per output bin; the intensity written is the centre of that span. With 256 grey
    // bins from 0 and 64 levels, the width is 4 and the first centre is 1.5, the middle of 0..3.
    const double width = double(nbins) / double(levels);
    for (unsigned int i = 0; i < levels; ++i)
        out.line(i, double(min) - 0.5 + 0.5 * width + double(i) * width, bins[i] / total);
    return true;
}

} // namespace

// Returns 0 once the file is written and 1 after a warning.
int histogram(qParam* q)
{
    if (!q->histogramFileName) {
        warn("ERROR - Unable to open histogram file");
        return 1;
    }
    const QString name = QString::fromLocal8Bit(q->histogramFileName);
    // The failure to report; none where the histogram has reported its own.
    const char* failure = "ERROR - Unable to open histogram file";
    // Before each step can fail, failure names the message that fits, so a save that breaks
    // outside the callback is reported as an open or a close error.
    QString why;
    const bool written = saveFileSafely(
        name,
        [&](QIODevice& file, QString&) {
            const QByteArray heading("index intensity value\n");
            if (file.write(heading) != heading.size()) {
                failure = "ERROR - Unable to write histogram headings";
                return false;
            }
            HistogramLines lines;
            try {
                if (!histogramLines(q, lines)) {
                    // histogramLines has already shown its own messages, so a second one is
                    // suppressed.
                    failure = nullptr;
                    return false;
                }
            } catch (const std::bad_alloc&) {
                failure = "ERROR - Not enough memory for holding histogram";
                return false;
            }
            if (file.write(lines.text()) != lines.text().size()) {
                failure = "ERROR - Unable to write histogram";
                return false;
            }
            failure = "ERROR - Unable to close histogram file";
            return true;
        },
        why);
    if (written)
        return 0;
    if (failure)
        warn(failure);
    return 1; // the old file stays
}

// Compares two short volumes by counts of grey value pairs. Any other input type is refused before
// the volumes are touched.
int histEntropy(qParam* q)
{
    if (q->inType != 0) {
        warn("ERROR - Input has to be of type (short)");
        return 1;
    }
    struct Side {
        short* volume;
        const char* adjust;
        const char* get;
        std::vector<double> h;
        long nbins = 0;
        short min = 0;
    } sides[2] = {{static_cast<short*>(q->inImage), "ERROR - Unable to adjust the number of levels for 1st volume",
                   "ERROR - Unable to get 1st histogram", {}, 0, 0},
                  {static_cast<short*>(q->outImage), "ERROR - Unable to adjust the number of levels for 2nd volume",
                   "ERROR - Unable to get 2nd histogram", {}, 0, 0}};
    for (Side& s : sides) {
        // The copy lets histQuant get the same volume as input and output, with its own label
        // settings, while q keeps the caller's. The histogram must come after it, since the joint
        // table is indexed by the values the volume holds then.
        qParam r = *q;
        r.inImage = r.outImage = s.volume;
        r.outType = 0;
        r.firstLabel = -32768;
        r.labelStep = 1;
        if (histQuant(&r) != 0) {
            warn(s.adjust);
            return 1;
        }
        if (getHistogram(s.h, &s.nbins, &s.min, s.volume, q->nx, q->ny, q->nz) != 0) {
            warn(s.get);
            return 1;
        }
    }
    const Side& a = sides[0];
    const Side& b = sides[1];
    std::vector<double> joint;
    try {
        // One cell per pair of grey values, rows for the second volume and columns for the first.
        joint.assign(size_t(a.nbins) * size_t(b.nbins), 0.0);
    } catch (const std::bad_alloc&) {
        warn("ERROR - Not enough memory for holding crossHistogram");
        return 1;
    }
    const size_t n = voxelCount(q);
    double e = 0.0, d = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const long va = a.volume[i], vb = b.volume[i];
        // The offsets need both histograms' min and nbins to cover all values in the volumes. With
        // 4 columns, offsets 3 in a and 2 in b give cell 2 * 4 + 3 = 11.
        joint[size_t(vb - b.min) * size_t(a.nbins) + size_t(va - a.min)] += 1.0;
        e += double(vb) * double(vb);
        d += double(vb - va) * double(vb - va);
    }
    const double total = double(n);
    double mi = 0.0;
    for (long jb = 0; jb < b.nbins; ++jb)
        for (long ja = 0; ja < a.nbins; ++ja) {
            const double j = joint[size_t(jb) * size_t(a.nbins) + size_t(ja)];
            const double ha = a.h[size_t(ja)], hb = b.h[size_t(jb)];
            // Empty cells contribute nothing, and skipping them avoids the logarithm of 0.
            if (j > 0.0 && ha > 0.0 && hb > 0.0)
                mi += j * std::log(total * j / (ha * hb));
        }
    // The second volume is the signal and the difference the noise: e = 1000 and d = 10 give 20
    // dB. Identical volumes make d zero, and the ratio is then set to 0 instead of dividing by it.
    q->snr = e * d != 0.0 ? 10.0 * std::log10(e / d) : 0.0;
    q->meanSquareError = d / total;
    // mi was summed from counts, so dividing by the voxel count and ln 2 gives bits. Two equal
    // volumes of 8 voxels, half at each of two values, give 2 * 4 * ln 2 / (8 * ln 2) = 1 bit.
    q->mutualInformation = mi / (total * std::log(2.0));
    return 0;
}

// Estimates the joint distribution of two float volumes with a B-spline window on each axis, folds
// the window's overhang back inside, and derives the mutual information from what remains.
int parzenEntropy(qParam* q)
{
    const size_t n = voxelCount(q);
    const float* va = static_cast<const float*>(q->inImage);
    const float* vb = static_cast<const float*>(q->outImage);
    double minA = 0, maxA = 0, minB = 0, maxB = 0;
    // A volume without a usable value or with just one distinct value has no range, and the scales
    // below would divide by 0.
    if (!floatRange(va, n, minA, maxA) || !floatRange(vb, n, minB, maxB) || minA == maxA || minB == maxB) {
        warn("ERROR - At least one of the input volumes is blank");
        return 1;
    }
    const long levels = long(q->levels);
    if (levels < 1) {
        warn("ERROR - At least one level is needed");
        return 1;
    }
    const int degree = q->parzenDegree;
    const double h = 0.5 * double(degree + 1);
    // Whole cells of overhang on each side: 1 for degree 2 (h = 1.5), 2 for degree 3 (h = 2).
    // Cells w to w + levels - 1 form the inner table.
    const long w = long(h + 0.25);
    const long wide = levels + 2 * w;
    const double sa = double(levels - 1) / (maxA - minA), sb = double(levels - 1) / (maxB - minB);
    std::vector<double> table;
    try {
        table.assign(size_t(wide) * size_t(wide), 0.0);
    } catch (const std::bad_alloc&) {
        warn("ERROR - Not enough memory for widening crossHistogram");
        warn("ERROR - Unable to compute the cross-histogram");
        return 1;
    }
    double e = 0.0, d = 0.0;
    // A window of degree n meets at most n + 2 cells, so degree 7 needs 9 of the 16 places. The
    // loops also stop at 16 to stay inside the arrays.
    double wa[16], wb[16];
    for (size_t i = 0; i < n; ++i) {
        const double a = va[i], b = vb[i];
        // A pair counts only if both values are numbers, so the table and the error sums cover the
        // same voxels.
        if (!(a == a) || !(b == b))
            continue;
        const double x = h + sa * (a - minA), y = h + sb * (b - minB);
        const long xa = std::max(0L, long(std::ceil(x - h))), xe = std::min(long(std::floor(x + h)), wide - 1);
        const long ya = std::max(0L, long(std::ceil(y - h))), ye = std::min(long(std::floor(y + h)), wide - 1);
        // The window is a product of one factor per axis, so the weights are worked out once per
        // axis and multiplied below.
        for (long j = xa; j <= xe && j - xa < 16; ++j)
            wa[j - xa] = BsplnWght(degree, 0, x - double(j));
        for (long j = ya; j <= ye && j - ya < 16; ++j)
            wb[j - ya] = BsplnWght(degree, 0, y - double(j));
        for (long jb = ya; jb <= ye && jb - ya < 16; ++jb) {
            double* row = table.data() + size_t(jb) * size_t(wide);
            for (long ja = xa; ja <= xe && ja - xa < 16; ++ja)
                row[ja] += wa[ja - xa] * wb[jb - ya];
        }
        e += b * b;
        d += (b - a) * (b - a);
    }
    const double total = sumOf(table);
    if (emptyTotal(total, "ERROR - Empty cross-histogram", "ERROR - Unable to compute the cross-histogram"))
        return 1;
    // From here on the table holds probabilities; the folding moves them without changing their
    // sum.
    for (double& t : table)
        t /= total;
    // Fold the borders onto the outermost inner cells, rows first, then columns.
    auto cell = [&](long r, long c) -> double& { return table[size_t(r) * size_t(wide) + size_t(c)]; };
    // With 4 levels and w = 2 the table is 8 wide and the inner cells are 2 to 5.
    const long lastInner = wide - 1 - w;
    // Sums cells 0..w of a line into cell w and the last w + 1 into cell wide - 1 - w.
    auto foldLine = [&](auto&& at) {
        double left = 0.0, right = 0.0;
        for (long i = 0; i <= w; ++i) {
            left += at(i);
            at(i) = 0.0;
        }
        // Stored before the right side is read: with a single level both sides end in the same
        // cell, and the second sum must include the first.
        at(w) = left;
        for (long i = lastInner; i < wide; ++i) {
            right += at(i);
            at(i) = 0.0;
        }
        at(lastInner) = right;
    };
    for (long r = 0; r < wide; ++r)
        foldLine([&](long c) -> double& { return cell(r, c); });
    // The row pass has emptied the outer columns, so only the inner ones are left to fold.
    for (long c = w; c <= lastInner; ++c)
        foldLine([&](long r) -> double& { return cell(r, c); });
    std::vector<double> pa, pb;
    try {
        pa.assign(size_t(levels), 0.0);
    } catch (const std::bad_alloc&) {
        warn("ERROR - Not enough memory for holding output histogram1");
        return 1;
    }
    try {
        pb.assign(size_t(levels), 0.0);
    } catch (const std::bad_alloc&) {
        warn("ERROR - Not enough memory for holding output histogram2");
        return 1;
    }
    // The two marginals come from the folded inner table, so they agree with the joint
    // probabilities used below.
    for (long jb = 0; jb < levels; ++jb)
        for (long ja = 0; ja < levels; ++ja) {
            const double p = cell(w + jb, w + ja);
            pa[size_t(ja)] += p;
            pb[size_t(jb)] += p;
        }
    double mi = 0.0;
    for (long jb = 0; jb < levels; ++jb)
        for (long ja = 0; ja < levels; ++ja) {
            const double p = cell(w + jb, w + ja);
            // Cells or marginals at or below the threshold are left out, which keeps the quotient
            // and the logarithm finite.
            if (p > kEpsilon && pa[size_t(ja)] > kEpsilon && pb[size_t(jb)] > kEpsilon)
                mi += p * std::log(p / (pa[size_t(ja)] * pb[size_t(jb)]));
        }
    q->snr = e * d != 0.0 ? 10.0 * std::log10(e / d) : 0.0;
    q->meanSquareError = d / double(n);
    // The table is already normalised, so unlike in histEntropy only the change from natural
    // logarithm to bits remains.
    q->mutualInformation = mi / std::log(2.0);
    return 0;
}
