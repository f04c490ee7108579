#pragma once

// Header values of functional (FMR) and diffusion (DMR) projects; the field
// names are the project files' keywords. For a VMR, ResolutionX and
// ResolutionY hold DimX and DimY.

#include "document/position_block.h"

#include <QImage>
#include <QString>

#include <vector>

struct FunctionalHeader {
    int NrOfVolumes = 0;
    int NrOfSlices = 0;
    int NrOfSkippedVolumes = 0;
    QString Prefix;
    QString DataFileExtension;   // "stc" for an FMR, "dwi" for a DMR
    int DataStorageFormat = 1;
    float TR = 3000.0f;              // ms
    float InterSliceTime = 100.0f;   // ms
    bool TimeResolutionVerified = false;
    float TE = 0.0f;                 // ms
    int SliceAcquisitionOrder = 0;
    bool SliceAcquisitionOrderVerified = false;
    int ResolutionX = 0;
    int ResolutionY = 0;

    QString LoadAMRFile;
    std::vector<QImage> SlicePixmaps;   // one image per slice of an AMR project or linked AMR
    bool ShowAMRFile = false;

    // Set from the process-wide defaults by the document's constructor.
    int LayoutNColumns = 1;
    int LayoutNRows = 1;
    int LayoutZoomLevel = 1;

    int nrOfLinkedProtocols = 1;   // "NrOfLinkedProtocols:" of FMR files

    float InplaneResolutionX = 3.0f;   // mm
    float InplaneResolutionY = 3.0f;
    float SliceThickness = 5.0f;
    float SliceDistance = 5.0f;        // centre to centre; readers set SliceThickness + SliceGap
    float SliceGap = 0.0f;
    bool VoxelResolutionVerified = false;
    int DisplayVolume = 0;             // DMR

    PositionBlock FunctionalPosition;  // scanner position of the slice stack

    // Layout saved when the slice view enlarges one slice (-1: none enlarged).
    int EnlargedSlice = -1;
    int SavedLayoutNColumns = 2;
    int SavedLayoutNRows = 2;

    // The two values after "NrOfSlices:" of a version-1 FMR (never written).
    int FMRVersion1Value1 = 0;
    int FMRVersion1Value2 = 0;
    // Set on the first-volume companion that project creation opens.
    bool FirstVolumeProject = false;

    // Volume count of the FMR/DMR probe header (-1: nothing probed).
    int probeNrOfVolumes = -1;
    int FMRReaderValue = -1;

    int AMRImageIndex = 0;
    int NrOfImages = 0;        // NrOfSlices x NrOfVolumes of an FMR; slice count of an AMR
    int forwardSliceStep = 1;  // images moved by one paging key; the FMR and DMR readers set 1
    int backwardSliceStep = 1;

    // Time-course segmentation written to FMR, DMR and VTC files. Each
    // document keeps its own values (taken from G_segsize and G_segmoffset
    // when it is made), so reading one file never changes another's save.
    int SegmentSize = 10;
    int SegmentOffset = 0;
};
