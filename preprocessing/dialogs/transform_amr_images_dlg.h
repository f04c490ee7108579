#pragma once
// Size, inversion and interpolation of the slice images made from a
// functional volume (or its average over time). No logic beyond its frame:
// the conversion commands fill it and read it after OK.
//
//   TransformAMRImagesDlg dlg(this, "TransformAMRImagesDlg", true);
//   fillTransformAMRImagesDlg(dlg, 64, 64);
//   if (runDialogOver(dlg, doc).accepted()) convert(transformAMRImagesValues(dlg));

#include "preprocessing/dialogs/preprocessing_option_forms.h"

class TransformAMRImagesDlg : public TransformAMRImagesDlgBase
{
    Q_OBJECT

public:
    explicit TransformAMRImagesDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                   Qt::WindowFlags flags = Qt::WindowFlags());
};

struct TransformAMRImagesValues {
    int newWidth = 256;
    int newHeight = 256;
    bool invertIntensities = false;
    bool invertBackground = false;
    bool bilinear = true;
    float backgroundThreshold = 40.0f;
};

// The commands' preset: old size the project's, new size 256 x 256, bilinear on, threshold "40".
void fillTransformAMRImagesDlg(TransformAMRImagesDlg& dlg, int resolutionX, int resolutionY);
TransformAMRImagesValues transformAMRImagesValues(const TransformAMRImagesDlg& dlg);
