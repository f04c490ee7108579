#pragma once

// The native-resolution map file: magic 0xA1B2C3D4, int16 version (6
// written, 2 to 6 read), the grid and link texts, one record per map, the
// time courses, the component parameters and the values on the native grid;
// ".ica" component files use the same layout, with or without the magic.
// The oldest component files (version 1, no magic) have their own layout.
// probeMapFile says which reader a file needs: by magic number, then by
// extension.
//
//   MapStoreNR store;  int version = 0;
//   if (readVmpFileNR(path, true, store, version, why) == VmpReadStatus::Read) swapIn(store);

#include "maps/map_store.h"
#include "maps/vmp_file.h"

#include <QString>
#include <QStringList>

#include <vector>

enum class MapFileKind { Unreadable, AnatomicalLayout, NativeWithMagic, NativeWithoutMagic, ComponentsOld };

struct MapFileProbe {
    MapFileKind kind = MapFileKind::Unreadable;
    int version = 0;   // of the native layouts and of old component files
};

MapFileProbe probeMapFile(const QString& path);

// Reads a native-layout file into a fresh store (counts, box, resolution,
// names, maps with their blocks; display flags keep out's values). magic:
// the file begins with the magic number.
[[nodiscard]] VmpReadStatus readVmpFileNR(const QString& path, bool magic, MapStoreNR& out, int& version,
                                          QString& why, int* vmrDims = nullptr);   // vmrDims: 3 ints or null

// Version 6 of the store; the three anatomical dimensions go into the header.
[[nodiscard]] bool writeVmpFileVersion6(const QString& path, const MapStoreNR& store, int vmrDimX, int vmrDimY,
                                        int vmrDimZ, QString& why);

// An old component file (version 1) with its study list.
struct IcaOldFileRecord {
    MapStoreNR store;
    int nrOfStudies = 0;
    int separatePredictors = 0;
    std::vector<int> studyNrOfTimePoints;
    QStringList studyFunctionalFiles;   // backslashes turned into slashes
    QStringList studyDesignFiles;
};
[[nodiscard]] VmpReadStatus readIcaOldFile(const QString& path, IcaOldFileRecord& out, QString& why);
