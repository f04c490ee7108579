#pragma once

// The volume time course (VTC) or diffusion volume (VDW) linked to a VMR.

#include "spatial/vtc_file.h"

#include <QString>

#include <cstdint>
#include <vector>

struct LinkedTimeCourse {
    std::vector<std::uint16_t> VTCData;   // data of the linked VTC or VDW; empty when none
    int VTCNrOfVolumes = 0;               // also the gradient count of a VDW
    int VTCResolution = 3;                // voxel edge in anatomical voxels
    int VTCXStart = 57;
    int VTCXEnd = 231;
    int VTCYStart = 52;
    int VTCYEnd = 172;
    int VTCZStart = 59;
    int VTCZEnd = 197;
    int VTCHeaderSize = 0;                // bytes before the data in the linked file
    bool VTCLinked = false;               // data stay in the file and are read on demand
    QString LinkedVTCFile;
    QString VTCSourceFMR;
    int VTCFileVersion = 2;               // of the VTC read last
    bool VTCBoxIsCreationBox = false;     // the box equals the Talairach creation box
    int VDWFileVersion = 1;
    std::vector<VdwTransformation> VDWTransformations;   // of the linked VDW
    // Header length found by the last VTC header probe; the VTC properties
    // command copies it into VTCHeaderSize.
    int VTCInfoHeaderSize = 0;
    // Header (no data) of the VTC read last by getInfosFromVTC; its HeaderSize
    // is VTCInfoHeaderSize, its TR 0 for VTCs older than version 2.
    VtcFileRecord vtcInfo;

    // Parameters of the VTC filters, set by the VTC preprocessing command
    // (the spatial and temporal widths are shared with the FMR steps).
    float spatialSmoothingFWHM = 0.0f;      // VTC voxels
    float temporalSmoothingFWHM = 0.0f;     // data points
    float highPassCutOff = 0.0f;            // cycles per time course
    int highPassNrOfPoints = 0;             // time points the cut-off refers to

    // Haemodynamic values of the VTC header. Each document keeps its own
    // (taken from the process-wide defaults when it is made), so reading one
    // VTC never changes what another document saves.
    int HemoDelay = 1;          // predictor shift in volumes
    float HemoDelta = 2.5f;     // s
    float HemoTau = 1.25f;      // s
};
