#pragma once
// The records the map colouring, the cluster filter and the volume rendering
// read, filled from a document. The positive and negative switches of the
// maps are the document's sliceMapShowPositive and sliceMapShowNegative
// (shared by slice maps and volume maps), the current lag range ccLagMin and
// ccLagMax.
//
//   MapOverlayState maps(doc);          // colour tables made, clusters labelled
//   MapColour c = maps.rule().colourOf(x, y, z, r, g, b);

#include "views/slice/cluster_filter.h"
#include "views/slice/map_colour.h"
#include "views/slice/three_plane_render.h"
#include "views/slice/volume_ref.h"

#include <memory>

class CerebrixZnDoc;

MapDisplay mapDisplayOf(const CerebrixZnDoc& doc);
// Makes the document's 216 intensity and 20 label colours the current tables
// of the view's colour functions (and of the AMR writer) and returns them.
AnatomicalColours installDocumentColourTables(const CerebrixZnDoc& doc);
VolumeRef anatomyOf(const CerebrixZnDoc& doc);
ClusterFillInput clusterFillInputOf(const CerebrixZnDoc& doc);

// Everything one redraw needs to colour voxels by the shown maps: the
// per-map colour tables (made in the document when missing) and the cluster
// labels of maps with a minimum cluster size.
class MapOverlayState
{
public:
    // previous: the state of the last redraw, whose label buffers are reused.
    explicit MapOverlayState(CerebrixZnDoc& doc, MapOverlayState* previous = nullptr);
    const MapColourRule& rule() const { return *m_rule; }
    bool isActive() const { return m_rule->isActive(); }

private:
    MapClusterMasks m_clusters;
    std::unique_ptr<MapColourRule> m_rule;
};
