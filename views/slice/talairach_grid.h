#pragma once
// The Talairach box over the three planes of an anatomical volume, and with
// the full grid its proportional subdivisions and their labels. Positions
// follow the slice geometry; the landmarks are in voxels of the framing cube.
//
//   TalairachGridInput in{landmarks, layout, scale, voxelSize, offset, full};
//   in.metrics = {h, widthOfA, widthOfa};
//   TalairachGrid grid = talairachGrid(in);
//   paintTalairachGrid(target, grid, font);

#include "spatial/transformation_state.h"
#include "views/slice/slice_geometry.h"

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPoint>
#include <QString>

#include <vector>

enum class GridPen { Box, Grid };

struct GridLine {
    QLineF line;
    GridPen pen = GridPen::Box;
};

struct GridLabel {
    QString text;
    QPoint position;   // left end of the baseline
};

struct TalairachGrid {
    std::vector<GridLine> lines;
    std::vector<GridLabel> labels;
    int pointSize = 0;   // of the label font
};

struct GridFontMetrics {
    int height = 0;        // h
    int widthOfA = 0;      // wA
    int widthOfa = 0;      // wa
};

struct TalairachGridInput {
    TalairachLandmarks landmarks;
    SliceLayout layout;            // dimensions, arrangement, two-row layout, single plane
    float scale = 1.0f;            // widget pixels per picture pixel (doubled for a single plane by the layout)
    float voxelSizeX = 1.0f;       // a negative size counts as 1
    float voxelSizeY = 1.0f;
    float voxelSizeZ = 1.0f;
    int offsetX = 0;               // position of the volume in its framing cube
    int offsetY = 0;
    int offsetZ = 0;
    bool full = false;             // subdivisions and labels
    GridFontMetrics metrics;
};

// Point size of the label font: trunc(8 sc factorX).
int talairachGridPointSize(const TalairachGridInput& in);
// Empty for a voxel size of 0 (no meaningful grid) or an empty layout.
TalairachGrid talairachGrid(const TalairachGridInput& in);
void paintTalairachGrid(QImage& target, const TalairachGrid& grid, const QFont& labelFont);
