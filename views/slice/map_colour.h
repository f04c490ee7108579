#pragma once
// The colour that the shown anatomical-resolution maps give one voxel, the
// significance test of a voxel and the colour-table entry of a value. Free
// functions over the map store; the document-level switches come in a
// MapDisplay record.
//
//   MapDisplay display = mapDisplayOf(doc);
//   ensureMapColourTables(doc, doc, overlayR, overlayG, overlayB);
//   MapClusterMasks clusters;                       // minimum cluster sizes
//   clusters.prepare(doc, display, volume);
//   MapColourRule rule(doc, doc, display, &clusters);
//   MapColour c = rule.colourOf(x, y, z, anatomicalR, anatomicalG, anatomicalB);
//   if (c.isColour()) ...

#include "maps/map_store.h"
#include "maps/map_type.h"
#include "views/slice/volume_ref.h"

#include <array>
#include <cstdint>
#include <vector>

class MapClusterMasks;

// Document switches read by the colour rule and the significance test.
struct MapDisplay {
    bool showPositive = true;
    bool showNegative = true;
    int colorIntegrationMode = 1;             // 1 average, 2 add
    int useMaxSignificanceForBlending = 0;
    int currentMapType = kMapTypeT;           // 3: values are lag + correlation
    int currentLagMin = 0;
    int currentLagMax = 0;
    float currentThreshMin = 0.4f;
    float currentThreshMax = 0.8f;
};

// r = -1: no colour (the caller draws the anatomy alone).
struct MapColour {
    int r = -1;
    int g = 0;
    int b = 0;
    bool isColour() const { return r >= 0; }
};

// The store holds maps with data over a non-empty box.
bool mapStoreHasData(const MapStoreAR& store);
// Value of map m at anatomical voxel (x, y, z); false (v = 0) outside the box
// or without data.
bool mapValueAt(const MapStoreAR& store, int m, int x, int y, int z, float& v);
bool insideMapBox(const MapStoreAR& store, int x, int y, int z);

// Whether a shown map's value v passes the map's lower threshold lo on a
// shown side (and, for cross-correlation, lies in the lag range); v becomes
// the correlation part of a cross-correlation value.
bool passesMinThreshold(float& v, float lo, const MapDisplay& display);

// Whether a shown map passes its minimum threshold at the voxel: the first
// shown map in display order that does gives value and map number. False,
// outputs untouched, without maps or outside the box; false with value 0 and
// map -1 when no map passes. Neither the upper threshold nor the cluster
// filter plays a part.
bool isVoxelSignificant(const MapStoreAR& store, const MapDisplay& display, int x, int y, int z,
                        float* value = nullptr, int* map = nullptr);

// Colour-table entry 0..19 of a value under the current thresholds, or -1.
int getVMPColorFromStatValAsByte(const MapStoreAR& store, const MapDisplay& display, float value);

// Makes the per-map colour tables cover every shown map: when they hold fewer
// maps than the largest shown map number + 1, all maps up to it are (re)filled
// from the overlay colour table.
void ensureMapColourTables(const MapStoreAR& store, MapDisplayFields& fields, const std::array<unsigned char, 20>& r,
                           const std::array<unsigned char, 20>& g, const std::array<unsigned char, 20>& b);

// The colour rule over the shown maps. Holds references: the store, tables
// and masks must outlive it. Call ensureMapColourTables first.
class MapColourRule
{
public:
    MapColourRule(const MapStoreAR& store, const MapDisplayFields& fields, const MapDisplay& display,
                  const MapClusterMasks* clusters);
    // Whether any voxel can get a colour (maps shown, data, a side shown).
    bool isActive() const { return m_active; }
    MapColour colourOf(int x, int y, int z, int anatomicalR, int anatomicalG, int anatomicalB) const;

private:
    const MapStoreAR& m_store;
    const MapDisplayFields& m_fields;
    MapDisplay m_display;
    const MapClusterMasks* m_clusters;
    bool m_active = false;
};

// Colour of a voxel's mark: r = -1 without a mark volume, outside it or for
// mark 255; else the mark's entry of the three 256-entry tables.
MapColour getMarkColorForVoxel(const VolumeRef& marks, int x, int y, int z, const std::array<std::uint8_t, 256>& r,
                               const std::array<std::uint8_t, 256>& g, const std::array<std::uint8_t, 256>& b);
