/*
 * Reads move one position, m_pos, forward through text held in memory. The word reads skip leading
 * white space and stop just after the word; the typed reads build on this, so a malformed number
 * is still consumed and the next read starts at the following word. quoted() and restOfLine() look
 * for their own delimiters from that position instead.
 */
#include "foundation/keyword_text.h"

#include "foundation/string_helpers.h"

#include <algorithm>

bool KeywordText::word(QString& out)
{
    skipSpace();
    if (m_pos >= m_text.size())
        return false;
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && !m_text.at(m_pos).isSpace())
        ++m_pos;
    out = m_text.mid(start, m_pos - start);
    return true;
}

// The result tells only whether a word was there: "12a" or a lone "-" is consumed and returns
// true, with valid false and out left as it was.
bool KeywordText::wholeNumber(qint64& out, bool& valid)
{
    skipSpace();
    valid = false;
    const qsizetype size = m_text.size();
    if (m_pos >= size)
        return false;
    const QChar* text = m_text.constData();
    qsizetype i = m_pos;
    bool negative = false;
    if (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))
        negative = text[i++] == QLatin1Char('-');
    quint64 value = 0;
    bool digits = false, other = false;
    for (; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            // The value stops growing once it reaches 2^40, so a digit run of any length cannot
            // overflow 64 bits; reaching that bound marks the word invalid.
            value = value < (quint64(1) << 40) ? value * 10 + (c - u'0') : value;
            other = other || value >= (quint64(1) << 40);
            digits = true;
        } else if (c == u' ' || c == u'\n' || c == u'\r' || c == u'\t' || text[i].isSpace()) {
            break;
        } else {
            other = true;
        }
    }
    m_pos = i;
    if (!digits || other)
        return true;
    out = negative ? -qint64(value) : qint64(value);
    valid = true;
    return true;
}

bool KeywordText::strictInteger(int& out)
{
    qint64 v = 0;
    bool valid = false;
    if (!wholeNumber(v, valid) || !valid || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = int(v);
    return true;
}

QString paddedKeyword(const char* keyword, int width)
{
    return QString::fromLatin1(keyword).leftJustified(width, QLatin1Char(' '));
}

bool KeywordText::integer(int& out)
{
    QString w;
    if (!word(w))
        return false;
    bool ok = false;
    out = w.toInt(&ok);
    if (!ok) {
        const double d = w.toDouble(&ok);
        // The bounds lie just outside the int range because the cast truncates: -2147483648.5
        // still gives -2147483648, while 3e9 reads as 0.
        ok = ok && d > -2147483649.0 && d < 2147483648.0;
        out = ok ? int(d) : 0;
    }
    return true;
}

bool KeywordText::number(float& out)
{
    QString w;
    if (!word(w))
        return false;
    bool ok = false;
    out = w.toFloat(&ok);
    if (!ok)
        out = 0.0f;
    return true;
}

bool KeywordText::flagPair(bool& out)
{
    int v = 0;
    if (!pair(v))
        return false;
    // A malformed value was read as 0 and so gives false.
    out = v != 0;
    return true;
}

// The search may cross line ends; without a complete pair of quotes the position stays where it
// was.
bool KeywordText::quoted(QString& out)
{
    const qsizetype open = m_text.indexOf(QLatin1Char('"'), m_pos);
    if (open < 0)
        return false;
    const qsizetype close = m_text.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return false;
    out = m_text.mid(open + 1, close - open - 1);
    m_pos = close + 1;
    return true;
}

bool KeywordText::restOfLine(QString& out)
{
    if (m_pos >= m_text.size())
        return false;
    qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_pos);
    if (end < 0)
        end = m_text.size();
    // Only the returned text is cut at 1024 characters; the position still moves past the whole
    // line.
    out = cleanString(m_text.mid(m_pos, std::min<qsizetype>(end - m_pos, 1024)), true);
    m_pos = std::min(end + 1, m_text.size());
    return true;
}

int KeywordText::lineOfLastWord() const
{
    // A word read stops at its end, before the blank that follows it.
    return int(std::count(m_text.constBegin(), m_text.constBegin() + m_pos, QLatin1Char('\n'))) + 1;
}

void KeywordText::skipSpace()
{
    const QChar* text = m_text.constData();
    const qsizetype size = m_text.size();
    while (m_pos < size && text[m_pos].isSpace())
        ++m_pos;
}
