#pragma once
// Reading and writing the GLM text formats (SDM, RTC, CTR, MDM): white-space
// tokens in the C locale, strict numbers, names between double quotes. Every
// read reports running off the end or a malformed value, so a reader checks
// each field and refuses the file instead of taking 0.
//
//   QByteArray text; if (!readGlmTextFile(path, text)) fail();
//   GlmTextReader in(text); int count = 0;
//   if (!in.skip() || !in.integer(count)) fail();

#include <QByteArray>
#include <QString>

#include <cmath>
#include <vector>

class GlmTextReader
{
public:
    explicit GlmTextReader(QByteArray text) : m_text(std::move(text)) {}

    // The next white-space separated token.
    bool token(QByteArray& out);
    bool skip();
    bool integer(int& out);
    bool number(float& out);
    // A keyword token, then an integer.
    bool pair(int& out) { return skip() && integer(out); }
    // The text between the next two double quotes (at most maxLength characters kept).
    bool quoted(QString& out, int maxLength = -1);
    // The next token without consuming it.
    bool peek(QByteArray& out);
    bool atEnd();
    qsizetype remaining() const { return m_text.size() - m_pos; }
    // The token read last (by token, skip, integer or number), for messages.
    QByteArray lastToken() const { return m_text.mid(m_lastStart, m_lastEnd - m_lastStart); }

private:
    void skipSpace();

    QByteArray m_text;
    qsizetype m_pos = 0;
    qsizetype m_lastStart = 0, m_lastEnd = 0;
};

// Far above a design of 10,000 time points and 4,000 predictors.
inline constexpr qint64 kMaxGlmTextFileSize = qint64(512) << 20;

// The whole file as bytes; false when it cannot be opened or read, is no
// regular file or is larger than maxBytes (`why` says which).
[[nodiscard]] bool readGlmTextFile(const QString& path, QByteArray& out, QString& why,
                                   qint64 maxBytes = kMaxGlmTextFileSize);

// A name can be written between double quotes: it holds none itself.
inline bool quotableName(const QString& name)
{
    return !name.contains(QLatin1Char('"'));
}

// Whether every value can be written: the readers take finite values only.
inline bool allFinite(const std::vector<float>& values)
{
    for (const float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}
inline const char* const kNotFiniteValue =
    "ERROR: The design holds a value that is not a finite number; it can not be written to the file.";

// Fixed-point text with the given decimals, right-aligned in width
// characters ("%8.6f"), whatever the process's locale.
QByteArray fixedText(double value, int width, int decimals);
// An integer right-aligned in width characters ("%3i").
QByteArray intText(long long value, int width = 0);
