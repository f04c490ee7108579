/*
 * Splits GLM text held in memory into tokens, strict numbers and quoted names, and formats numbers
 * for writing. The reader moves a single position, m_pos, so calls must follow the order of the
 * fields. A token that fails as a number is still consumed, and lastToken can then quote it in a
 * message.
 */
#include "glm/glm_text.h"
#include "foundation/regular_file.h"

#include <QFile>

#include <charconv>
#include <cmath>

namespace {

// Unlike std::isspace, this ignores the locale and accepts negative char values, such as accented
// Latin-1 letters.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

void GlmTextReader::skipSpace()
{
    while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
        ++m_pos;
}

bool GlmTextReader::token(QByteArray& out)
{
    skipSpace();
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && !isSpace(m_text[m_pos]))
        ++m_pos;
    out = m_text.mid(start, m_pos - start);
    m_lastStart = start, m_lastEnd = m_pos;
    return m_pos > start;
}

bool GlmTextReader::peek(QByteArray& out)
{
    const qsizetype saved = m_pos;
    const bool ok = token(out);
    // Only m_pos goes back; lastToken now answers the peeked token.
    m_pos = saved;
    return ok;
}

bool GlmTextReader::skip()
{
    QByteArray t;
    return token(t);
}

bool GlmTextReader::atEnd()
{
    skipSpace();
    return m_pos >= m_text.size();
}

namespace {

// The whole token as a number in the C locale; a leading "+" is allowed.
template <class T>
bool parseToken(const QByteArray& t, T& out)
{
    const char* begin = t.constData();
    const char* end = begin + t.size();
    // std::from_chars takes a minus sign but no plus, so the plus is stepped over.
    if (begin != end && *begin == '+')
        ++begin;
    T v{};
    const auto r = std::from_chars(begin, end, v);
    // Stopping early counts as failure: "12abc" is refused, and so is "3.5" for an int. A refused
    // token leaves out unchanged.
    if (r.ec != std::errc() || r.ptr != end)
        return false;
    out = v;
    return true;
}

}  // namespace

bool GlmTextReader::integer(int& out)
{
    QByteArray t;
    return token(t) && parseToken(t, out);
}

bool GlmTextReader::number(float& out)
{
    // The writers write finite values only: "nan" and "inf" are no numbers here.
    QByteArray t;
    float v = 0.0f;
    if (!token(t) || !parseToken(t, v) || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool GlmTextReader::quoted(QString& out, int maxLength)
{
    skipSpace();
    if (m_pos >= m_text.size() || m_text[m_pos] != '"')
        return false;
    const qsizetype close = m_text.indexOf('"', m_pos + 1);
    if (close < 0)
        return false;
    QByteArray bytes = m_text.mid(m_pos + 1, close - m_pos - 1);
    // Shortens only the returned name. The position still moves past the closing quote, so the
    // next field is read correctly.
    if (maxLength >= 0 && bytes.size() > maxLength)
        bytes.truncate(maxLength);
    out = QString::fromLatin1(bytes);
    m_pos = close + 1;
    return true;
}

bool readGlmTextFile(const QString& path, QByteArray& out, QString& why, qint64 maxBytes)
{
    return readRegularFile(path, out, why, maxBytes);
}

QByteArray fixedText(double value, int width, int decimals)
{
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    QByteArray text(buffer, r.ec == std::errc() ? r.ptr - buffer : 0);
    // The width is a minimum and cuts nothing: 12345.678 with width 5 and 2 decimals gives the
    // eight characters "12345.68".
    if (text.size() < width)
        text.prepend(QByteArray(width - text.size(), ' '));
    return text;
}

QByteArray intText(long long value, int width)
{
    // A 64-bit value needs at most 20 characters, sign included, so the conversion can not run out
    // of room.
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    QByteArray text(buffer, r.ptr - buffer);
    if (text.size() < width)
        text.prepend(QByteArray(width - text.size(), ' '));
    return text;
}
