#pragma once
// What the two transformation option windows show and give back: the caller
// presets the values from the document, the window edits them, and the read-
// back writes the interpolation switches and gives the output file.

#include <QString>

#include <array>
#include <optional>

struct TransformationState;

enum class TransformInterpolation { NearestNeighbor, Trilinear, CubicSpline, Sinc };

struct SpatialTransformationChoice {
    TransformInterpolation interpolation = TransformInterpolation::NearestNeighbor;
    int sincRadius = 3;
    int cubeSize = 256;            // 256, 384, 512 or 1024
    int volume = 1;                // 2: the secondary volume (VMR window)
    bool backward = false;
    bool secondaryAvailable = true;
    QString folder;
    QString fileName;
};

// The preset of the VMR window (forMaps false) or of the VMP window (true)
// from the document's switches, framing cube and the proposed output file.
SpatialTransformationChoice presetSpatialTransformationChoice(const TransformationState& state, int framingCubeDim,
                                                              bool secondaryLoaded, bool forMaps,
                                                              const QString& proposedOutputFile);

// Writes the interpolation switches and the sinc radius into the document and
// returns the output file: folder joined with the name, ".vmr" / ".vmp"
// appended unless present (compared in lower case). Empty when the name is
// empty or would leave the folder ("/", "\", ".", ".."): no transformation.
QString readBackSpatialTransformationChoice(const SpatialTransformationChoice& choice, bool forMaps,
                                            TransformationState& state);

// The cube size passed on for a cube option value: 384, 512, 1024, else 256.
int normalizedTransformCubeSize(int size);

// A voxel size typed into the iso-voxel window: a finite number above 0.
std::optional<float> positiveVoxelSize(const QString& text);
// The iso-voxel scale (field of view) per internal axis X, Y, Z from the
// window's source and target texts (display order x, y, z): X = 256 t_x / s_y,
// Y = 256 t_y / s_z, Z = 256 t_z / s_x. None when a text is not a number above 0.
std::optional<std::array<float, 3>> isoVoxelScales(const std::array<QString, 3>& source,
                                                    const std::array<QString, 3>& target);
