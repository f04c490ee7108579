/*
 * Converts alignment lists between memory and their quoted text format. Reading parses the header,
 * checks the announced count against the text that is left and then collects the entries; writing
 * first refuses paths the format can not carry and then saves the output of alignmentListText().
 * The `pairs` flag must be the same for writing and reading a file, since it decides how many
 * quoted paths make up an entry.
 */
#include "surface/alignment/alignment_list_files.h"

#include "foundation/keyword_text.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

namespace {
// 64 MiB; the limit is passed to the read, before any parsing.
constexpr qint64 kMaxListFileSize = 64 << 20;
}

QString alignmentListExtension(AlignmentListKind kind)
{
    switch (kind) {
    case AlignmentListKind::Group: return QStringLiteral("gal");
    case AlignmentListKind::Curvature: return QStringLiteral("cal");
    case AlignmentListKind::Shape: return QStringLiteral("sal");
    }
    return QString();
}

QString alignmentListText(const AlignmentList& list, bool pairs)
{
    QString text = QStringLiteral("FileVersion: 1\n\nNrOfEntries: %1\n").arg(list.first.size());
    for (qsizetype i = 0; i < list.first.size(); ++i) {
        text += QLatin1Char('"') + list.first[i];
        // value(i) gives an empty string when `second` is shorter, so the text keeps two quoted
        // fields per line.
        if (pairs)
            text += QStringLiteral("\" \"") + list.second.value(i);
        text += QStringLiteral("\"\n");
    }
    return text;
}

bool readAlignmentListFile(const QString& fileName, bool pairs, AlignmentList& list, QString& why)
{
    QByteArray bytes;
    if (!readRegularFile(fileName, bytes, why, kMaxListFileSize))
        return false;
    KeywordText in(QString::fromLatin1(bytes));
    int version = 0, count = 0;
    // Takes keyword, number, keyword, number; the text of the keywords is not compared.
    if (!in.word() || !in.integer(version) || !in.word() || !in.strictInteger(count)) {
        why = QStringLiteral("the header of \"%1\" is incomplete").arg(fileName);
        return false;
    }
    // Every entry needs at least two (pairs: four) double quotes.
    const qsizetype perEntry = pairs ? 4 : 2;
    // With 10 characters left, pairs allow at most 10 / 4 = 2 entries, so a count of 3 is refused
    // here. This keeps a huge count from driving the loop below.
    if (count < 0 || count > in.remaining() / perEntry) {
        why = QStringLiteral("\"%1\" announces %2 entries, which the file can not hold").arg(fileName).arg(count);
        return false;
    }
    AlignmentList read;
    for (int k = 0; k < count; ++k) {
        QString a, b;
        if (!in.quoted(a) || (pairs && !in.quoted(b))) {
            why = QStringLiteral("\"%1\" ends after %2 of its %3 entries").arg(fileName).arg(k).arg(count);
            return false;
        }
        read.first << a;
        if (pairs)
            read.second << b;
    }
    // Assigned after the last entry was read, so an early return leaves the caller's list as it
    // was.
    list = std::move(read);
    return true;
}

bool writeAlignmentListFile(const QString& fileName, const AlignmentList& list, bool pairs, QString& why)
{
    if (pairs && list.second.size() != list.first.size()) {
        why = QStringLiteral("the two averaging lists differ in length");
        return false;
    }
    // Both lists are checked before the file is touched, `second` even when `pairs` is false.
    for (const QStringList* l : {&list.first, &list.second})
        for (const QString& path : *l)
            if (path.contains(QLatin1Char('"'))) {
                why = QStringLiteral("the path \"%1\" holds a double quote").arg(path);
                return false;
            } else if (QString::fromLatin1(path.toLatin1()) != path) {
                // The round trip through Latin-1 changes a path with characters outside that set,
                // which would otherwise be stored as a different path.
                why = QStringLiteral("the path \"%1\" can not be written in Latin-1").arg(path);
                return false;
            }
    return saveBytesSafely(fileName, alignmentListText(list, pairs).toLatin1(), why);
}
