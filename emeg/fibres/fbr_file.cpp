/*
 * Reads and writes fibre groups as text made of keywords and values. Reading goes from file to
 * bytes to `FbrParser`, which fills a temporary record that reaches the caller only when the whole
 * text was accepted. The file's version decides which values are expected: above 1 each group has
 * visibility and animation values, above 3 there are also an origin and a colour for each point.
 * Writing builds the complete text in memory, in the version 4 layout, before anything is saved,
 * so the order of values in `fbrText` and in the parser must stay the same.
 */
#include "emeg/fibres/fbr_file.h"
#include "foundation/regular_file.h"

#include "emeg/text_tokens.h"
#include "foundation/safe_write.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Pads to 15 characters so that the values line up: "Name:" gets ten spaces, "FibersOriginX:" one.
// A keyword of 15 or more characters would run into its value.
QByteArray key(const char* keyword)
{
    return QByteArray(keyword).leftJustified(15, ' ');
}

QByteArray num(float v)
{
    return pointFileNumber(v);
}

// Whether `count` items of at least `tokens` tokens each can stand in the text left.
bool fits(const TextTokens& t, qint64 count, qint64 tokens)
{
    // A token needs at least one character and a separator, except that the last needs no
    // separator. So 17 remaining characters hold at most (17 + 1) / 2 = 9 tokens, which is one
    // group of 9 or three points of 3.
    return count >= 0 && count <= (qint64(t.remaining()) + 1) / 2 / tokens;
}

// Reads strictly from left to right in a single pass and stops at the first value that is missing,
// with the reason in `why`.
class FbrParser
{
public:
    explicit FbrParser(const QByteArray& text) : m_t(text) {}

    bool parse(FbrFileRecord& rec, QString& why)
    {
        QByteArray token;
        if (!skip() || !m_t.integer(rec.version))
            return fail(why, QStringLiteral("no file version"));
        if (!skip() || !m_t.word(token))
            return fail(why, QStringLiteral("no coordinate type"));
        // Any word other than CXI and SYS is accepted and becomes 3, which fbrCoordsToken writes
        // as TAL.
        rec.coordsType = token == "CXI" ? 2 : token == "SYS" ? 1 : 3;
        if (rec.version > 3) {
            std::array<float, 3> o{};
            for (float& v : o)
                if (!skip() || !m_t.real(v))
                    return fail(why, QStringLiteral("the fibres' origin is incomplete"));
            rec.origin = o;
        }
        int groups = 0;
        if (!skip() || !m_t.integer(groups))
            return fail(why, QStringLiteral("no group count"));
        // Checked before reserve(), so a damaged count is refused instead of asking for a huge
        // amount of memory, and a negative one never reaches the cast to size_t. Nine is a lower
        // bound: even a version 1 group has ten tokens.
        if (!fits(m_t, groups, 9))
            return fail(why, QStringLiteral("%1 groups cannot stand in the rest of the file").arg(groups));
        rec.groups.reserve(size_t(groups));
        // Files of version 1 or lower have no such values, so all their groups keep 1 and 0.
        int visible = 1, animate = 0;   // carried from group to group
        for (int g = 0; g < groups; ++g)
            if (!parseGroup(rec, visible, animate, g, why))
                return false;
        return true;
    }

private:
    bool skip()
    {
        // The keyword is read but not compared, so values are recognised by their position alone.
        // Reordering lines breaks a file; renaming a keyword to another single word does not.
        QByteArray keyword;
        return m_t.word(keyword);
    }

    bool fail(QString& why, const QString& text)
    {
        why = text;
        return false;
    }

    bool parseGroup(FbrFileRecord& rec, int& visible, int& animate, int index, QString& why)
    {
        const QString where = QStringLiteral("group %1: ").arg(index + 1);
        // The group is added before its values are read. On failure it stays half filled in the
        // record, which parseFbrText then drops.
        FiberGroup& g = rec.groups.emplace_back();
        QByteArray name;
        if (!skip() || !m_t.quoted(name))
            return fail(why, where + QStringLiteral("no quoted name"));
        // A name over the limit is replaced as a whole, not cut.
        g.name = name.size() > kFiberGroupNameLength ? QByteArray(kFbrNameTooLong) : fiberGroupName(name);
        if (rec.version > 1 && (!skip() || !m_t.integer(visible) || !skip() || !m_t.integer(animate)))
            return fail(why, where + QStringLiteral("no visibility or animation value"));
        int rgb[3] = {0, 0, 0};
        if (!skip() || !m_t.real(g.thickness))
            return fail(why, where + QStringLiteral("no thickness"));
        if (!skip() || !m_t.integer(rgb[0]) || !m_t.integer(rgb[1]) || !m_t.integer(rgb[2]))
            return fail(why, where + QStringLiteral("no colour"));
        g.visible = visible;
        g.animate = animate;
        g.color = {std::uint8_t(rgb[0]), std::uint8_t(rgb[1]), std::uint8_t(rgb[2])};
        int fibres = 0;
        if (!skip() || !m_t.integer(fibres))
            return fail(why, where + QStringLiteral("no fibre count"));
        if (!fits(m_t, fibres, 2))
            return fail(why, where + QStringLiteral("%1 fibres cannot stand in the rest of the file").arg(fibres));
        g.fibers.reserve(size_t(fibres));
        // Tokens for each point: x, y, z, and from version 4 on also red, green and blue. The
        // point count is checked against this number.
        const int perPoint = rec.version > 3 ? 6 : 3;
        for (int f = 0; f < fibres; ++f) {
            int n = 0;
            if (!skip() || !m_t.integer(n))
                return fail(why, where + QStringLiteral("fibre %1 has no point count").arg(f + 1));
            if (!fits(m_t, n, perPoint))
                return fail(why, where + QStringLiteral("fibre %1: %2 points cannot stand in the rest of the file")
                                             .arg(f + 1)
                                             .arg(n));
            Fiber& fibre = g.fibers.emplace_back();
            fibre.reserve(size_t(n));
            for (int k = 0; k < n; ++k) {
                Point3D p;
                // Up to version 3 a point takes the colour of its group.
                ColorRGB c = g.color;
                if (!m_t.real(p.x) || !m_t.real(p.y) || !m_t.real(p.z))
                    return fail(why, where + QStringLiteral("fibre %1, point %2 is incomplete").arg(f + 1).arg(k + 1));
                if (perPoint == 6) {
                    if (!m_t.integer(rgb[0]) || !m_t.integer(rgb[1]) || !m_t.integer(rgb[2]))
                        return fail(why, where + QStringLiteral("fibre %1, point %2 has no colour").arg(f + 1).arg(k + 1));
                    c = {std::uint8_t(rgb[0]), std::uint8_t(rgb[1]), std::uint8_t(rgb[2])};
                }
                fibre.append(p, c);
            }
        }
        return true;
    }

    TextTokens m_t;
};

}  // namespace

QByteArray fbrCoordsToken(int coordsType)
{
    return coordsType == 2 ? "CXI" : coordsType == 1 ? "SYS" : "TAL";
}

bool parseFbrText(const QByteArray& text, FbrFileRecord& out, QString& why)
{
    // Parsing into a separate record leaves `out` untouched on every failure, including running
    // out of memory halfway.
    FbrFileRecord fresh;
    try {
        FbrParser parser(text);
        if (!parser.parse(fresh, why))
            return false;
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("not enough memory for the fibres");
        return false;
    }
    out = std::move(fresh);
    return true;
}

bool readFbrFile(const QString& path, FbrFileRecord& out, QString& why)
{
    // Far above a tractography of a million fibres as text.
    constexpr qint64 kMaxFbrFileSize = qint64(1) << 30;
    QByteArray text;
    QString reason;
    // The limit is 2^30 bytes. An empty `why` together with false tells the caller that the file
    // does not exist.
    if (!readRegularFile(path, text, reason, kMaxFbrFileSize)) {
        // A file that is simply not there keeps the caller's own message.
        why = QFileInfo(path).exists() ? reason : QString();
        return false;
    }
    return parseFbrText(text, out, why);
}

QByteArray fbrText(const std::vector<FiberGroup>& groups, int coordsType, const std::array<float, 3>& origin)
{
    QByteArray t;
    t += key("FileVersion:") + "4\n";
    t += key("CoordsType:") + fbrCoordsToken(coordsType) + '\n';
    t += key("FibersOriginX:") + num(origin[0]) + '\n';
    t += key("FibersOriginY:") + num(origin[1]) + '\n';
    t += key("FibersOriginZ:") + num(origin[2]) + "\n\n";
    // The counts here and below must equal the number of items that follow, because the parser
    // reads exactly that many and has no end marker to look for.
    t += key("NrOfGroups:") + QByteArray::number(qint64(groups.size())) + "\n\n";
    for (const FiberGroup& g : groups) {
        t += key("Name:") + '"' + fiberGroupName(g.name) + "\"\n";
        t += key("Visible:") + QByteArray::number(g.visible) + '\n';
        t += key("Animate:") + QByteArray::number(g.animate) + '\n';
        t += key("Thickness:") + num(g.thickness) + '\n';
        t += key("Color:") + QByteArray::number(g.color.r) + ' ' + QByteArray::number(g.color.g) + ' ' +
             QByteArray::number(g.color.b) + "\n\n";
        t += key("NrOfFibers:") + QByteArray::number(g.nrOfFibers()) + "\n\n";
        for (const Fiber& f : g.fibers) {
            t += key("NrOfPoints:") + QByteArray::number(f.nrOfPoints()) + '\n';
            for (size_t k = 0; k < size_t(f.nrOfPoints()); ++k) {
                // Coordinates and colours lie in separate arrays with a common index, so index k
                // in all six makes up one point.
                t += num(f.x[k]) + ' ' + num(f.y[k]) + ' ' + num(f.z[k]) + "    " + QByteArray::number(f.r[k]) +
                     ' ' + QByteArray::number(f.g[k]) + ' ' + QByteArray::number(f.b[k]) + '\n';
            }
            t += '\n';
        }
        t += "\n\n";
    }
    return t;
}

bool writeFbrFile(const QString& path, const std::vector<FiberGroup>& groups, int coordsType,
                  const std::array<float, 3>& origin, QString& why)
{
    try {
        return saveBytesSafely(path, fbrText(groups, coordsType, origin), why);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("not enough memory for the text");
        return false;
    }
}
