#pragma once

// The pure rules behind the document script objects: their names, the voxel
// order scripts use for anatomical volumes, and the conversion of a protocol
// between volumes and milliseconds.
//
//   scriptObjectNameForFile("/d/run 1.vmr");                  // "run_1_vmr"
//   convertProtocolResolution(doc, doc.TR, 1);                // to volumes

#include <QString>

#include <cstddef>

struct ProtocolState;

// The file name without folder, each blank and then each point replaced by "_".
QString scriptObjectNameForFile(const QString& fileName);

// Dimensions of a VMR as scripts see them: DimX is the slowest stored axis,
// DimY the fastest, DimZ the middle one.
struct ScriptVolumeDims {
    int dimX = 0;
    int dimY = 0;
    int dimZ = 0;
};

// Byte index of the script voxel (x, y, z): y + DimY * (z + DimZ * x); -1 when
// outside the dimensions or beyond a buffer of bufferSize bytes.
long long scriptVoxelIndex(const ScriptVolumeDims& dims, int x, int y, int z, std::size_t bufferSize);

// Converts the intervals of every condition to unit (1 volumes, 2 ms) with
// the repetition time tr in ms; any other unit changes nothing. With a TR
// that rounds to 0 nothing changes (there is no volume length to use).
void convertProtocolResolution(ProtocolState& protocol, float tr, int unit);
