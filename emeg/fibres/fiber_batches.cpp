/*
 * Turns fibre groups and tensor voxels into flat arrays of vertices, colours and primitives. Lines
 * need a single walk over the points. Tubes take two passes per group: tubePoints and tubeSize
 * measure the fibres, running sums give each one its place, and extrude fills that place through a
 * TubeCursor. Along a fibre, extrude carries the last joint's bisecting plane and an up vector
 * mirrored from joint to joint, so neighbouring pieces meet. tubeSize and extrude must count
 * alike, or fibres would write into each other's space. Glyphs come straight from the tensor
 * records.
 */
#include "emeg/fibres/fiber_batches.h"

#include "diffusion/tensor_volume.h"
#include "foundation/3dmath/c3d_matrix.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>

// With an origin z of 128, a point at z 100 lands at 28 when mirrored and at -28 otherwise.
std::array<float, 3> fiberDrawingPosition(float x, float y, float z, const std::array<float, 3>& o, bool mirrorZ)
{
    return {x - o[0], y - o[1], mirrorZ ? o[2] - z : z - o[2]};
}

FiberLineBatch buildFiberLines(const std::vector<FiberGroup>& groups, const std::array<float, 3>& origin,
                               int colorMode, bool mirrorZ)
{
    FiberLineBatch b;
    size_t total = 0;
    for (const FiberGroup& g : groups)
        for (const Fiber& f : g.fibers)
            total += size_t(f.nrOfPoints());
    b.vertices.reserve(total * 3);
    b.colors.reserve(total * 3);
    int first = 0;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const FiberGroup& g = groups[gi];
        for (const Fiber& f : g.fibers) {
            const int n = f.nrOfPoints();
            for (int k = 0; k < n; ++k) {
                const auto p = fiberDrawingPosition(f.x[size_t(k)], f.y[size_t(k)], f.z[size_t(k)], origin, mirrorZ);
                b.vertices.insert(b.vertices.end(), p.begin(), p.end());
                const ColorRGB c = colorMode == 1 ? g.color : f.color(size_t(k));
                b.colors.insert(b.colors.end(), {c.r, c.g, c.b});
            }
            // A strip is stored even for a fibre without points (count 0), so strips follow the
            // fibres one for one. `first` counts points across all groups, not within the fibre's
            // own group.
            b.strips.push_back({int(gi), first, n});
            first += n;
        }
    }
    return b;
}

// ---- Extrusion ----

namespace {

using D3 = std::array<double, 3>;

D3 sub(const float a[3], const float b[3])
{
    return {double(a[0]) - double(b[0]), double(a[1]) - double(b[1]), double(a[2]) - double(b[2])};
}

double dot3(const D3& a, const D3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double len3(const D3& a)
{
    return std::sqrt(dot3(a, a));
}

// Degenerate when the segment is tiny against the size of its coordinates.
bool degenerate(const float (*p)[3], int a, double& length)
{
    // The limit grows with the coordinates, as the spacing of floats does: near x = 100 the ends
    // add up to about 200, so segments up to 0.0004 count as tiny. With <=, two points that
    // coincide at zero count too.
    const D3 d = sub(p[a + 1], p[a]);
    const D3 s{double(p[a + 1][0]) + p[a][0], double(p[a + 1][1]) + p[a][1], double(p[a + 1][2]) + p[a][2]};
    length = len3(d);
    return length <= 2.0e-6 * len3(s);
}

// From k, past the degenerate segments; the length of the last segment tested.
int advance(const float (*p)[3], int pointCount, int k, double& length)
{
    // Tests the segment k to k + 1 at least once, so k must be below pointCount - 1 on entry.
    // Without tiny segments the result is k + 1; when the rest of the line is tiny it is
    // pointCount - 1, which ends the sweep.
    bool tiny = true;
    do {
        tiny = degenerate(p, k, length);
        ++k;
    } while (tiny && k < pointCount - 1);
    return k;
}

void reflect(D3& up, const D3& n)
{
    // Mirrors `up` in the plane with normal n. n must have unit length, but its sign does not
    // matter because it enters twice.
    const double a = 2.0 * dot3(up, n);
    for (int i = 0; i < 3; ++i)
        up[size_t(i)] -= a * n[size_t(i)];
}

// The axes of m (columns 0, 1, 2) and its origin (column 3).
struct Frame
{
    D3 x, y, z, t;
    explicit Frame(const double m[16])
        : x{m[0], m[1], m[2]}, y{m[4], m[5], m[6]}, z{m[8], m[9], m[10]}, t{m[12], m[13], m[14]}
    {
    }
    // The axes are orthonormal, so dot products undo the rotation. The origin is left out: like
    // vector(), this is for directions, not positions.
    D3 toLocal(const D3& v) const { return {dot3(x, v), dot3(y, v), dot3(z, v)}; }
    D3 point(const D3& l) const
    {
        return {t[0] + l[0] * x[0] + l[1] * y[0] + l[2] * z[0], t[1] + l[0] * x[1] + l[1] * y[1] + l[2] * z[1],
                t[2] + l[0] * x[2] + l[1] * y[2] + l[2] * z[2]};
    }
    D3 vector(const D3& l) const
    {
        return {l[0] * x[0] + l[1] * y[0] + l[2] * z[0], l[0] * x[1] + l[1] * y[1] + l[2] * z[1],
                l[0] * x[2] + l[1] * y[2] + l[2] * z[2]};
    }
};

void removeComponent(D3& v, const D3& n)
{
    // n must have unit length. A v that leaves exactly nothing stays zero instead of being divided
    // by its length.
    const double a = dot3(v, n);
    for (int i = 0; i < 3; ++i)
        v[size_t(i)] -= a * n[size_t(i)];
    const double l = len3(v);
    if (l != 0)
        for (double& c : v)
            c /= l;
}

// Where the next vertex and primitive of a batch go: room made beforehand.
struct TubeCursor
{
    FiberTubeBatch* batch = nullptr;
    size_t vertex = 0, primitive = 0;
};

// Writes into slots that already exist, so the batch must be sized beforehand and begin() must
// come before the first vertex(). Cursor and frame are held by reference and have to outlive the
// writer. The pointer to the current primitive stays valid because nothing grows the array during
// a sweep.
class TubeWriter
{
public:
    TubeWriter(TubeCursor& cursor, const Frame& frame) : m_c(cursor), m_frame(frame) {}
    void begin(FiberTubeBatch::Kind kind)
    {
        // `first` is an index into the whole batch, so primitives need no shifting once the fibres
        // are swept.
        m_prim = &m_c.batch->primitives[m_c.primitive++];
        *m_prim = {kind, int(m_c.vertex), 0};
    }
    void vertex(const D3& local, const D3& localNormal, const float* color)
    {
        const D3 p = m_frame.point(local), n = m_frame.vector(localNormal);
        static const float white[3] = {1, 1, 1};
        const float* c = color ? color : white;
        const size_t i = m_c.vertex * 3;
        FiberTubeBatch& b = *m_c.batch;
        std::copy(p.begin(), p.end(), b.positions.begin() + std::ptrdiff_t(i));
        std::copy(n.begin(), n.end(), b.normals.begin() + std::ptrdiff_t(i));
        std::copy(c, c + 3, b.colors.begin() + std::ptrdiff_t(i));
        ++m_c.vertex;
        ++m_prim->count;
    }

private:
    TubeCursor& m_c;
    const Frame& m_frame;
    FiberTubeBatch::Primitive* m_prim = nullptr;
};

// Vertices and primitives the sweep of these points makes (the loop below, counted).
std::pair<size_t, size_t> tubeSize(int contourCount, bool strips, int pointCount, const float (*p)[3])
{
    // Four well separated points and a contour of 7 run the loop once, for the piece from point 1
    // to point 2: two caps of 7 and a strip of 16 make 30 vertices in 3 primitives. A fifth point
    // adds a strip, giving 46 in 4. Three points give nothing, since the first and last points
    // only set directions.
    if (contourCount <= 0 || pointCount < 3)
        return {0, 0};
    size_t vertices = 0, primitives = 0;
    double length = 0;
    int end = advance(p, pointCount, 1, length);
    bool first = true;
    while (end < pointCount - 1) {
        const int nextEnd = advance(p, pointCount, end, length);
        if (first) {
            vertices += size_t(contourCount), ++primitives;
            first = false;
        }
        if (end == pointCount - 2)
            vertices += size_t(contourCount), ++primitives;
        if (strips)
            vertices += 2 * size_t(contourCount + 1), ++primitives;
        end = nextEnd;
    }
    return {vertices, primitives};
}

void frontCap(TubeWriter& w, D3 normal, const std::vector<D3>& ring, const float* color)
{
    // Local -z runs along the segment, so outward at its start is +z. The bisecting normal can
    // come with either sign and is turned here.
    if (normal[2] < 0)
        normal = {-normal[0], -normal[1], -normal[2]};
    w.begin(FiberTubeBatch::Kind::Polygon);
    for (const D3& p : ring)
        w.vertex(p, normal, color);
}

void backCap(TubeWriter& w, D3 normal, const std::vector<D3>& ring, const float* color)
{
    if (normal[2] > 0)
        normal = {-normal[0], -normal[1], -normal[2]};
    w.begin(FiberTubeBatch::Kind::Polygon);
    // Walked backwards so that this cap, seen from outside, has the same winding as the front one.
    // Testing before the decrement lets the unsigned index reach 0 and stop.
    for (size_t j = ring.size(); j-- > 0;)
        w.vertex(ring[j], normal, color);
}

void segmentStrip(TubeWriter& w, const std::vector<D3>& front, const std::vector<D3>& back,
                  const std::vector<D3>& frontN, const std::vector<D3>& backN, const float* frontColor,
                  const float* backColor)
{
    w.begin(FiberTubeBatch::Kind::TriangleStrip);
    // Goes one step past the ring and wraps to point 0, which closes the tube: 7 contour points
    // give 8 pairs. The strip count in tubeSize rests on this.
    for (size_t j = 0; j <= front.size(); ++j) {
        const size_t k = j % front.size();
        w.vertex(front[k], frontN[k], frontColor);
        w.vertex(back[k], backN[k], backColor);
    }
}

}  // namespace

int bisecting_plane(double n[3], const float p1[3], const float p2[3], const float p3[3])
{
    const D3 s = sub(p2, p1), t = sub(p3, p2);
    const double l1 = len3(s), l2 = len3(t);
    // A segment negligible beside the other has no usable direction, so the other one's is taken.
    // If both are zero this test holds as well, and the inner check catches it.
    if (l1 <= 2.0e-6 * l2) {
        if (l2 == 0) {
            n[0] = n[1] = n[2] = 0;
            return 0;
        }
        for (int i = 0; i < 3; ++i)
            n[i] = t[size_t(i)] / l2;
    } else if (l2 <= 2.0e-6 * l1) {
        for (int i = 0; i < 3; ++i)
            n[i] = s[size_t(i)] / l1;
    } else {
        const D3 a{s[0] / l1, s[1] / l1, s[2] / l1}, b{t[0] / l2, t[1] / l2, t[2] / l2};
        const double c = dot3(a, b);
        // When the line runs nearly straight on or straight back, the formula below shrinks
        // towards zero and loses its direction, so the plane is set square to the incoming
        // segment.
        if (c >= 0.999998 || c <= -0.999998) {
            for (int i = 0; i < 3; ++i)
                n[i] = a[size_t(i)];
        } else {
            D3 v;
            // This equals (c - 1)(a + b), which lies along the sum of both directions with the
            // sign reversed. For a turn from +x to +y, c is 0 and v is (-1, -1, 0), so n is about
            // (-0.707, -0.707, 0). reflect, removeComponent and the ring offsets give the same
            // result for n and -n.
            for (int i = 0; i < 3; ++i)
                v[size_t(i)] = c * (a[size_t(i)] + b[size_t(i)]) - b[size_t(i)] - a[size_t(i)];
            const double l = len3(v);
            for (int i = 0; i < 3; ++i)
                n[i] = l != 0 ? v[size_t(i)] / l : v[size_t(i)];
        }
    }
    return 1;
}

void uview_direction(double m[16], const double direction[3], const double up[3])
{
    D3 d{direction[0], direction[1], direction[2]};
    const double dl = len3(d);
    // The direction must not be zero, since it is divided by its length.
    for (double& c : d)
        c /= dl;
    const D3 z{-d[0], -d[1], -d[2]};
    D3 y{up[0], up[1], up[2]};
    const double a = dot3(y, d);
    for (int i = 0; i < 3; ++i)
        y[size_t(i)] -= a * d[size_t(i)];
    const double yl = len3(y);
    // When `up` is parallel to the direction nothing is left of it, so a perpendicular in the xy
    // plane stands in; along the z axis that has no length either and y is used. Direction (0, 1,
    // 0) with the same `up` gives a local y of (-1, 0, 0).
    if (yl > 1e-12 * std::max(1.0, std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]))) {
        for (double& c : y)
            c /= yl;
    } else if (d[0] != 0 || d[1] != 0) {
        const double h = std::hypot(d[0], d[1]);
        y = {-d[1] / h, d[0] / h, 0};
    } else {
        y = {0, 1, 0};
    }
    // y cross z, in this order for a right-handed frame: direction (0, 0, -1) with up (0, 1, 0)
    // gives the identity.
    const D3 x{y[1] * z[2] - y[2] * z[1], y[2] * z[0] - y[0] * z[2], y[0] * z[1] - y[1] * z[0]};
    for (int i = 0; i < 16; ++i)
        m[i] = 0;
    for (int i = 0; i < 3; ++i) {
        m[i] = x[size_t(i)];
        m[4 + i] = y[size_t(i)];
        m[8 + i] = z[size_t(i)];
    }
    m[15] = 1;
}

void uviewpoint(double m[16], const float p1[3], const float p2[3], const double up[3])
{
    const D3 d = sub(p2, p1);
    uview_direction(m, d.data(), up);
    // Has to follow uview_direction, which clears all 16 entries.
    m[12] = p1[0];
    m[13] = p1[1];
    m[14] = p1[2];
}

std::array<float, 3> normal3f(float x, float y, float z)
{
    const double length = std::sqrt(double(x * x + y * y + z * z));
    // Shorter vectors come back as they are, so a zero vector gives zeros and no division by zero.
    if (length > double(1e-5f))
        return {float(x / length), float(y / length), float(z / length)};
    return {x, y, z};
}

namespace {

void extrude(int contourCount, const float (*contour)[2], const float (*contourNormals)[2], const float* upIn,
             int pointCount, const float (*p)[3], const float (*colors)[3], TubeCursor& out)
{
    if (contourCount <= 0 || pointCount < 3)
        return;
    D3 up = upIn ? D3{upIn[0], upIn[1], upIn[2]} : D3{0, 0, 1};
    double segLen = 0;
    int end = advance(p, pointCount, 1, segLen);
    D3 b0, b1;
    bisecting_plane(b0.data(), p[0], p[1], p[end]);
    // The given `up` belongs to the stretch before point 1, so it is carried over the first joint
    // before the first frame is built.
    reflect(up, b0);
    const size_t n = size_t(contourCount);
    std::vector<D3> frontRing(n), backRing(n), frontN(n), backN(n);
    if (contourNormals)
        for (size_t j = 0; j < n; ++j)
            frontN[j] = {contourNormals[j][0], contourNormals[j][1], 0};
    int start = 1;
    bool first = true;
    while (end < pointCount - 1) {
        double nextSegLen = 0;
        const int nextEnd = advance(p, pointCount, end, nextSegLen);
        bisecting_plane(b1.data(), p[start], p[end], p[nextEnd]);
        double m[16];
        uviewpoint(m, p[start], p[end], up.data());
        const Frame frame(m);
        // In the segment's own axes the contour lies in x and y, and only a z remains to be found
        // for each joint.
        const D3 lb0 = frame.toLocal(b0), lb1 = frame.toLocal(b1);
        for (size_t j = 0; j < n; ++j) {
            const double x = contour[j][0], y = contour[j][1];
            if (contourNormals) {
                backN[j] = {contourNormals[j][0], contourNormals[j][1], 0};
                removeComponent(backN[j], lb1);
                // From the second segment on, frontN holds the back normals of the previous
                // segment (see the swap below). Their z is dropped before they are fitted to this
                // joint.
                frontN[j][2] = 0;
                removeComponent(frontN[j], lb0);
            }
            // Solves the joint plane for z, so that a contour point slides along the segment until
            // it meets the plane. For a local normal (0.6, 0, 0.8) the point x = 1 moves to z =
            // -0.75. The back ring does the same from -segLen, because the segment runs along -z.
            frontRing[j] = {x, y, -(x * lb0[0] + y * lb0[1]) / lb0[2]};
            backRing[j] = {x, y, -segLen - (x * lb1[0] + y * lb1[1]) / lb1[2]};
        }
        TubeWriter w(out, frame);
        // end - 1 equals start unless tiny segments were skipped; then the colour of the last
        // skipped point is taken.
        const float* frontColor = colors ? colors[end - 1] : nullptr;
        const float* backColor = colors ? colors[end] : nullptr;
        if (first) {
            frontCap(w, lb0, frontRing, frontColor);
            first = false;
        }
        // The same conditions as in tubeSize, and the two have to change together. buildFiberTubes
        // counts with strips on, which fits because it passes both colours and normals here.
        if (end == pointCount - 2)
            backCap(w, lb1, backRing, backColor);
        if (colors && contourNormals)
            segmentStrip(w, frontRing, backRing, frontN, backN, frontColor, backColor);
        std::swap(frontN, backN);
        b0 = b1;
        // Mirroring `up` in the joint plane makes the next frame the mirror image of this one.
        // Contour point j of the next front ring then falls on point j of this back ring; with a
        // fixed `up` the rings could turn against each other at bends.
        reflect(up, b1);
        start = end;
        end = nextEnd;
        segLen = nextSegLen;
    }
}


struct TubeContour
{
    float normal[7][2];
    float contour[7][2];
};

// The shown points of fibre i as drawing positions and colours 0 to 1.
int tubePoints(const FiberGroup& g, size_t i, const std::array<float, 3>& origin, int colorMode, bool mirrorZ,
               std::vector<float>& positions, std::vector<float>& colours)
{
    const Fiber& f = g.fibers[i];
    // A negative `animate` shows the whole fibre, otherwise its first points: 10 of 40 when it is
    // 10. For two or fewer the vectors keep what the previous fibre left in them, so callers must
    // go by the returned count.
    const int n = g.animate >= 0 ? std::min(f.nrOfPoints(), g.animate) : f.nrOfPoints();
    if (n <= 2)
        return 0;
    positions.resize(size_t(n) * 3);
    colours.resize(size_t(n) * 3);
    for (int k = 0; k < n; ++k) {
        const size_t j = size_t(k);
        const auto q = fiberDrawingPosition(f.x[j], f.y[j], f.z[j], origin, mirrorZ);
        std::copy(q.begin(), q.end(), positions.begin() + std::ptrdiff_t(j * 3));
        const ColorRGB col = colorMode == 1 ? g.color : f.color(j);
        colours[j * 3] = float(col.r / 255.0);
        colours[j * 3 + 1] = float(col.g / 255.0);
        colours[j * 3 + 2] = float(col.b / 255.0);
    }
    return n;
}

// Views the flat list as rows of three without copying. The pointer is good until v is resized.
const float (*triples(const std::vector<float>& v))[3]
{
    return reinterpret_cast<const float(*)[3]>(v.data());
}

}  // namespace

std::vector<FiberTubeBatch> buildFiberTubes(std::vector<FiberGroup>& groups, const std::array<float, 3>& origin,
                                            int colorMode, bool mirrorZ, bool animating, WorkerPool* pool)
{
    // The seven-sided contour: each normal the last turned by 2 pi / 7 in double.
    TubeContour c;
    c.normal[0][0] = 1;
    c.normal[0][1] = 0;
    const double angle = 0.8975979010256552;
    for (int j = 1; j < 7; ++j) {
        const double x = c.normal[j - 1][0], y = c.normal[j - 1][1];
        c.normal[j][0] = float(std::cos(angle) * x - std::sin(angle) * y);
        c.normal[j][1] = float(std::sin(angle) * x + std::cos(angle) * y);
    }
    const float up[3] = {0, 1, 0};
    std::vector<FiberTubeBatch> batches(groups.size());
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        FiberGroup& g = groups[gi];
        int longest = 0;
        for (const Fiber& f : g.fibers)
            longest = std::max(longest, f.nrOfPoints());
        // With a longest fibre of 40 points the counter climbs to 40, which shows it whole, and
        // the next call sets it to -1. This is settled before the sweeps because both passes read
        // `animate` and must see the same value.
        if (g.animate > longest - 1)
            g.animate = -1;
        if (g.animate >= 0 && animating)
            ++g.animate;
        for (int j = 0; j < 7; ++j) {
            c.contour[j][0] = g.thickness * c.normal[j][0];
            c.contour[j][1] = g.thickness * c.normal[j][1];
        }
        // Each fibre's place in the batch first, then every fibre swept into
        // its place: the batch is the same for any thread count.
        const int nf = int(g.fibers.size());
        // at[i + 1] first takes the size of fibre i and then the running sum, so at[i] is where
        // fibre i starts and the last entry is the total. Sizes 30, 0 and 46 become 0, 30, 30, 76.
        // Each fibre writes its own entry, so ranges on different threads do not collide.
        std::vector<std::pair<size_t, size_t>> at(size_t(nf) + 1, {0, 0});
        runOnPool(pool, nf, [&](int first, int end) {
            std::vector<float> positions, colours;
            for (int i = first; i < end; ++i) {
                const int n = tubePoints(g, size_t(i), origin, colorMode, mirrorZ, positions, colours);
                at[size_t(i) + 1] = tubeSize(7, true, n, triples(positions));
            }
        }, 256);
        for (size_t i = 0; i < size_t(nf); ++i) {
            at[i + 1].first += at[i].first;
            at[i + 1].second += at[i].second;
        }
        FiberTubeBatch& b = batches[gi];
        // Sized once here, so the second pass writes into storage that no longer moves.
        b.positions.resize(at.back().first * 3);
        b.normals.resize(at.back().first * 3);
        b.colors.resize(at.back().first * 3);
        b.primitives.resize(at.back().second);
        runOnPool(pool, nf, [&](int first, int end) {
            std::vector<float> positions, colours;
            for (int i = first; i < end; ++i) {
                // Computed again rather than kept, so a range holds the points of just one fibre
                // at a time. The inputs have not changed since the first pass, so n and the
                // reserved size still agree.
                const int n = tubePoints(g, size_t(i), origin, colorMode, mirrorZ, positions, colours);
                TubeCursor cursor{&b, at[size_t(i)].first, at[size_t(i)].second};
                if (n > 2)
                    extrude(7, c.contour, c.normal, up, n, triples(positions), triples(colours), cursor);
            }
        }, 256);
    }
    return batches;
}

// ---- Tensor glyphs ----

std::array<float, 3> tensorVolumeCentre(const TensorVolume& t)
{
    // The truncated x size serves all three axes, as in buildTensorGlyphs. For 128 voxels of size
    // 2 and an origin of 10.7 the middle is 127 * 2 / 2 + 10 + 0.5 = 137.5.
    const int r = int(std::trunc(t.voxelSizeX));
    // Glyphs sit half a unit past their voxel's grid position.
    const auto middle = [r](int dim, float origin) {
        return float(std::max(dim - 1, 0) * r) * 0.5f + float(int(std::trunc(origin))) + 0.5f;
    };
    return {middle(t.dimX, t.originX), middle(t.dimY, t.originY), middle(t.dimZ, t.originZ)};
}

TensorGlyphBatch buildTensorGlyphs(const TensorVolume& t, const C3dMatrix& gradientToAnatomy,
                                   const TensorGlyphParams& p)
{
    TensorGlyphBatch b;
    if (qint64(t.data.size()) != t.voxelCount())
        return b;
    const int r = int(std::trunc(t.voxelSizeX));
    const int oX = int(std::trunc(t.originX)), oY = int(std::trunc(t.originY)), oZ = int(std::trunc(t.originZ));
    C3dMatrix rot = gradientToAnatomy;
    // The transpose of a rotation is its inverse. It is applied for the colour only; the segment
    // is drawn along the eigenvector as stored.
    rot.Transpose();
    const bool anySlice = p.sagShown || p.corShown || p.traShown;
    const auto& o = p.origin;
    for (int z = 0; z < t.dimZ; ++z)
        for (int y = 0; y < t.dimY; ++y)
            for (int x = 0; x < t.dimX; ++x) {
                const DiagonalizedTensor& d = t.record(x, y, z);
                const float l1 = d.eigenvalue[0];
                // Written as negated comparisons so that a NaN eigenvalue or FA is skipped too.
                if (!(l1 > 0) || !(TensorVolume::getFA(l1, d.eigenvalue[1], d.eigenvalue[2]) > p.faThreshold))
                    continue;
                const float X = float(x * r + oX), Y = float(y * r + oY), Z = float(z * r + oZ);
                // With no slice shown the filter is off and all glyphs pass. The comparison is
                // strict: at a distance of 3, a glyph 2 away stays and one 3 away goes.
                if (p.nearSlicesOnly && anySlice) {
                    const bool near = (p.traShown && std::fabs(Y - float(p.traPos)) < p.sliceDistance) ||
                                      (p.corShown && std::fabs(X - float(p.corPos)) < p.sliceDistance) ||
                                      (p.sagShown && std::fabs(Z - float(p.sagPos)) < p.sliceDistance);
                    if (!near)
                        continue;
                }
                const float* e = d.eigenvector[0];
                float c[3];
                for (int i = 0; i < 3; ++i) {
                    const float u = rot(i, 0) * e[0] + rot(i, 1) * e[1] + rot(i, 2) * e[2];
                    // An eigenvector and its negative describe the same axis, so the sign is
                    // dropped before it becomes a colour.
                    c[i] = std::min(255.0f, std::trunc(std::fabs(u) * 255.0f));
                }
                const float m = std::max({c[0], c[1], c[2]}) / 255.0f;
                std::uint8_t rgb[3] = {0, 0, 0};
                // Scales the strongest channel to 255: (204, 102, 0) has m = 0.8 and becomes (255,
                // 127, 0). The 0.4 keeps a quotient just below a whole number from losing one to
                // truncation. With m at 0 the glyph stays black.
                if (m > 0)
                    for (int i = 0; i < 3; ++i)
                        rgb[i] = std::uint8_t(std::min(255.0f, std::trunc(c[i] / m + 0.4f)));
                const float P[3] = {X - o[0], Y - o[1], p.mirrorZ ? o[2] - Z : Z - o[2]};
                // Mirrored together with the position, otherwise the glyph would lean the wrong
                // way in a mirrored scene.
                const float dv[3] = {e[0], e[1], p.mirrorZ ? -e[2] : e[2]};
                float A[3], B[3];
                // Centres the segment half a unit past P: for r = 2, P = 10 and a component of 1
                // it runs from 9.5 to 11.5. tensorVolumeCentre adds the same half unit and has to
                // follow a change here.
                for (int i = 0; i < 3; ++i) {
                    A[i] = P[i] + 0.5f - 0.5f * float(r) * dv[i];
                    B[i] = A[i] + float(r) * dv[i];
                }
                b.vertices.insert(b.vertices.end(), {A[0], A[1], A[2], B[0], B[1], B[2]});
                b.colors.insert(b.colors.end(), {rgb[0], rgb[1], rgb[2], rgb[0], rgb[1], rgb[2]});
            }
    return b;
}
