#pragma once

// Colour tables and display settings of the slice view kept per document.
// The document's constructor fills the tables (fillDefaultDisplayTables).

#include <QString>

#include <array>
#include <cmath>

struct DisplayTables {
    // Grey ramp in entries 0..215; the rest stay 0.
    std::array<unsigned char, 226> GreyTableR{};
    std::array<unsigned char, 226> GreyTableG{};
    std::array<unsigned char, 226> GreyTableB{};
    // Overlay colour table: 0..9 positive steps (red to yellow), 10..19
    // negative steps (blue to green), weakest first.
    std::array<unsigned char, 20> overlayColorR{};
    std::array<unsigned char, 20> overlayColorG{};
    std::array<unsigned char, 20> overlayColorB{};
    // Second table, loaded from a map's own LUT file; starts equal to the first.
    std::array<unsigned char, 20> mapLUTColorR{};
    std::array<unsigned char, 20> mapLUTColorG{};
    std::array<unsigned char, 20> mapLUTColorB{};

    // Layout display flags.
    bool showBordersBetweenSlices = true;
    bool showSliceNumbers = true;
    bool showStatisticsThreshold = true;

    // Cluster spread; set from the process-wide defaults by the constructor.
    int SpreadAllDims = 10;
    int SpreadX = 10;
    int SpreadY = 10;
    int SpreadZ = 10;
    bool funcSpreadSameForAllDims = true;   // SpreadAllDims applies to all three axes

    // Cross point of the slice view in voxels, and how the cross is drawn.
    float CrossX = 128.0f;
    float CrossY = 128.0f;
    float CrossZ = 128.0f;
    unsigned int crossLength = 256;   // voxels
    int crossGapSize = 10;            // pixels
    int crossThickness = 1;           // pixels
    int lineThickness = 1;            // pixels, lines of the Talairach grid and slice lines

    bool mapOverlayShown = false;     // statistical maps are shown over the slices

    // Display flags set by the volume tools.
    bool showCross = true;
    bool showLabels = true;
    bool showSliceLines = true;       // functional slice lines in FMR-VMR alignment mode
    bool showFullTALGrid = false;     // Talairach box with its subdivisions and labels
    bool showPartialTALGrid = false;  // Talairach box with the AC-PC and commissure lines
    bool talairachCoordsShown = false; // the volume tools show the cross in Talairach coordinates
    bool useSubjectTALPoints = false; // the landmarks are the subject's, not the standard set
    QString coregSourceFileName;      // project chosen for coregistration with this volume
    bool volumeToolsFollowView = true;
    bool showStatisticsText = true;
    bool ShowRegionsAndClusters = true;   // regions and clusters of functional projects

    // Mouse drawing of the volume tools.
    bool drawWithMouse = false;
    unsigned char drawValue = 0;
    int drawBrushSize = 1;
    bool drawIn2D = true;

    // Opacity of map colours and of mark colours in the rendered planes (0..1).
    float mapOpacity = 1.0f;
    float markOpacity = 0.6f;
    // Map colours are laid only over anatomical voxels that are not 0.
    bool mapsOnlyOnNonZeroVoxels = false;

    // Mosaic of slice projects: index (from 0) of the slice in the first tile.
    int firstDisplaySlice = 0;

    // Second volume of the alignment display: its cross point, shown as the
    // lower row; and how the transformed source is sampled and mixed.
    bool showTargetVolume = false;        // lower row shows the target, not the resliced source
    bool correspondingPointsMode = false; // lower row follows its own cross point
    float secondCrossX = 128.0f;
    float secondCrossY = 128.0f;
    float secondCrossZ = 128.0f;
    bool trilinearDisplay = true;         // off: nearest voxel, no mixing
    bool invertedDisplay = false;
    bool mosaicDisplay = false;
    bool transparentDisplay = false;
    bool blendEdgesDisplay = false;
};

// Fills the grey ramp (entries 0..215, slope tan 45 degrees, single
// precision, truncated) and both overlay colour tables.
inline void fillDefaultDisplayTables(DisplayTables& t)
{
    const float slope = std::tan(45.0f * 0.01745329251994f);
    for (int i = 0; i < 216; ++i) {
        float v = slope * (static_cast<float>(i) / 215.0f * 255.0f - 128.0f) + 128.0f;
        v = std::fmin(255.0f, std::fmax(0.0f, v));
        const auto grey = static_cast<unsigned char>(v);
        t.GreyTableR[static_cast<size_t>(i)] = grey;
        t.GreyTableG[static_cast<size_t>(i)] = grey;
        t.GreyTableB[static_cast<size_t>(i)] = grey;
    }
    for (int i = 0; i < 20; ++i) {
        const int k = i % 10;
        const auto idx = static_cast<size_t>(i);
        t.overlayColorR[idx] = static_cast<unsigned char>(i < 10 ? 255 : 0);
        t.overlayColorG[idx] = static_cast<unsigned char>(75 + 20 * k);
        t.overlayColorB[idx] = static_cast<unsigned char>(i < 10 ? 0 : 255 - 20 * k);
    }
    t.mapLUTColorR = t.overlayColorR;
    t.mapLUTColorG = t.overlayColorG;
    t.mapLUTColorB = t.overlayColorB;
}
