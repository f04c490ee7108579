#pragma once
// What the 3D view writes into the open neuronavigation panel after its
// operations. The panel implements it; the view reaches it only through the
// main window's guarded pointer, so nothing is written while no panel exists.
//
//   if (NeuronavigationPanel* p = panel()) p->showTip(n.pen.digitizerTip);

#include "emeg/neuronavigation/head_marker_frame.h"

#include <QImage>

#include <array>

class NeuronavigationPanel
{
public:
    virtual ~NeuronavigationPanel() = default;
    // Row `channel` of the recording table: the averaged raw x, y, z.
    virtual void showMarkerRow(int channel, const C3dVector& raw) = 0;
    virtual void showCurrentSample(int oneBased) = 0;
    virtual void showTip(const C3dVector& tip) = 0;
    virtual void checkShowOptions(bool pen, bool model, bool image, bool beam) = 0;
    virtual void showDistances(int coil, int beam) = 0;
    // The samples at which a version-2 movie took the eight fiducials.
    virtual void setFiducialSamples(const std::array<int, 8>& samples) = 0;
    // A pen-button press: checks or unchecks the fiducial's box, runs its setter and highlights.
    virtual void applyPenAction(const PenAction& action) = 0;
    // The unmarked picture of the chosen coil.
    virtual void showCoilPicture(const QImage& picture) = 0;
    // The target selector (1-based; 0 none).
    virtual int selectedTarget() const = 0;
    virtual void selectTarget(int n) = 0;
};
