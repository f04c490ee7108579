/*
 * Walks once through a text in memory, each successful read moving the position forward, and
 * formats numbers for writing such texts.
 */
#include "emeg/text_tokens.h"

#include <cmath>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

bool TextTokens::word(QByteArray& out)
{
    const qsizetype n = m_text.size();
    while (m_pos < n && isBlank(m_text[m_pos]))
        ++m_pos;
    const qsizetype start = m_pos;
    while (m_pos < n && !isBlank(m_text[m_pos]))
        ++m_pos;
    out = m_text.mid(start, m_pos - start);
    return m_pos > start;
}

// A token that is no integer is consumed all the same, and value becomes 0; at the end of the text
// value stays unchanged.
bool TextTokens::integer(int& value)
{
    QByteArray token;
    bool ok = false;
    if (word(token))
        value = token.toInt(&ok);
    return ok;
}

bool TextTokens::real(float& value)
{
    QByteArray token;
    bool ok = false;
    if (word(token))
        value = token.toFloat(&ok);
    return ok && std::isfinite(value);
}

// Without a complete pair of quotes the position stays put. For ab "c d" e the result is c d, and
// reading resumes after the closing quote.
bool TextTokens::quoted(QByteArray& out)
{
    const qsizetype open = m_text.indexOf('"', m_pos);
    if (open < 0)
        return false;
    const qsizetype close = m_text.indexOf('"', open + 1);
    if (close < 0)
        return false;
    out = m_text.mid(open + 1, close - open - 1);
    m_pos = close + 1;
    return true;
}

QByteArray pointFileNumber(float value)
{
    return QByteArray::number(double(value), 'g', 6);
}

QByteArray pointFileTriple(const C3dVector& v)
{
    return pointFileNumber(v.x) + ' ' + pointFileNumber(v.y) + ' ' + pointFileNumber(v.z);
}
