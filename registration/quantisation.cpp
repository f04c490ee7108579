/*
 * Replaces the grey values of a volume by fewer or remapped ones and measures the error this
 * causes. For 16-bit input, histQuant, sliceQuant and thrQuant count the histogram through
 * requestHistogram, then overwrite those same counts bin by bin with output values and pass the
 * buffer as a look-up table to buildOutput. Anything that needs the counts must therefore run
 * before the table is filled. The error is computed from the input before the first output voxel
 * is written, which is what lets a 16-bit output share the input's memory. Float input to thrQuant
 * and the bins of quantizeFromBins are handled voxel by voxel, without a histogram.
 */
#include "registration/quantisation.h"

#include "foundation/feedback.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

void warn(const char* text)
{
    showWarningMessageBox(QString::fromLatin1(text));
}

size_t voxelCount(int nx, int ny, int nz)
{
    // Negative sizes count as 0, and the product is formed in size_t so that large volumes do not
    // overflow int.
    return size_t(std::max(nx, 0)) * size_t(std::max(ny, 0)) * size_t(std::max(nz, 0));
}

short roundedShort(double v)
{
    // Halves round upwards: 2.5 gives 3 and -2.5 gives -2. NaN becomes 0, and the clamp comes
    // before the cast because converting an out-of-range double to short is undefined.
    const double r = std::floor(v + 0.5);
    if (!(r == r))
        return 0;
    return short(std::clamp(r, -32768.0, 32767.0));
}

double snrOf(double signal, double noise)
{
    // A ratio of 100 gives 20 dB. The result is also 0 when the noise is zero, so an exact
    // reproduction reads as 0 dB, not as infinity.
    return (signal != 0.0 && noise != 0.0) ? 10.0 * std::log10(signal / noise) : 0.0;
}

// Builds the output of a 16-bit input from its table; a failure adds the
// message of the output's type.
int buildOutput(qParam* q, std::vector<double>& table, short min, long nbins,
                const char* floatFailed = "ERROR - Unable to build (float) output image",
                const char* shortFailed = "ERROR - Unable to build (short) output image")
{
    const short* in = static_cast<const short*>(q->inImage);
    double mse = 0.0, snr = 0.0;
    // Any nonzero outType takes the float route, which keeps fractional table values; the short
    // route rounds them.
    if (q->outType != 0) {
        if (buildFloatImage(in, &mse, &snr, q->nx, q->ny, q->nz, static_cast<float*>(q->outImage), table.data(),
                            min) != 0) {
            warn(floatFailed);
            return 1;
        }
    } else if (buildShortImage(in, &mse, &snr, q->nx, q->ny, q->nz, static_cast<short*>(q->outImage), table.data(),
                               min, nbins) != 0) {
        warn(shortFailed);
        return 1;
    }
    // Reached only on success; after a failure the request keeps its former error figures.
    q->meanSquareError = mse;
    q->snr = snr;
    return 0;
}

// computeHistSnr, a failure told by its message; false then.
bool histSnrOrWarn(const short* volume, const double* table, double* meanSquareError, double* snr, int nx, int ny,
                   int nz)
{
    if (computeHistSnr(volume, table, meanSquareError, snr, nx, ny, nz) == 0)
        return true;
    warn("ERROR - Unable to compute signal to noise ratio");
    return false;
}

} // namespace

bool requestHistogram(const qParam* q, GreyHistogram& histogram)
{
    if (getHistogram(histogram.counts, &histogram.nbins, &histogram.min, static_cast<const short*>(q->inImage), q->nx,
                     q->ny, q->nz) != 0) {
        warn("ERROR - Unable to get histogram");
        return false;
    }
    return true;
}

int getHistogram(std::vector<double>& histogram, long* nbins, short* min, const short* volume, int nx, int ny,
                 int nz)
{
    const size_t n = voxelCount(nx, ny, nz);
    // Must come first, since the minimum and maximum start from voxel 0.
    if (n == 0) {
        warn("ERROR - Histogram is empty");
        return 1;
    }
    short lo = volume[0], hi = volume[0];
    for (size_t i = 1; i < n; ++i) {
        lo = std::min(lo, volume[i]);
        hi = std::max(hi, volume[i]);
    }
    // At most 65535 bins are allowed, so a volume that holds both -32768 and 32767 is refused.
    if (long(hi) - long(lo) > 65534) {
        warn("ERROR - Too many levels");
        return 1;
    }
    try {
        histogram.assign(size_t(long(hi) - long(lo) + 1), 0.0);
    } catch (const std::bad_alloc&) {
        warn("ERROR - Not enough memory for holding histogram");
        return 1;
    }
    for (size_t i = 0; i < n; ++i)
        histogram[size_t(volume[i] - lo)] += 1.0;
    *nbins = long(histogram.size());
    *min = lo;
    return 0;
}

int equalizeHist(const double* histogram, double* thresholds, long nbins, unsigned int levels)
{
    std::vector<double> c;
    try {
        c.resize(size_t(nbins));
    } catch (const std::bad_alloc&) {
        warn("ERROR - Not enough memory for holding image repartition");
        return 1;
    }
    double sum = 0.0;
    // c[k] is the number of voxels in bins 0 to k.
    for (long k = 0; k < nbins; ++k)
        c[size_t(k)] = sum += histogram[k];
    const double total = nbins > 0 ? c[size_t(nbins - 1)] : 0.0;
    if (total * total == 0.0) {
        warn("ERROR - Histogram is empty");
        return 1;
    }
    long k = 0;
    // The targets ascend, so k carries on from the previous level. It stops at the first bin whose
    // cumulative count exceeds t, which means that bin is not empty and the division below has a
    // nonzero divisor.
    for (unsigned int i = 1; i < levels; ++i) {
        const double t = double(i) * total / double(levels);
        while (k < nbins - 1 && !(t < c[size_t(k)]))
            ++k;
        const double before = k > 0 ? c[size_t(k - 1)] : 0.0;
        // Interpolates inside bin k as if its voxels were spread evenly. For counts {1, 3} and 2
        // levels, t is 2 and k is 1, giving 0.5 + (2 - 1) / 3 = 0.833.
        thresholds[i - 1] = (double(k) - 0.5) + (t - before) / histogram[k];
    }
    // The last threshold is the upper edge of the last bin, so the classes cover the whole
    // histogram. levels must be at least 1 here.
    thresholds[levels - 1] = double(nbins) - 0.5;
    return 0;
}

void threshToKern(const double* histogram, const double* thresholds, unsigned int levels, double* kernels)
{
    // The first class starts at the lower edge of bin 0. Thresholds must ascend and not exceed
    // nbins - 0.5, or the loop reads past the histogram.
    double a = -0.5;
    long k = 0;
    for (unsigned int i = 0; i < levels; ++i) {
        const double b = thresholds[i];
        k = std::max(k, long(std::floor(a + 0.5)));
        double mass = 0.0, moment = 0.0;
        long j = k;
        for (; double(j) - 0.5 < b; ++j) {
            // A bin cut by a threshold is shared between both classes in proportion to the
            // overlap.
            const double lo = std::max(a, double(j) - 0.5), hi = std::min(b, double(j) + 0.5);
            if (hi > lo) {
                mass += histogram[j] * (hi - lo);
                // Integral of position times density over the overlap. With counts {1, 3} and a
                // first threshold of 0.833, the mass is 1 + 1 and the moment 0 + 0.667, so the
                // kernel is 0.333.
                moment += histogram[j] * 0.5 * (hi * hi - lo * lo);
            }
            // Leaves j on the bin that holds b, because the next class may still need the rest of
            // it.
            if (double(j) + 0.5 >= b)
                break;
        }
        k = j;
        // A class without voxels gets the middle of its interval, which avoids dividing by zero.
        kernels[i] = mass == 0.0 ? 0.5 * (a + b) : moment / mass;
        a = b;
    }
}

void rampHistogram(double* table, long nbins, unsigned int levels, short first, short last)
{
    const double span = double(last) - double(first);
    for (long k = 0; k < nbins; ++k) {
        // r is the nearest class index. With 256 bins, 4 levels and a range of 0 to 255, bin 100
        // gives floor(1.18 + 0.5) = 1 and so the value 85.
        const double r = std::floor(double(levels - 1) * double(k) / double(nbins - 1) + 0.5);
        table[k] = double(first) + r * span / double(levels - 1);
    }
}

void setLookUpTable(double* table, const double* kernels, short first, long nbins, unsigned int levels, bool labels,
                    short step)
{
    // cls only moves forward over the bins, which relies on ascending kernels.
    unsigned int cls = 0;
    for (long k = 0; k < nbins; ++k) {
        // The first boundary above the bin closes its class; a bin on a boundary joins the upper class.
        while (cls + 1 < levels && !(0.5 * (kernels[cls] + kernels[cls + 1]) > double(k)))
            ++cls;
        // first has two meanings: callers pass the first label for labels, and the minimum grey
        // level for grey values, since kernels are bin positions counted from that minimum.
        table[k] = labels ? double(first) + double(step) * double(cls) : double(first) + kernels[cls];
    }
}

int computeHistSnr(const short* volume, const double* table, double* meanSquareError, double* snr, int nx, int ny,
                   int nz)
{
    std::vector<double> h;
    long nbins = 0;
    short min = 0;
    // The counts are taken again from the volume because the caller's table has already replaced
    // them. The volume must still be the unmodified input, so that bin k matches table[k].
    if (getHistogram(h, &nbins, &min, volume, nx, ny, nz) != 0) {
        warn("ERROR - Unable to get histogram");
        return 1;
    }
    double e = 0.0, d = 0.0, n = 0.0;
    for (long k = 0; k < nbins; ++k) {
        const double v = double(min) + double(k), diff = v - table[k];
        // Each bin is weighted by its count, which gives the same sums as a loop over all voxels.
        e += h[size_t(k)] * v * v;
        d += h[size_t(k)] * diff * diff;
        n += h[size_t(k)];
    }
    *snr = snrOf(e, d);
    *meanSquareError = n != 0.0 ? d / n : 0.0;
    return 0;
}

int buildFloatImage(const short* volume, double* meanSquareError, double* snr, int nx, int ny, int nz,
                    float* output, const double* table, short min)
{
    if (!histSnrOrWarn(volume, table, meanSquareError, snr, nx, ny, nz))
        return 1;
    const size_t n = voxelCount(nx, ny, nz);
    for (size_t i = 0; i < n; ++i)
        output[i] = float(table[volume[i] - min]);
    return 0;
}

int buildShortImage(const short* volume, double* meanSquareError, double* snr, int nx, int ny, int nz,
                    short* output, double* table, short min, long nbins)
{
    // Rounded before the error is measured, so the sums compare against whole numbers: an entry of
    // 2.5 counts as 3.
    for (long k = 0; k < nbins; ++k)
        table[k] = std::floor(table[k] + 0.5);
    // Has to run before the loop below, which may overwrite the volume when output is the same
    // memory.
    if (!histSnrOrWarn(volume, table, meanSquareError, snr, nx, ny, nz))
        return 1;
    const size_t n = voxelCount(nx, ny, nz);
    for (size_t i = 0; i < n; ++i)
        output[i] = roundedShort(table[volume[i] - min]);
    return 0;
}

int histQuant(qParam* q)
{
    if (q->inType != 0) {
        warn("ERROR - Input has to be of type (short)");
        return 1;
    }
    // Float output is accepted only with class grey values, not with labels.
    if (q->outType != 0 && q->labelTag != 3) {
        warn("ERROR - Inconsistent parameters");
        return 1;
    }
    if (q->levels < 1) {
        warn("ERROR - At least one level is needed");
        return 1;
    }
    GreyHistogram histogram;
    if (!requestHistogram(q, histogram))
        return 1;
    auto& [h, nbins, min] = histogram;
    const unsigned int levels = q->levels;
    const bool greyValues = q->outType != 0 || q->labelTag == 3;
    if (q->mode == 0) {
        // Ends of the output ramp: the volume's own grey range, or the first and last label
        // further down.
        short first = min, last = short(long(min) + nbins - 1);
        if (!greyValues) {
            if (q->labelTag != 4) {
                warn("ERROR - Unknown label tag");
                return 1;
            }
            // The highest label is worked out in long so that an overflow of short shows: first
            // label 0, step 200 and 200 levels give 39800, which is refused.
            const long top = long(q->firstLabel) + long(q->labelStep) * (long(levels) - 1);
            if (top < -32768 || top > 32767) {
                warn("ERROR - Too large label step or too many levels");
                return 1;
            }
            first = q->firstLabel;
            last = short(top);
        }
        // rampHistogram divides by levels - 1 and nbins - 1.
        if (levels < 2 || nbins < 2) {
            warn("ERROR - Uniform quantization needs two levels and two grey levels at least");
            return 1;
        }
        rampHistogram(h.data(), nbins, levels, first, last);
        return buildOutput(q, h, min, nbins);
    }
    if (q->mode != 1 && q->mode != 2) {
        warn("ERROR - Unknown mode tag");
        return 1;
    }
    if (!greyValues && q->labelTag != 4) {
        warn("ERROR - Unknown label tag");
        return 1;
    }
    // Chosen in advance, as it is the closing message after several different failures below.
    const char* unable = q->mode == 1 ? "ERROR - Unable to find kernels for histogram equalization"
                                      : "ERROR - Unable to find kernels for histogram posterization";
    std::vector<double> kernels, thresholds, previous;
    try {
        kernels.resize(levels);
    } catch (const std::bad_alloc&) {
        warn("ERROR - Not enough memory for holding kernels");
        return 1;
    }
    try {
        thresholds.resize(levels);
    } catch (const std::bad_alloc&) {
        warn("ERROR - Not enough memory for holding thresholds");
        warn(unable);
        return 1;
    }
    if (equalizeHist(h.data(), thresholds.data(), nbins, levels) != 0) {
        warn("ERROR - Unable to equalize histogram");
        warn(unable);
        return 1;
    }
    if (q->mode == 2) {
        try {
            previous = thresholds;
        } catch (const std::bad_alloc&) {
            warn("ERROR - Not enough memory for convergence criterion");
            warn("ERROR - Unable to converge");
            warn(unable);
            return 1;
        }
        double criterion = 0.0;
        // Alternates between class centroids and the midpoints separating them until the
        // thresholds settle.
        do {
            threshToKern(h.data(), thresholds.data(), levels, kernels.data());
            // The last threshold is left at nbins - 0.5. That keeps the top class open to the last
            // bin and keeps size above zero for the division below.
            for (unsigned int i = 0; i + 1 < levels; ++i)
                thresholds[i] = 0.5 * (kernels[i] + kernels[i + 1]);
            double change = 0.0, size = 0.0;
            for (unsigned int i = 0; i < levels; ++i) {
                const double d = thresholds[i] - previous[i];
                change += d * d;
                size += previous[i] * previous[i];
                previous[i] = thresholds[i];
            }
            // Relative squared change of the thresholds. For counts {1, 3} and 2 levels the first
            // round moves 0.833 to 0.75, giving 0.00694 / 2.944 = 0.0024.
            criterion = change / size;
        } while (criterion > q->epsilon);
    }
    // Mode 1 gets its kernels only here. In mode 2 the thresholds have moved since the last
    // centroids were taken, so they are computed again. The counts are still needed, hence before
    // the table is filled.
    threshToKern(h.data(), thresholds.data(), levels, kernels.data());
    if (greyValues)
        setLookUpTable(h.data(), kernels.data(), min, nbins, levels, false, 0);
    else
        setLookUpTable(h.data(), kernels.data(), q->firstLabel, nbins, levels, true, q->labelStep);
    return buildOutput(q, h, min, nbins);
}

int sliceQuant(qParam* q)
{
    if (q->inType != 0) {
        warn("ERROR - Input has to be of type (short)");
        return 1;
    }
    if (q->imin > q->iMax) {
        warn("ERROR - Parameter imin should not exceed iMax");
        return 1;
    }
    // A single-level input window has no slope, so it is accepted only with a single output value.
    if (q->imin == q->iMax && q->omin != q->oMax) {
        warn("ERROR - Conflicting pair (omin, oMax)");
        return 1;
    }
    GreyHistogram histogram;
    if (!requestHistogram(q, histogram))
        return 1;
    auto& [h, nbins, min] = histogram;
    // Both window ends belong to the ramp. Mapping 100..200 to 0..225 turns grey 150 into 112.5,
    // which a 16-bit output stores as 113; an equal imin and iMax take their own branch to avoid
    // dividing by zero.
    for (long k = 0; k < nbins; ++k) {
        const double g = double(min) + double(k);
        if (g < q->imin)
            h[size_t(k)] = q->belowValue;
        else if (g > q->iMax)
            h[size_t(k)] = q->aboveValue;
        else if (q->imin == q->iMax)
            h[size_t(k)] = q->omin;
        else
            h[size_t(k)] = double(q->omin) + (double(q->oMax) - double(q->omin)) * (g - q->imin) /
                                                  (double(q->iMax) - double(q->imin));
    }
    return buildOutput(q, h, min, nbins);
}

int thrQuant(qParam* q)
{
    const size_t n = voxelCount(q->nx, q->ny, q->nz);
    // Float voxels cannot index a histogram, so they are thresholded and their error summed in one
    // pass. An empty volume succeeds here, whereas the 16-bit path fails on it.
    if (q->inType != 0) {
        const float* in = static_cast<const float*>(q->inImage);
        double above = q->aboveValue, below = q->belowValue;
        // Rounded up front so that the noise sum uses the values actually stored.
        if (q->outType == 0) {
            above = roundedShort(above);
            below = roundedShort(below);
        }
        double signal = 0.0, noise = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double x = in[i];
            // A voxel equal to the threshold goes below; a NaN voxel fails the comparison and goes
            // above.
            const double v = x <= q->threshold ? below : above;
            if (q->outType == 0)
                static_cast<short*>(q->outImage)[i] = short(v);
            else
                static_cast<float*>(q->outImage)[i] = float(v);
            signal += x * x;
            noise += (x - v) * (x - v);
        }
        q->snr = snrOf(signal, noise);
        q->meanSquareError = n ? noise / double(n) : 0.0;
        return 0;
    }
    GreyHistogram histogram;
    if (!requestHistogram(q, histogram))
        return 1;
    auto& [h, nbins, min] = histogram;
    // The 16-bit path compares against the rounded threshold: 99.5 becomes 100, so grey level 100
    // still gets belowValue.
    const double cut = std::floor(double(q->threshold) + 0.5);
    for (long k = 0; k < nbins; ++k)
        h[size_t(k)] = double(min) + double(k) > cut ? q->aboveValue : q->belowValue;
    return buildOutput(q, h, min, nbins, "ERROR - Unable to build output (float) image",
                       "ERROR - Unable to build output (short) image");
}

void quantizeFromBins(const float* volume, const float* values, short* output, int nx, int ny, int nz, int n)
{
    const size_t count = voxelCount(nx, ny, nz);
    for (size_t i = 0; i < count; ++i) {
        const float x = volume[i];
        const long k = long(std::lower_bound(values, values + n, x) - values); // first with x <= w[k]
        // Steps back when x lies under the midpoint of its two neighbours. For values {10, 20}, 14
        // gives 30 > 28 and index 0, 15 is a tie and stays at 1, and 25 keeps k = n = 2. The
        // values must ascend for the search to work.
        if (k > 0 && k < n && double(values[k]) + double(values[k - 1]) > 2.0 * double(x))
            output[i] = short(k - 1);
        else
            output[i] = short(k);
    }
}
