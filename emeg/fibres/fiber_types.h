#pragma once
// The elements of the fibres of a 3D view: points, point colours, fibres
// (polylines with one colour per point) and fibre groups.
//
//   FiberGroup g;
//   g.name = fiberGroupName(QStringLiteral("Arcuate"));
//   Fiber& f = g.fibers.emplace_back();
//   f.append({120, 128, 130}, {255, 0, 0});

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct Point3D
{
    float x = 0, y = 0, z = 0;
};

struct ColorRGB
{
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const ColorRGB&) const = default;
};

struct Fiber
{
    std::vector<float> x, y, z;
    std::vector<std::uint8_t> r, g, b;   // point ("element") colours

    int nrOfPoints() const { return int(x.size()); }
    void reserve(size_t n);
    void append(Point3D p, ColorRGB c);
    Point3D point(size_t k) const { return {x[k], y[k], z[k]}; }
    ColorRGB color(size_t k) const { return {r[k], g[k], b[k]}; }
};

struct FiberGroup
{
    std::vector<Fiber> fibers;
    int visible = 1;
    int animate = -1;   // -1 whole fibres; 0 or more: the first points shown by growing tubes
    ColorRGB color{65, 105, 200};
    float thickness = 0.3f;   // tube radius
    QByteArray name;          // 8-bit characters, at most 255, no double quote or line break

    int nrOfFibers() const { return int(fibers.size()); }
};

inline constexpr int kFiberGroupNameLength = 255;

// A group name as the store keeps it: 8-bit characters, double quotes and
// line breaks as blanks (the file quotes names), cut at 255 characters.
QByteArray fiberGroupName(const QString& name);
QByteArray fiberGroupName(const QByteArray& name);
