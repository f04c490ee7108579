#pragma once

// VTC (volume time course) and VDW (diffusion-weighted volumes) files: a box
// of an anatomical grid sampled at Resolution anatomical voxels per functional
// voxel, one signed 16-bit value per functional voxel and time point, little
// endian. Axis names follow the VTC convention: Y is the grid's fastest axis
// (DimX), Z the middle one (DimY), X the slice axis (DimZ). Data order: time
// fastest, then Y, then Z, then X.
//
//   VtcFileRecord vtc;
//   if (!readVtcFile("/data/run1.vtc", vtc, true, why)) report(why);
//   const auto v = std::int16_t(vtc.Data[vtc.indexOf(t, y, z, x)]);   // the document keeps VTCData as uint16

#include "diffusion/diffusion_state.h"
#include "spatial/vtc_creation_box.h"

#include <QString>

class QIODevice;

#include <array>
#include <cstdint>
#include <vector>

struct VdwTransformation {
    QString Name;
    int Type = 1;                      // 1: a 3 x 3 matrix follows
    int FirstValueIndex = 0;           // position of its first value among all values of the file
    std::array<float, 9> Matrix{};     // row by row (type 1)
};

struct VtcFileRecord {
    bool IsVDW = false;
    int Version = 2;                   // VTC: 1 or 2 read, 2 written; VDW: 1
    QString SourceFile;                // FMR or DMR project
    QString ProtocolFile = "<none>";   // VTC version 2
    int NrOfVolumes = 0;
    int Resolution = 3;
    int YStart = 0, YEnd = 0;          // end exclusive
    int ZStart = 0, ZEnd = 0;
    int XStart = 0, XEnd = 0;

    // VTC version 2.
    int HemoDelay = 1;
    float TR = 3000.0f;                // ms (VDW too)
    float HemoDelta = 2.5f;
    float HemoTau = 1.25f;
    int SegmentSize = 10;
    int SegmentOffset = 0;

    // VDW.
    int TE = 0;
    bool GradientDirectionsVerified = false;
    int GradientXDirInterpretation = 1;
    int GradientYDirInterpretation = 3;
    int GradientZDirInterpretation = 5;
    bool GradientInformationAvailable = false;
    std::vector<GradientDirection> GradientDirections;   // NrOfVolumes entries when available
    std::vector<float> BValues;
    std::vector<VdwTransformation> Transformations;

    qint64 HeaderSize = 0;             // bytes before the data block (set by reader and writer)
    std::vector<std::uint16_t> Data;   // NrOfVolumes * dimY * dimZ * dimX, or empty (header only)

    int dimY() const { return Resolution > 0 ? (YEnd - YStart) / Resolution : 0; }
    int dimZ() const { return Resolution > 0 ? (ZEnd - ZStart) / Resolution : 0; }
    int dimX() const { return Resolution > 0 ? (XEnd - XStart) / Resolution : 0; }
    qint64 nrOfSamples() const { return qint64(NrOfVolumes) * dimY() * dimZ() * dimX(); }
    qint64 indexOf(int t, int y, int z, int x) const
    {
        return ((qint64(x) * dimZ() + z) * dimY() + y) * NrOfVolumes + t;
    }
};

// Reads a VTC or VDW (a VDW when `vdw` is set). With readData false only the
// header is read (HeaderSize tells where the data start). False (out
// unchanged) with the reason for a missing or short file, an unsupported
// version, or a box or count that cannot be.
// acceptVersion0: a VTC of version 0 (laid out as version 1) is read too.
[[nodiscard]] bool readVtcFile(const QString& path, bool vdw, bool readData, VtcFileRecord& out, QString& why,
                               bool acceptVersion0 = false);

// The box lies inside an anatomical grid of dimY x dimZ x dimX voxels along the
// VTC axes (0 <= Start, End <= size - 1 on each axis).
bool vtcBoxInsideGrid(const VtcFileRecord& vtc, int sizeY, int sizeZ, int sizeX);

// Writes the record (VTC version 2 or VDW version 1) safely. Data must hold
// nrOfSamples() values. Without waitForDisk the new file replaces the old one
// without the sync (saveFileByRename): for large results read back at once.
[[nodiscard]] bool writeVtcFile(const QString& path, const VtcFileRecord& vtc, QString& why, bool waitForDisk = true);

// Header length in bytes of the record as it would be written.
qint64 vtcHeaderSize(const VtcFileRecord& vtc);

// Writes the header alone (VTC version 2 or VDW version 1; Data is not
// used), for writers that append the data block by block. False when the
// record cannot be written (too many transformation records, a gradient
// table shorter than NrOfVolumes) or the device failed.
[[nodiscard]] bool writeVtcHeader(QIODevice& device, const VtcFileRecord& vtc);

// The box is the Talairach creation box (standard or extended).
bool vtcInTalairachSpace(const VtcFileRecord& vtc, const VTCCreationBox& box);
