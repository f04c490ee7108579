#include "protocols/prt_file.h"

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

    bool word(QString& out)
    {
        skipSpace();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !isSpace(m_text[m_pos]))
            ++m_pos;
        out = m_text.mid(start, m_pos - start);
        return !out.isEmpty();
    }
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
        QString first;
        if (!word(first))
            return false;
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('\n'))
            ++m_pos;
        out = cleanString(first + m_text.mid(start, m_pos - start), true);
        return true;
    }
    // Characters left: a bound on how many records the file can still hold.
    qsizetype charsLeft() const { return m_text.size() - m_pos; }

private:
    static bool isSpace(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'); }
    void skipSpace()
    {
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
    }

    QString m_text;
    qsizetype m_pos = 0;
};

bool colour(PrtTokens& in, int& r, int& g, int& b)
{
    QString keyword;
    return in.word(keyword) && in.number(r) && in.number(g) && in.number(b);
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
    if (w == QLatin1String("FileVersion:")) {
        QString unitKeyword, unit, experimentKeyword;
        if (!in.number(p.FileVersion) || !in.word(unitKeyword) || !in.word(unit) || !in.word(experimentKeyword)) {
            why = QStringLiteral("the protocol file ends inside its header");
            return false;
        }
        if (p.FileVersion > 2 || p.FileVersion < 1) {
            why = QStringLiteral("the protocol file has version %1; versions 1 and 2 are read").arg(p.FileVersion);
            return false;
        }
        p.ResolutionOfTime = unit.startsWith(QLatin1Char('V'), Qt::CaseInsensitive) ? 1 : 2;
    } else {
        p.FileVersion = 1;   // that word was the experiment keyword
        p.ResolutionOfTime = 1;
    }
    int conditions = 0;
    if (!in.name(p.ExperimentName) || !colour(in, p.BackgroundColorR, p.BackgroundColorG, p.BackgroundColorB) ||
        !colour(in, p.TextColorR, p.TextColorG, p.TextColorB) ||
        !colour(in, p.TimeCourseColorR, p.TimeCourseColorG, p.TimeCourseColorB) || !value(in, p.TimeCourseThick) ||
        !colour(in, p.ReferenceFuncColorR, p.ReferenceFuncColorG, p.ReferenceFuncColorB) ||
        !value(in, p.ReferenceFuncThick) || !value(in, conditions)) {
        why = QStringLiteral("the protocol file ends early or holds text where a number belongs (header)");
        return false;
    }
    // Each condition takes at least six words, so more than a character each.
    if (conditions < 0 || conditions > kMaxPrtConditions || conditions > in.charsLeft()) {
        why = QStringLiteral("the protocol file names %1 conditions, more than it can hold").arg(conditions);
        return false;
    }
    p.ConditionArray.resize(size_t(conditions));
    for (int k = 0; k < conditions; ++k) {
        ProtocolCondition& c = p.ConditionArray[size_t(k)];
        if (!in.name(c.Name) || !in.number(c.NrOfIntervals)) {
            why = QStringLiteral("the protocol file ends early in condition %1").arg(k + 1);
            return false;
        }
        c.Name.truncate(kMaxPrtNameLength);
        if (c.NrOfIntervals < 0 || c.NrOfIntervals > kMaxPrtIntervals || c.NrOfIntervals > in.charsLeft() / 2) {
            why = QStringLiteral("condition %1 of the protocol file names %2 intervals, more than it can hold")
                      .arg(k + 1)
                      .arg(c.NrOfIntervals);
            return false;
        }
        c.IntervalStart.resize(size_t(c.NrOfIntervals));
        c.IntervalEnd.resize(size_t(c.NrOfIntervals));
        for (int i = 0; i < c.NrOfIntervals; ++i) {
            if (!in.number(c.IntervalStart[size_t(i)]) || !in.number(c.IntervalEnd[size_t(i)])) {
                why = QStringLiteral("the protocol file ends early in the intervals of condition %1").arg(k + 1);
                return false;
            }
        }
        if (!colour(in, c.ColorR, c.ColorG, c.ColorB)) {
            why = QStringLiteral("the protocol file ends early at the colour of condition %1").arg(k + 1);
            return false;
        }
    }
    out = std::move(p);
    return true;
}

bool readPrtFile(const QString& path, PrtProtocol& out, QString& why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("ERROR: Can not open protocol file: \"%1\" !").arg(path);
        return false;
    }
    QString inner;
    if (!parsePrtText(file.readAll(), out, inner)) {
        why = QStringLiteral("ERROR: Can not read protocol file \"%1\": %2.").arg(path, inner);
        return false;
    }
    return true;
}

QByteArray prtFileBytes(const PrtProtocol& p)
{
    const bool volumes = p.ResolutionOfTime != 2;
    const int width = volumes ? 4 : 8;
    QString t;
    t += QStringLiteral("\nFileVersion:        2\n\n");
    t += QStringLiteral("ResolutionOfTime:   %1\n\n").arg(volumes ? QStringLiteral("Volumes") : QStringLiteral("msec"));
    t += QStringLiteral("Experiment:         %1\n\n")
             .arg(p.ExperimentName.isEmpty() ? QStringLiteral("<untitled>") : p.ExperimentName);
    t += QStringLiteral("BackgroundColor:    %1\n").arg(rgb(p.BackgroundColorR, p.BackgroundColorG, p.BackgroundColorB));
    t += QStringLiteral("TextColor:          %1\n").arg(rgb(p.TextColorR, p.TextColorG, p.TextColorB));
    t += QStringLiteral("TimeCourseColor:    %1\n").arg(rgb(p.TimeCourseColorR, p.TimeCourseColorG, p.TimeCourseColorB));
    t += QStringLiteral("TimeCourseThick:    %1\n").arg(p.TimeCourseThick);
    t += QStringLiteral("ReferenceFuncColor: %1\n")
             .arg(rgb(p.ReferenceFuncColorR, p.ReferenceFuncColorG, p.ReferenceFuncColorB));
    t += QStringLiteral("ReferenceFuncThick: %1\n\n").arg(p.ReferenceFuncThick);
    t += QStringLiteral("NrOfConditions:  %1\n").arg(p.ConditionArray.size());
    for (const ProtocolCondition& c : p.ConditionArray) {
        const size_t n = std::min(c.IntervalStart.size(), c.IntervalEnd.size());
        t += QStringLiteral("\n%1\n%2\n").arg(c.Name).arg(n);
        for (size_t i = 0; i < n; ++i)
            t += QStringLiteral("%1 %2\n").arg(c.IntervalStart[i], width).arg(c.IntervalEnd[i], width);
        t += QStringLiteral("Color: %1\n").arg(rgb(c.ColorR, c.ColorG, c.ColorB));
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

PrtProtocol prtProtocolFromState(const ProtocolState& s)
{
    PrtProtocol p;
    p.FileVersion = s.ProtocolFormat;
    p.ResolutionOfTime = s.ResolutionOfTime;
    p.ExperimentName = s.ExperimentName;
    p.BackgroundColorR = s.BackgroundColorR;
    p.BackgroundColorG = s.BackgroundColorG;
    p.BackgroundColorB = s.BackgroundColorB;
    p.TextColorR = s.TextColorR;
    p.TextColorG = s.TextColorG;
    p.TextColorB = s.TextColorB;
    p.TimeCourseColorR = s.TimeCourseColorR;
    p.TimeCourseColorG = s.TimeCourseColorG;
    p.TimeCourseColorB = s.TimeCourseColorB;
    p.TimeCourseThick = s.TimeCourseThick;
    p.ReferenceFuncColorR = s.ReferenceFuncColorR;
    p.ReferenceFuncColorG = s.ReferenceFuncColorG;
    p.ReferenceFuncColorB = s.ReferenceFuncColorB;
    p.ReferenceFuncThick = s.ReferenceFuncThick;
    p.ConditionArray = s.ConditionArray;
    return p;
}

void applyPrtProtocol(const PrtProtocol& p, ProtocolState& s)
{
    s.ProtocolFormat = p.FileVersion;   // the version of the file read last
    s.ResolutionOfTime = p.ResolutionOfTime;
    s.ExperimentName = p.ExperimentName;
    s.BackgroundColorR = p.BackgroundColorR;
    s.BackgroundColorG = p.BackgroundColorG;
    s.BackgroundColorB = p.BackgroundColorB;
    s.TextColorR = p.TextColorR;
    s.TextColorG = p.TextColorG;
    s.TextColorB = p.TextColorB;
    s.TimeCourseColorR = p.TimeCourseColorR;
    s.TimeCourseColorG = p.TimeCourseColorG;
    s.TimeCourseColorB = p.TimeCourseColorB;
    s.TimeCourseThick = p.TimeCourseThick;
    s.ReferenceFuncColorR = p.ReferenceFuncColorR;
    s.ReferenceFuncColorG = p.ReferenceFuncColorG;
    s.ReferenceFuncColorB = p.ReferenceFuncColorB;
    s.ReferenceFuncThick = p.ReferenceFuncThick;
    s.ConditionArray = p.ConditionArray;
    s.NrOfConditions = int(p.ConditionArray.size());
}
