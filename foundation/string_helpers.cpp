#include "foundation/string_helpers.h"

#include <QTextStream>

QString cleanString(const QString& text, bool alsoTrailingBlanks)
{
    qsizetype begin = 0;
    while (begin < text.size() && text[begin] == QLatin1Char(' '))
        ++begin;
    qsizetype end = text.size();
    while (end > begin) {
        const QChar c = text[end - 1];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || (alsoTrailingBlanks && c == QLatin1Char(' ')))
            --end;
        else
            break;
    }
    return text.mid(begin, end - begin);
}

QString removeBlanks(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

bool getNextQString2(QChar open, QChar close, QString& out, QTextStream& stream)
{
    out.clear();
    // One character at a time by read(1): the stream's >> QChar looks ahead
    // over the whole run of blanks that follows, each time it is called.
    const auto next = [&stream](QChar& c) {
        const QString one = stream.read(1);
        if (!one.isEmpty())
            c = one.front();
        return !stream.atEnd();
    };
    QChar c;
    do {
        if (!next(c))
            return false;
    } while (c != open);
    for (;;) {
        if (!next(c))
            return false;
        if (c == close)
            return true;
        out += c;
    }
}

bool getNextQString(QChar delim, QString& out, QTextStream& stream)
{
    return getNextQString2(delim, delim, out, stream);
}

int getNextString(char delim, char* buffer, std::FILE* file, int maxLen)
{
    int c = 0;
    do {
        c = std::fgetc(file);
        if (c == EOF) {
            buffer[0] = '\0';
            return 0;
        }
    } while (c != static_cast<unsigned char>(delim));
    int kept = 0;
    for (;;) {
        c = std::fgetc(file);
        if (c == EOF) {
            buffer[kept] = '\0';
            return 0;
        }
        if (c == static_cast<unsigned char>(delim))
            break;
        if (kept < maxLen)
            buffer[kept++] = static_cast<char>(c);
    }
    buffer[kept] = '\0';
    return 1;
}

int get_until_return(std::FILE* file, int count, char* buffer, std::size_t bufferSize)
{
    std::size_t kept = 0;
    for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (kept + 1 < bufferSize)
            buffer[kept++] = static_cast<char>(c);
    }
    if (bufferSize > 0)
        buffer[kept] = '\0';
    return count + static_cast<int>(kept);
}

QString strfromint(int n)
{
    return QString::number(n);
}

QString strfromfloat(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals < 0 ? 0 : decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

namespace {

// Skips the digits at i; false when there are more than three (a width or
// precision past 999 overflows the formatter or asks for a huge text).
bool skipFieldDigits(const QByteArray& format, qsizetype& i)
{
    const qsizetype start = i;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9')
        ++i;
    return i - start <= 3;
}

// True when format holds exactly one floating-point conversion (flags, width
// and precision as up to three digits each) besides "%%", so it is safe to
// hand a double to it.
bool isSingleFloatFormat(const QByteArray& format)
{
    int conversions = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        if (i < format.size() && format[i] == '%')
            continue;
        while (i < format.size() && QByteArrayView("-+ #0").contains(format[i]))
            ++i;
        if (!skipFieldDigits(format, i))
            return false;
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (!skipFieldDigits(format, i))
                return false;
        }
        if (i < format.size() && format[i] == 'l')
            ++i;
        if (i >= format.size() || !QByteArrayView("fFeEgGaA").contains(format[i]))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

}  // namespace

QString strfromfloatformat(const QString& format, double value)
{
    const QByteArray bytes = format.toUtf8();
    if (!isSingleFloatFormat(bytes))
        return QString();
    return QString::asprintf(bytes.constData(), value);
}
