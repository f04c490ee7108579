#pragma once
// Names of preprocessed FMR projects: the chained names the FMR preprocessing
// dialog shows (one part per chosen step, in the order the steps run) and the
// single-step names of the script entries. Pure functions; nothing is written.
//
//   FMRPreprocessingValues v;  v.sliceTiming = v.motionCorrection = true;
//   PreprocessedNames n = chainedPreprocessedNames("run1-", "run1.fmr", 1, /*hpfType*/ 1, v);
//   // n.prefix "run1_SCCAI_3DMCT_LTR_THPFFT3c-", n.fmrFileName "run1_SCCAI_3DMCT_LTR_THPFFT3c.fmr"
//   n = singleStepNames("run1-", "run1.fmr", linearTrendPart());   // "run1_LTR-", "run1_LTR.fmr"

#include "preprocessing/preprocessing_values.h"

#include <QString>

struct PreprocessedNames {
    QString prefix;        // slice data prefix, without folder
    QString fmrFileName;   // project file name, without folder
};

// The dialog's names over the document's Prefix, file title (name without
// folder), DataStorageFormat and high-pass kind (1 FFT, 2 GLM-Fourier, 3 GLM-DCT).
PreprocessedNames chainedPreprocessedNames(const QString& prefix, const QString& fileTitle, int dataStorageFormat,
                                           int hpfType, const FMRPreprocessingValues& v);
// The temporal part alone ("_LTR_THPFFT3c_TDTS3.0s"; empty when nothing temporal is chosen).
QString temporalFilteringPart(int hpfType, const FMRPreprocessingValues& v);

// Names of one script step: the file title without its last four characters
// (".fmr") plus the part plus ".fmr"; the prefix without a trailing "-" plus the
// part plus "-". cutAtLastDot: the title is cut before its last "." instead.
PreprocessedNames singleStepNames(const QString& prefix, const QString& fileTitle, const QString& part,
                                  bool cutAtLastDot = false);

// Parts of the script entries.
QString motionCorrectionPart(int interpolation);   // 0 or below trilinear, 1 trilinear/sinc, 2+ sinc
QString spatialSmoothingPart(bool spaceDomain, bool threeD, float fwhm, const QString& unit);
QString linearTrendPart();
QString highPassPart(float value, const QString& unit);
QString sliceTimingPart(int sliceOrder, int interpolation);
QString temporalSmoothingPart(bool timeDomain, float fwhm, const QString& unit);

// An output prefix or project file name that may be joined to the project
// folder: not empty, no folder separators, no "..". False with the reason otherwise.
[[nodiscard]] bool checkOutputName(const QString& name, QString& why);
