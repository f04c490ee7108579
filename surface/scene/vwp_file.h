#pragma once
// The viewing state of a surface scene and its VWP file: "FileVersion: 1.0",
// an empty line, then one value per line (rotations, translations, axes mode,
// both lights, polygon and shading mode, culling, projection, field of view,
// orthographic half width, near and far distance). Older files start directly
// with the rotation about x.

#include <QString>

#include <array>

struct ViewingParams
{
    double rotationX = 187, rotationY = -35, rotationZ = 0;
    double translationX = 0, translationY = 0, translationZ = -350;
    int axesMode = 1;
    bool light1On = true;
    std::array<float, 3> light1Position{-0.8f, -0.2f, 0.5f};
    std::array<float, 3> light1Diffuse{0.7f, 0.7f, 0.7f};
    bool light2On = true;
    std::array<float, 3> light2Position{-0.8f, -0.2f, -0.5f};
    std::array<float, 3> light2Diffuse{0.7f, 0.7f, 0.7f};
    int polygonMode = 6914;  // GL_FILL
    int shadeModel = 7425;   // GL_SMOOTH
    bool cullBackFaces = true;
    bool perspectiveProjection = true;
    float perspectiveFoV = 30;
    float orthoRange = 400;
    float frustumNear = 1;
    float frustumFar = 1100;

    bool operator==(const ViewingParams&) const = default;
};

// The file's text (C locale, six decimals for real numbers).
QString vwpFileText(const ViewingParams& params);
// Replaces the file only when complete; "Can not open file !" on failure.
bool writeVwpFile(const QString& fileName, const ViewingParams& params, QString& why);

// Reads into `params`, which stays unchanged on failure (a short file or a
// token that is no number). The polygon and shading mode are read but kept
// from `params`; a near distance below 1 becomes 1 and a far one below 2 becomes 2.
bool parseVwpText(const QString& text, ViewingParams& params, QString& why);
bool readVwpFile(const QString& fileName, ViewingParams& params, QString& why);

// What the viewpoint dialog shows of a view: the user's x is the depth axis.
struct ViewpointSliders
{
    int translationX = 0, translationY = 0, translationZ = 0;
    int rotationX = 0, rotationY = 0, rotationZ = 0;
};
// An angle in whole degrees below one turn: rounded half away from zero, the
// remainder of 360 keeping the sign (-35 stays -35, 187.6 becomes 188, 400 becomes 40).
double wholeDegreesBelowOneTurn(double angle);
// Rounds the view's rotations so and gives the dialog's slider values.
ViewpointSliders viewpointSlidersFor(ViewingParams& view);
