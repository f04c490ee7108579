/*
 * Turns the text of a position file into a PosFileRecord. readPosFile loads a size-limited file
 * and hands its bytes to parsePosText, which walks them with a single forward-moving Tokens
 * cursor, so the order of the pairs carries their meaning. Values gather in a local record that
 * reaches the caller only on success. A failure returns false with a displayable message in why.
 */
#include "import/creation/pos_file.h"

#include "foundation/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cmath>

namespace {

// A file holds some twenty pairs; anything far beyond is not a position file.
constexpr qint64 kMaxPosFileSize = 1 << 20;

class Tokens
{
public:
    explicit Tokens(const QByteArray& text) : m_tokens(text.simplified().split(' '))
    {
        // Splitting an empty text yields one empty word. Dropping it lets next() report the end at
        // once, so an empty file counts as too short.
        if (m_tokens.size() == 1 && m_tokens.front().isEmpty())
            m_tokens.clear();
    }

    bool next(QByteArray& out)
    {
        if (m_at >= m_tokens.size())
            return false;
        out = m_tokens[m_at++];
        return true;
    }
    bool atEnd() const { return m_at >= m_tokens.size(); }

    // A key (passed over) and an integer.
    bool keyAndInt(int& value)
    {
        // Both words are consumed even when the value turns out not to be a number, so after false
        // the cursor is not usable for a second try.
        QByteArray key, v;
        if (!next(key) || !next(v))
            return false;
        bool ok = false;
        value = v.toInt(&ok);
        return ok;
    }
    // A key and a finite number.
    bool keyAndFloat(float& value)
    {
        QByteArray key, v;
        if (!next(key) || !next(v))
            return false;
        bool ok = false;
        const double d = v.toDouble(&ok);
        // The bound lies just under the largest float (about 3.4e38), so the cast below cannot
        // overflow: 1e39 is finite as a double but is refused here.
        if (!ok || !std::isfinite(d) || std::fabs(d) > 3.0e38)
            return false;
        value = float(d);
        return true;
    }
    bool triple(std::array<float, 3>& v)
    {
        return keyAndFloat(v[0]) && keyAndFloat(v[1]) && keyAndFloat(v[2]);
    }

private:
    QList<QByteArray> m_tokens;
    qsizetype m_at = 0;
};

}  // namespace

std::array<float, 3> PosFileRecord::centre() const
{
    return {(slice1Center[0] + sliceNCenter[0]) * 0.5f, (slice1Center[1] + sliceNCenter[1]) * 0.5f,
            (slice1Center[2] + sliceNCenter[2]) * 0.5f};
}

bool parsePosText(const QByteArray& text, PosFileRecord& out, QString& why)
{
    const QString malformed = QStringLiteral("ERROR: This is not a valid position file (%1).");
    Tokens t(text);
    PosFileRecord r;
    QByteArray first, number;
    // The first pair is read by hand because its key decides what its number means: a version or,
    // without the version key, the slice count itself.
    if (!t.next(first) || !t.next(number)) {
        why = malformed.arg(QStringLiteral("too short"));
        return false;
    }
    bool ok = false;
    const int n = number.toInt(&ok);
    if (!ok) {
        why = malformed.arg(QStringLiteral("a number is missing"));
        return false;
    }
    if (first.toUpper() == "FILEVERSION:") {
        if (n < 1 || n > 3) {
            why = QStringLiteral("ERROR: Position files of version %1 are not supported.").arg(n);
            return false;
        }
        r.version = n;
        if (r.version >= 2) {
            QByteArray key, type;
            // The project type is a word, so it is taken with next(); keyAndInt would refuse it.
            if (!t.next(key) || !t.next(type) || !t.keyAndInt(r.nrOfSlices)) {
                why = malformed.arg(QStringLiteral("the header is incomplete"));
                return false;
            }
            r.projectType = QString::fromLatin1(type).toUpper();
        } else if (!t.keyAndInt(r.nrOfSlices)) {
            why = malformed.arg(QStringLiteral("the header is incomplete"));
            return false;
        }
    } else {
        r.nrOfSlices = n;
    }
    if (r.version >= 3) {
        r.twoCentres = true;
        if (!t.triple(r.slice1Center) || !t.triple(r.sliceNCenter)) {
            why = malformed.arg(QStringLiteral("the slice centres are incomplete"));
            return false;
        }
    } else {
        if (!t.triple(r.slice1Center)) {
            why = malformed.arg(QStringLiteral("the slab centre is incomplete"));
            return false;
        }
        // With both centres equal, centre() gives the slab centre for each version without testing
        // twoCentres.
        r.sliceNCenter = r.slice1Center;
    }
    if (!t.triple(r.rowDir) || !t.triple(r.colDir)) {
        why = malformed.arg(QStringLiteral("the row and column directions are incomplete"));
        return false;
    }
    // Matrix and field of view (whole numbers as written; read as numbers), slice thickness and gap.
    float skipped = 0.0f;
    for (int i = 0; i < 6; ++i)
        if (!t.keyAndFloat(skipped)) {
            why = malformed.arg(QStringLiteral("the matrix and slice values are incomplete"));
            return false;
        }
    // The pair is optional: a file that ends here passes and keeps coordinateSystem 0. For other
    // project types, words left over are ignored.
    if (r.version >= 2 && r.projectType == QLatin1String("FMR") && !t.atEnd() && !t.keyAndInt(r.coordinateSystem)) {
        why = malformed.arg(QStringLiteral("the coordinate system is not a number"));
        return false;
    }
    // Assigned last, so a text refused halfway leaves the caller's record as it was.
    out = r;
    return true;
}

bool readPosFile(const QString& fileName, PosFileRecord& out, QString& why)
{
    // Only regular files, read no further than their size.
    QByteArray text;
    QString reason;
    if (fileName.isEmpty() || !readRegularFile(fileName, text, reason, kMaxPosFileSize)) {
        const QFileInfo info(fileName);
        // The size is looked up again only to choose the message; one byte above 1048576 already
        // counts as too large.
        why = !fileName.isEmpty() && info.isFile() && info.size() > kMaxPosFileSize
                  ? QStringLiteral("ERROR: The POS file \"%1\" is too large to be a position file (%2 bytes).")
                        .arg(fileName)
                        .arg(info.size())
                  : QStringLiteral("ERROR: Can not open POS file: \"%1\" !").arg(fileName);
        return false;
    }
    if (!parsePosText(text, out, why)) {
        // Passing both texts in one arg call keeps a percent sign in either from being taken for a
        // placeholder.
        why = QStringLiteral("%1<br>File: \"%2\"").arg(why, fileName);
        return false;
    }
    return true;
}
