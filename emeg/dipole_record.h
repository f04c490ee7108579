#pragma once
// One point object of the 3D view: a source dipole, an unfolding vector or a
// marker. Positions are mesh-centred (mesh coordinates minus the current
// mesh's centre); an orientation of (0, 0, 0) means the record has no direction.
//
//   DipoleRecord d;
//   d.position = C3dVector(10.f, -4.f, 22.f);
//   d.flags |= kDipoleActiveFlag;

#include "foundation/3dmath/c3d_vector.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

// Flag bit of the active dipole: the first record with it is the one the slices follow.
inline constexpr int kDipoleActiveFlag = 2;
// Longest name a record keeps (Latin-1 characters).
inline constexpr int kDipoleNameLength = 255;

struct DipoleRecord {
    C3dVector position{0.f, 0.f, 0.f};
    C3dVector orientation{0.f, 0.f, 0.f};
    float size = 0.f;
    int flags = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
    QString name;              // at most kDipoleNameLength characters
    int nearestVertex = -1;    // vertex of the current mesh it is drawn at, -1 for none
};

// N(v): the nearest integer, halves upward, kept within int.
inline int roundHalfUp(float v)
{
    const double r = std::floor(double(v) + 0.5);
    if (std::isnan(r))
        return 0;
    return int(std::clamp(r, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}
