/*
 * Turns a ViewingParams into a plain list of numbers and back, and derives a dialog's slider
 * values from it. Writing builds the whole text in memory first; reading splits the bytes at white
 * space and assigns the tokens by position. The order of values in vwpFileText and parseVwpText is
 * therefore the format itself, and a field added or moved in one must change in the other. Parsing
 * fills a copy, so the caller's parameters change in one step at the end or not at all.
 */
#include "surface/scene/vwp_file.h"

#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Six decimals; a value that rounds to zero is written "0.000000" whatever
// its sign, so the text of what was read back is the text written.
QString real(double v)
{
    QString text = QString::asprintf("%f\n", v);
    // -0.0000004 formats as "-0.000000" and loses its sign here, while -0.000001 keeps it.
    if (text == QLatin1String("-0.000000\n"))
        text.remove(0, 1);
    return text;
}
QString whole(int v)
{
    return QString::asprintf("%i\n", v);
}
}  // namespace

QString vwpFileText(const ViewingParams& p)
{
    QString t = QStringLiteral("FileVersion: 1.0\n\n");
    t += real(p.rotationX) + real(p.rotationY) + real(p.rotationZ);
    t += real(p.translationX) + real(p.translationY) + real(p.translationZ);
    t += whole(p.axesMode);
    t += whole(p.light1On ? 1 : 0);
    for (float v : p.light1Position)
        t += real(v);
    for (float v : p.light1Diffuse)
        t += real(v);
    t += whole(p.light2On ? 1 : 0);
    for (float v : p.light2Position)
        t += real(v);
    for (float v : p.light2Diffuse)
        t += real(v);
    t += whole(p.polygonMode) + whole(p.shadeModel) + whole(p.cullBackFaces ? 1 : 0);
    t += whole(p.perspectiveProjection ? 1 : 0);
    t += real(p.perspectiveFoV) + real(p.orthoRange) + real(p.frustumNear) + real(p.frustumFar);
    return t;
}

bool writeVwpFile(const QString& fileName, const ViewingParams& params, QString& why)
{
    // The reason saveBytesSafely gives is replaced by one fixed text.
    if (!saveBytesSafely(fileName, vwpFileText(params).toLatin1(), why)) {
        why = QStringLiteral("Can not open file !");
        return false;
    }
    return true;
}

bool parseVwpText(const QString& text, ViewingParams& params, QString& why)
{
    const QStringList tokens = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    int next = 0;
    bool ok = true;
    // Every value must fit the field it goes to (single precision for most).
    auto number = [&]() -> double {
        // A short file does not stop the parse: the remaining fields take 0, and the single test
        // of ok at the end rejects the result.
        if (next >= tokens.size()) {
            ok = false;
            return 0;
        }
        bool good = false;
        const double v = tokens[next++].toDouble(&good);
        // "1e39" is a valid double but lies beyond the largest float, about 3.4e38, so it fails
        // too. ok never returns to true, so after one bad token the later calls give 0.
        if (!good || !std::isfinite(v) || std::abs(v) > double(std::numeric_limits<float>::max()))
            ok = false;
        return ok ? v : 0;
    };
    auto integer = [&]() -> int {
        const double v = number();
        // Tested before the cast, because converting an out-of-range double to int is undefined. A
        // fraction is cut off: "1.9" reads as 1.
        if (v < double(std::numeric_limits<int>::min()) || v > double(std::numeric_limits<int>::max())) {
            ok = false;
            return 0;
        }
        return int(v);
    };
    ViewingParams p = params;
    // The label and its number are two tokens; both must be consumed or the values would land two
    // fields late.
    if (!tokens.isEmpty() && tokens[0].startsWith(QLatin1Char('F'))) {
        ++next;
        number();  // the version, not compared
    }
    p.rotationX = float(number());
    p.rotationY = number();
    p.rotationZ = number();
    p.translationX = number();
    p.translationY = number();
    p.translationZ = number();
    p.axesMode = integer();
    p.light1On = integer() != 0;
    for (float& v : p.light1Position)
        v = float(number());
    for (float& v : p.light1Diffuse)
        v = float(number());
    p.light2On = integer() != 0;
    for (float& v : p.light2Position)
        v = float(number());
    for (float& v : p.light2Diffuse)
        v = float(number());
    integer();  // polygon mode and shading: the view keeps its own
    integer();
    p.cullBackFaces = integer() != 0;
    p.perspectiveProjection = integer() != 0;
    p.perspectiveFoV = float(number());
    p.orthoRange = float(number());
    p.frustumNear = std::max(1.0f, float(number()));
    p.frustumFar = std::max(2.0f, float(number()));
    if (!ok) {
        why = QStringLiteral("ERROR: the viewpoint file is incomplete or holds a value that is no number.");
        return false;
    }
    params = p;
    return true;
}

bool readVwpFile(const QString& fileName, ViewingParams& params, QString& why)
{
    QFile file(fileName);
    if (!openRegularFile(file, 1 << 16)) {
        why = QStringLiteral("Can not open file !");
        return false;
    }
    // A viewpoint file is a few hundred bytes.
    const QByteArray bytes = file.read(1 << 16);
    return parseVwpText(QString::fromLatin1(bytes), params, why);
}

double wholeDegreesBelowOneTurn(double angle)
{
    return std::fmod(std::round(angle), 360.0);
}

ViewpointSliders viewpointSlidersFor(ViewingParams& view)
{
    view.rotationX = wholeDegreesBelowOneTurn(view.rotationX);
    view.rotationY = wholeDegreesBelowOneTurn(view.rotationY);
    view.rotationZ = wholeDegreesBelowOneTurn(view.rotationZ);
    ViewpointSliders s;
    // The default view (rotations 187, -35, 0 and translationZ -350) gives translationX 350,
    // rotationX 0, rotationY 187 and rotationZ -35. The rotation casts lose nothing after the
    // rounding above; the view's translations stay unrounded.
    s.translationX = int(std::lround(-view.translationZ));
    s.translationY = int(std::lround(view.translationX));
    s.translationZ = int(std::lround(view.translationY));
    s.rotationX = int(view.rotationZ);
    s.rotationY = int(view.rotationX);
    s.rotationZ = int(view.rotationY);
    return s;
}
