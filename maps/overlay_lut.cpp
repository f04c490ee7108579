/*
 * Reads and writes an overlay colour table of 20 rows, each a label followed by three numbers, and
 * converts between flat ints and separate byte channels. Both file readers go through
 * parseOverlayLutText, but only readOverlayLutFile insists on a complete table.
 */
#include "maps/overlay_lut.h"
#include "foundation/regular_file.h"

#include <QFile>

#include <algorithm>

OverlayLutParse parseOverlayLutText(const QByteArray& text)
{
    OverlayLutParse out;
    // Line breaks collapse to single spaces, so only word order counts and a label must be one
    // word. Row 2, k = 1 reads word 10 into values[7].
    const QList<QByteArray> words = text.simplified().split(' ');
    qsizetype at = 0;
    for (int row = 0; row < 20; ++row) {
        ++at;   // the label; its text is not checked
        for (int k = 0; k < 3; ++k, ++at) {
            if (at >= words.size() || words[at].isEmpty())
                continue;
            bool ok = false;
            const int value = words[at].toInt(&ok);   // QByteArray parses in the C locale
            out.values[size_t(3 * row + k)] = ok ? value : 0;
            // Only words that parse are counted, letting callers tell a real 0 from a missing or
            // malformed number.
            out.numbersRead += ok ? 1 : 0;
        }
    }
    return out;
}

bool readOverlayLutFile(const QString& path, std::array<int, 60>& values, QString& why)
{
    QFile file(path);
    if (!openRegularFile(file)) {
        why = file.errorString();
        return false;
    }
    // Twenty short lines; anything far larger is no colour table.
    const QByteArray text = file.read(1 << 16);
    const OverlayLutParse parsed = parseOverlayLutText(text);
    if (parsed.numbersRead < 60) {
        why = QStringLiteral("it holds %1 of the 60 colour numbers").arg(parsed.numbersRead);
        return false;
    }
    // Assigned only after the check, so a failed read leaves the caller's table unchanged.
    values = parsed.values;
    return true;
}

void overlayLutColors(const std::array<int, 60>& values, std::array<unsigned char, 20>& r,
                      std::array<unsigned char, 20>& g, std::array<unsigned char, 20>& b)
{
    for (size_t k = 0; k < 20; ++k) {
        // Keeps the low byte, so numbers outside 0 to 255 wrap: 300 becomes 44.
        r[k] = static_cast<unsigned char>(values[3 * k] & 0xFF);
        g[k] = static_cast<unsigned char>(values[3 * k + 1] & 0xFF);
        b[k] = static_cast<unsigned char>(values[3 * k + 2] & 0xFF);
    }
}

QByteArray overlayLutText(const std::array<unsigned char, 20>& r, const std::array<unsigned char, 20>& g,
                          const std::array<unsigned char, 20>& b)
{
    QByteArray text;
    for (int k = 1; k <= 20; ++k) {
        const auto i = size_t(k - 1);
        // The extra space lines up one-digit and two-digit rows; the parser ignores it.
        text += QByteArray("Color") + QByteArray::number(k) + (k <= 9 ? ":  " : ": ");
        text += QByteArray::number(r[i]) + ' ' + QByteArray::number(g[i]) + ' ' + QByteArray::number(b[i]) + '\n';
    }
    return text;
}

// colours must have room for 60 ints. It stays untouched if the file cannot be opened, but an
// incomplete table is still copied.
void loadOverlayLUTIntoMat(const QString& fileName, int* colours)
{
    QFile file(fileName);
    if (!openRegularFile(file, kAnyFileSize, QIODevice::Text))
        return;
    const OverlayLutParse parsed = parseOverlayLutText(file.read(1 << 16));
    std::copy(parsed.values.begin(), parsed.values.end(), colours);
}
