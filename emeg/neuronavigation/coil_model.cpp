/*
 * Describes a stimulation coil and prepares what is needed to draw it: its scale, fiducials,
 * picture texture, two wing bodies and pose. A coil comes either from the built-in table or from a
 * CIP file that is parsed and checked before it is applied. Both ways end in the same CoilModel
 * fields, which turn picture pixels into millimetres around the coil centre. The picture quad and
 * the wings are computed from those fields, so a model has to be applied first. The pose is
 * separate and depends on the tracked markers.
 */
#include "emeg/neuronavigation/coil_model.h"

#include "emeg/text_tokens.h"
#include "foundation/regular_file.h"

#include <cmath>
#include <tuple>

namespace {

// 1048576 bytes, the most that readCipFile accepts.
constexpr qint64 kMaxCipFileSize = qint64(1) << 20;

// Adds three floats to each array, so normal and position of a vertex keep the same index.
void appendVertex(TriangleBatch& b, const C3dVector& n, const C3dVector& p)
{
    b.normals.insert(b.normals.end(), {n.x, n.y, n.z});
    b.positions.insert(b.positions.end(), {p.x, p.y, p.z});
}

}  // namespace

// A row's place in the table is the type number applyModel takes, so reordering rows changes which
// coil a number selects. The table is built on the first call and lives until the program ends, so
// the reference stays valid.
const std::array<CoilModelShape, kCoilModelCount>& coilModels()
{
    static const std::array<CoilModelShape, kCoilModelCount> models{{
        {"Magstim Double 70 mm", "Coil_Magstim_Fiducials_BGblack.bmp", "Coil_Magstim_Fiducials_BGwhite.bmp", 258, 135,
         188, 510, 22, 128, 128, {{{258, 170}, {506, 135}, {381, 7}, {133, 7}, {6, 135}}}},
        {"Magstim Double 50 mm", "Coil_Magstim_Fiducials_BGblack.bmp", "Coil_Magstim_Fiducials_BGwhite.bmp", 258, 135,
         166, 510, 22, 128, 128, {{{258, 170}, {506, 135}, {381, 7}, {133, 7}, {6, 135}}}},
        {"Medtronic MC-B70", "Coil_MC_B70_378_Fiducials_BGblack.bmp", "Coil_MC_B70_378_Fiducials.bmp", 188, 118, 170,
         378, 16, 64, 116, {{{308, 205}, {357, 119}, {188, 45}, {19, 120}, {70, 206}}}},
        {"Medtronic MCF-B65", "Coil_Medtronic_MCF-B65_BGblack.bmp", "Coil_Medtronic_MCF-B65_BGwhite.bmp", 251, 139, 174,
         512, 53, 122, 130, {{{251, 169}, {299, 169}, {436, 79}, {60, 80}, {204, 169}}}},
        {"Medtronic MCF-P-B65", "Coil_Medtronic_MCF-P-B65_BGblack.bmp", "Coil_Medtronic_MCF-P-B65_BGwhite.bmp", 257,
         134, 174, 512, 53, 122, 134, {{{257, 164}, {303, 164}, {417, 49}, {86, 46}, {210, 164}}}},
        {"Medtronic Cool-B65", "Coil_Medtronic_COOl-B65_BGblack.bmp", "Coil_Medtronic_COOl-B65_BGwhite.bmp", 260, 142,
         174, 512, 53, 123, 134, {{{260, 172}, {306, 172}, {423, 53}, {86, 49}, {213, 172}}}},
        {"Magstim Circular 90 mm", "Coil_MagStim_Circular_90mm_BGblack.bmp", "Coil_MagStim_Circular_90mm_BGwhite.bmp",
         224, 225, 135, 448, 15, 0, 222, {{{272, 452}, {447, 222}, {224, 1}, {1, 225}, {173, 454}}}},
        {"Medtronic MCF-125", "Coil_Medtronic_MCF-125_BGblack.bmp", "Coil_Medtronic_MCF-125_BGwhite.bmp", 197, 184,
         149, 385, 12, 128, 128, {{{196, 212}, {345, 187}, {195, 24}, {44, 183}, {196, 296}}}},
    }};
    return models;
}

// The header is eight pairs of a label and a number, followed by n unlabelled pixel pairs. Labels
// are read but not compared, so the order of the numbers is what counts. `out` changes only on
// success.
bool parseCip(const QByteArray& text, const QString& fileName, CipRecord& out, QString& why)
{
    TextTokens t(text);
    QByteArray word;
    CipRecord r;
    int n = 0;
    const auto shortFile = [&] {
        why = QStringLiteral("ERROR: The coil image fiducial points file \"%1\" ends early.").arg(fileName);
        return false;
    };
    if (!t.word(word) || !t.integer(n) || !t.word(word) || !t.integer(r.centerX) || !t.word(word) ||
        !t.integer(r.centerY) || !t.word(word) || !t.real(r.widthMM) || !t.word(word) || !t.real(r.widthPixels) ||
        !t.word(word) || !t.real(r.thickness) || !t.word(word) || !t.real(r.wingOffset) || !t.word(word) ||
        !t.real(r.wingRadius))
        return shortFile();
    // Tested before n sizes the list here and, through applyCip, sets how many model fiducials are
    // written. Zero is accepted and gives a coil without points.
    if (n < 0 || n > kMaxCoilFiducials) {
        why = QStringLiteral("ERROR: The coil image fiducial points file \"%1\" gives %2 points; at most %3 are "
                             "supported.")
                  .arg(fileName)
                  .arg(n)
                  .arg(kMaxCoilFiducials);
        return false;
    }
    // Written as a negation so that NaN fails as well as zero and negative widths. applyCip
    // divides by this value.
    if (!(r.widthPixels > 0.f)) {
        why = QStringLiteral("ERROR: The coil image fiducial points file \"%1\" gives no width in pixels.").arg(fileName);
        return false;
    }
    r.points.resize(size_t(n));
    for (auto& p : r.points)
        if (!t.integer(p[0]) || !t.integer(p[1]))
            return shortFile();
    out = std::move(r);
    return true;
}

bool readCipFile(const QString& fileName, CipRecord& out, QString& why)
{
    QByteArray bytes;
    QString reason;
    if (!readRegularFile(fileName, bytes, reason, kMaxCipFileSize)) {
        why = withOpenReason(QStringLiteral("ERROR: Can not open coil image fiducial points file: \"%1\" !").arg(fileName),
                             fileName, reason);
        return false;
    }
    return parseCip(bytes, fileName, out, why);
}

// A type outside the table leaves the current model as it is. Fiducial entries after the fifth
// keep what they held, so readers have to go by nrOfCoilFiducials.
void CoilModel::applyModel(int type)
{
    if (type < 0 || type >= kCoilModelCount)
        return;
    const CoilModelShape& m = coilModels()[size_t(type)];
    nrOfCoilFiducials = 5;
    coilImageCenterX = float(m.centerX);
    coilImageCenterY = float(m.centerY);
    coilImageWidthMM = m.widthMM;
    coilImageWidthPixels = m.widthPixels;
    coilMMPerPixel = m.widthMM / m.widthPixels;
    coilThickness = m.thickness;
    coilWingOffset = m.wingOffset;
    coilWingRadius = m.wingRadius;
    // pixelToModel reads the centre and the scale from this object, so both must be set before
    // this loop.
    for (size_t i = 0; i < m.fiducials.size(); ++i)
        modelFiducials[i] = pixelToModel(m.fiducials[i][0], m.fiducials[i][1]);
}

// Checks nothing itself: the record must meet the limits parseCip enforces on the number of points
// and the pixel width.
void CoilModel::applyCip(const CipRecord& cip)
{
    nrOfCoilFiducials = int(cip.points.size());
    coilImageCenterX = float(cip.centerX);
    coilImageCenterY = float(cip.centerY);
    coilImageWidthMM = cip.widthMM;
    coilImageWidthPixels = cip.widthPixels;
    coilThickness = cip.thickness;
    coilWingOffset = cip.wingOffset;
    coilWingRadius = cip.wingRadius;
    // The scale must be known before the points are converted below: 100 mm over 200 pixels give
    // 0.5 mm per pixel.
    coilMMPerPixel = cip.widthMM / cip.widthPixels;
    for (size_t j = 0; j < cip.points.size(); ++j)
        modelFiducials[j] = pixelToModel(cip.points[j][0], cip.points[j][1]);
}

// Puts the origin at the coil centre and flips y, because picture rows count downwards. With the
// centre at (200, 100) and 0.5 mm per pixel, pixel (240, 80) becomes (20, 10, 0).
C3dVector CoilModel::pixelToModel(int px, int py) const
{
    return C3dVector((float(px) - coilImageCenterX) * coilMMPerPixel, -(float(py) - coilImageCenterY) * coilMMPerPixel,
                     0.f);
}

// The reverse of pixelToModel, with z ignored: (20, 10) at the same centre and scale gives 20 /
// 0.5 + 200 = 240 and 100 - 10 / 0.5 = 80. Fractions are cut off, not rounded.
std::array<int, 2> CoilModel::modelToPixel(const C3dVector& p) const
{
    // Converting a float that does not fit into int is undefined in C++. NaN and infinity
    // therefore become 0, and the rest is held within a billion either way, which fits 32 bits.
    const auto clampInt = [](float v) { return std::isfinite(v) ? int(std::fmax(std::fmin(v, 1e9f), -1e9f)) : 0; };
    return {clampInt(p.x / coilMMPerPixel + coilImageCenterX), clampInt(coilImageCenterY - p.y / coilMMPerPixel)};
}

// Centres the picture in a square texture of four bytes per texel, without scaling it. A null
// picture has no rows and gives a fully transparent texture.
std::vector<unsigned char> coilTexture(const QImage& picture)
{
    // Starts out as zeros, so texels the picture does not cover stay transparent.
    std::vector<unsigned char> texels(size_t(kCoilTextureSize) * kCoilTextureSize * 4, 0);
    // This format stores one QRgb per pixel, which the cast of the scan line below relies on.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    // A picture 100 pixels narrower than the texture starts at column 50. One that is 100 wider
    // gets -50, so 50 columns are cut off at each side.
    const int offX = (kCoilTextureSize - w) / 2, offY = (kCoilTextureSize - h) / 2;
    for (int r = 0; r < kCoilTextureSize; ++r) {
        const int y = r - offY;
        if (y < 0 || y >= h)
            continue;
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int c = 0; c < kCoilTextureSize; ++c) {
            const int x = c - offX;
            if (x < 0 || x >= w)
                continue;
            const QRgb p = line[x];
            unsigned char* t = &texels[(size_t(r) * kCoilTextureSize + size_t(c)) * 4];
            t[0] = static_cast<unsigned char>(qRed(p));
            t[1] = static_cast<unsigned char>(qGreen(p));
            t[2] = static_cast<unsigned char>(qBlue(p));
            // Only pure black turns transparent, which removes a black background; a texel of (1,
            // 0, 0) is already opaque.
            t[3] = (t[0] | t[1] | t[2]) ? 255 : 0;
        }
    }
    return texels;
}

CoilPictureQuad coilPictureQuad(const CoilModel& coil)
{
    CoilPictureQuad q;
    // Half the side of the whole texture in millimetres, not just of the coil. A texture twice as
    // wide as the coil's pixel width, with a coil of 100 mm, gives 2 * 100 * 0.5 = 100.
    q.halfSide = (float(kCoilTextureSize) / coil.coilImageWidthPixels) * coil.coilImageWidthMM * 0.5f;
    // Moves the quad so that the coil centre lies at the model origin. With a 512 texture, a
    // picture 300 high and centre row 170, the centre is in texture row 106 + 170 = 276, 20 below
    // the middle, so the quad goes up by 20 pixels in millimetres. Neither applyModel nor applyCip
    // sets coilImageHeight, so it must be filled in before this call.
    q.offset = C3dVector(
        0.f, ((float(kCoilTextureSize) - coil.coilImageHeight) * 0.5f + coil.coilImageCenterY - 256.f) * coil.coilMMPerPixel,
        0.2f);
    return q;
}

// Builds two equal closed cylinders, mirrored about x = 0. With a wing offset of 0 they coincide.
std::array<CoilWing, 2> coilWings(const CoilModel& coil, int renderMode)
{
    float height = coil.coilThickness;
    // trunc cuts towards zero, so a thickness of 22.5 puts the bottom at -22 and the top at 0.5,
    // while a whole number puts the top at 0.
    float bottom = std::trunc(-height);
    // These modes replace the coil's thickness by a thin disc from -1 to 0.
    if (renderMode > 1) {
        height = 1.f;
        bottom = -1.f;
    }
    const float top = bottom + height;
    // Wing radius and offset are held in pixels and scaled here. The radius keeps its fraction but
    // the offset loses it: 101 pixels at 0.5 mm give 50, not 50.5.
    const float radius = coil.coilWingRadius * coil.coilMMPerPixel;
    const float offset = std::trunc(coil.coilWingOffset * coil.coilMMPerPixel);
    constexpr int kSegments = 20;
    // A full turn divided by 20, so it has to change together with kSegments.
    constexpr double kStep = 0.314159265359;
    std::array<CoilWing, 2> wings;
    for (int w = 0; w < 2; ++w) {
        const float xc = w == 0 ? offset : -offset;
        CoilWing& wing = wings[size_t(w)];
        // The last step returns the exact values of step 0 instead of a rounded sine and cosine,
        // so the ring closes without a gap.
        const auto ring = [&](int k) {
            return k == kSegments ? std::array<float, 2>{0.f, 1.f}
                                  : std::array<float, 2>{float(std::sin(k * kStep)), float(std::cos(k * kStep))};
        };
        // Runs to kSegments inclusive: 21 pairs of bottom and top, 42 vertices in triangle strip
        // order, the last pair repeating the first.
        for (int k = 0; k <= kSegments; ++k) {
            const auto [s, c] = ring(k);
            const C3dVector n(s, c, 0.f);
            appendVertex(wing.wall, n, C3dVector(xc + radius * s, radius * c, bottom));
            appendVertex(wing.wall, n, C3dVector(xc + radius * s, radius * c, top));
        }
        // Each cap is 20 separate triangles, 60 vertices, each going from one rim point to the
        // next and then to the wing's centre.
        for (int k = 0; k < kSegments; ++k) {
            const auto [s0, c0] = ring(k);
            const auto [s1, c1] = ring(k + 1);
            // Both caps use the same vertex order, so only the normal tells which way a cap faces.
            for (auto [batch, z, nz] : {std::tuple{&wing.top, top, 1.f}, std::tuple{&wing.bottom, bottom, -1.f}}) {
                const C3dVector n(0.f, 0.f, nz);
                appendVertex(*batch, n, C3dVector(xc + radius * s0, radius * c0, z));
                appendVertex(*batch, n, C3dVector(xc + radius * s1, radius * c1, z));
                appendVertex(*batch, n, C3dVector(xc, 0.f, z));
            }
        }
    }
    return wings;
}

// Derives the coil's axes from its three markers and carries them into display coordinates.
// Without usable axes there is no pose, and the caller must handle the empty result.
std::optional<CoilPose> coilPose(const MarkerPositions& markers, const DigitizerSetup& setup, const C3dVector& scale,
                                 const HeadMarkerFrame& frame)
{
    const auto a = roleAxes(markers, setup, kCoilMarker1, kCoilMarker2, kCoilMarker3, scale);
    if (!a)
        return std::nullopt;
    CoilPose pose;
    pose.center = frame.toDisplay(a->origin);
    // Axes are directions, so they take the direction conversion, unlike the origin above, which
    // is a position.
    const C3dVector ex = frame.directionToDisplay(a->ex), ey = frame.directionToDisplay(a->ey),
                    ez = frame.directionToDisplay(a->ez);
    const C3dVector& p = pose.center;
    // Read in rows of four, the first three columns are the coil's axes and the fourth its centre,
    // so a model point (x, y, z) lands at centre + x * ex + y * ey + z * ez.
    pose.matrix = C3dMatrix(ex.x, ey.x, ez.x, p.x, ex.y, ey.y, ez.y, p.y, ex.z, ey.z, ez.z, p.z, 0.f, 0.f, 0.f, 1.f);
    return pose;
}
