/*
 * Reads four kinds of text file and turns their conditions and timings into a stimulation protocol
 * held in a ProtocolState. An importer loads the file into memory, walks it with a WordReader, and
 * builds its result in a local copy made by clearedProtocolOf. That copy is moved into the
 * caller's protocol as the last step, so a refused file leaves the caller's protocol and TR as
 * they were. Words are taken by position, so the number and order of the reads must match the
 * file's layout. Where an interval's end is not yet known, it is opened with a far provisional end
 * that setLastEnd corrects later.
 */
#include "protocols/protocol_imports.h"

#include "foundation/regular_file.h"

#include "foundation/feedback.h"
#include "protocols/protocol_model.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Limits words and quoted texts; whole lines are not cut.
constexpr int kMaxWordLength = 255;

// Gives nullopt for an empty name or a failed read, so an importer has one case to test before it
// parses.
std::optional<QByteArray> readWhole(const QString& fileName)
{
    if (fileName.isEmpty())
        return std::nullopt;
    QByteArray bytes;
    // Far above any stimulation log of a session.
    constexpr qint64 kMaxImportFileSize = qint64(64) << 20;
    // The reason is dropped here because the importers show their own message with the file name.
    QString why;
    if (!readRegularFile(fileName, bytes, why, kMaxImportFileSize))
        return std::nullopt;
    return bytes;
}

// Words separated by white space; each cut to 255 characters.
class WordReader
{
public:
    // Latin-1 maps one byte to one character, so decoding cannot fail and positions in the text
    // equal byte offsets in the file.
    explicit WordReader(const QByteArray& bytes) : m_text(QString::fromLatin1(bytes)) {}

    // Returns false with an empty word at the end of the text; the last start then keeps the
    // position of the word before.
    bool next(QString& word)
    {
        word.clear();
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        if (m_pos >= m_text.size())
            return false;
        const qsizetype start = m_pos;
        m_lastStart = start;
        while (m_pos < m_text.size() && !m_text[m_pos].isSpace())
            ++m_pos;
        // The cut affects just the returned text. m_pos already stands behind the full word, so
        // the tail of a long word does not come back as a word of its own.
        word = m_text.mid(start, std::min<qsizetype>(m_pos - start, kMaxWordLength));
        return true;
    }
    // Gives an empty string at the end of the text, which is how loops built on it notice that the
    // file has run out.
    QString word()
    {
        QString w;
        next(w);
        return w;
    }
    // Characters between the next two double quotes; false when there are none.
    bool quoted(QString& text)
    {
        // Whatever stands before the opening quote is skipped, line breaks included. When a quote
        // is missing, the position stays where it was.
        const qsizetype open = m_text.indexOf(u'"', m_pos);
        if (open < 0)
            return false;
        const qsizetype close = m_text.indexOf(u'"', open + 1);
        if (close < 0)
            return false;
        m_lastStart = open;
        text = m_text.mid(open + 1, std::min<qsizetype>(close - open - 1, kMaxWordLength));
        m_pos = close + 1;
        return true;
    }
    // The rest of the current line (without its line break); false at the end.
    bool line(QString& text)
    {
        // Starts at the current position, so after word() it yields the remainder of a line
        // already begun, not the next one.
        if (m_pos >= m_text.size())
            return false;
        qsizetype end = m_text.indexOf(u'\n', m_pos);
        if (end < 0)
            end = m_text.size();
        m_lastStart = m_pos;
        text = m_text.mid(m_pos, end - m_pos);
        // Removes the carriage return of Windows line ends, so that exact comparisons such as the
        // one with "SCAN END" still match.
        if (text.endsWith(u'\r'))
            text.chop(1);
        // After a last line without a line break this lies one past the text size; the >= tests in
        // next() and line() allow for that.
        m_pos = end + 1;
        return true;
    }

    // Where the last word, quoted text or line began, and the line (from 1) of a position.
    qsizetype lastStart() const { return m_lastStart; }
    // Counts the line breaks before the position, which costs a pass over the text; it is meant
    // for messages, not for use on every word.
    int lineOf(qsizetype position) const { return int(QStringView(m_text).left(position).count(u'\n')) + 1; }

private:
    QString m_text;
    qsizetype m_pos = 0;
    qsizetype m_lastStart = 0;
};

// Times, durations and volume numbers of an imported protocol: far beyond any
// run, and small enough that an interval's start plus its length stays exact.
constexpr int kMaxImportedTime = 100000000;

// The leading decimal integer of a word (its sign included): its length,
// 0 when the word has none, and its value, unset when it is past qint64.
qsizetype leadingInteger(const QString& word, std::optional<qint64>& value)
{
    // "+12ms" gives length 3 and value 12, "1.5" gives length 1 and value 1, and a lone "-" gives
    // length 0.
    qsizetype i = 0;
    if (i < word.size() && (word[i] == u'-' || word[i] == u'+'))
        ++i;
    const qsizetype digits = i;
    while (i < word.size() && word[i].isDigit())
        ++i;
    // A length above 0 with no value means digits that do not fit, which numberInRange tells apart
    // from a word with no number.
    value.reset();
    if (i == digits)
        return 0;
    bool ok = false;
    const qint64 v = word.left(i).toLongLong(&ok);
    if (ok)
        value = v;
    return i;
}

// The leading integer of a word (0 when it has none), refused with a message
// naming its line when it lies outside low .. high.
bool numberInRange(const QString& word, const WordReader& in, qsizetype at, int low, int high, const char* file,
                   int& out)
{
    // The ranges passed by the importers all contain 0, so the 0 given for a word without a number
    // is within them too.
    std::optional<qint64> v;
    const qsizetype length = leadingInteger(word, v);
    out = 0;
    if (length == 0)
        return true;
    // A number too large for qint64 has no value and falls through to the same message as one
    // outside the range.
    if (v && *v >= low && *v <= high) {
        out = int(*v);
        return true;
    }
    showWarningMessageBox(QStringLiteral("ERROR: The %1 file gives the number %2 on line %3; it must lie between %4 and %5.")
                              .arg(QLatin1String(file), word.left(length))
                              .arg(in.lineOf(at))
                              .arg(low)
                              .arg(high));
    return false;
}

// Leading decimal integer of a word, clamped to int; 0 when it has none.
int leadingInt(const QString& word, bool* ok = nullptr)
{
    // Unlike numberInRange this shows no message: 3000000000 becomes 2147483647, and "2000ms"
    // becomes 2000.
    std::optional<qint64> v;
    leadingInteger(word, v);
    if (ok)
        *ok = v.has_value();
    return v ? int(std::clamp<qint64>(*v, INT_MIN, INT_MAX)) : 0;
}

// Closes an interval that was opened with a provisional end. An index outside the list, such as
// -1, or a condition without intervals is ignored.
void setLastEnd(ProtocolState& p, int condition, int to)
{
    if (condition < 0 || std::size_t(condition) >= p.conditions.size())
        return;
    auto& c = p.conditions[std::size_t(condition)];
    if (!c.to.empty())
        c.to.back() = to;
}

} // namespace

// Scans for the words HEADER and SCAN and skips what it does not know. Conditions come from the
// header's table, so the table has to stand before the events that use it.
bool importPRTFromTDATFile(const QString& fileName, ProtocolState& protocol, float& TR)
{
    const auto bytes = readWhole(fileName);
    if (!bytes) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open .tdat file \"%1\" !").arg(fileName));
        return false;
    }
    ProtocolState p = clearedProtocolOf(protocol);
    p.resolutionOfTime = 2;
    // Starts from the caller's value, which therefore stays when the file has no VOLUMEDURATION
    // entry.
    float newTR = TR;
    WordReader in(*bytes);
    QString prefix;
    bool firstEvent = true;
    int baseTime = 0;
    QString currentName;
    int currentIndex = -1;
    QString word;
    QString previous;
    qsizetype previousAt = 0;
    qsizetype wordAt = 0;
    for (;;) {
        // An event's time stands before the word SCAN. In "12000 SCAN ..." the time has already
        // been read as an ordinary word when SCAN turns up, so it is kept here along with its
        // position for the line number in a message.
        previous = word;
        previousAt = wordAt;
        if (!in.next(word))
            break;
        wordAt = in.lastStart();
        const QString up = word.toUpper();
        if (up == QLatin1String("HEADER")) {
            const QString key = in.word().toUpper();
            const QString value = in.word();
            if (key == QLatin1String("VOLUMEDURATION")) {
                newTR = float(leadingInt(value));
            } else if (key == QLatin1String("RUNCONDITION")) {
                p.experimentName = value;
            } else if (key == QLatin1String("FMRIANALYSISTESTS")) {
                const QString v = value.toUpper();
                const qsizetype colon = v.indexOf(u':');
                // Key and events are both compared in upper case: a value of "x:Task" gives the
                // prefix "TASK", and the events looked for are then TASKBEGIN, TASKEND and
                // TASKBEGINEND. Without a colon the prefix is empty and plain BEGIN, END and
                // BEGINEND match.
                prefix = colon < 0 ? QString() : v.mid(colon + 1);
            } else if (key == QLatin1String("CONDITIONTABLEBEGIN")) {
                // The word after the key has already gone into value, so five words in all are
                // passed over before the first row.
                for (int i = 0; i < 4; ++i)
                    in.word();
                // A row has eight words, of which the third must be CONDITION, the fifth is the
                // name, the seventh the colour and the eighth the flag. The closing keyword is
                // also expected as a third word. At the end of the file the keyword is empty,
                // which takes the error branch and so ends the loop.
                for (;;) {
                    in.word();
                    in.word();
                    const QString keyword = in.word().toUpper();
                    if (keyword == QLatin1String("CONDITIONTABLEEND"))
                        break;
                    if (keyword != QLatin1String("CONDITION")) {
                        showCriticalErrorMessageBox(
                            QStringLiteral("ERROR: Severe parsing error in ConditionTable: Expecting token \"CONDITION\"."));
                        return false;
                    }
                    in.word();
                    const QString name = in.word();
                    in.word();
                    const QString colour = in.word();
                    const QString flag = in.word();
                    // A row without YES creates no condition, so a later BEGIN event with its name
                    // is refused unless another row has added it.
                    if (flag.toUpper() == QLatin1String("YES")) {
                        const int c = getConditionIndex(p, name);
                        int r = p.conditions[std::size_t(c)].red;
                        int g = p.conditions[std::size_t(c)].green;
                        int b = p.conditions[std::size_t(c)].blue;
                        parseConditionColors(colour, r, g, b);
                        setConditionColor(p, c, r, g, b);
                    }
                }
            }
        } else if (up == QLatin1String("SCAN")) {
            const QString event = in.word().toUpper();
            // Tested before the time is checked, so the time in front of RUNEND may be anything.
            if (event == QLatin1String("RUNEND"))
                break;
            int time = 0;
            if (!numberInRange(previous, in, previousAt, 0, kMaxImportedTime, "TDAT", time))
                return false;
            if (event == prefix + QLatin1String("BEGIN")) {
                // The first event that opens an interval becomes time 0. With a first event at
                // 12000, one at 15000 starts at 3000.
                if (firstEvent) {
                    baseTime = time;
                    firstEvent = false;
                }
                const QString name = in.word();
                const int start = time - baseTime;
                const int c = getExistingConditionIndex(p, name);
                if (c < 0) {
                    showWarningMessageBox(
                        QStringLiteral("ERROR: TDAT file names a condition that is not in its condition table: > %1 <")
                            .arg(name));
                    return false;
                }
                // The end is provisional until the matching END event; an interval that gets none
                // keeps it.
                addIntervalAndAllocMem(p, c, start, start + 1000000);
                // Stored in the form conditionNameFromText gives, because the name on the END
                // event goes through the same function before the two are compared.
                currentName = conditionNameFromText(name);
                currentIndex = c;
            } else if (event == prefix + QLatin1String("END")) {
                const QString name = conditionNameFromText(in.word());
                if (name != currentName) {
                    showWarningMessageBox(
                        QStringLiteral("PARSING ERROR in TDAT file: Expected  %1 > %2 < ").arg(prefix, currentName));
                    return false;
                }
                int duration = 0;
                if (!numberInRange(in.word(), in, in.lastStart(), 0, kMaxImportedTime, "TDAT", duration))
                    return false;
                // The end comes from the duration on the END event, not from that event's own
                // time: a start of 3000 with a duration of 2000 ends at 5000.
                if (currentIndex >= 0 && !p.conditions[std::size_t(currentIndex)].from.empty())
                    setLastEnd(p, currentIndex, p.conditions[std::size_t(currentIndex)].from.back() + duration);
            } else if (event == prefix + QLatin1String("BEGINEND")) {
                if (firstEvent) {
                    baseTime = time;
                    firstEvent = false;
                }
                const QString name = in.word();
                int duration = 0;
                if (!numberInRange(in.word(), in, in.lastStart(), 0, kMaxImportedTime, "TDAT", duration))
                    return false;
                currentName = conditionNameFromText(name);
                currentIndex = getExistingConditionIndex(p, name);
                const int start = time - baseTime;
                // An event whose condition is not known is passed over here, whereas BEGIN refuses
                // the file. It may still have set the base time.
                if (currentIndex >= 0)
                    addIntervalAndAllocMem(p, currentIndex, start, start + duration);
            }
        }
    }
    protocol = std::move(p);
    TR = newTR;
    return true;
}

// The header is read strictly by position, with labels skipped unchecked, up to the words SCAN
// BEGIN. The lines after it hold a time followed by one value per non-baseline condition, and
// intervals are derived from the changes between successive lines.
bool importPRTFromRTPFile(const QString& fileName, ProtocolState& protocol, const RtpRunInfo& run)
{
    const auto bytes = readWhole(fileName);
    if (!bytes) {
        showWarningMessageBox(QStringLiteral("ERROR - Can not open file: \"%1\" !").arg(fileName));
        return false;
    }
    ProtocolState p = clearedProtocolOf(protocol);
    p.experimentName = QFileInfo(fileName).completeBaseName();
    const qsizetype dot = QFileInfo(fileName).fileName().lastIndexOf(u'.');
    if (dot >= 0)
        p.experimentName = QFileInfo(fileName).fileName().left(dot);
    WordReader in(*bytes);
    in.word();
    in.word();
    const QString unit = in.word().toLower();
    if (unit == QLatin1String("volumes")) {
        p.resolutionOfTime = 1;
    } else if (unit == QLatin1String("ms")) {
        p.resolutionOfTime = 2;
    } else {
        showWarningMessageBox(QStringLiteral("ERROR - Unexpected token for \"ResolutionOfTime\" found: \"%1\" !").arg(unit));
        return false;
    }
    in.word();
    in.word();
    in.word();
    const int n = leadingInt(in.word());
    // Also catches a count word that holds no number, since that reads as 0.
    if (n < 1) {
        showWarningMessageBox(QStringLiteral("ERROR - The real-time protocol file defines no condition."));
        return false;
    }
    bool hasBaseline = false;
    std::vector<int> columns;   // condition of each event column
    for (int i = 0; i < n; ++i) {
        QString name;
        if (!in.quoted(name)) {
            showWarningMessageBox(QStringLiteral("ERROR - The real-time protocol file ends before its conditions."));
            return false;
        }
        const int r = leadingInt(in.word());
        const int g = leadingInt(in.word());
        const int b = leadingInt(in.word());
        const bool baseline = in.word().toLower() == QLatin1String("yes");
        const int c = getConditionIndex(p, name);
        setConditionColor(p, c, r, g, b);
        if (baseline) {
            // The code below addresses the baseline as condition 0, so it must be both the first
            // entry read and the first condition in the list.
            if (i != 0 || c != 0) {
                showWarningMessageBox(QStringLiteral(
                    "ERROR - The baseline condition (\"yes\") must be the first condition of the real-time protocol file."));
                return false;
            }
            hasBaseline = true;
        } else {
            // The baseline has no column in the data lines. With a baseline and two further
            // conditions, columns holds 1 and 2, and a data line needs three fields.
            columns.push_back(c);
        }
    }
    in.word();
    const QString mode = in.word();
    const QString modeLower = mode.toLower();
    if (modeLower != QLatin1String("kelv") && modeLower != QLatin1String("auto1") && modeLower != QLatin1String("auto2")) {
        // For another mode the word is itself a number, and that many words per condition follow:
        // "4" with 3 conditions drops 12. The product is formed in 64 bits to avoid overflow, and
        // the loop stops at the end of the file however large it is.
        const qint64 drop = qint64(std::max(0, leadingInt(mode))) * n;
        for (qint64 i = 0; i < drop; ++i)
            if (in.word().isEmpty())
                break;
    }
    // Takes a label and three numbers, so the calls below must keep the order in which the colours
    // stand in the file.
    auto readColor = [&in](std::array<int, 3>& rgb) {
        in.word();
        for (int& v : rgb)
            v = leadingInt(in.word());
    };
    readColor(p.backgroundColor);
    readColor(p.textColor);
    readColor(p.timeCourseColor);
    in.word();
    p.timeCourseThick = leadingInt(in.word());
    const QString w1 = in.word();
    const QString w2 = in.word();
    // Doubles as a check on all the positional reads above: if the header had more or fewer words
    // than expected, these two would not match.
    if (w1.toUpper() != QLatin1String("SCAN") || w2.toUpper() != QLatin1String("BEGIN")) {
        showInfoMessageBox(
            QStringLiteral("PARSING ERROR - Expected token \"SCAN BEGIN\" not found, but read \"%1 %2\". ").arg(w1, w2));
        return false;
    }
    QString rest;
    in.line(rest);   // the rest of the "SCAN BEGIN" line

    const bool inMs = p.resolutionOfTime == 2;
    const int placeholder = inMs ? 1000000 : 1000;
    // Times in the file count the skipped volumes, so they are shifted back in the protocol's
    // unit: 5 volumes at a TR of 2000 give 10000 ms.
    const double skipped = inMs ? double(run.nrOfSkippedVolumes) * run.TR : double(run.nrOfSkippedVolumes);
    // Clamped before the cast because converting a double outside the int range is undefined. With
    // t held to the same limits, t - s stays within int.
    const int s = std::isfinite(skipped) ? int(std::clamp(skipped, double(-kMaxImportedTime), double(kMaxImportedTime))) : 0;
    // Volume intervals include their last volume, so one that stops being active at volume 21 ends
    // at 20; in milliseconds the end may equal the next start. It also serves as the first time
    // point, 1 or 0.
    const int e = inMs ? 0 : 1;
    bool inBaseline = false;
    if (hasBaseline) {
        // The baseline is taken as running from the start, until a line shows an active condition.
        addIntervalAndAllocMem(p, 0, e, placeholder);
        inBaseline = true;
    }
    // Zeros make a condition that is active on the very first line count as just switched on.
    std::vector<double> previousValues(columns.size(), 0.0);
    int t = 0;
    QString line;
    while (in.line(line)) {
        if (line == QLatin1String("SCAN END"))
            break;
        const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        // A line with too few fields ends the data without an error; the intervals found so far
        // are kept.
        if (qsizetype(parts.size()) < qsizetype(columns.size()) + 1)
            break;
        if (!numberInRange(parts[0], in, in.lastStart(), -kMaxImportedTime, kMaxImportedTime, "RTP", t))
            return false;
        const int at = t - s;
        bool anyActive = false;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const double v = parts[qsizetype(i) + 1].toDouble();
            if (previousValues[i] == 0.0 && v > 0.0)
                addIntervalAndAllocMem(p, columns[i], at, at + placeholder);
            else if (previousValues[i] > 0.0 && v == 0.0)
                setLastEnd(p, columns[i], at - e);
            previousValues[i] = v;
            anyActive = anyActive || v > 0.0;
        }
        // The baseline fills the gaps: it opens when no column is positive and closes just before
        // the first one that is.
        if (hasBaseline) {
            if (!inBaseline && !anyActive) {
                addIntervalAndAllocMem(p, 0, at, at + placeholder);
                inBaseline = true;
            } else if (inBaseline && anyActive) {
                setLastEnd(p, 0, at - e);
                inBaseline = false;
            }
        }
    }
    // Replaces the provisional end of a baseline still open after the last line. In volumes, a
    // last line of 200 with 5 skipped gives 195, or nrOfVolumes if that is larger.
    if (hasBaseline && inBaseline)
        setLastEnd(p, 0, std::max(run.nrOfVolumes, t - s - e + 1));
    protocol = std::move(p);
    return true;
}

// Reads pairs of a name and a last volume, and lets an interval begin right after the previous
// one. "a.x 10 b.x 25" gives a from 1 to 10 and b from 11 to 25.
bool importVantrelSessionFile(const QString& fileName, ProtocolState& protocol)
{
    const auto bytes = readWhole(fileName);
    if (!bytes) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open Vantrel file: \"%1\" !").arg(fileName));
        return false;
    }
    ProtocolState p = clearedProtocolOf(protocol);
    p.protocolFileName.clear();
    WordReader in(*bytes);
    int previousEnd = 0;
    QString word;
    while (in.next(word)) {
        QString number;
        // A name at the end of the file without a number after it is dropped, and the pairs before
        // it are kept.
        if (!in.next(number))
            break;
        int end = 0;
        if (!numberInRange(number, in, in.lastStart(), -kMaxImportedTime, kMaxImportedTime, "session", end))
            return false;
        // Cuts at the last dot, so "run.1.img" becomes condition "run.1".
        const qsizetype dot = word.lastIndexOf(u'.');
        const int c = getConditionIndex(p, dot < 0 ? word : word.left(dot));
        addIntervalAndAllocMem(p, c, previousEnd + 1, end);
        previousEnd = end;
    }
    protocol = std::move(p);
    return true;
}

// Expects one condition code per volume and joins equal neighbours into intervals: "0 0 1 1 1 0"
// gives condition 0 the intervals 1 to 2 and 6 to 6, and condition 1 the interval 3 to 5.
bool importREFFile(const QString& fileName, ProtocolState& protocol)
{
    const auto bytes = readWhole(fileName);
    if (!bytes) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open REF file: \"%1\" !").arg(fileName));
        return false;
    }
    ProtocolState p = clearedProtocolOf(protocol);
    p.protocolFileName.clear();
    WordReader in(*bytes);
    QString word;
    int volume = 0;
    int runStart = 1;
    int runCode = 0;
    bool inRun = false;
    while (in.next(word)) {
        // The whole word must be a number, and nine digits at most keep it within int, so
        // leadingInt neither clamps nor cuts anything here.
        static const QRegularExpression kCode(QStringLiteral("^[+-]?\\d{1,9}$"));
        if (!kCode.match(word).hasMatch()) {
            showWarningMessageBox(QStringLiteral("ERROR: Can not read REF file: \"%1\" - \"%2\" is not a condition code !")
                                      .arg(fileName, word));
            return false;
        }
        const int code = leadingInt(word);
        ++volume;
        // A run is written when the next code differs, hence the end at volume - 1. inRun keeps
        // the initial runCode of 0 from counting as a run before the first word.
        if (inRun && code != runCode) {
            // Naming the condition from the number, not the word, makes "1", "+1" and "01" the
            // same condition.
            addIntervalAndAllocMem(p, getConditionIndex(p, QString::number(runCode)), runStart, volume - 1);
            runStart = volume;
        }
        runCode = code;
        inRun = true;
    }
    // No differing code follows the last run, so it is closed here at the final volume. Without a
    // single word there is no run and nothing is added.
    if (inRun)
        addIntervalAndAllocMem(p, getConditionIndex(p, QString::number(runCode)), runStart, volume);
    protocol = std::move(p);
    return true;
}
