#pragma once
// Vertex colour codes from the shown surface maps of a mesh: each shown map
// is thresholded and coloured (its own colour ramps or a 20-entry table,
// optionally blended with the saved colours), its small clusters are
// removed, and the maps' colours are merged (averaged or the last one wins).
// Only vertices that some shown map colours change.
//
//   SurfaceOverlayTable lut = defaultSurfaceOverlayTable();
//   overlaySMP(mesh, SurfaceOverlayOptions{}, lut, lut);

#include "surface/maps/surface_map_block.h"

#include <QString>

#include <array>
#include <functional>

struct SurfaceOverlayTable {
    std::array<unsigned char, 20> r{}, g{}, b{};
};

// The overlay table a fresh document holds.
SurfaceOverlayTable defaultSurfaceOverlayTable();
// Reads an OLT table; false (table unchanged) when it can not be read.
bool loadLUT(const QString& fileName, SurfaceOverlayTable& table);

struct SurfaceOverlayOptions {
    bool showPositive = true;
    bool showNegative = true;
    bool overdrawMode = false;  // false: colours of all shown maps averaged
};

// Colours `mesh` from its shown maps. `lut` is the view's table: maps with
// table colours load their own file into it, or copy `documentTable` for
// "<default>". False (nothing changed) without maps, shown maps or geometry.
bool overlaySMP(SurfaceMesh& mesh, const SurfaceOverlayOptions& options, SurfaceOverlayTable& lut,
                const SurfaceOverlayTable& documentTable);

// The value map `map` gives vertex `vertex`; false when it gives none.
using OverlayValueSource = std::function<bool(int map, int vertex, float& value)>;
// overlaySMP with the values from `valueOf` instead of the maps' own values
// (the maps still give thresholds, colours and cluster rules).
bool overlayMapValues(SurfaceMesh& mesh, const SurfaceOverlayOptions& options, SurfaceOverlayTable& lut,
                      const SurfaceOverlayTable& documentTable, const OverlayValueSource& valueOf);

// The code of map `map` at one vertex (-1: no colour), before cluster removal.
int overlayCodeOfValue(const SurfaceMesh& mesh, const SurfaceMap& map, int vertex, float value,
                       const SurfaceOverlayOptions& options, const SurfaceOverlayTable& lut);

// RGB of a code: packed codes their bytes, 0 the convex colour, every other
// code the concave colour (255 x the float, truncated).
void getRGBfromColorVal(int code, int& red, int& green, int& blue, const SurfaceMesh& mesh);

// Keeps a map's thresholds ordered: both at least 0, r and lag maps' lower
// one at most 0.999, and an upper one not above the lower raised by the
// type's step (t 2, r and lags 0.2 up to 1.0, F 4; others unchanged).
void checkStatValueThreshMinMax(SurfaceMap& map);
