#pragma once
// VOIs as coloured meshes: one VOI written into the secondary volume, every
// VOI reconstructed into a mesh of the linked 3D view and merged into
// "Clusters.srf", and the glass brain (the clusters of the shown map inside
// a transparent standard brain).
//
//   GlassBrainHost host;                 // the main window fills it
//   host.surfaceModule = [&] { main.slotSwitchToSurfaceModule(); };
//   convertVMPToSRFGlassBrain(main.voiList, doc, host, programFolder);

#include "roi/voi_list.h"

#include <QString>

#include <functional>

class CerebrixZnDoc;

// What the glass brain needs of the windows around the document.
struct GlassBrainHost {
    // Opens (or shows) the 3D view of the document; afterwards the document
    // is linked to it, or has no 3D view when that failed.
    std::function<void()> surfaceModule;
    // The view shows the scene as a glass brain: axes as an orientation
    // indicator, the Talairach grid, and the display option given.
    std::function<void(bool displayOption)> prepareView;
    // The 3D view redraws.
    std::function<void()> redraw;
};

// Packed mesh colour of a VOI's colour-table entry (alpha 0x3F in the top byte).
int voiMeshColourCode(const VoiList& list, int voi);

// Writes value into the secondary volume at every voxel of VOI voi inside
// the volume (made as "VOI_Segments.vmr" of zeros when there is none).
// False with the message when the VOIs are Talairach coordinates and the
// volume has no 256 slices, or memory runs out.
bool makeSegmentFromVOI(const VoiList& list, CerebrixZnDoc& doc, int voi, unsigned char value);

// Reconstructs one mesh per VOI, coloured with its VOI's colour, merged one
// after the other into "Clusters.srf" of the document's folder. False when
// there are no VOIs, no 3D view could be had or a step failed (reported).
bool makeGlassBrainFromVOIs(const VoiList& list, CerebrixZnDoc& doc, const GlassBrainHost& host, bool displayOption);

// VOIs from the clusters of the first map, their meshes, and the standard
// brain of programFolder ("TalairachBrain.vmr" as the secondary volume,
// "GlassBrain.srf" drawn transparent). False when a step could not run.
bool convertVMPToSRFGlassBrain(VoiList& list, CerebrixZnDoc& doc, const GlassBrainHost& host,
                               const QString& programFolder);
