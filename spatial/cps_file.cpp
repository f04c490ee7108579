/*
 * Moves point pairs between the table and a text file, with CpsFileRecord as the step between.
 * Saving goes from table to record to Latin-1 text to bytes, and loading runs the same path
 * backwards. Parsing and loading fill local records and hand them over only after the last token
 * has been read, so a failure halfway changes nothing for the caller. The lower functions describe
 * a failure in why, and only the load and save operations at the end show it to the user.
 */
#include "spatial/cps_file.h"

#include "foundation/regular_file.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

constexpr qint64 kMaxCpsBytes = 1 << 20;   // 20 pairs and a matrix fit in far less

// The width of 6 is only a minimum. The literal spaces keep wider numbers apart, which the
// whitespace split on reading depends on. Coordinates are rounded to two decimals, so 12.346 comes
// back as 12.35.
QString pairLine(const std::array<float, 6>& p)
{
    return QString::asprintf("%6.2f %6.2f %6.2f    %6.2f %6.2f %6.2f\n", double(p[0]), double(p[1]), double(p[2]),
                             double(p[3]), double(p[4]), double(p[5]));
}

// Hands out the tokens in order and says what went wrong where.
class TokenReader {
public:
    // Runs of spaces and blank lines yield no tokens, so the layout of the file does not matter,
    // only the order of its words.
    explicit TokenReader(const QString& text)
        : m_tokens(text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    {
    }
    // Passes over one token without looking at it. A label must therefore be a single word; one
    // with a space in it would shift every read after it.
    bool skip(QString& why, const char* what)
    {
        if (m_next >= m_tokens.size()) {
            why = QStringLiteral("the file ends before %1").arg(QLatin1String(what));
            return false;
        }
        ++m_next;
        return true;
    }
    bool readInt(int& v, QString& why, const char* what)
    {
        // When the tokens have run out, take has already set why and ok stays false, so the
        // message about a wrong number must not replace it.
        const QString* t = take(why, what);
        bool ok = false;
        if (t)
            v = t->toInt(&ok);
        if (t && !ok)
            why = QStringLiteral("\"%1\" is not a whole number (%2)").arg(*t, QLatin1String(what));
        return ok;
    }
    bool readFloat(float& v, QString& why, const char* what)
    {
        const QString* t = take(why, what);
        bool ok = false;
        if (t)
            v = t->toFloat(&ok);
        if (t && !ok)
            why = QStringLiteral("\"%1\" is not a number (%2)").arg(*t, QLatin1String(what));
        return ok;
    }

private:
    // The pointer refers into m_tokens, which is not changed after construction, so it stays valid
    // as long as the reader does.
    const QString* take(QString& why, const char* what)
    {
        if (m_next >= m_tokens.size()) {
            why = QStringLiteral("the file ends before %1").arg(QLatin1String(what));
            return nullptr;
        }
        return &m_tokens[m_next++];
    }
    QStringList m_tokens;
    qsizetype m_next = 0;
};

}   // namespace

QString cpsFileText(const CpsFileRecord& rec)
{
    QString s = QStringLiteral("FileVersion:             2\n\n");
    // The count comes from the pairs themselves, so it matches the lines that follow; the parser
    // uses it to know where the pairs end.
    s += QStringLiteral("NrOfCorrespondingPoints: %1\n").arg(rec.pairs.size());
    for (const auto& p : rec.pairs)
        s += pairLine(p);
    s += QStringLiteral("\nCreateFMR3DMethod:       %1\n\nSourceToSAGMatrix:\n").arg(rec.createFMR3DMethod);
    const C3dMatrix& m = rec.sourceToSAGMatrix;
    for (int r = 0; r < 4; ++r)
        s += QString::asprintf("%6.4f %6.4f %6.4f %6.4f\n", double(m(r, 0)), double(m(r, 1)), double(m(r, 2)),
                               double(m(r, 3)));
    return s;
}

bool writeCpsFile(const QString& path, const CpsFileRecord& rec, QString& why)
{
    return saveBytesSafely(path, cpsFileText(rec).toLatin1(), why);
}

bool parseCpsText(const QString& text, CpsFileRecord& out, QString& why)
{
    TokenReader in(text);
    CpsFileRecord rec;
    int count = 0;
    if (!in.skip(why, "the version") || !in.readInt(rec.version, why, "the version") ||
        !in.skip(why, "the number of point pairs") || !in.readInt(count, why, "the number of point pairs"))
        return false;
    // Checked before the resize: a count of -1 turned into size_t would ask for an enormous
    // vector.
    if (count < 0 || count > CorrespondingPointsTable::kCapacity) {
        why = QStringLiteral("it lists %1 point pairs; between 0 and %2 can be held")
                  .arg(count)
                  .arg(CorrespondingPointsTable::kCapacity);
        return false;
    }
    rec.pairs.resize(size_t(count));
    for (auto& p : rec.pairs) {
        for (float& v : p) {
            // If the count is higher than the pairs listed, the read runs into the next label, and
            // the message names "CreateFMR3DMethod:" as not a number.
            if (!in.readFloat(v, why, "the end of the point pairs"))
                return false;
        }
    }
    // A version 1 record is complete after its pairs: hasOrientation stays false and
    // createFMR3DMethod stays 0.
    if (rec.version == 2) {
        if (!in.skip(why, "the slice-direction method") ||
            !in.readInt(rec.createFMR3DMethod, why, "the slice-direction method") ||
            !in.skip(why, "the orientation matrix"))
            return false;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                if (!in.readFloat(rec.sourceToSAGMatrix(r, c), why, "the end of the orientation matrix"))
                    return false;
            }
        }
        rec.hasOrientation = true;
    }
    out = std::move(rec);
    return true;
}

bool readCpsFile(const QString& path, CpsFileRecord& out, QString& why)
{
    QFile file(path);
    if (!openRegularFile(file)) {
        why = QStringLiteral("can not open the file");
        return false;
    }
    // The size is tested before readAll, so a large file picked by mistake is not loaded into
    // memory.
    if (file.size() > kMaxCpsBytes) {
        why = QStringLiteral("the file is too large for a list of 20 point pairs");
        return false;
    }
    return parseCpsText(QString::fromLatin1(file.readAll()), out, why);
}

CpsFileRecord cpsRecordFromTable(const CorrespondingPointsTable& t, int createFMR3DMethod,
                                 const C3dMatrix& sourceToSAGMatrix)
{
    CpsFileRecord rec;
    // A half-entered pair lies in the slot at the count and is left out: with a count of 4, slots
    // 0 to 3 are saved and a lone source point in slot 4 is not.
    const int n = std::clamp(t.nrOfCorrespondingPoints, 0, CorrespondingPointsTable::kCapacity);
    for (size_t i = 0; i < size_t(n); ++i)
        rec.pairs.push_back({t.sourceX[i], t.sourceY[i], t.sourceZ[i], t.targetX[i], t.targetY[i], t.targetZ[i]});
    rec.hasOrientation = true;
    rec.createFMR3DMethod = createFMR3DMethod;
    rec.sourceToSAGMatrix = sourceToSAGMatrix;
    return rec;
}

void applyCpsRecord(CorrespondingPointsTable& t, const CpsFileRecord& rec)
{
    // Parsed records hold at most 20 pairs, but a record can also be filled by other means; pairs
    // beyond the slots are dropped.
    const size_t n = std::min(rec.pairs.size(), size_t(CorrespondingPointsTable::kCapacity));
    for (size_t i = 0; i < n; ++i) {
        const auto& p = rec.pairs[i];
        t.sourceX[i] = p[0];
        t.sourceY[i] = p[1];
        t.sourceZ[i] = p[2];
        t.targetX[i] = p[3];
        t.targetY[i] = p[4];
        t.targetZ[i] = p[5];
    }
    t.nrOfCorrespondingPoints = int(n);
}

bool loadCorrespondingPointsFile(const QString& path, CorrespondingPointsTable& t, CpsFileRecord& rec)
{
    // A path that is no regular file gets its own short message here; later failures are reported
    // with the reason from readCpsFile.
    if (!isRegularFile(path)) {
        showWarningMessageBox(QStringLiteral("ERROR - Can not open file: \"%1\" !").arg(path));
        return false;
    }
    QString why;
    CpsFileRecord read;
    if (!readCpsFile(path, read, why)) {
        showWarningMessageBox(QStringLiteral("ERROR - Can not read corresponding points file \"%1\": %2.").arg(path, why));
        return false;
    }
    applyCpsRecord(t, read);
    rec = std::move(read);
    return true;
}

bool saveCorrespondingPointsFile(const QString& path, const CorrespondingPointsTable& t, int createFMR3DMethod,
                                 const C3dMatrix& sourceToSAGMatrix)
{
    QString why;
    if (writeCpsFile(path, cpsRecordFromTable(t, createFMR3DMethod, sourceToSAGMatrix), why))
        return true;
    showWarningMessageBox(QStringLiteral("ERROR - Can not write corresponding points file \"%1\": %2").arg(path, why));
    return false;
}

QString cpsSaveName(const QString& chosen)
{
    // Another extension is kept and extended: "points.txt" becomes "points.txt.cps".
    return getExtension(chosen) == QLatin1String("cps") ? chosen : chosen + QStringLiteral(".cps");
}
