/*
 * Appends points and colours to a fibre's parallel arrays and brings group names into storable
 * form.
 */
#include "emeg/fibres/fiber_types.h"

void Fiber::reserve(size_t n)
{
    for (auto* v : {&x, &y, &z})
        v->reserve(n);
    for (auto* v : {&r, &g, &b})
        v->reserve(n);
}

void Fiber::append(Point3D p, ColorRGB c)
{
    x.push_back(p.x);
    y.push_back(p.y);
    z.push_back(p.z);
    r.push_back(c.r);
    g.push_back(c.g);
    b.push_back(c.b);
}

QByteArray fiberGroupName(const QByteArray& name)
{
    QByteArray out = name.left(kFiberGroupNameLength);
    // Each character is replaced one for one, so the cut length stays valid.
    for (char& c : out)
        if (c == '"' || c == '\n' || c == '\r')
            c = ' ';
    return out;
}

QByteArray fiberGroupName(const QString& name)
{
    return fiberGroupName(name.toLatin1());
}
