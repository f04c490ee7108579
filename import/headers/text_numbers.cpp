/*
 * Parses numbers with std::from_chars over a pointer range, so the bytes need no terminating zero
 * and the locale has no say. The float readers narrow the double result, and the list splitter
 * rounds each field to float precision before storing it as double.
 */
#include "import/headers/text_numbers.h"

#include <QString>

#include <charconv>
#include <cstring>
#include <limits>

namespace {

const char* skipLeading(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f'))
        ++p;
    return p;
}

}  // namespace

namespace {

double leadingDouble(const char* p, const char* end)
{
    p = skipLeading(p, end);
    // from_chars accepts a minus but no plus, so "+2.5" would give 0 without this step.
    if (p < end && *p == '+')
        ++p;
    double v = 0.0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    // Out of range counts as no number: "1e999" gives 0, not infinity.
    return r.ec == std::errc() ? v : 0.0;
}

}  // namespace

double leadingDouble(const QByteArray& text)
{
    return leadingDouble(text.constData(), text.constData() + text.size());
}

float leadingFloat(const QByteArray& text)
{
    return static_cast<float>(leadingDouble(text));
}

float leadingFloat(const char* text, qsizetype length)
{
    return static_cast<float>(leadingDouble(text, text + length));
}

int leadingInt(const QByteArray& text)
{
    return leadingInt(text.constData(), text.size());
}

int leadingInt(const char* text, qsizetype length)
{
    const char* end = text + length;
    const char* p = skipLeading(text, end);
    if (p < end && *p == '+')
        ++p;
    long long v = 0;
    const auto r = std::from_chars(p, end, v);
    if (r.ec == std::errc::result_out_of_range)
        return 0;
    if (r.ec != std::errc())
        return 0;
    // Parsing into long long lets a value such as 3000000000 arrive whole and become 0 here
    // instead of wrapping in the cast.
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(v);
}

void splitDicomNumbers(const QString& text, double* out, int count)
{
    const QByteArray latin = text.toLatin1();
    splitDicomNumbers(latin.constData(), latin.size(), out, count);
}

void splitDicomNumbers(const char* text, qsizetype length, double* out, int count)
{
    const char* end = text + length;
    const char* from = text;
    for (int i = 0; i < count; ++i) {
        // After the last field, from is one past end, and the memchr length would turn negative.
        // For "1\2" and count 3, the third value is set to 0 here.
        if (from > end) {
            out[i] = 0.0;
            continue;
        }
        const void* hit = std::memchr(from, '\\', size_t(end - from));
        const char* slash = hit ? static_cast<const char*>(hit) : end;
        // Leading blanks go; the conversion stops at trailing blanks or padding.
        out[i] = double(static_cast<float>(leadingDouble(from, slash)));
        from = slash + 1;
    }
}
