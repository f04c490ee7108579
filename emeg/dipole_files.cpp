/*
 * Converts dipole and vector tables to and from one text layout. dipoleTableText and
 * parseDipoleTable are two halves of the same format, so a change to the field order in one needs
 * the same change in the other. The kind selects the counter keyword and the fields at the end of
 * a record. The file functions add opening and saving around these two and put the file name into
 * their messages.
 */
#include "emeg/dipole_files.h"

#include "emeg/text_tokens.h"

#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QFile>

#include <algorithm>

namespace {

// Tables hold a few hundred records; a larger file is no dipole file.
constexpr qint64 kMaxDipoleFileSize = qint64(64) << 20;
// The shortest record line ("" and eleven one-digit numbers): a declared
// count reserves no more records than the text can hold.
constexpr qsizetype kShortestRecord = 24;

QString fileWord(DipoleFileKind kind)
{
    return kind == DipoleFileKind::Dipoles ? QStringLiteral("dipole") : QStringLiteral("vector");
}

}  // namespace

// Names do not survive unchanged in all cases: they are cut at kDipoleNameLength, double quotes
// become single ones, and characters outside Latin-1 are lost.
QByteArray dipoleTableText(DipoleFileKind kind, const std::vector<DipoleRecord>& table, const C3dVector& origin)
{
    const bool dipoles = kind == DipoleFileKind::Dipoles;
    QByteArray text;
    // An estimate that only saves reallocations; longer records still fit.
    text.reserve(100 + qsizetype(table.size()) * 120);
    text += "FileVersion: 1\nCoordsType:  CXI\nOrigin:      " + pointFileTriple(origin) + '\n';
    text += (dipoles ? "NrOfDipoles: " : "NrOfVectors: ") + QByteArray::number(qsizetype(table.size())) + '\n';
    for (const DipoleRecord& r : table) {
        // A quote inside a name would end it early when read back.
        QByteArray name = r.name.left(kDipoleNameLength).toLatin1();
        name.replace('"', '\'');
        text += '"' + name + "\"   " + pointFileTriple(r.position) + "   " + pointFileTriple(r.orientation) + "   "
                + QByteArray::number(r.red) + ' ' + QByteArray::number(r.green) + ' ' + QByteArray::number(r.blue)
                + "   ";
        // The size stands between flags and nearest vertex in a dipole record and is the sole
        // closing field of a vector record.
        if (dipoles)
            text += QByteArray::number(r.flags) + "   " + pointFileNumber(r.size) + "   " + QByteArray::number(r.nearestVertex);
        else
            text += pointFileNumber(r.size);
        text += '\n';
    }
    if (!dipoles)
        text += '\n';
    return text;
}

DipoleFileRead parseDipoleTable(DipoleFileKind kind, const QByteArray& text, const QString& sourceName,
                                std::vector<DipoleRecord>& out, QString& why)
{
    const bool dipoles = kind == DipoleFileKind::Dipoles;
    const QString what = sourceName.isEmpty() ? QStringLiteral("%1 table").arg(fileWord(kind))
                                              : QStringLiteral("%1 file \"%2\"").arg(fileWord(kind), sourceName);
    auto failed = [&](const QString& reason) {
        why = QStringLiteral("ERROR - Can not read %1: %2").arg(what, reason);
        return DipoleFileRead::Failed;
    };
    TextTokens tokens(text);
    QByteArray word;
    int version = 0;
    // Keywords are read to step over them and are not compared, so the header is recognised by the
    // position of its tokens alone.
    if (!tokens.word(word) || !tokens.integer(version))
        return failed(QStringLiteral("the file version is missing or no number."));
    // Tested before the rest of the header is read, so a newer layout is reported as unknown and
    // not as damaged. Version 1 and lower numbers pass.
    if (version > 1) {
        why = dipoles ? QStringLiteral("Unknown .DPL file version") : QStringLiteral("Unknown .UVC file version");
        return DipoleFileRead::UnknownVersion;
    }
    C3dVector origin(0.f, 0.f, 0.f);
    int count = 0;
    // The three words are "CoordsType:", its value and "Origin:"; after the origin come the
    // counter keyword and the count. The origin is read to get past it and is not handed to the
    // caller.
    if (!tokens.word(word) || !tokens.word(word) || !tokens.word(word) || !tokens.vector(origin) || !tokens.word(word)
        || !tokens.integer(count))
        return failed(QStringLiteral("the header is incomplete."));
    // A negative count must stop here, since as size_t it would ask the reservation below for an
    // enormous size.
    if (count < 0)
        return failed(QStringLiteral("the number of records (%1) is not valid.").arg(count));
    std::vector<DipoleRecord> table;
    // A text of 2400 bytes that declares a million records reserves 2400 / 24 + 1 = 101; the loop
    // then fails at the first record that is missing.
    table.reserve(size_t(std::min<qsizetype>(count, text.size() / kShortestRecord + 1)));
    for (int i = 0; i < count; ++i) {
        DipoleRecord r;
        QByteArray name;
        bool ok = tokens.quoted(name) && tokens.vector(r.position) && tokens.vector(r.orientation)
                  && tokens.integer(r.red) && tokens.integer(r.green) && tokens.integer(r.blue);
        // For vectors, flags and nearest vertex are not read and keep the defaults of
        // DipoleRecord.
        if (dipoles)
            ok = ok && tokens.integer(r.flags) && tokens.real(r.size) && tokens.integer(r.nearestVertex);
        else
            ok = ok && tokens.real(r.size);
        // One short record fails the whole table. Text after the declared count is not looked at.
        if (!ok)
            return failed(QStringLiteral("record %1 of %2 is missing or incomplete.").arg(i + 1).arg(count));
        r.name = QString::fromLatin1(name.left(kDipoleNameLength));
        table.push_back(std::move(r));
    }
    out = std::move(table);
    return DipoleFileRead::Read;
}

DipoleFileRead readDipoleTableFile(DipoleFileKind kind, const QString& fileName, std::vector<DipoleRecord>& out,
                                   QString& why)
{
    QFile file(fileName);
    if (!openRegularFile(file, kMaxDipoleFileSize)) {
        why = QStringLiteral("ERROR - Can not open %1 file \"%2\" !").arg(fileWord(kind), fileName);
        return DipoleFileRead::Failed;
    }
    return parseDipoleTable(kind, file.readAll(), fileName, out, why);
}

bool writeDipoleTableFile(DipoleFileKind kind, const QString& fileName, const std::vector<DipoleRecord>& table,
                          const C3dVector& origin, QString& why)
{
    if (saveBytesSafely(fileName, dipoleTableText(kind, table, origin), why))
        return true;
    // The right side is complete before the assignment, so the reason from saving ends up inside
    // the new message. Passing the texts in one arg call keeps a "%1" in a file name from being
    // taken as a placeholder.
    why = QStringLiteral("ERROR - Can not write %1 file \"%2\": %3").arg(fileWord(kind), fileName, why);
    return false;
}
