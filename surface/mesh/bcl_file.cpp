/*
 * Writes and reads paint colour sets as text. Writing formats the whole set in memory before
 * saving it. Reading loads the file under a size limit, splits it with Items and converts each
 * item with toInteger, and parseBclText hands over a set only once every pair has been read.
 */
#include "surface/mesh/bcl_file.h"

#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

int colorByteOf(float component)
{
    // Rounds to nearest for components from 0 up: 0.5 gives 128 and 1.0 gives 255. Nothing is
    // clamped here.
    return int(component * 255.0f + 0.5f);
}

QByteArray bclFileText(const BclColorSet& set)
{
    // The count is fixed at 257, the mesh pair plus 256 entries, so the set has to bring 256
    // entries to match it.
    QByteArray text = "BCLversion: 1.0\nNrOfConvexConcaveColors: 257\n\n";
    // Six integers of up to 11 characters plus 8 separators make 74, so even extreme values fit
    // and n stays within the buffer.
    char row[96];
    const auto append = [&](const BclColorPair& p) {
        const int n = std::snprintf(row, sizeof row, "%3i %3i %3i   %3i %3i %3i\n", p[0], p[1], p[2], p[3], p[4], p[5]);
        text.append(row, n);
    };
    append(set.meshColors);
    text.append('\n');
    for (const BclColorPair& p : set.entries)
        append(p);
    return text;
}

bool writeBclFile(const QString& path, const BclColorSet& set, QString& why)
{
    return saveBytesSafely(path, bclFileText(set), why);
}

namespace {
// Whitespace-separated items of a text held in memory.
class Items
{
public:
    // Keeps a reference only, so the text must outlive the reader.
    explicit Items(const QByteArray& text) : m_text(text) {}

    bool next(QByteArray& item)
    {
        const char* d = m_text.constData();
        const qsizetype n = m_text.size();
        while (m_pos < n && isBlank(d[m_pos]))
            ++m_pos;
        if (m_pos >= n)
            return false;
        const qsizetype start = m_pos;
        while (m_pos < n && !isBlank(d[m_pos]))
            ++m_pos;
        item = m_text.mid(start, m_pos - start);
        return true;
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    const QByteArray& m_text;
    qsizetype m_pos = 0;
};

// An integer as "%i" reads it, the whole item; false for anything else.
bool toInteger(const QByteArray& item, long& value)
{
    const std::string s = item.toStdString();
    // strtol sets errno on overflow but does not reset it on success, so an old error would reject
    // a good number.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(s.c_str(), &end, 0);
    // Refuses an item without digits, one with a remainder such as "12a", and one out of range for
    // long.
    return end != s.c_str() && *end == '\0' && errno == 0;
}
}  // namespace

bool parseBclText(const QByteArray& text, int tableSize, BclColorSet& out, QString& problem)
{
    Items items(text);
    QByteArray word, item;
    // The label is read only to step over it; its wording is not compared.
    if (!items.next(word) || !items.next(item)) {
        problem = QStringLiteral("it holds no BCL version");
        return false;
    }
    bool ok = false;
    const double version = item.toDouble(&ok);
    if (!ok) {
        problem = QStringLiteral("it holds no BCL version");
        return false;
    }
    if (version != 1.0) {
        problem = QStringLiteral("its BCL version %1 is not supported (only 1.0)").arg(QString::fromLatin1(item));
        return false;
    }
    long count = 0;
    if (!items.next(word) || !items.next(item) || !toInteger(item, count)) {
        problem = QStringLiteral("it holds no number of colour pairs");
        return false;
    }
    // Checked before the resize below, so an absurd count can't ask for a huge allocation.
    if (count < 1 || count - 1 > tableSize) {
        problem = QStringLiteral("its number of colour pairs (%1) is not within 1..%2").arg(count).arg(tableSize + 1);
        return false;
    }
    BclColorSet set;
    set.entries.resize(size_t(count - 1));
    for (long pair = 0; pair < count; ++pair) {
        // Pair 0 is the mesh's own pair, so pair 1 lands in entry 0. Text after the last pair is
        // not looked at.
        BclColorPair& p = pair == 0 ? set.meshColors : set.entries[size_t(pair - 1)];
        for (int& c : p) {
            long value = 0;
            if (!items.next(item)) {
                problem = QStringLiteral("it ends before colour pair %1 of %2").arg(pair + 1).arg(count);
                return false;
            }
            if (!toInteger(item, value)) {
                problem = QStringLiteral("colour pair %1 holds \"%2\", which is no whole number")
                              .arg(pair + 1)
                              .arg(QString::fromLatin1(item.left(40)));
                return false;
            }
            // Clamped as long before narrowing, so 300 becomes 255 and a very large number can't
            // wrap in int.
            c = int(std::clamp(value, 0L, 255L));
        }
    }
    // The only write to out, so a refused text leaves the caller's set as it was.
    out = std::move(set);
    return true;
}

bool readBclFile(const QString& path, int tableSize, BclColorSet& out, QString& why)
{
    QByteArray text;
    if (!readRegularFile(path, text, why, kMaxBclFileSize))
        return false;
    QString problem;
    if (!parseBclText(text, tableSize, out, problem)) {
        // The problem texts start in lower case and have no full stop because they complete this
        // sentence.
        why = QStringLiteral("The file %1 can not be read: %2.").arg(QFileInfo(path).fileName(), problem);
        return false;
    }
    return true;
}
