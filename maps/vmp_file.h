#pragma once

// The anatomical-resolution map file (VMP): int16 version (5 written, 1 to 5
// read), the map count, one parameter record per map, the anatomical
// dimensions, the box (inclusive voxel indices), the resolution, then each
// map's floats over the box, x fastest, z outermost. A file that begins with
// the native layout's magic number is reported as such, not read.
//
//   VmpARFileRecord rec;
//   if (readVmpFileAR(path, 0, rec, why) == VmpReadStatus::Read) use(rec.maps);
//   if (!writeVmpFileVersion5(path, maps, header, why)) showWarningMessageBox(why);

#include "maps/map_store.h"
#include "maps/map_type.h"

#include <QString>

#include <cstdint>
#include <vector>

inline constexpr std::uint32_t kVmpMagic = 0xA1B2C3D4u;

struct VmpFileHeader {
    int dimX = 256, dimY = 256, dimZ = 256;
    int xStart = 0, xEnd = 0, yStart = 0, yEnd = 0, zStart = 0, zEnd = 0;
    int resolution = 1;
};

// What a map-file reader found. Failed and Unsupported carry the reason.
enum class VmpReadStatus { Read, CannotOpen, Failed, NativeLayout, NoMaps, UnsupportedVersion };

// The message for a map file that could not be read, with why.
QString unreadableMapFile(const QString& path, const QString& why);

struct VmpARFileRecord {
    int version = 5;
    int headerMapType = kMapTypeT; // versions 1 and 2: one type for all maps
    int headerNrOfLags = 0;
    std::vector<VolumeMapAR> maps;
    VmpFileHeader header;      // dimensions, box and resolution as stored
};

// Reads the whole file into out; maps take their defaults from their index
// in the store, starting at firstIndex (an append continues the colours).
// Counts, box and blocks are checked against the file's size before anything
// is allocated. threads: workers copying the value blocks.
[[nodiscard]] VmpReadStatus readVmpFileAR(const QString& path, int firstIndex, VmpARFileRecord& out, QString& why,
                                          int threads = 1);

// Each map's vmpData must hold the box's values (x fastest).
[[nodiscard]] bool writeVmpFileVersion5(const QString& path, const std::vector<VolumeMapAR>& maps,
                                        const VmpFileHeader& header, QString& why);
