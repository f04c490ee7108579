#pragma once
// Units of the VTC and FMR filter fields and the name of a preprocessed VTC:
// the conversions the unit boxes of the VTC preprocessing and high-pass
// options dialogs make, the values the VTC preprocessing command hands to the
// filters, and the output name that records the chosen steps. Pure functions,
// computed in single precision like the fields they serve.
//
//   auto hz = convertHighPassCutOff(3.0f, HighPassUnit::Cycles, HighPassUnit::Hz, 300, 2000.0f);
//   field->setText(highPassFieldText(*hz, HighPassUnit::Hz));          // "0.005"
//   name = vtcPreprocessedFileName("/data/run1.vtc", choice);          // "run1_SD3DVSS8.00mm.vtc"

#include <QString>

#include <optional>

// Unit of a high-pass cut-off field; the numbers are those the dialogs keep.
enum class HighPassUnit { Cycles = 1, Hz = 2, CyclesPerPoint = 3 };

// A field's text as a float; text that is no number counts as 0.
float fieldFloat(const QString& text);
// Six significant digits in the style of printf's %g.
QString fieldText(float value);
// Nearest whole number, halves rounded toward plus infinity.
int roundHalfUp(float value);

// The cut-off v in another unit over n time points of tr ms. A cut-off in
// cycles is limited to n / 2 and rounded to a whole number. Empty when a
// count or TR the conversion needs is not above 0 (the field then keeps its value).
std::optional<float> convertHighPassCutOff(float v, HighPassUnit from, HighPassUnit to, int n, float tr);
// The text a cut-off field shows in that unit (whole number for cycles, else %g).
QString highPassFieldText(float value, HighPassUnit unit);

// Spatial FWHM between mm and voxels of r anatomical voxels (mm are whole numbers).
std::optional<float> spatialFWHMToVoxels(float mm, int r);
std::optional<float> spatialFWHMToMM(float voxels, int r);
// Temporal FWHM between seconds and data points of tr ms.
std::optional<float> temporalFWHMToDataPoints(float seconds, float tr);
std::optional<float> temporalFWHMToSeconds(float dataPoints, float tr);

// What the VTC preprocessing dialog shows, each value in the unit its boxes name.
struct VTCPreprocessingChoice
{
    bool overwrite = false;
    bool spatial = true;
    bool spaceDomain = true;
    bool spatialInMM = true;
    float spatialFWHM = 8.0f;
    bool temporal = false;
    bool linearTrend = true;
    bool highPass = true;
    float highPassValue = 3.0f;
    HighPassUnit highPassUnit = HighPassUnit::Cycles;
    bool temporalGauss = false;
    bool temporalInSeconds = true;
    float temporalFWHM = 2.8f;
};

// The file name (without folder) the preprocessing of vtcFileName writes:
// the spatial part ("_SD3DVSS8.00mm") before the temporal part ("_LTR_THP3c_TDTS2.8s").
QString vtcPreprocessedFileName(const QString& vtcFileName, const VTCPreprocessingChoice& choice);

// What the VTC filters are given: widths in VTC voxels and data points, the
// cut-off in cycles per time course over highPassNrOfPoints points.
struct VTCFilterSettings
{
    bool spatial = false;
    float spatialFWHMVoxels = 0.0f;
    bool linearTrend = false;   // trend removal alone (the high-pass filter removes it too)
    bool highPass = false;
    float highPassCycles = 0.0f;
    int highPassNrOfPoints = 0;
    bool temporalSmoothing = false;
    float temporalFWHMPoints = 0.0f;
};

// Converts the dialog's values for n volumes of tr ms and voxels of r
// anatomical voxels. False with the reason when a chosen step cannot run:
// a cut-off of n / 2 cycles or more, or a unit whose conversion needs a TR,
// count or resolution that is not above 0.
[[nodiscard]] bool vtcFilterSettings(const VTCPreprocessingChoice& choice, int n, int r, float tr,
                                     VTCFilterSettings& out, QString& why);
