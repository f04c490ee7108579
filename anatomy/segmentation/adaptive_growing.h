#pragma once
// Region growing with a threshold that follows the local tissue: at every
// candidate the smoothed histogram of the cube around it is searched for its
// grey- and white-matter peaks and the threshold placed between them.
//
//   AdaptiveExpansion e{240, g, w, t, 225, 5, 0.5f, intensities, mask, 1, box};
//   const AdaptiveResult r = expandRegionAdaptively(volume, e, markers);   // may throw std::bad_alloc

#include "anatomy/volume_view.h"

// Tissue references carried with the growth: grey matter, white matter and
// the fixed threshold used where the local histogram has no peak.
struct TissueReferences {
    int grey = 0, white = 0, threshold = 0;
};

struct AdaptiveExpansion {
    int label = 240;                 // the segment; added voxels get 245
    TissueReferences refs;
    int highest = 225;               // candidates above this are passed over
    int radius = 5;                  // of the histogram cube
    float fraction = 0.5f;           // where the threshold lies between the local peaks
    const unsigned char* intensities = nullptr;   // unsegmented copy of the volume
    const unsigned char* mask = nullptr;          // front voxels with mask >= maskThreshold do not spread
    int maskThreshold = 1;
    VoxelBox box;                    // inclusive, at least one voxel off every face
};

struct AdaptiveResult {
    int fronts = 0;         // passes made (at most 30)
    long long added = 0;    // voxels that got 245
};

// Local threshold at (x, y, z), or -1 when the candidate stays undecided
// (its lower peak lies more than 14 from the grey reference).
int adaptiveThreshold(const VolumeU8& volume, const AdaptiveExpansion& e, int x, int y, int z);

// Widens the segment front by front (at most 30): a face neighbour of a front
// voxel, not yet 245 or the label and at most `highest`, is accepted when it
// reaches its local threshold. markers (zeroed, the volume's size) records
// rejected candidates as 230 and accepted ones as 0. Throws std::bad_alloc.
AdaptiveResult expandRegionAdaptively(const VolumeU8& volume, const AdaptiveExpansion& e, unsigned char* markers);

// Grows label from the seed (labelled unconditionally) through face
// neighbours inside the box (margin 0). With every axis at most 256 a
// neighbour other than the label joins when it lies in refs.threshold ..
// highest; otherwise its local peaks (cube radius 5 of the unlabelled copy)
// move the references by at most one step toward them, the threshold is
// their midpoint, and the references each voxel was reached with are written
// to grey, white and threshold volumes (the volume's size, zeroed by the
// caller). Returns the voxels labelled, -1 for a seed outside the volume.
// Throws std::bad_alloc.
long long growRegionHistogramAdaptive(const VolumeU8& volume, int label, TissueReferences refs, int highest,
                                      const VoxelBox& box, int seedX, int seedY, int seedZ, unsigned char* greyRefs,
                                      unsigned char* whiteRefs, unsigned char* thresholdRefs);
