#pragma once
// The readers of the point files (DPL, UVC, FDP): whitespace-separated tokens
// and names between double quotes, over the whole text held in memory.
//
//   TextTokens t(text);
//   QByteArray word; float v = 0.f;
//   if (!t.word(word) || !t.real(v)) return refuse();

#include "foundation/3dmath/c3d_vector.h"

#include <QByteArray>

class TextTokens
{
public:
    explicit TextTokens(const QByteArray& text) : m_text(text) {}

    // The next token; false at the end of the text.
    bool word(QByteArray& out);
    bool integer(int& value);
    // A finite number.
    bool real(float& value);
    bool vector(C3dVector& v) { return real(v.x) && real(v.y) && real(v.z); }
    // The bytes between the next two double quotes; anything before the first is skipped.
    bool quoted(QByteArray& out);
    // Bytes not read yet.
    qsizetype remaining() const { return m_text.size() - m_pos; }

private:
    const QByteArray& m_text;
    qsizetype m_pos = 0;
};

// A float as the point files write it: six significant digits, plain or exponent ("12.5", "1.2e-05").
QByteArray pointFileNumber(float value);
// x, y and z in that form, separated by single blanks.
QByteArray pointFileTriple(const C3dVector& v);
