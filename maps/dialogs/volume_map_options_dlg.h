#pragma once
// The less frequent options of one anatomical-resolution map: its name and
// transparency, the blending rules of several shown maps, and smoothing,
// which acts on the map at once. The volume maps dialog opens it for the
// highlighted map and reaches back through VolumeMapsLink.
//
//   VolumeMapOptionsDlg dlg(parent); dlg.doc = doc; dlg.maps = link;
//   fillVolumeMapOptionsDlg(dlg, *doc, i);
//   if (runDialogOver(dlg, doc).accepted()) writeBackVolumeMapOptions(dlg, *doc, i);

#include "ui_volume_map_options_dlg.h"

#include <QDialog>

class CerebrixZnDoc;

// What the options dialog needs of the volume maps dialog that opened it.
class VolumeMapsLink
{
public:
    virtual ~VolumeMapsLink() = default;
    // Refreshes the volume maps dialog's controls for the map (index from 0).
    virtual void checkControls(int map) = 0;
    // Takes the shown maps again and redraws.
    virtual void slotUpdateVMR() = 0;
};

class VolumeMapOptionsDlg : public QDialog, public Ui::VolumeMapOptionsDlg
{
    Q_OBJECT

public:
    explicit VolumeMapOptionsDlg(QWidget* parent = nullptr);

    CerebrixZnDoc* doc = nullptr;
    VolumeMapsLink* maps = nullptr;   // may be none

public slots:
    void smoothVMP();
    void smoothLagsStandard();
    void smoothLagsCircular();
    void clickedTransparencySignificance();
};

// Fills the dialog for map i (from 0) of the document.
void fillVolumeMapOptionsDlg(VolumeMapOptionsDlg& dlg, const CerebrixZnDoc& doc, int map);
// Writes blending, colour integration, the map's name and transparency back.
void writeBackVolumeMapOptions(const VolumeMapOptionsDlg& dlg, CerebrixZnDoc& doc, int map);

// The opening protocol for the highlighted map (-1: none); true when accepted
// and written back, after which the caller refreshes its display.
bool callVolumeMapOptionsFor(QWidget* parent, CerebrixZnDoc& doc, int map, VolumeMapsLink* maps);
