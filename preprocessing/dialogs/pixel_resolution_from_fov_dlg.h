#pragma once
// In-plane pixel size from the field of view and the matrix size of a slice
// project. FOV X copies into FOV Y (square field of view); every change of a
// FOV recomputes both pixel sizes. The opener fills and reads the widgets.
//
//   PixelResolutionFromFOVDlg dlg(this, "PixelResolutionFromFOVDlg", true);
//   fillPixelResolutionFromFOVDlg(dlg, 64, 64, 3.125f, 3.125f, true);
//   if (runDialogOver(dlg, this).accepted()) use(dlg.m_PixelSizeX->text());   // or over the document

#include "preprocessing/dialogs/preprocessing_option_forms.h"

class PixelResolutionFromFOVDlg : public PixelResolutionFromFOVDlgBase
{
    Q_OBJECT

public:
    explicit PixelResolutionFromFOVDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                       Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void slotChangeFOVX();
    void slotChangeFOVY();
    void setPixelSize();
};

// The opener's preset: fields of view from the voxel sizes when they are
// verified (resolution x size, rounded), else 200 mm; matrix and pixel fields.
void fillPixelResolutionFromFOVDlg(PixelResolutionFromFOVDlg& dlg, int resolutionX, int resolutionY, float sizeX,
                                   float sizeY, bool verified);
