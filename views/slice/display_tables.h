#pragma once

// Colour tables and display settings of the slice view kept per document.
// The document's constructor fills the tables (fillDefaultDisplayTables).

#include <array>
#include <cmath>

struct DisplayTables {
    // Grey ramp in entries 0..215; the rest stay 0.
    std::array<unsigned char, 226> GreyTableR{};
    std::array<unsigned char, 226> GreyTableG{};
    std::array<unsigned char, 226> GreyTableB{};
    // Overlay colour ramp: 0..9 red to yellow, 10..19 blue to cyan.
    std::array<unsigned char, 20> OverlayTableR{};
    std::array<unsigned char, 20> OverlayTableG{};
    std::array<unsigned char, 20> OverlayTableB{};
    // Initial values of the overlay ramp.
    std::array<unsigned char, 20> OverlayTableInitR{};
    std::array<unsigned char, 20> OverlayTableInitG{};
    std::array<unsigned char, 20> OverlayTableInitB{};

    bool ShowImageBorders = true;
    bool ShowSliceNumbers = true;
    bool ShowThresholdInfo = true;

    // Cluster spread; set from the process-wide defaults by the constructor.
    int SpreadAllDims = 10;
    int SpreadX = 10;
    int SpreadY = 10;
    int SpreadZ = 10;

    // Cross point of the slice view in voxels.
    float CrossX = 0.0f;
    float CrossY = 0.0f;
    float CrossZ = 0.0f;

    int SliceMapDisplayKind = 0;    // 0: no slice map overlaid
    int VolumeMapDisplayKind = 0;   // 1: statistical volume maps are shown

    bool ShowLabelOverlays = true;
    int HistogramBins = 48;         // motion plot, histograms and reslicing
    int ResliceSetting = 1;
    bool DrawSetting1 = true;
    bool DrawSetting2 = true;
    int DrawSetting3 = 1;
    std::array<bool, 5> VolumeRenderingSettings{true, true, true, true, true};
    int CrossSize = 256;
    int CrossGap = 10;
    int CrossWidth = 1;
    int CrossStyle = 1;
    bool ShowRegionsAndClusters = true;
    bool DrawSetting4 = true;
    bool Render3DSetting = true;
    float ResliceScale = 1.0f;       // reslicing into an AMR or DICOM output
    float ResliceContrast = 0.6f;
};

// Fills the grey ramp (entries 0..215, slope tan 45 degrees, single
// precision, truncated) and both copies of the overlay ramp.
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
        t.OverlayTableR[idx] = static_cast<unsigned char>(i < 10 ? 255 : 0);
        t.OverlayTableG[idx] = static_cast<unsigned char>(75 + 20 * k);
        t.OverlayTableB[idx] = static_cast<unsigned char>(i < 10 ? 0 : 255 - 20 * k);
    }
    t.OverlayTableInitR = t.OverlayTableR;
    t.OverlayTableInitG = t.OverlayTableG;
    t.OverlayTableInitB = t.OverlayTableB;
}
