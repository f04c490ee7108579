#pragma once
// What the VOIs read from other stores: voxel and VOI time courses of a
// volume time course (linked to the document, in memory or on disk, or the
// VTC whose header the document read last), centres of gravity and map peaks.
// Samples are signed 16-bit wherever they come from.
//
//   std::vector<float> tc(size_t(doc.VTCNrOfVolumes), 0.0f);
//   const int used = getVOITC(list, voi, doc.LinkedVTCFile, doc, tc.data(), false);
//   if (used == 0) report("no voxel of the VOI lies in the VTC");

#include "roi/voi_list.h"
#include "views/slice/region_time_course.h"

class CerebrixZnDoc;

// Grid of a query: the linked VTC (otherVTC false) or the header read last
// into doc.vtcInfo (true; its data always on disk). onDisk: read from the file.
RegionGrid voiQueryGrid(const CerebrixZnDoc& doc, bool otherVTC, bool& onDisk);

// Copies the time course of the cell holding internal voxel (x, y, z) into
// tc (room for the grid's volumes); a voxel outside the box leaves tc alone.
// False after the message when the file does not open or is short.
bool getVoxelTC(int x, int y, int z, const QString& vtcFile, const CerebrixZnDoc& doc, std::int16_t* tc,
                bool otherVTC);

// Adds the mean time course of VOI voi (a pure VOI index when
// subjectSpecificVOIs is set) into tc. Returns the number of VOI voxels used
// (0: tc unchanged; the caller reports), or -1 on failure (reported, except
// for a subject without its VOI).
int getVOITC(const VoiList& list, int voi, const QString& vtcFile, CerebrixZnDoc& doc, float* tc, bool otherVTC);

// Loads the MDM's VTC studies into the document only to check that every
// study's subject has a VOI of every pure name (voiPureNames built); the
// study lists are emptied again either way. False after the loader's message,
// or after the warning (unless silent) for the first VTC whose subject lacks one.
bool checkSubjectsInMDMFileForVOIAnalysis(const VoiList& list, const QString& mdmFile, CerebrixZnDoc& doc,
                                          bool silent);

// Mean and population deviation of the VOI's Talairach coordinates; all 0
// for a VOI without voxels. False for an invalid VOI.
struct VoiCentre {
    double meanX = 0, meanY = 0, meanZ = 0;
    double sdX = 0, sdY = 0, sdZ = 0;
};
bool getCenterOfGravityOfVOI(const VoiList& list, int voi, const CerebrixZnDoc& doc, VoiCentre& out);

// Voxel of the VOI with the largest absolute value of anatomical-resolution
// map `map` (cross-correlations compared on their correlation part, the
// value returned whole), in Talairach coordinates, with its p value.
struct VoiMapPeak {
    int x = -1, y = -1, z = -1;
    float value = 0.0f;
    float p = 0.0f;
    QString pText;
    int voxels = 0;   // VOI voxels inside the map box; 0: no peak
};
// False for no document, a bad map index or an invalid VOI.
bool getMapPeakInVOI(const VoiList& list, int voi, const CerebrixZnDoc* doc, int map, VoiMapPeak& out);
