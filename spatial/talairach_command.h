#pragma once
// The volume tools' Talairach and inverse Talairach commands without their
// window: what the options dialog is preset with, the proposed result names,
// and what runs after OK. The dialog shows a TalairachDlgValues and hands one back.
//
//   bool switched = false;
//   TalairachDlgValues v = presetTalairachDlgValues(doc, talFile, false, false, switched);
//   ... the dialog edits v ...
//   QString vmr;
//   runTalairachTransformations(doc, v, vmr);   // then open vmr
//   finishTalairachCommand(doc, switched);

#include <QString>

class CerebrixZnDoc;

struct TalairachDlgValues {
    bool inverse = false;
    // Interpolation buttons; at most one is checked.
    bool nearestNeighbor = false;
    bool trilinear = false;
    bool cubicSpline = false;
    bool sinc = false;
    bool cubicSplineEnabled = true;   // false: the transformation has no cubic spline
    int sincRadius = 2;
    bool applyToVMR = false;
    bool applyToVMP = false;
    bool applyToVMPEnabled = true;
    QString talFileName;              // full path
    // Folder and base name, without extension, proposed for the volume and for the maps.
    QString recommendedVMRName;
    QString recommendedVMPName;
    // The result fields: folder and base name (the extensions are added on writing).
    QString resultingFolder;
    QString resultingFileName;
    // Extra steps of the inverse transformation of segmentation results.
    bool showSegmentationOptions = false;
    bool setSegmentationColorsToWhite = false;
    bool growRegion = false;
    bool prepareForReconstruction = false;
};

// Folder and base name of a result: fileName without extension, with every
// "_ACPC" (inverse: "_TAL") of the file part removed when the base ends with
// it, then "_TAL" (inverse: "_UnTAL2ACPC"). The folder is kept as it is.
QString talairachProposedName(const QString& fileName, bool inverse);

// The folder and base name the result fields show for the data sets checked:
// the maps' proposal while "Apply to VMP" is checked, else the volume's.
void showRecommendedNames(TalairachDlgValues& v);

// The opener's presets from the document, the volume tools' TAL file and, for
// the inverse, their judgement whether the volume is a segmentation result.
// A document set to cubic spline is switched to trilinear for the run
// (switchedCubicSpline tells; finishTalairachCommand switches it back).
TalairachDlgValues presetTalairachDlgValues(CerebrixZnDoc& doc, const QString& talFileName, bool inverse,
                                            bool segmentationLike, bool& switchedCubicSpline);

// After OK: nothing without a checked data set; otherwise the interpolation
// goes into the document, the TAL file is loaded and the maps (".vmp") and
// the volume (".vmr") are written, each after the overwrite question. False
// when nothing was written or a step failed (reported); writtenVMR names the
// volume written, to be opened.
bool runTalairachTransformations(CerebrixZnDoc& doc, const TalairachDlgValues& v, QString& writtenVMR);

// Afterwards: trilinear and sinc off, cubic spline back on when it was switched.
void finishTalairachCommand(CerebrixZnDoc& doc, bool switchedCubicSpline);
