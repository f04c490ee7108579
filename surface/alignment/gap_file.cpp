/*
 * Turns the 4 x 4 table of group-alignment parameters into GAP text and back. Reading goes through
 * a size-limited file read, a keyword header and then the numbers, and hands the table over only
 * when all of them parsed; writing builds the whole text first and leaves the replacing of the
 * file to saveBytesSafely.
 */
#include "surface/alignment/gap_file.h"

#include "foundation/keyword_text.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <cmath>

namespace {
constexpr qint64 kMaxGapBytes = 1 << 20;

// A whitespace word read as a float; false for anything that is not a finite number.
bool strictNumber(KeywordText& t, float& out)
{
    QString w;
    if (!t.word(w))
        return false;
    bool ok = false;
    const float v = w.toFloat(&ok);
    // toFloat also accepts words such as inf and nan, hence the extra test.
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}
}  // namespace

GroupAlignParameters defaultGroupAlignParameters()
{
    // One group of four per level, so level 3 is entries 12 to 15: 0.5, 0.8, 300, 4.
    return {1.0f, 0.5f, 300, 3, 0.9f, 0.6f, 300, 3, 0.7f, 0.7f, 300, 4, 0.5f, 0.8f, 300, 4};
}

QByteArray gapFileText(const GroupAlignParameters& p)
{
    QString s = QStringLiteral("FileVersion:      1\n\nNrOfSmoothLevels: 4\nNrOfParameters:   4\n\n");
    for (int l = 0; l < 4; ++l) {
        // Six significant digits hide the float's rounding: 0.9f is 0.89999998 as a double but is
        // written as 0.9.
        for (int k = 0; k < 4; ++k)
            s += (k ? QStringLiteral(" ") : QString()) + QString::number(double(p[size_t(4 * l + k)]), 'g', 6);
        s += QLatin1Char('\n');
    }
    s += QLatin1Char('\n');
    return s.toLatin1();
}

GapReadResult readGapFile(const QString& fileName, GroupAlignParameters& table, QString& why)
{
    QByteArray bytes;
    QString openWhy;
    if (!readRegularFile(fileName, bytes, openWhy, kMaxGapBytes)) {
        why = openWhy;   // a pipe, a folder or a file too large: the caller adds it to its message
        return GapReadResult::NotOpened;
    }
    KeywordText t(QString::fromLatin1(bytes));
    int version = 0, levels = 0, parameters = 0;
    // Each header entry is a keyword followed by an integer. The keywords are not compared, so
    // only their number and order matter.
    if (!t.word() || !t.strictInteger(version) || !t.word() || !t.strictInteger(levels) || !t.word() ||
        !t.strictInteger(parameters)) {
        why = QStringLiteral("ERROR: The GAP file \"%1\" has no valid header.").arg(fileName);
        return GapReadResult::Refused;
    }
    if (levels != 4 || parameters != 4)
        return GapReadResult::CountsIgnored;
    GroupAlignParameters fresh{};
    // On failure i equals the count of numbers already read: a bad sixth number gives i = 5.
    for (size_t i = 0; i < fresh.size(); ++i)
        if (!strictNumber(t, fresh[i])) {
            why = QStringLiteral("ERROR: The GAP file \"%1\" holds %2 of its 16 numbers.").arg(fileName).arg(i);
            return GapReadResult::Refused;
        }
    table = fresh;
    return GapReadResult::Read;
}

bool writeGapFile(const QString& fileName, const GroupAlignParameters& table, QString& why)
{
    return saveBytesSafely(fileName, gapFileText(table), why);
}
