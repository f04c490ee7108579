/*
 * Reads dipole models of the source-analysis program and rewrites its head-surface-points files. A
 * model passes from bytes to lines to tokens, and each line that is not blank becomes one
 * DipoleRecord in a local table, which replaces the caller's only after the last line has passed.
 * The rewriting builds the whole new text in memory before anything is saved. Parsing and text
 * building touch no file themselves, so they also work on bytes held in memory.
 */
#include "emeg/besa_files.h"

#include "foundation/path_helpers.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QFile>
#include <QList>

#include <cmath>
#include <limits>

namespace {

// Dipole models and head-point files are small; anything far larger is neither.
constexpr qint64 kMaxBesaFileSize = qint64(64) << 20;
// The model reader takes a line in pieces of this many characters, each piece counting as a line.
constexpr qsizetype kBesaLinePiece = 254;

// The order must match SfhLandmarks, since one index serves both. The colon belongs to the prefix,
// so a line starting "ACX" is not taken for a landmark line.
constexpr const char* kLandmarkNames[8] = {"AC:", "PC:", "AP:", "PP:", "SP:", "IP:", "RP:", "LP:"};

// The set that isspace accepts in the "C" locale, tested directly so that the program's locale and
// negative char values play no part.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Lines without their line ends; a final line end closes the last line.
QList<QByteArray> textLines(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    // Splitting "a\nb\n" gives "a", "b" and an empty piece that is no line. Empty text splits into
    // one empty piece, so it ends with no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        while (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

QList<QByteArray> tokensOf(const QByteArray& line)
{
    QList<QByteArray> tokens;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && isBlank(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && !isBlank(line[i]))
            ++i;
        if (i > start)
            tokens << line.mid(start, i - start);
    }
    return tokens;
}

// toFloat also accepts "nan" and "inf", which the finite check refuses. The value is overwritten
// even when the token is refused.
bool realToken(const QByteArray& token, float& value)
{
    bool ok = false;
    value = token.toFloat(&ok);
    return ok && std::isfinite(value);
}

// An integer as C's "%i" reads it: a sign, then "0x" and hexadecimal digits,
// "0" and octal digits, or decimal digits; the whole token, within int.
bool integerToken(const QByteArray& token, int& value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        negative = token[i++] == '-';
    int base = 10;
    // A lone "0" has no second character and stays decimal. "0x1f" leaves "1f" for base 16 and
    // gives 31; "017" leaves "17" for base 8 and gives 15.
    if (i + 1 < token.size() && token[i] == '0' && (token[i + 1] == 'x' || token[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i + 1 < token.size() && token[i] == '0') {
        base = 8;
        ++i;
    }
    // An empty token, a bare sign or a bare "0x" has no digits left here.
    if (i >= token.size())
        return false;
    long long magnitude = 0;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        // 99 exceeds each base, so a character that is no digit fails the same test as a digit too
        // large for the base, such as the 8 in "08".
        int digit = 99;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit >= base)
            return false;
        magnitude = magnitude * base + digit;
        // Testing after each digit keeps the next multiplication within long long, however long
        // the token is.
        if (magnitude > std::numeric_limits<unsigned int>::max())
            return false;
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue < std::numeric_limits<int>::min())
        return false;
    // Hexadecimal colours may fill all 32 bits; they keep their bit pattern.
    value = int(static_cast<unsigned int>(signedValue & 0xffffffffLL));
    // Above the int maximum only hexadecimal and octal pass: "0xffffffff" gives -1, while decimal
    // "4294967295" is refused, although value has been written by then.
    return signedValue <= std::numeric_limits<int>::max() || base != 10;
}

bool startsWithAny(const QByteArray& line, std::initializer_list<const char*> heads)
{
    for (const char* head : heads)
        if (line.startsWith(head))
            return true;
    return false;
}

QByteArray backslashed(QString name)
{
    convertUnixDirSlashes2WinSlashes(name);
    return name.toUtf8();
}

}  // namespace

bool parseBesaDipoleText(const QByteArray& text, const QString& sourceName, std::vector<DipoleRecord>& out,
                         QString& why)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : textLines(text)) {
        // The test for 0 keeps an empty line as one entry. A line of 600 characters gives pieces
        // starting at 0, 254 and 508; the header skip and the line number in the message both
        // count these pieces.
        for (qsizetype at = 0; at == 0 || at < line.size(); at += kBesaLinePiece)
            lines << line.mid(at, kBesaLinePiece);
    }
    std::vector<DipoleRecord> table;
    // The first three entries are skipped whatever they hold. A text with no further lines
    // succeeds with an empty table.
    for (qsizetype l = 3; l < lines.size(); ++l) {
        const QList<QByteArray> t = tokensOf(lines[l]);
        if (t.isEmpty())
            continue;
        DipoleRecord r;
        int colour = 0;
        // The chain stops at the first bad token. Tokens after the tenth are ignored.
        const bool ok = t.size() >= 10 && realToken(t[1], r.position.x) && realToken(t[2], r.position.y)
                        && realToken(t[3], r.position.z) && realToken(t[4], r.orientation.x)
                        && realToken(t[5], r.orientation.y) && realToken(t[6], r.orientation.z)
                        && integerToken(t[7], colour) && integerToken(t[8], r.flags) && realToken(t[9], r.size);
        if (!ok) {
            why = QStringLiteral("ERROR - Can not read dipole file \"%1\": line %2 does not hold the ten values of a "
                                 "dipole.")
                      .arg(sourceName)
                      .arg(l + 1);
            return false;
        }
        r.name = QString::fromLatin1(t[0].left(kDipoleNameLength));
        // Red is the lowest byte: 33023 is 255 + 256 * 128, giving red 255, green 128 and blue 0.
        // The masks keep each part within 0 to 255 even when the colour is negative.
        r.red = colour & 0xff;
        r.green = (colour >> 8) & 0xff;
        r.blue = (colour >> 16) & 0xff;
        // The format carries no mesh vertex; -1 is also what attachDipolesToMesh stores when it
        // finds none.
        r.nearestVertex = -1;
        table.push_back(std::move(r));
    }
    out = std::move(table);
    return true;
}

bool readBesaDipoleFile(const QString& fileName, std::vector<DipoleRecord>& out, QString& why)
{
    QFile file(fileName);
    if (!openRegularFile(file, kMaxBesaFileSize)) {
        why = QStringLiteral("ERROR - Can not open dipole file \"%1\" !").arg(fileName);
        return false;
    }
    return parseBesaDipoleText(file.readAll(), fileName, out, why);
}

QByteArray sfhRewrittenText(const QByteArray& old, const QString& volumeFile, const QString& surfaceFile,
                            const SfhLandmarks& landmarks, bool allLandmarks)
{
    QByteArray text;
    bool afterHead = false;
    for (const QByteArray& line : textLines(old)) {
        // The flag is set before the filter below, so the first "Volume:" or "Surface:" line is
        // itself dropped. An "AC:" line above it stays, one below it goes, which keeps repeated
        // rewriting from piling up landmark lines.
        if (startsWithAny(line, {"Volume:", "Surface:"}))
            afterHead = true;
        if (afterHead
            && startsWithAny(line, {"Volume:", "Surface:", kLandmarkNames[0], kLandmarkNames[1], kLandmarkNames[2],
                                    kLandmarkNames[3], kLandmarkNames[4], kLandmarkNames[5], kLandmarkNames[6],
                                    kLandmarkNames[7]}))
            continue;
        // Each kept line gets a plain line feed, so a last line without one cannot run into the
        // "Volume:" line appended next.
        text += line + '\n';
    }
    text += "Volume:  " + backslashed(volumeFile) + '\n';
    text += "Surface: " + backslashed(surfaceFile) + '\n';
    for (size_t i = 0; i < (allLandmarks ? landmarks.size() : 1); ++i) {
        text += QByteArray(kLandmarkNames[i]) + ' ' + QByteArray::number(landmarks[i][0]) + ' '
                + QByteArray::number(landmarks[i][1]) + ' ' + QByteArray::number(landmarks[i][2]) + '\n';
    }
    return text;
}

bool rewriteSfhFile(const QString& fileName, const QString& volumeFile, const QString& surfaceFile,
                    const SfhLandmarks& landmarks, bool allLandmarks, QString& why)
{
    const QString failed =
        QStringLiteral("WARNING: Can not open SFH file to add volume and surface file information: %1").arg(fileName);
    QByteArray old;
    // The old text must be complete in memory before the save, because the new text is derived
    // from it and goes to the same name.
    if (!readRegularFile(fileName, old, why, kMaxBesaFileSize)) {
        why = failed;
        return false;
    }
    if (!saveBytesSafely(fileName, sfhRewrittenText(old, volumeFile, surfaceFile, landmarks, allLandmarks), why)) {
        // Here the reason from saving is appended in brackets; a failed read gives the fixed
        // warning alone.
        why = failed + QStringLiteral(" (%1)").arg(why);
        return false;
    }
    return true;
}
