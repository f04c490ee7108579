#pragma once
// The contents of the general data table window as plain values, their
// aligned text export, the table the curve plot window shows of its values,
// and the voxel a cluster table's peak row points at.
//
//   DataTableContents t = plot2DTableContents(plotData);
//   const QString text = dataTableText(t);   // quoted titles, cells right-aligned in 10

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

struct Plot2DData;

struct DataTableContents
{
    QStringList columnTitles;
    QStringList rowTitles;             // read only with hasRowLabels
    std::vector<QStringList> cells;    // one list per row; a missing cell is empty
    bool hasRowLabels = false;
};

// One title line, then one line per row: titles in double quotes filled to 11
// characters (at least one blank), row titles filled to the longest one plus
// one, cells right-aligned in 10 characters and separated by one blank.
QString dataTableText(const DataTableContents& table);

// The curve plot's values: one column per curve (and one per curve's errors),
// one row per point of curve 0.
DataTableContents plot2DTableContents(const Plot2DData& data);

// Values of an anatomical document that turn a Talairach peak into its voxel.
struct PeakVoxelFrame
{
    std::array<int, 3> talReference{};       // talReferenceX, Y, Z
    std::array<float, 3> voxelResolution{};  // vmrVoxelResolutionX, Y, Z (Talairach axes)
    std::array<float, 3> offset{};           // vmrOffsetX, Y, Z (internal axes)
    std::array<int, 3> bounds{};             // ResolutionX, ResolutionY, dimZ
};

// The cross point (internal x, y, z) for the Talairach peak (x, y, z): internal
// x from Talairach y, internal y from Talairach z, internal z from Talairach x,
// rounded half up and held inside the volume.
std::array<float, 3> peakVoxelToCrossPoint(const std::array<int, 3>& talairach, const PeakVoxelFrame& frame);
