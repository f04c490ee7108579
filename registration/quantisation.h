#pragma once
// Grey-level quantisation of 16-bit volumes through their histogram: count the
// grey levels, derive one value per grey level (a look-up table) and write
// every voxel's table value, with the mean squared error and the
// signal-to-noise ratio of the result. Histogram bin k is grey level min + k
// and spans [k - 0.5, k + 0.5] in bin coordinates; thresholds and class
// representatives (kernels) are positions in bin coordinates. Every routine
// returns 0 on success and 1 after its warning boxes.
//
//   qParam q; q.inImage = q.outImage = vol; q.mode = 2; q.labelTag = 4; q.levels = 2;
//   q.epsilon = 1.192092896e-07; q.nx = nx; q.ny = ny; q.nz = nz;
//   histQuant(&q);   // vol now holds 0 for the darker class, 1 for the brighter

#include <vector>

struct qParam {
    void* inImage = nullptr;      // 16-bit (inType 0) or float
    void* outImage = nullptr;     // 16-bit (outType 0, may be inImage) or float
    const char* histogramFileName = nullptr;
    int mode = 0;                 // 0 uniform, 1 equalisation, 2 posterisation
    int labelTag = 3;             // 3 class grey values, 4 class labels
    double mutualInformation = 0; // bits, written by the entropy routines
    double meanSquareError = 0;   // written
    double snr = 0;               // dB, written
    double epsilon = 0;           // posterisation tolerance
    float threshold = 0;
    float aboveValue = 0;
    float belowValue = 0;
    float omin = 0;
    float oMax = 0;
    int inType = 0;               // 0 16-bit, else float
    int outType = 0;              // 0 16-bit, else float
    int nx = 0, ny = 0, nz = 0;
    int parzenDegree = -1;        // -1 none, 0..7 B-spline degree
    short imin = 0, iMax = 0;
    short firstLabel = 0;
    short labelStep = 1;
    unsigned int levels = 0;
};

// Counts of every grey level from the minimum to the maximum.
int getHistogram(std::vector<double>& histogram, long* nbins, short* min, const short* volume, int nx, int ny,
                 int nz);
// A 16-bit input's histogram: counts[k] voxels of grey level min + k, nbins levels.
struct GreyHistogram
{
    std::vector<double> counts;
    long nbins = 0;
    short min = 0;
};
// getHistogram of the request's 16-bit input; false after "ERROR - Unable to get histogram".
bool requestHistogram(const qParam* q, GreyHistogram& histogram);
// Thresholds where the cumulative counts reach i / levels of the total.
int equalizeHist(const double* histogram, double* thresholds, long nbins, unsigned int levels);
// Centroid of the piecewise constant density between neighbouring thresholds.
void threshToKern(const double* histogram, const double* thresholds, unsigned int levels, double* kernels);
// Nearest of `levels` evenly spaced values from first to last (levels, nbins >= 2).
void rampHistogram(double* table, long nbins, unsigned int levels, short first, short last);
// Class of every bin by the midpoints of the kernels: first + step * class, or first + kernel.
void setLookUpTable(double* table, const double* kernels, short first, long nbins, unsigned int levels, bool labels,
                    short step);
int computeHistSnr(const short* volume, const double* table, double* meanSquareError, double* snr, int nx, int ny,
                   int nz);
int buildFloatImage(const short* volume, double* meanSquareError, double* snr, int nx, int ny, int nz,
                    float* output, const double* table, short min);
// Rounds the table in place (floor(x + 0.5)) before use.
int buildShortImage(const short* volume, double* meanSquareError, double* snr, int nx, int ny, int nz,
                    short* output, double* table, short min, long nbins);
int histQuant(qParam* q);
int sliceQuant(qParam* q);
int thrQuant(qParam* q);
// Index of the nearest of n ascending values (ties join the upper), n above them all.
void quantizeFromBins(const float* volume, const float* values, short* output, int nx, int ny, int nz, int n);
