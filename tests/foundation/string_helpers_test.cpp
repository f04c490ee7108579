/*
 * Checks text helpers that trim strings, print numbers and pull words or lines out of streams.
 * Most of the trimming and number checks run through local case tables, whose failure messages
 * print the input. The stream and file tests instead make successive calls on one source, so each
 * expectation depends on where the call before it stopped reading, and their order matters. The C
 * file tests get their input through a temporary file that is written, closed and reopened.
 */
#include "foundation/string_helpers.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

TEST(StringHelpers, CleanStringAndBlanks)
{
    struct Case
    {
        const char* text;
        // When false, blanks before the line end survive: "  a b  \r\n" gives "a b  ", but "a b"
        // when true. Tabs are kept either way.
        bool trailing;
        const char* expected;
    };
    const Case cases[] = {
        {"", true, ""},
        {"   ", false, ""},
        {"   ", true, ""},
        {"  a b  \r\n", false, "a b  "},
        {"  a b  \r\n", true, "a b"},
        {"a \n \r", true, "a"},
        {"\ta\t\n", true, "\ta\t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanString(c.text, c.trailing), QString(c.expected)) << '"' << c.text << "\" " << c.trailing;
    EXPECT_EQ(removeBlanks(" a b\tc "), "ab\tc");
    EXPECT_EQ(removeBlanks(""), "");
}

TEST(StringHelpers, NumbersAsText)
{
    EXPECT_EQ(strfromint(-42), "-42");
    EXPECT_EQ(strfromint(0), "0");
    struct Case
    {
        double value;
        int decimals;
        const char* expected;
    };
    // Rounding comes first, then trailing zeros of the fraction go: 1.0049 at 2 decimals becomes
    // 1.00 and then "1". Zeros of the whole part stay, as in "10" and "100".
    const Case cases[] = {
        {2.5, 3, "2.5"}, {3, 2, "3"}, {10, 0, "10"}, {0.10, 4, "0.1"},
        {0, 3, "0"},     {-1.26, 1, "-1.3"}, {100.0, 2, "100"}, {1.0049, 2, "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strfromfloat(c.value, c.decimals), QString(c.expected)) << c.value << " " << c.decimals;

    // Sixteen decimals make 18 characters, so the width of 20 adds two leading spaces.
    EXPECT_EQ(strfromfloatformat("%20.16f", 0.5), "  0.5000000000000000");
    EXPECT_EQ(strfromfloatformat("t=%.2e s, 100%%", 1234.5), "t=1.23e+03 s, 100%");
    // formats that would read anything but one double give nothing
    EXPECT_EQ(strfromfloatformat("%s", 1.0), "");
    EXPECT_EQ(strfromfloatformat("%f %f", 1.0), "");
    EXPECT_EQ(strfromfloatformat("%d", 1.0), "");
    // A "*" would take the width from an additional int argument.
    EXPECT_EQ(strfromfloatformat("%*f", 1.0), "");
}

// A width or precision of more than three digits overflowed the formatter
// (found by fuzzing; the fixture is the input that crashed it).
TEST(StringHelpers, FloatFormatRefusesHugeWidthAndPrecision)
{
    QFile fixture(testDataPath(QStringLiteral("float_format_huge_width.txt")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    EXPECT_EQ(strfromfloatformat(QString::fromUtf8(fixture.readAll()), 1.5), "");

    struct Case
    {
        const char* format;
        qsizetype length;  // of the text; 0: refused
    };
    // Three digits are still accepted: "%5.999f" of 1.5 gives "1." and 999 decimals, 1001
    // characters in all.
    const Case cases[] = {
        {"%11111111111111111111111111a", 0}, {"%1000f", 0}, {"%.1000f", 0}, {"%2147483648.2f", 0},
        {"%999.1f", 999},                    {"%5.999f", 1001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strfromfloatformat(QString::fromLatin1(c.format), 1.5).size(), c.length) << c.format;
}

TEST(StringHelpers, DelimitedWordsFromTextStreams)
{
    QString text = QStringLiteral("x \"first word\" y \"second\"");
    QTextStream stream(&text);
    QString word;
    EXPECT_TRUE(getNextQString('"', word, stream));
    EXPECT_EQ(word, "first word");
    // the stream ends right after the closing delimiter: false, word gathered
    EXPECT_FALSE(getNextQString('"', word, stream));
    EXPECT_EQ(word, "second");
    EXPECT_FALSE(getNextQString('"', word, stream));
    EXPECT_EQ(word, "");

    // A line break between the delimiters belongs to the word.
    QString bracketed = QStringLiteral("<a b><c\n d>.");
    QTextStream second(&bracketed);
    EXPECT_TRUE(getNextQString2('<', '>', word, second));
    EXPECT_EQ(word, "a b");
    EXPECT_TRUE(getNextQString2('<', '>', word, second));
    EXPECT_EQ(word, "c\n d");
    EXPECT_FALSE(getNextQString2('<', '>', word, second));

    QString open = QStringLiteral("\"unclosed word");
    QTextStream third(&open);
    EXPECT_FALSE(getNextQString('"', word, third));
    EXPECT_EQ(word, "unclosed wor");
}

namespace {

struct FileCloser
{
    // unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches
    // fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr fileWith(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QByteArray path = dir.filePath("in.txt").toLocal8Bit();
    FilePtr out(std::fopen(path.constData(), "wb"));
    std::fwrite(bytes.constData(), 1, bytes.size(), out.get());
    // Closing flushes the buffered bytes, so the reopened file holds them all.
    out.reset();
    return FilePtr(std::fopen(path.constData(), "rb"));
}

}  // namespace

TEST(StringHelpers, DelimitedWordsFromCFiles)
{
    // Declared before the file, so the file is closed before the directory is removed.
    QTemporaryDir dir;
    FilePtr file = fileWith(dir, "xx'abcdefghij' 'ok' 'open");
    ASSERT_TRUE(file);
    // Four characters, the limit passed below, plus the terminator.
    char buffer[5];
    // The word is cut to "abcd", yet reading goes on to its closing quote; otherwise the next call
    // would start inside "efghij".
    EXPECT_EQ(getNextString('\'', buffer, file.get(), 4), 1);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(getNextString('\'', buffer, file.get(), 4), 1);
    EXPECT_STREQ(buffer, "ok");
    // The file ends before a closing quote: the result is 0, but the text gathered is still there.
    EXPECT_EQ(getNextString('\'', buffer, file.get(), 4), 0);
    EXPECT_STREQ(buffer, "open");
    EXPECT_EQ(getNextString('\'', buffer, file.get(), 4), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(StringHelpers, LinesAreCutToTheBuffer)
{
    QTemporaryDir dir;
    FilePtr file = fileWith(dir, "short\nthis line is longer than the buffer\n\nlast");
    ASSERT_TRUE(file);
    char buffer[8];
    // With no zero bytes beforehand, the string comparisons depend on the terminator the call
    // writes.
    std::fill(std::begin(buffer), std::end(buffer), 'z');
    // The second argument is added to the number of characters stored: 10 + 5 for "short".
    EXPECT_EQ(get_until_return(file.get(), 10, buffer, sizeof buffer), 15);
    EXPECT_STREQ(buffer, "short");
    // Eight bytes hold seven characters and the terminator; the result counts what was stored, not
    // the line's full length.
    EXPECT_EQ(get_until_return(file.get(), 0, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "this li");
    // the rest of the long line was consumed: next comes the empty line
    EXPECT_EQ(get_until_return(file.get(), 0, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // The last line counts even without a line break after it.
    EXPECT_EQ(get_until_return(file.get(), 0, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "last");
}
