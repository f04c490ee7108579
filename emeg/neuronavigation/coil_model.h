#pragma once
// The TMS coil models: a picture of each coil seen from above, its scale,
// thickness, wing placement and five fiducial points; the coil image
// fiducial points file (CIP) that replaces them; the 512 x 512 texture of
// the picture; the coil's pose from its three markers; and the wings as
// GL-free batches. Model coordinates are millimetres in the picture's plane:
// origin at the coil centre, x right, y up (the picture's rows grow down).
//
//   CoilModel coil;
//   coil.applyModel(0);
//   const std::vector<unsigned char> texels = coilTexture(QImage(path));
//   if (auto pose = coilPose(markers, setup, scale, frame)) { centre = pose->center; ... }

#include "emeg/dipole_batches.h"
#include "emeg/neuronavigation/head_marker_frame.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <optional>
#include <vector>

inline constexpr int kMaxCoilFiducials = 20;
inline constexpr int kCoilModelCount = 8;
inline constexpr int kCoilTextureSize = 512;

struct CoilModelShape {
    const char* name;
    const char* texturePicture;   // black background: black is transparent
    const char* panelPicture;     // white background, shown for digitizing
    int centerX, centerY;         // pixels
    float widthMM, widthPixels;
    float thickness;              // millimetres
    float wingOffset, wingRadius; // pixels
    std::array<std::array<int, 2>, 5> fiducials;   // pixels
};
// The eight models in the order of the panel's coil list.
const std::array<CoilModelShape, kCoilModelCount>& coilModels();
// The folder of the pictures beside the program.
inline const QString kCoilPictureFolder = QStringLiteral("ZEBRIS_TMS");

// A CIP file: the picture's coil centre, scale, coil values and points.
struct CipRecord {
    int centerX = 0, centerY = 0;
    float widthMM = 0.f, widthPixels = 0.f;
    float thickness = 0.f, wingOffset = 0.f, wingRadius = 0.f;
    std::vector<std::array<int, 2>> points;
};
// Refused with a reason naming the file: a short text, more than 20 points,
// a width in pixels that is not above 0.
[[nodiscard]] bool parseCip(const QByteArray& text, const QString& fileName, CipRecord& out, QString& why);
// "ERROR: Can not open coil image fiducial points file: \"%1\" !" when it can not be read.
[[nodiscard]] bool readCipFile(const QString& fileName, CipRecord& out, QString& why);

class CoilModel
{
public:
    int nrOfCoilFiducials = 5;
    float coilImageCenterX = 100.f, coilImageCenterY = 100.f;
    float coilImageWidthMM = 177.f, coilImageWidthPixels = 378.f;
    float coilMMPerPixel = 1.0f;
    float coilThickness = 22.f;
    float coilWingOffset = 128.f, coilWingRadius = 128.f;
    float coilImageWidth = 0.f, coilImageHeight = 0.f;   // the texture picture as loaded
    std::array<C3dVector, kMaxCoilFiducials> modelFiducials{};

    // Geometry and fiducials of model `type` (0..7; others ignored).
    void applyModel(int type);
    void applyCip(const CipRecord& cip);
    // A picture pixel in model coordinates, and back (truncated).
    C3dVector pixelToModel(int px, int py) const;
    std::array<int, 2> modelToPixel(const C3dVector& p) const;
};

// The picture centred in a 512 x 512 RGBA texture, rows from the top;
// black pixels and texels outside the picture are transparent.
std::vector<unsigned char> coilTexture(const QImage& picture);

// Where the textured quad of the picture lies in model coordinates: its
// half side and the shift that puts the coil centre row on y = 0, 0.2 mm up.
struct CoilPictureQuad {
    float halfSide = 0.f;
    C3dVector offset{0.f, 0.f, 0.f};
};
CoilPictureQuad coilPictureQuad(const CoilModel& coil);

// The two wings: per wing a side wall (one quad strip) and top and bottom
// fans as triangles. Render mode above 1 draws thin discs from z = -1 to 0.
struct CoilWing {
    TriangleBatch wall;     // a quad strip of 42 vertices
    TriangleBatch top, bottom;
};
std::array<CoilWing, 2> coilWings(const CoilModel& coil, int renderMode);

// The coil marker frame in display coordinates: centre and the matrix with
// the columns ex, ey, ez and the centre as translation.
struct CoilPose {
    C3dVector center;
    C3dMatrix matrix;
};
std::optional<CoilPose> coilPose(const MarkerPositions& markers, const DigitizerSetup& setup, const C3dVector& scale,
                                 const HeadMarkerFrame& frame);
