#pragma once
// Walks the text of a keyword file (projects, transformations): white-space
// words, numbers, quoted values and the rest of a line. Every read reports
// running off the end; a malformed number reads as 0, as a text stream would.
#include <QString>

// A keyword padded with blanks to `width` characters, so its value starts
// in the column after it.
QString paddedKeyword(const char* keyword, int width);

class KeywordText
{
public:
    explicit KeywordText(QString text) : m_text(std::move(text)) {}

    bool word(QString& out);
    bool word()
    {
        QString ignored;
        return word(ignored);
    }
    // "3.0" where an integer stands reads as 3; past the int range it is malformed.
    bool integer(int& out);
    // The next word as a whole decimal number (optional sign); valid is false
    // when it is something else or far past the 32-bit range. Nothing is
    // copied, so long lists of indices read fast.
    bool wholeNumber(qint64& out, bool& valid);
    // The next word as a whole 32-bit number; false at the end or for anything else.
    bool strictInteger(int& out);
    bool number(float& out);
    bool number(int& out) { return integer(out); }
    // A keyword word, then a value.
    bool pair(int& out) { return word() && integer(out); }
    bool pair(float& out) { return word() && number(out); }
    bool flagPair(bool& out);
    bool skipPair() { return word() && word(); }
    // The text between the next two double quotes.
    bool quoted(QString& out);
    // The remainder of the current line, cleaned, at most 1024 characters.
    bool restOfLine(QString& out);
    qsizetype remaining() const { return m_text.size() - m_pos; }
    // The line (from 1) of the word read last; counts, so for messages only.
    int lineOfLastWord() const;

private:
    void skipSpace();

    QString m_text;
    qsizetype m_pos = 0;
};
