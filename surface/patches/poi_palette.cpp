/*
 * Converts colour palettes to and from their text form and copies palette colours into a patch
 * store. pplText and parsePplText share one field order: version, entry count, colours, mapping
 * count and mapping lines. Parsing checks the colours but leaves the range of the palette indices
 * to applyPoiPalette, which is given the entries and indices separately and can therefore be used
 * with an edited mapping.
 */
#include "surface/patches/poi_palette.h"

#include "foundation/keyword_text.h"
#include "surface/patches/mesh_patches.h"

namespace {

QString keyword(const char* name)
{
    return paddedKeyword(name, 23);
}

}  // namespace

QByteArray pplText(const PoiPalette& palette)
{
    QString s = QStringLiteral("\n") + keyword("FileVersion:") + QStringLiteral("1\n\n");
    s += keyword("NrOfPaletteEntries:") + QString::number(palette.entries.size()) + QLatin1Char('\n');
    for (const auto& e : palette.entries)
        s += QStringLiteral("%1 %2 %3\n").arg(e[0]).arg(e[1]).arg(e[2]);
    s += QLatin1Char('\n');
    s += keyword("NrOfPOIIndexMappings:") + QString::number(palette.indices.size()) + QLatin1Char('\n');
    // Both numbers are 1-based: the first patch using the second entry is written as "1 2".
    for (size_t i = 0; i < palette.indices.size(); ++i)
        s += QStringLiteral("%1 %2\n").arg(i + 1).arg(palette.indices[i]);
    return s.toLatin1();
}

// Fills a local palette and moves it to out on success, so a refused text leaves out unchanged.
// The version must be a number, but its value is not compared.
bool parsePplText(const QByteArray& text, PoiPalette& out, QString& why)
{
    KeywordText t(QString::fromLatin1(text));
    PoiPalette p;
    int version = 0, count = 0;
    if (!t.word() || !t.strictInteger(version) || !t.word() || !t.strictInteger(count)) {
        why = QStringLiteral("the file has no version or number of palette entries");
        return false;
    }
    if (count < 1 || count > kMaxPaletteEntries) {
        why = QStringLiteral("%1 palette entries (1 to %2 can be read)").arg(count).arg(kMaxPaletteEntries);
        return false;
    }
    for (int e = 0; e < count; ++e) {
        std::array<int, 3> c{};
        for (int& channel : c)
            if (!t.strictInteger(channel) || channel < 0 || channel > 255) {
                why = QStringLiteral("palette entry %1 is not three values from 0 to 255").arg(e + 1);
                return false;
            }
        p.entries.push_back(c);
    }
    int mappings = 0;
    // A missing, unreadable, zero or negative mapping count is accepted as no mapping.
    if (t.word() && t.strictInteger(mappings) && mappings > 0) {
        // The shortest mapping line, such as "1 1" with its line end, takes 4 characters, so 40
        // remaining characters allow at most 11 lines. This bounds the count before the loop.
        if (qsizetype(mappings) > t.remaining() / 4 + 1) {
            why = QStringLiteral("%1 patch indices, more than the file holds").arg(mappings);
            return false;
        }
        for (int m = 0; m < mappings; ++m) {
            int patch = 0, index = 0;
            if (!t.strictInteger(patch) || !t.strictInteger(index)) {
                why = QStringLiteral("patch index line %1 is missing or not two numbers").arg(m + 1);
                return false;
            }
            // The patch number is read but not used for placing: the lines "2 5" and "1 3" give
            // the indices 5, 3 in that order.
            p.indices.push_back(index);
        }
    }
    out = std::move(p);
    return true;
}

bool applyPoiPalette(MeshPatchesOfInterest& store, const std::vector<std::array<int, 3>>& entries,
                     const std::vector<int>& indices, QString& why)
{
    // When the lists differ in length the shorter one decides, so patches without an index keep
    // their colour.
    const int n = std::min(store.m_NrOfPOIs, int(indices.size()));
    const int E = int(entries.size());
    for (int i = 0; i < n; ++i) {
        const int p = indices[size_t(i)];
        if (p < 1 || p > E) {
            why = QStringLiteral("The palette index %1 of row %2 is not an entry of the palette (1 to %3).")
                      .arg(p)
                      .arg(i + 1)
                      .arg(E);
            return false;
        }
        // Just the entries that a row refers to are checked; an unused entry does not block the
        // call.
        for (int c : entries[size_t(p - 1)])
            if (c < 0 || c > 255) {
                why = QStringLiteral("Palette entry %1 holds a value outside 0 to 255.").arg(p);
                return false;
            }
    }
    // This second pass starts after every row has been checked, which is what keeps a refusal from
    // leaving some patches recoloured. Index 1 means entries[0].
    for (int i = 0; i < n; ++i) {
        const auto& c = entries[size_t(indices[size_t(i)] - 1)];
        store.m_ColorR[size_t(i)] = std::uint8_t(c[0]);
        store.m_ColorG[size_t(i)] = std::uint8_t(c[1]);
        store.m_ColorB[size_t(i)] = std::uint8_t(c[2]);
    }
    return true;
}
