/*
 * Turns the text of a stimulation protocol file into a PrtProtocol record and back, and copies
 * that record to and from a ProtocolState. Reading runs from the file's bytes through PrtTokens,
 * which hands out words in order, into a local record that replaces the caller's once the last
 * condition is complete. Writing builds the whole text in memory and then saves it. Since the
 * reader goes by position, the writer must put out its items in the order in which parsePrtText
 * takes them.
 */
#include "protocols/prt_file.h"

#include "foundation/regular_file.h"

#include "foundation/safe_write.h"
#include "foundation/string_helpers.h"

#include <QFile>

namespace {

// Whitespace-separated words and rest-of-line reads over the file's text, as a
// text stream gives them.
class PrtTokens
{
public:
    explicit PrtTokens(const QString& text) : m_text(text) {}

    // Separators are skipped first, line ends included, so a word may start on a later line; an
    // empty result, and with it false, can therefore only mean the end of the text.
    bool word(QString& out)
    {
        skipSpace();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !isSpace(m_text[m_pos]))
            ++m_pos;
        out = m_text.mid(start, m_pos - start);
        return !out.isEmpty();
    }
    // The next word is converted as a whole, so "3.5" or "12abc" fails. It is used up even then,
    // so a caller cannot try the same word again as something else.
    bool number(int& out)
    {
        QString w;
        if (!word(w))
            return false;
        bool ok = false;
        out = w.toInt(&ok);
        return ok;
    }
    // One word, then the rest of its line, cleaned: a name with inner blanks.
    bool name(QString& out)
    {
        // The first word is sought across line ends, so blank lines before a name are passed over.
        // With "Faces left\r\n" it is "Faces" and the rest is " left\r", whose carriage return
        // becomes a blank below.
        QString first;
        if (!word(first))
            return false;
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('\n'))
            ++m_pos;
        // Control characters inside the line become blanks, so a name always
        // writes back as the one line it was read from.
        QString rest = m_text.mid(start, m_pos - start);
        for (QChar& c : rest)
            if (c.unicode() < 0x20)
                c = QLatin1Char(' ');
        out = cleanString(first + rest, true);
        return true;
    }
    // Characters left: a bound on how many records the file can still hold.
    qsizetype charsLeft() const { return m_text.size() - m_pos; }

private:
    // Blanks and every control character (tab, line ends, NUL, ...) part words.
    static bool isSpace(QChar c) { return c == QLatin1Char(' ') || c.unicode() < 0x20; }
    void skipSpace()
    {
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
    }

    QString m_text;
    qsizetype m_pos = 0;
};

// The && chain reads keyword and numbers from left to right and stops at the first failure, so r
// or g may already be changed when it returns false. The keyword's text is not compared: "Color:
// 255 0 0" and "X 255 0 0" give the same colour.
bool colour(PrtTokens& in, int& r, int& g, int& b)
{
    QString keyword;
    return in.word(keyword) && in.number(r) && in.number(g) && in.number(b);
}

bool colour(PrtTokens& in, std::array<int, 3>& rgb)
{
    return colour(in, rgb[0], rgb[1], rgb[2]);
}

bool value(PrtTokens& in, int& v)
{
    QString keyword;
    return in.word(keyword) && in.number(v);
}

QString rgb(int r, int g, int b)
{
    return QStringLiteral("%1 %2 %3").arg(r).arg(g).arg(b);
}

QString rgb(const std::array<int, 3>& c)
{
    return rgb(c[0], c[1], c[2]);
}

}   // namespace

bool parsePrtText(const QByteArray& bytes, PrtProtocol& out, QString& why)
{
    PrtTokens in(QString::fromUtf8(bytes));
    PrtProtocol p;
    QString w;
    if (!in.word(w)) {
        why = QStringLiteral("the protocol file is empty");
        return false;
    }
    // With a version line the words are version number, time keyword, unit and experiment keyword.
    // After either branch the next item to read must be the experiment name.
    if (w == QLatin1String("FileVersion:")) {
        QString unitKeyword, unit, experimentKeyword;
        if (!in.number(p.prtFileVersion) || !in.word(unitKeyword) || !in.word(unit) || !in.word(experimentKeyword)) {
            why = QStringLiteral("the protocol file ends inside its header");
            return false;
        }
        if (p.prtFileVersion > 2 || p.prtFileVersion < 1) {
            why = QStringLiteral("the protocol file has version %1; versions 1 and 2 are read").arg(p.prtFileVersion);
            return false;
        }
        // The first letter decides: "Volumes" or "vol" gives 1, another unit such as "msec" gives
        // 2.
        p.resolutionOfTime = unit.startsWith(QLatin1Char('V'), Qt::CaseInsensitive) ? 1 : 2;
    } else {
        p.prtFileVersion = 1;   // that word was the experiment keyword
        p.resolutionOfTime = 1;
    }
    int conditions = 0;
    if (!in.name(p.experimentName) || !colour(in, p.backgroundColor) ||
        !colour(in, p.textColor) || !colour(in, p.timeCourseColor) || !value(in, p.timeCourseThick) ||
        !colour(in, p.referenceFuncColor) ||
        !value(in, p.referenceFuncThick) || !value(in, conditions)) {
        why = QStringLiteral("the protocol file ends early or holds text where a number belongs (header)");
        return false;
    }
    // Each condition takes at least six words, so more than a character each.
    if (conditions < 0 || conditions > kMaxPrtConditions || conditions > in.charsLeft()) {
        why = QStringLiteral("the protocol file names %1 conditions, more than it can hold").arg(conditions);
        return false;
    }
    // The count has passed the limits above before memory is taken for it, so a damaged count such
    // as 2000000000 ends in a message and not in a huge allocation.
    p.conditions.resize(size_t(conditions));
    for (int k = 0; k < conditions; ++k) {
        ProtocolCondition& c = p.conditions[size_t(k)];
        if (!in.name(c.name) || !in.number(c.nrOfIntervals)) {
            why = QStringLiteral("the protocol file ends early in condition %1").arg(k + 1);
            return false;
        }
        // cut to the longest name, without the blanks the cut may leave at its end
        c.name = cleanString(c.name.left(kMaxPrtNameLength), true);
        // An interval is two numbers, so at least two characters: with 20 characters left, a count
        // of 11 is refused before the two vectors are sized.
        if (c.nrOfIntervals < 0 || c.nrOfIntervals > kMaxPrtIntervals || c.nrOfIntervals > in.charsLeft() / 2) {
            why = QStringLiteral("condition %1 of the protocol file names %2 intervals, more than it can hold")
                      .arg(k + 1)
                      .arg(c.nrOfIntervals);
            return false;
        }
        c.from.resize(size_t(c.nrOfIntervals));
        c.to.resize(size_t(c.nrOfIntervals));
        for (int i = 0; i < c.nrOfIntervals; ++i) {
            if (!in.number(c.from[size_t(i)]) || !in.number(c.to[size_t(i)])) {
                why = QStringLiteral("the protocol file ends early in the intervals of condition %1").arg(k + 1);
                return false;
            }
        }
        if (!colour(in, c.red, c.green, c.blue)) {
            why = QStringLiteral("the protocol file ends early at the colour of condition %1").arg(k + 1);
            return false;
        }
    }
    // Earlier returns leave the caller's record as it was. Text after the last condition is not
    // looked at.
    out = std::move(p);
    return true;
}

bool readPrtFile(const QString& path, PrtProtocol& out, QString& why)
{
    QByteArray bytes;
    QString inner;
    // Far above a protocol of a hundred thousand events.
    constexpr qint64 kMaxPrtFileSize = qint64(64) << 20;
    if (!readRegularFile(path, bytes, inner, kMaxPrtFileSize)) {
        why = withOpenReason(QStringLiteral("ERROR: Can not open protocol file: \"%1\" !").arg(path), path, inner);
        return false;
    }
    // The parser knows no path, so its reason goes to inner and is set into a message that names
    // the file.
    if (!parsePrtText(bytes, out, inner)) {
        why = QStringLiteral("ERROR: Can not read protocol file \"%1\": %2.").arg(path, inner);
        return false;
    }
    return true;
}

// The text is version 2 whatever prtFileVersion holds, so a protocol read from a version 1 file is
// saved as version 2.
QByteArray prtFileBytes(const PrtProtocol& p)
{
    // A unit value other than 2 is written as volumes. The width is a minimum, so 12 becomes "
    // 12" with volumes, while a number longer than the width is written in full.
    const bool volumes = p.resolutionOfTime != 2;
    const int width = volumes ? 4 : 8;
    QString t;
    t += QStringLiteral("\nFileVersion:        2\n\n");
    t += QStringLiteral("ResolutionOfTime:   %1\n\n").arg(volumes ? QStringLiteral("Volumes") : QStringLiteral("msec"));
    // An experiment name must not be blank in the file: the reader would pass over the line end,
    // take "BackgroundColor:" as the name and lose its place in the items that follow.
    t += QStringLiteral("Experiment:         %1\n\n")
             .arg(p.experimentName.isEmpty() ? QStringLiteral("<untitled>") : p.experimentName);
    t += QStringLiteral("BackgroundColor:    %1\n").arg(rgb(p.backgroundColor));
    t += QStringLiteral("TextColor:          %1\n").arg(rgb(p.textColor));
    t += QStringLiteral("TimeCourseColor:    %1\n").arg(rgb(p.timeCourseColor));
    t += QStringLiteral("TimeCourseThick:    %1\n").arg(p.timeCourseThick);
    t += QStringLiteral("ReferenceFuncColor: %1\n")
             .arg(rgb(p.referenceFuncColor));
    t += QStringLiteral("ReferenceFuncThick: %1\n\n").arg(p.referenceFuncThick);
    t += QStringLiteral("NrOfConditions:  %1\n").arg(p.conditions.size());
    for (const ProtocolCondition& c : p.conditions) {
        // The shorter vector sets both the count and the number of rows, so the two agree in the
        // file even if nrOfIntervals or one of the vectors does not.
        const size_t n = std::min(c.from.size(), c.to.size());
        // One arg() call: a "%1" inside a name must not take the count.
        t += QStringLiteral("\n%1\n%2\n").arg(c.name, QString::number(n));
        for (size_t i = 0; i < n; ++i)
            t += QStringLiteral("%1 %2\n").arg(c.from[i], width).arg(c.to[i], width);
        t += QStringLiteral("Color: %1\n").arg(rgb(c.red, c.green, c.blue));
    }
    return t.toUtf8();
}

bool writePrtFile(const QString& path, const PrtProtocol& protocol, QString& why)
{
    QString inner;
    if (!saveBytesSafely(path, prtFileBytes(protocol), inner)) {
        why = QStringLiteral("WARNING: Can not open protocol file: %1").arg(path);
        return false;
    }
    return true;
}

// The conditions are copied, so edits to the returned record reach the state only through
// applyPrtProtocol. The state's nrOfConditions is not carried over, as the vector's size already
// gives it.
PrtProtocol prtProtocolFromState(const ProtocolState& s)
{
    PrtProtocol p;
    p.prtFileVersion = s.prtFileVersion;
    p.resolutionOfTime = s.resolutionOfTime;
    p.experimentName = s.experimentName;
    p.backgroundColor = s.backgroundColor;
    p.textColor = s.textColor;
    p.timeCourseColor = s.timeCourseColor;
    p.timeCourseThick = s.timeCourseThick;
    p.referenceFuncColor = s.referenceFuncColor;
    p.referenceFuncThick = s.referenceFuncThick;
    p.conditions = s.conditions;
    return p;
}

void applyPrtProtocol(const PrtProtocol& p, ProtocolState& s)
{
    s.prtFileVersion = p.prtFileVersion;
    s.resolutionOfTime = p.resolutionOfTime;
    s.experimentName = p.experimentName;
    s.backgroundColor = p.backgroundColor;
    s.textColor = p.textColor;
    s.timeCourseColor = p.timeCourseColor;
    s.timeCourseThick = p.timeCourseThick;
    s.referenceFuncColor = p.referenceFuncColor;
    s.referenceFuncThick = p.referenceFuncThick;
    s.conditions = p.conditions;
    // The record has no count of its own, so the state's count is derived here and matches the
    // conditions just assigned.
    s.nrOfConditions = int(p.conditions.size());
}
