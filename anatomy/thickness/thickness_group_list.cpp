/*
 * Converts group lists between their text form and entries in memory. Reading goes from the file
 * checks to the parser, which pulls tokens from a CtlScanner strictly in file order and hands over
 * the entries only when the last one was good. Writing builds the complete text first and saves it
 * afterwards, so a refused name leaves the file alone. Failures are reported as a sentence in
 * "why", not by exceptions of this code.
 */
#include "anatomy/thickness/thickness_group_list.h"

#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QFile>

namespace {

// 64 * 2^20 = 67108864 bytes; a larger file is refused before its content is loaded.
constexpr qint64 kLargestGroupList = qint64(64) << 20;

// Whitespace-separated tokens and double-quoted strings over one text.
class CtlScanner
{
public:
    explicit CtlScanner(QString text) : m_text(std::move(text)) {}

    // Returns false with an empty result at the end of the text. A double quote is an ordinary
    // character here, so quoted names have to be read with quoted().
    bool token(QString& out)
    {
        skipSpace();
        const qsizetype from = m_pos;
        while (m_pos < m_text.size() && !m_text.at(m_pos).isSpace())
            ++m_pos;
        out = m_text.mid(from, m_pos - from);
        return !out.isEmpty();
    }
    bool integer(int& out)
    {
        QString t;
        bool ok = false;
        if (token(t))
            out = t.toInt(&ok);
        // False when no token is left or when the token is not entirely an int: "12abc" and values
        // beyond the int range fail. The token is used up even then.
        return ok;
    }
    // The text between the next two double quotes, only blanks before them.
    bool quoted(QString& out)
    {
        skipSpace();
        if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('"'))
            return false;
        // There is no escape character, so a name ends at the very next quote; blanks inside it
        // are kept. A missing closing quote fails, while "" succeeds with an empty name that the
        // parser turns down itself.
        const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_pos + 1);
        if (close < 0)
            return false;
        out = m_text.mid(m_pos + 1, close - m_pos - 1);
        m_pos = close + 1;
        return true;
    }

private:
    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    QString m_text;
    qsizetype m_pos = 0;
};

}  // namespace

ThicknessGroupListRead parseThicknessGroupList(const QByteArray& text)
{
    ThicknessGroupListRead r;
    r.opened = true;
    CtlScanner in(QString::fromUtf8(text));
    QString word;
    int version = 0, count = 0;
    // The || chain reads the four items in order and stops at the first failure. The labels and
    // the version are read to step past them; the count alone steers what follows.
    if (!in.token(word) || !in.integer(version) || !in.token(word) || !in.integer(count)) {
        r.why = QStringLiteral("the header lines \"FileVersion:\" and \"NrOfEntries:\" are missing or damaged");
        return r;
    }
    if (count < 0) {
        r.why = QStringLiteral("the number of entries is negative");
        return r;
    }
    std::vector<ThicknessGroupEntry> entries;
    // The list grows entry by entry and nothing is reserved from the count, so a huge count in a
    // short file simply fails at the first missing entry. Text behind the last counted entry is
    // not looked at.
    for (int i = 0; i < count; ++i) {
        ThicknessGroupEntry e;
        int id = 0;
        if (!in.quoted(e.smpFile) || !in.quoted(e.ssmFile) || !in.integer(id)) {
            r.why = QStringLiteral("entry %1 of %2 is missing or not two quoted file names and a group ID")
                        .arg(i + 1)
                        .arg(count);
            return r;
        }
        if (e.smpFile.isEmpty() || e.ssmFile.isEmpty()) {
            r.why = QStringLiteral("entry %1 has an empty file name").arg(i + 1);
            return r;
        }
        // Stored in plain decimal form, so "007" becomes "7" and IDs can be compared as strings.
        e.groupID = QString::number(id);
        entries.push_back(std::move(e));
    }
    r.entries = std::move(entries);
    r.ok = true;
    return r;
}

ThicknessGroupListRead readThicknessGroupList(const QString& fileName)
{
    QFile f(fileName);
    // A file that cannot be opened returns with opened false and no reason, which lets the caller
    // tell it from a damaged list.
    if (!isRegularFile(fileName) || !f.open(QIODevice::ReadOnly))
        return {};
    if (f.size() > kLargestGroupList) {
        ThicknessGroupListRead r;
        r.opened = true;
        r.why = QStringLiteral("the file is far too large for a group list");
        return r;
    }
    return parseThicknessGroupList(f.readAll());
}

QByteArray thicknessGroupListText(const std::vector<ThicknessGroupEntry>& entries, QString& why)
{
    QString text = QStringLiteral("FileVersion: 1\n\nNrOfEntries: %1\n").arg(entries.size());
    for (const ThicknessGroupEntry& e : entries) {
        // The scanner would end the name at such a quote and misread the rest of the line.
        if (e.smpFile.contains(QLatin1Char('"')) || e.ssmFile.contains(QLatin1Char('"'))) {
            why = QStringLiteral("a file name holds a double quote");
            return {};
        }
        // One substitution pass: a name may hold "%1" itself.
        text += QStringLiteral("\"%1\" \"%2\" %3\n")
                    .arg(e.smpFile, e.ssmFile, QString::number(e.groupID.trimmed().toInt()));
    }
    return text.toUtf8();
}

bool writeThicknessGroupList(const QString& fileName, const std::vector<ThicknessGroupEntry>& entries, QString& why)
{
    const QByteArray text = thicknessGroupListText(entries, why);
    // A valid text has at least the header, so empty can only mean refused, and why is already set
    // then.
    return !text.isEmpty() && saveBytesSafely(fileName, text, why);
}
