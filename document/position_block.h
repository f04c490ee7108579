#pragma once

// Scanner position of a slice stack: twenty values stored in VMR, FMR and
// DMR files. An anatomical document and a functional project each hold one.

struct PositionBlock {
    int PosInfosVerified = 0;   // non-zero: the values below are valid
    int CoordinateSystem = 0;
    float Slice1CenterX = 0.0f, Slice1CenterY = 0.0f, Slice1CenterZ = 0.0f;
    float SliceNCenterX = 0.0f, SliceNCenterY = 0.0f, SliceNCenterZ = 0.0f;
    float RowDirX = 0.0f, RowDirY = 0.0f, RowDirZ = 0.0f;
    float ColDirX = 0.0f, ColDirY = 0.0f, ColDirZ = 0.0f;
    int NRows = 0;
    int NCols = 0;
    float FoVRows = 0.0f;
    float FoVCols = 0.0f;
    float SliceThickness = 1.0f;
    float GapThickness = 0.0f;
};
