/*
 * Writes gradient tables as text and reads them back. writeGRBFile saves what grbText builds,
 * while readGRBFile opens a file of limited size and passes its bytes to parseGRB. The parser sees
 * one flat list of tokens and finds the header values by their position, not by their labels. Each
 * failure puts its message into why.
 */
#include "diffusion/grb_file.h"

#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QFile>
#include <QList>

#include <cmath>

namespace {

QByteArray padded(const char* label)
{
    // leftJustified only pads here, so a label longer than 22 would stay whole and push its value
    // to the right.
    return QByteArray(label).leftJustified(22, ' ');
}

bool floatToken(const QByteArray& token, float& value)
{
    bool ok = false;
    value = token.toFloat(&ok);
    // toFloat also accepts words such as "inf" and "nan", which the finite test turns away.
    return ok && std::isfinite(value);
}

}  // namespace

QByteArray grbNumber(float value)
{
    // Six digits hide the error of widening float to double: 0.1f is written as 0.1, not
    // 0.100000001.
    return QByteArray::number(double(value), 'g', 6);
}

QByteArray grbText(const std::vector<GradientDirection>& directions, const std::vector<float>& bValues, int n)
{
    n = std::max(n, 0);
    QByteArray text;
    // This is only an estimate to save reallocations; longer text still fits.
    text.reserve(100 + qsizetype(n) * 40);
    text += "\n" + padded("FileVersion:") + "1\n\n" + padded("IncludeBValues:") + "yes\n\n" + padded("NrOfEntries:")
            + QByteArray::number(n) + "\nX\tY\tZ\tb\n";
    for (int i = 0; i < n; ++i) {
        const GradientDirection g = size_t(i) < directions.size() ? directions[size_t(i)] : GradientDirection{};
        const float b = size_t(i) < bValues.size() ? bValues[size_t(i)] : 0.0f;
        text += grbNumber(g.x) + '\t' + grbNumber(g.y) + '\t' + grbNumber(g.z) + '\t' + grbNumber(b) + '\n';
    }
    return text;
}

bool writeGRBFile(const QString& fileName, const std::vector<GradientDirection>& directions,
                  const std::vector<float>& bValues, int n, QString& why)
{
    if (saveBytesSafely(fileName, grbText(directions, bValues, n), why))
        return true;
    // The old reason is read into the message before why is overwritten. Passing both values to
    // one arg() call keeps a "%2" inside the file name from being replaced.
    why = QStringLiteral("ERROR - Can not write gradient table file \"%1\": %2").arg(fileName, why);
    return false;
}

GRBRead parseGRB(const QByteArray& text, int limit, const std::function<bool(int declared)>& acceptCount,
                 GRBTable& out, QString& why)
{
    const QList<QByteArray> tokens = text.simplified().split(' ');
    // Splitting an empty text still yields one empty token, so that case is counted as 0 here.
    const qsizetype count = text.simplified().isEmpty() ? 0 : tokens.size();
    auto bad = [&](const QString& reason) {
        why = QStringLiteral("ERROR - Can not read gradient table: %1").arg(reason);
        return GRBRead::Failed;
    };
    // Tokens 1, 3 and 5 hold the version, the b value switch and the number of entries; 0, 2 and 4
    // are their labels. Each label must therefore be a single word.
    if (count < 6)
        return bad(QStringLiteral("the file ends inside its header."));
    bool ok = false;
    tokens[1].toInt(&ok);
    if (!ok)
        return bad(QStringLiteral("the file version is not a number."));
    GRBTable t;
    t.withBValues = tokens[3].toLower() == "yes";
    t.declaredEntries = tokens[5].toInt(&ok);
    if (!ok || t.declaredEntries < 0)
        return bad(QStringLiteral("the number of entries is not valid."));
    // The caller is asked before any entry is read or memory set aside. An empty function accepts
    // every count.
    if (acceptCount && !acceptCount(t.declaredEntries))
        return GRBRead::Declined;
    const int columns = t.withBValues ? 4 : 3;
    // Entries start at token 10 with b values and at token 9 without.
    qsizetype i = 6 + columns;   // past the column head
    // The limit caps the count before the vectors are sized, so a huge declared number doesn't
    // decide the memory used. A negative limit reads no entries.
    const int entries = std::max(0, std::min(t.declaredEntries, limit));
    if (i > count && entries > 0)
        return bad(QStringLiteral("the column head is missing."));
    t.directions.resize(size_t(entries));
    if (t.withBValues)
        t.bValues.resize(size_t(entries));
    for (int e = 0; e < entries; ++e) {
        float v[4] = {0, 0, 0, 0};
        // The index runs on across entries: with b values the second entry starts at token 14. One
        // bad token fails the whole table.
        for (int c = 0; c < columns; ++c, ++i)
            if (i >= count || !floatToken(tokens[i], v[c]))
                return bad(QStringLiteral("entry %1 is incomplete or holds a value that is no number.").arg(e + 1));
        t.directions[size_t(e)] = {v[0], v[1], v[2]};
        if (t.withBValues)
            t.bValues[size_t(e)] = v[3];
    }
    // The table is built in a local and moved out only here, so a failure halfway leaves the
    // caller's table alone.
    out = std::move(t);
    return GRBRead::Read;
}

GRBRead readGRBFile(const QString& fileName, int limit, const std::function<bool(int declared)>& acceptCount,
                    GRBTable& out, QString& why)
{
    // Far above a table of thousands of gradient directions.
    constexpr qint64 kMaxGrbFileSize = qint64(16) << 20;
    QFile file(fileName);
    QString reason;
    // The size limit of 16 MiB is passed to the opening step, ahead of readAll() taking the whole
    // file into memory.
    if (!openRegularFile(file, reason, kMaxGrbFileSize)) {
        why = withOpenReason(QStringLiteral("ERROR - Can not open file: \"%1\" !").arg(fileName), fileName, reason);
        return GRBRead::Failed;
    }
    return parseGRB(file.readAll(), limit, acceptCount, out, why);
}

QString grbCountQuestion(int declared, int volumes)
{
    return QStringLiteral("Number of directions (%1) in file does not fit number of scanned volumes (%2).\n\nStill "
                          "reading data into gradients table?")
        .arg(declared)
        .arg(volumes);
}
