// The document's intensity histograms: marked voxels, cubes and axial planes,
// their plots and the grey/white-matter statistics.
#include "anatomy/segmentation/document_views.h"
#include "anatomy/segmentation/intensity_histograms.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_hooks.h"
#include "foundation/feedback.h"
#include "preprocessing/curve_sink.h"

#include <algorithm>
#include <new>

namespace {

// Holds the layout shared by the histogram plots. Callers add the curves and override single
// fields, such as the size, the placement or the axis label, before the plot is made.
CurvePlotRequest histogramPlotRequest(const QString& title, int points)
{
    CurvePlotRequest r;
    r.title = title;
    r.points = points;
    r.xAxisLabel = QStringLiteral("Intensity");
    r.xAxisSepSteps = 25;
    r.width = 550;
    r.height = 250;
    r.placement = CurvePlotRequest::Placement::BottomLeft;
    return r;
}

// Index 2 with the description Smoothed gives "Curve 2: Smoothed". An empty description leaves
// just the numbered prefix.
CurveSpec curve(int index, const QString& description, int r, int g, int b)
{
    return {QStringLiteral("Curve %1: ").arg(index) + description, r, g, b};
}

// Shows the plot with the curves' values.
std::shared_ptr<CurvePlot> showPlot(const CurvePlotRequest& r, const std::vector<const int*>& curves)
{
    std::shared_ptr<CurvePlot> plot = newCurvePlot(r);
    // Plotting is optional: a null plot is passed back, so callers that keep the pointer must test
    // it before use.
    if (!plot)
        return plot;
    // Every array in curves must hold at least r.points values, and its position must match that
    // of its entry in r.curves. The values are copied as floats here, so the arrays may go once
    // the function returns.
    for (size_t c = 0; c < curves.size(); ++c)
        for (int p = 0; p < r.points; ++p)
            plot->setValue(int(c), p, float(curves[c][p]));
    plot->refresh();
    return plot;
}

// Axial-plane curves from blue (first) to red (last); one curve is blue.
CurveSpec planeCurve(int k, int n, int plane)
{
    // With n = 10 the first curve gets red 0 and blue 255, k = 3 gets 85 and 170, and the last
    // gets 255 and 0. The test for n > 1 avoids dividing by zero for a single curve.
    const int red = n > 1 ? k * 255 / (n - 1) : 0;
    const int blue = n > 1 ? (n - 1 - k) * 255 / (n - 1) : 255;
    return curve(k + 1, QStringLiteral("Axial slice at Z = %1").arg(plane), red, 0, blue);
}

} // namespace

// The output arrays are filled last, so after any early return they keep what the caller put
// there. The parameter showPlot hides the function of that name, which is why the call below is
// written with leading colons.
void CerebrixZnDoc::computeIntensityHistogramm(int label, const QString& fileName, int* rawOut, int* smoothedOut,
                                               bool showPlot)
{
    const VolumeU8 v = anatomicalVolume(*this);
    if (!v.valid())
        return;
    std::vector<unsigned char> intensities;
    int dx = -1, dy = -1, dz = -1, ox = 0, oy = 0, oz = 0;
    try {
        if (!readVMR(fileName, intensities, dx, dy, dz, ox, oy, oz) || intensities.size() < v.voxels())
            return;   // the reader said why; nothing is counted from the marks
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return;
    }
    // A negative label asks for the current segmentation colour. It stays negative when no hook is
    // installed or the hook itself answers with a negative number; a label of 0 or more is used as
    // passed.
    if (label < 0 && g_DocumentHooks.segmentationColourValue) {
        const int toolsValue = g_DocumentHooks.segmentationColourValue();
        if (toolsValue >= 0)
            label = std::clamp(toolsValue, 0, 255);
    }
    int raw[kHistogramBins], smoothed[kHistogramBins];
    // The call fills raw and also returns the number of voxels counted, which must reach 100
    // before anything is plotted or handed out.
    if (markedVoxelHistogram(v.data, intensities.data(), v.voxels(), label, raw) < 100) {
        showWarningMessageBox(QStringLiteral("ERROR: Not enough marked voxels found (minimum = 100). Current "
                                             "segmentation color value = %1.")
                                  .arg(label));
        return;
    }
    // smoothHistogram works in place, so it gets a copy and raw stays available for the first
    // curve and for rawOut.
    std::copy_n(raw, kHistogramBins, smoothed);
    smoothHistogram(smoothed, kHistogramBins);
    if (showPlot) {
        CurvePlotRequest r = histogramPlotRequest(
            QStringLiteral("Intensity histogramm for marked voxels (value = %1)").arg(label), kHistogramBins);
        r.placement = CurvePlotRequest::Placement::Default;
        r.width = r.height = 600;
        r.curves = {curve(1, QStringLiteral("Unsmoothed"), 0, 255, 255), curve(2, QStringLiteral("Smoothed"), 255, 255, 0)};
        ::showPlot(r, {raw, smoothed});
    }
    // Either output pointer may be null when the caller does not want that histogram.
    if (rawOut)
        std::copy_n(raw, kHistogramBins, rawOut);
    if (smoothedOut)
        std::copy_n(smoothed, kHistogramBins, smoothedOut);
}

// histogram must hold at least bins values. The plot is returned so that the caller can close it
// later, as the tissue segmentation does, and it may be null.
std::shared_ptr<CurvePlot> CerebrixZnDoc::showHistogram(int bins, const int* histogram, const QString& title)
{
    CurvePlotRequest r = histogramPlotRequest(title.isEmpty() ? QStringLiteral("Intensity histogram") : title, bins);
    r.curves = {curve(1, QString(), 100, 100, 255)};
    return showPlot(r, {histogram});
}

void CerebrixZnDoc::computeIntensityHistogrammInCubes(int edge, int histograms, int binsToClear, int** set)
{
    // The rows are cleared before the volume is tested, so they hold zeros even when there is
    // nothing to count.
    for (int h = 0; h < histograms; ++h)
        std::fill_n(set[h], binsToClear, 0);
    const VolumeU8 v = anatomicalVolume(*this);
    if (!v.valid())
        return;
    int nx = 0, ny = 0, nz = 0;
    const std::vector<int> cubes = cubeHistograms(v, edge, nx, ny, nz);
    // With 100 rows and 4 x 5 x 6 = 120 cubes, the first 100 cubes are copied. With more rows than
    // cubes, the surplus rows keep their zeros. Each row that is copied to needs room for
    // kHistogramBins values, whatever binsToClear is.
    const int n = std::min(histograms, nx * ny * nz);
    for (int h = 0; h < n; ++h)
        std::copy_n(cubes.data() + size_t(h) * kHistogramBins, kHistogramBins, set[h]);
}

void CerebrixZnDoc::computeIntensityHistogrammInAxialSlices()
{
    const VolumeU8 v = anatomicalVolume(*this);
    // The first curve is taken from plane 5, which exists from a dimY of 6 upwards.
    if (!v.valid() || v.dimY < 6)
        return;
    const std::vector<int> set = axialPlaneHistograms(v, 0, v.dimY - 1, 0, v.dimX - 1, 0, v.dimZ - 1);
    // A dimY of 256 gives 25 curves, from plane 5 to plane 245. Below 10 the division gives 0, and
    // the maximum still leaves one curve, from plane 5.
    const int n = std::max(v.dimY / 10, 1);
    CurvePlotRequest r = histogramPlotRequest(QStringLiteral("Smoothed intensity histograms (10 axial slices)"),
                                              kHistogramBins);
    r.smoothedHistogramPlot = true;
    // These pointers lead into set, which therefore must outlive the showPlot call.
    std::vector<const int*> curves;
    for (int k = 0; k < n; ++k) {
        r.curves.push_back(planeCurve(k, n, 10 * k + 5));
        curves.push_back(set.data() + size_t(10 * k + 5) * kHistogramBins);
    }
    showPlot(r, curves);
}

bool CerebrixZnDoc::computeIntensityHistogrammInAxialTALSlices()
{
    const VolumeU8 v = anatomicalVolume(*this);
    const TalairachLandmarks& lm = landmarks();
    // The upper landmark itself is excluded. With dimX 256, a talPP.x of 200 gives x1 = 199, and
    // one of 300 is first limited to 255 and then gives 254.
    const int x0 = std::max(lm.talAP.x, 0), x1 = std::min(lm.talPP.x, v.dimX - 1) - 1;
    const int z0 = std::max(lm.talRP.z, 0), z1 = std::min(lm.talLP.z, v.dimZ - 1) - 1;
    // The last plane counted is 54 + 117 - 1 = 170, hence the minimum of 171 planes. Landmarks in
    // the wrong order show up as an empty x or z range.
    if (!v.valid() || v.dimY < 171 || x0 > x1 || z0 > z1) {
        showWarningMessageBox(QStringLiteral("ERROR: The volume does not hold the Talairach brain box (axial planes "
                                             "54 to 170 between the landmarks AP, PP, RP and LP)."));
        return false;
    }
    constexpr int kPlanes = 117;
    // Row 0 of the result belongs to plane 54, so indices into set are relative while the curve
    // names below add 54.
    const std::vector<int> set = axialPlaneHistograms(v, 54, 54 + kPlanes - 1, x0, x1, z0, z1);
    CurvePlotRequest r = histogramPlotRequest(QStringLiteral("Smoothed intensity histograms (10 axial slices)"),
                                              kHistogramBins);
    r.smoothedHistogramPlot = true;
    std::vector<const int*> curves;
    // The curves are 11 planes apart. The last one, k = 9, uses row 104, which is plane 158 and
    // still inside the 117 rows.
    for (int k = 0; k < 10; ++k) {
        r.curves.push_back(planeCurve(k, 10, 54 + 11 * k + 5));
        curves.push_back(set.data() + size_t(11 * k + 5) * kHistogramBins);
    }
    showPlot(r, curves);
    std::vector<int*> rows;
    // The peak search takes a table of row pointers, so the contiguous set gets one pointer per
    // plane.
    for (int j = 0; j < kPlanes; ++j)
        rows.push_back(const_cast<int*>(set.data()) + size_t(j) * kHistogramBins);
    int white[kPlanes], grey[kPlanes];
    // This call does more than fill the two arrays: when it succeeds it also replaces the
    // document's grey and white matter statistics.
    findGreyAndWhiteMatterPeaksInSetOfHistograms(kHistogramBins, kPlanes, rows.data(), white, grey);
    CurvePlotRequest peaks = histogramPlotRequest(QStringLiteral("Grey and white matter peaks across axial slices"),
                                                  kPlanes);
    peaks.xAxisLabel = QStringLiteral("Axial slices (top to bottom)");
    peaks.xAxisSepSteps = 20;
    peaks.placement = CurvePlotRequest::Placement::BesideBottomLeft;
    peaks.curves = {curve(1, QStringLiteral("Grey matter peaks"), 255, 0, 0),
                    curve(2, QStringLiteral("White matter peaks"), 0, 0, 255)};
    // The arrays follow the order of peaks.curves, grey first, although the search lists white
    // first.
    showPlot(peaks, {grey, white});
    // True means that the planes were counted and plotted. It does not depend on whether the
    // search found peaks.
    return true;
}

void CerebrixZnDoc::findGreyAndWhiteMatterPeaksInSetOfHistograms(int bins, int histograms, int** set,
                                                                 int* whitePeaks, int* greyPeaks)
{
    const GreyWhiteStatistics st = greyAndWhiteMatterPeaks(bins, histograms, set, whitePeaks, greyPeaks);
    // Each warning counted by the search brings up its own message box.
    for (int i = 0; i < st.gapWarnings; ++i)
        showInfoMessageBox(QStringLiteral("WARNING: Too many gaps in intensity normalisation parameter list"));
    // Both the peaks and the cut are required, so the four statistics below are replaced together
    // or not at all.
    if (!st.peaksFound || !st.cutFound) {
        showInfoMessageBox(QStringLiteral("No grey and white matter peaks found in the histograms; the grey/white "
                                          "matter statistics stay as they were."));
        return;
    }
    meanGreyMatterPeak = st.meanGreyMatterPeak;
    meanWhiteMatterPeak = st.meanWhiteMatterPeak;
    greyWhiteDifference = st.greyWhiteDifference;
    whiteMatterCut = st.whiteMatterCut;
}
