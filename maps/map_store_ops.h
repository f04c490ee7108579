#pragma once

// Operations over the two volume-map stores: create, grow, shrink and
// release the per-map records with their defaults. The document's methods of
// the same names forward here and turn an allocation failure into the
// out-of-memory message.
//
//   MapStoreAR s;  // box set first
//   s.vmpNrOfMaps = 2; allocateVMPMemory1(s, 2); allocateVMPMemory2(s, 2);
//   reallocateVMPMemory(s, 1); s.vmpNrOfMaps += 1;   // map 2 is red

#include "maps/map_store.h"

#include <cstdint>

class CerebrixZnDoc;

// A hash of the maps' count, names, types, thresholds and values; a store
// holds unsaved maps when it has maps and its saved stamp differs.
std::size_t volumeMapsStamp(const MapStoreAR& store);
std::size_t volumeMapsStamp(const MapStoreNR& store);
bool hasUnsavedMaps(const MapStoreAR& store);
bool hasUnsavedMaps(const MapStoreNR& store);

// Values of one map of each store's box (0 when the box is empty).
std::int64_t vmpBoxVoxels(const MapStoreAR& store);
std::int64_t cmpGridVoxels(const MapStoreNR& store);
// Grid of the native-resolution store: (end - start) / resolution per axis.
void cmpGridDims(const MapStoreNR& store, int& nx, int& ny, int& nz);

// Anatomical-resolution store. allocateVMPMemory1 gives maps 0..n-1 their
// defaults (no values); allocateVMPMemory2 gives them zero values over the
// box; reallocateVMPMemory appends k maps with values and defaults by index
// (nothing on an empty store) and leaves the count to the caller.
void allocateVMPMemory1(MapStoreAR& store, int n);
void allocateVMPMemory2(MapStoreAR& store, int n);
void reallocateVMPMemory(MapStoreAR& store, int k);
void freeVMPMemory(MapStoreAR& store);

// Native-resolution store. reallocateCMPMemory raises the count itself.
void allocateCMPsMemory1(MapStoreNR& store, int n, int nrOfTimePoints, int nrOfParams);
void allocateCMPsMemory2(MapStoreNR& store);
void reallocateCMPMemory(MapStoreNR& store, int k);
void freeCMPsMemory(MapStoreNR& store);

// A document's stores are filled anew and dropped only through its own
// methods, which ask before maps no file holds go.
void allocateVMPMemory1(CerebrixZnDoc& doc, int n) = delete;
void freeVMPMemory(CerebrixZnDoc& doc) = delete;
void allocateCMPsMemory1(CerebrixZnDoc& doc, int n, int nrOfTimePoints, int nrOfParams) = delete;
void freeCMPsMemory(CerebrixZnDoc& doc) = delete;
// Removes map m; the later maps move down with every member of theirs.
void deleteCMP(MapStoreNR& store, int m);
