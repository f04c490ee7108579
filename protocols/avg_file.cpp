/*
 * Turns the text of an AVG file into an AVGDefinition and back. Both parsers move one AvgTokens
 * cursor forward through the header, the curves with their onsets and the closing display and
 * baseline lines. Apart from the first word and the run markers, labels are stepped over unread,
 * so readers and writer have to agree on the order of entries. Text with an older header makes
 * parseAvgTextV4 answer NotVersion4, and parseAvgTextLegacy handles those layouts. Each parser
 * fills a local record and moves it to the caller only at the end, so a failed read leaves the
 * caller's record as it was. The writer produces the version 4 layout only.
 */
#include "protocols/avg_file.h"

#include "foundation/regular_file.h"

#include "document/document_kind.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "foundation/string_helpers.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

// Built anew on each call, in curve order. Empty and repeated names are kept, so position i in the
// list is curve i.
QStringList AVGDefinition::curveNames() const
{
    QStringList names;
    for (const AVGCurve& c : curves)
        names << c.curveName;
    return names;
}

QString avgDataKindWord(AvgDataKind kind)
{
    switch (kind) {
    case AvgDataKind::MTC: return QStringLiteral("MTC");
    case AvgDataKind::VTC: return QStringLiteral("VTC");
    case AvgDataKind::FMR: break;
    }
    return QStringLiteral("FMR");
}

// The comparison is case-sensitive: "VTC" gives VTC, while "vtc" falls through to FMR.
AvgDataKind avgDataKindFromWord(const QString& word)
{
    if (word == QLatin1String("MTC"))
        return AvgDataKind::MTC;
    if (word == QLatin1String("VTC"))
        return AvgDataKind::VTC;
    return AvgDataKind::FMR;
}

QString avgDataKindDataName(AvgDataKind kind)
{
    switch (kind) {
    case AvgDataKind::MTC: return QStringLiteral("SRF-MTC");
    case AvgDataKind::VTC: return QStringLiteral("VMR-VTC");
    case AvgDataKind::FMR: break;
    }
    return QStringLiteral("FMR-STC");
}

// Expects the extension in lower case and without its dot; "FMR" or ".fmr" gives the empty string.
QString avgDataNameOfExtension(const QString& extension)
{
    if (extension == QLatin1String("fmr"))
        return QStringLiteral("FMR-STC");
    if (extension == QLatin1String("vtc"))
        return QStringLiteral("VMR-VTC");
    if (extension == QLatin1String("mtc"))
        return QStringLiteral("SRF-MTC");
    return {};
}

// With preInterval 5, eventDuration 10 and postInterval 8 the starts become -5, 6 and 16 and the
// lengths 5, 10 and 8. The curve's timeCourseColor1 must be set before the call, because the
// middle interval takes a copy of it.
void setAvgDisplayIntervals(AVGCurve& curve, int preInterval, int eventDuration, int postInterval,
                            const AvgColor& preColor, const AvgColor& postColor)
{
    // Readers refuse values past kMaxAvgIntervalPoints; any others saturate.
    const auto saturated = [](qint64 v) {
        // The sums are formed in 64 bits and only then brought back to int, since negating the
        // smallest int or adding two large ones would overflow in 32 bits.
        return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    curve.nrOfIntervals = 3;
    curve.intervalStart[0] = saturated(-qint64(preInterval));
    curve.intervalLength[0] = preInterval;
    curve.intervalColor[0] = preColor;
    curve.intervalStart[1] = saturated(qint64(preInterval) + 1);
    curve.intervalLength[1] = eventDuration;
    curve.intervalColor[1] = curve.timeCourseColor1;
    curve.intervalStart[2] = saturated(qint64(preInterval) + eventDuration + 1);
    curve.intervalLength[2] = postInterval;
    curve.intervalColor[2] = postColor;
}

namespace {

const QString kEndedEarly = QStringLiteral("ERROR - The event-related averaging file ends before its last entry!");

// Whitespace tokens and quoted values over Latin-1 text.
class AvgTokens
{
public:
    explicit AvgTokens(const QByteArray& text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Lets the header hold a claimed run count against the bytes that are left: with 40 bytes to
    // go, a count of 21 is refused because 21 is more than 40 / 2.
    qsizetype remaining() const { return m_text.size() - m_pos; }

    // Fails only when nothing but blanks is left. Line ends count as blanks, so a value may stand
    // on a later line than its label. The cursor stops on the blank after the word, which
    // restOfLine relies on.
    bool word(QString& out)
    {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
        if (m_pos >= m_text.size())
            return false;
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !isBlank(m_text[m_pos]))
            ++m_pos;
        out = QString::fromLatin1(m_text.constData() + start, m_pos - start);
        return true;
    }
    bool skip()
    {
        QString ignored;
        return word(ignored);
    }
    // A number that is not one reads as 0.
    bool integer(int& out)
    {
        QString w;
        if (!word(w))
            return false;
        bool ok = false;
        const qlonglong v = w.toLongLong(&ok);
        // A value that does not fit an int is treated like a word that is no number and gives 0.
        // The result is still true, since false is kept for the end of the text.
        out = ok && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? int(v) : 0;
        return true;
    }
    // The label is consumed without being compared; what the number means follows from its place
    // in the file alone.
    bool keywordAndInteger(int& out) { return skip() && integer(out); }
    // A number of data points of a display interval: a value outside
    // 0 .. kMaxAvgIntervalPoints is kept as 0 and noted in rangeError().
    bool keywordAndInterval(int& out, const char* name)
    {
        if (!skip())
            return false;
        QString w;
        if (!word(w))
            return false;
        bool ok = false;
        const qlonglong v = w.toLongLong(&ok);
        out = 0;
        if (ok && v >= 0 && v <= kMaxAvgIntervalPoints) {
            // Only the first value out of range is noted, so the message points at the earliest
            // bad line.
            out = int(v);
        } else if (ok && m_rangeError.isEmpty()) {
            const qsizetype line = m_text.left(m_pos - w.size()).count('\n') + 1;
            m_rangeError = QStringLiteral("ERROR - The event-related averaging file gives %1 %2 on line %3; it must lie "
                                          "between 0 and %4!")
                               .arg(QLatin1String(name), w)
                               .arg(line)
                               .arg(kMaxAvgIntervalPoints);
        }
        return true;
    }
    const QString& rangeError() const { return m_rangeError; }
    // The components are taken as they stand; nothing here limits them to 0 to 255.
    bool keywordAndColor(AvgColor& c) { return skip() && integer(c[0]) && integer(c[1]) && integer(c[2]); }
    bool real(double& out)
    {
        QString w;
        if (!word(w))
            return false;
        bool ok = false;
        out = w.toDouble(&ok);
        if (!ok || !std::isfinite(out))
            out = 0.0;
        return true;
    }
    // Characters after the next '"' up to the following one.
    bool quoted(QString& out)
    {
        // Whatever stands before the opening quote is passed over, line ends included. There is no
        // escape character, so a value cannot contain a quote itself; two quotes in a row give an
        // empty value.
        const qsizetype open = m_text.indexOf('"', m_pos);
        if (open < 0)
            return false;
        const qsizetype close = m_text.indexOf('"', open + 1);
        if (close < 0)
            return false;
        out = QString::fromLatin1(m_text.constData() + open + 1, close - open - 1);
        m_pos = close + 1;
        return true;
    }
    // The rest of the current line (at most 255 characters), cleaned.
    bool restOfLine(QString& out)
    {
        if (m_pos >= m_text.size())
            return false;
        qsizetype end = m_text.indexOf('\n', m_pos);
        if (end < 0)
            end = m_text.size();
        out = cleanString(QString::fromLatin1(m_text.constData() + m_pos, std::min<qsizetype>(end - m_pos, 255)),
                          true);
        // The cursor moves past the whole line even when the value was cut at 255 characters, so
        // the remainder is not read as the next entry. The min covers a last line without a
        // newline.
        m_pos = std::min(end + 1, m_text.size());
        return true;
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    QByteArray m_text;
    qsizetype m_pos = 0;
    QString m_rangeError;
};

// Refuses files over 16 MiB (16 << 20 bytes). The detailed reason stays in the local string; both
// callers report a message of their own.
bool readFile(const QString& path, QByteArray& bytes)
{
    // Far above the definition of any averaging.
    constexpr qint64 kMaxAvgFileSize = qint64(16) << 20;
    QString why;
    return readRegularFile(path, bytes, why, kMaxAvgFileSize);
}

// The argument what must be upper case already, since only the word is converted. "Yes", "yes" and
// "YES" then all match "YES".
bool upperIs(const QString& word, const char* what)
{
    return word.toUpper() == QLatin1String(what);
}

// The two units become negative codes so that they cannot be confused with a length in
// milliseconds: "Volumes" gives -1, "Seconds" -2 and "500" gives 500. Any word that is neither a
// unit nor a number gives 0.
int dataPointResolution(const QString& word)
{
    if (word == QLatin1String("Volumes"))
        return -1;
    if (word == QLatin1String("Seconds"))
        return -2;
    bool ok = false;
    const int v = word.toInt(&ok);
    return ok ? v : 0;
}

// Event onsets of one curve with their run markers; `marker` starts a group
// and is followed by a run index (version 4) or a file name (legacy).
enum class EventMarker { RunIndex, UseFile };

// Reads n onsets, where a run marker may stand before an onset. The group lists are appended to,
// so c must arrive with empty ones, and n must not be negative because it becomes a vector size;
// the callers check n first.
bool readEvents(AvgTokens& t, AVGCurve& c, int n, EventMarker marker, const QStringList& funcFiles,
                const QString& folder, const QString& documentType, QString& why)
{
    c.nrOfConditionEvents = n;
    c.eventPoints.assign(std::size_t(n), 0);
    // For n = 3 and the words "EventPointsInFile: 0 12 40 EventPointsInFile: 1 7" the onsets
    // become 12, 40, 7, the group run indices 0, 1 and the first events 0, 2. Markers do not count
    // towards n.
    for (int f = 0; f < n; ++f) {
        QString tok;
        if (!t.word(tok)) {
            why = kEndedEarly;
            return false;
        }
        const QLatin1String markerWord =
            marker == EventMarker::RunIndex ? QLatin1String("EventPointsInFile:") : QLatin1String("UseFile:");
        if (tok == markerWord) {
            if (marker == EventMarker::RunIndex) {
                int k = 0;
                if (!t.integer(k)) {
                    why = kEndedEarly;
                    return false;
                }
                // The index is used on funcFiles just below, so it has to lie in the list: with
                // two runs, only 0 and 1 pass.
                if (k < 0 || k >= funcFiles.size()) {
                    why = QStringLiteral("ERROR - The event-related averaging file names run %1, but it lists %2 "
                                         "runs!")
                              .arg(k)
                              .arg(funcFiles.size());
                    return false;
                }
                c.eventGroupFileIndex.push_back(k);
                c.eventGroupFileName << funcFiles[k];
            } else {
                QString name;
                if (!t.word(name)) {
                    why = kEndedEarly;
                    return false;
                }
                // Two mismatches are refused, an fmr run for a VMR document and a vtc run for an
                // FMR document. Other pairings pass this test.
                const QString ext = getExtension(name);
                const QString type = documentType.toLower();
                if (ext == QLatin1String("fmr") && isDocumentKind(type, DocumentKind::VMR)) {
                    why = QStringLiteral("ERROR: This AVG file is for FMR projects, not for VMR/VTC projects!");
                    return false;
                }
                if (ext == QLatin1String("vtc") && isDocumentKind(type, DocumentKind::FMR)) {
                    why = QStringLiteral("ERROR: This AVG file is for VMR/VTC projects, not for FMR projects!");
                    return false;
                }
                // A legacy file has no run list to index, so the group is known by its file name
                // and the index is -1.
                c.eventGroupFileIndex.push_back(-1);
                // Folder and name are joined with nothing in between, so the folder has to bring
                // its own closing slash.
                c.eventGroupFileName << folder + name;
            }
            c.eventGroupFirstEvent.push_back(f);
            // The word after the marker's value is the onset itself. It replaces tok, so the
            // conversion below sees the number and not the marker.
            if (!t.word(tok)) {
                why = kEndedEarly;
                return false;
            }
        }
        bool ok = false;
        const int v = tok.toInt(&ok);
        c.eventPoints[std::size_t(f)] = ok ? v : 0;
    }
    // Stays 0 when the curve has no marker at all; its onsets then belong to no group.
    c.nrOfEventGroups = int(c.eventGroupFirstEvent.size());
    return true;
}

// Has to run before the curve vector is sized: a negative count would turn into a huge size_t.
// Zero passes and gives a definition without curves.
bool checkCurveCount(int n, QString& why)
{
    if (n < 0 || n > kMaxAvgDefinitionCurves) {
        why = QStringLiteral("ERROR - The event-related averaging file holds %1 curves; at most %2 can be averaged!")
                  .arg(n)
                  .arg(kMaxAvgDefinitionCurves);
        return false;
    }
    return true;
}

// Reads one curve block. The header must be complete in def, because the curve takes its number of
// time points, both intervals and the run names from there.
bool readV4Curve(AvgTokens& t, const AVGDefinition& def, bool keepColor2, AVGCurve& c, QString& why)
{
    if (!t.skip() || !t.quoted(c.curveName)) {
        why = kEndedEarly;
        return false;
    }
    c.nrOfTimePoints = def.nrOfTimePoints;
    int n = 0;
    if (!t.keywordAndInteger(n)) {
        why = kEndedEarly;
        return false;
    }
    if (n > kMaxAvgDefinitionEvents) {
        why = QStringLiteral("INTERNAL ERROR - Too many averaging events!");
        return false;
    }
    if (n <= 0) {
        why = QStringLiteral("ERROR - Number of events for averaging equals zero.");
        return false;
    }
    // Folder and document type are empty because only the UseFile branch of readEvents looks at
    // them.
    if (!readEvents(t, c, n, EventMarker::RunIndex, def.funcFiles, {}, {}, why))
        return false;
    int duration = 0;
    AvgColor color2{}, preColor{}, postColor{};
    // The operands run from left to right and each one moves the cursor, so their order is the
    // order of the entries in the file and must not be changed.
    if (!t.keywordAndInterval(duration, "EventDuration") || !t.keywordAndColor(c.timeCourseColor1) || !t.keywordAndColor(color2) ||
        !t.keywordAndInteger(c.timeCourseThick) || !t.keywordAndColor(c.stdErrColor) ||
        !t.keywordAndInteger(c.stdErrThick) || !t.keywordAndColor(preColor) || !t.keywordAndColor(postColor)) {
        why = kEndedEarly;
        return false;
    }
    // The header already stopped on its own range errors and the first bad curve ends the parse,
    // so a note found here concerns this curve's EventDuration.
    if (!t.rangeError().isEmpty()) {
        why = t.rangeError();
        return false;
    }
    // The second colour is read in any case to keep the cursor in step. Without the option the
    // curve keeps its default, white.
    if (keepColor2)
        c.timeCourseColor2 = color2;
    setAvgDisplayIntervals(c, def.preInterval, duration, def.postInterval, preColor, postColor);
    return true;
}

// The layouts part after the baseline number: version 4 puts a label before each of the two
// baseline limits and ends with a word, while legacy files give the limits as two bare numbers and
// end with a labelled flag.
bool readTail(AvgTokens& t, AVGDefinition& d, QString& why, bool version4)
{
    int psc = 0;
    if (!t.keywordAndColor(d.backgroundColor) || !t.keywordAndColor(d.textColor) || !t.keywordAndInteger(psc)) {
        why = kEndedEarly;
        return false;
    }
    if (version4) {
        d.baselineMode = psc;
        QString bars;
        if (!t.keywordAndInteger(d.averageBaselineFrom) || !t.keywordAndInteger(d.averageBaselineTo) || !t.skip() ||
            !t.word(bars)) {
            why = kEndedEarly;
            return false;
        }
        d.variationBarsStdErr = upperIs(bars, "STDERR");
        return true;
    }
    // Before version 3 the number was a plain switch, so any positive value means mode 1 (file). A
    // 3 stays 3 (epoch) in a version 3 file but becomes 1 in a version 2 file.
    d.baselineMode = d.fileVersion >= 3 ? psc : (psc > 0 ? 1 : 0);
    int stdErr = 0;
    if (!t.integer(d.averageBaselineFrom) || !t.integer(d.averageBaselineTo) || !t.keywordAndInteger(stdErr)) {
        why = kEndedEarly;
        return false;
    }
    if (stdErr > 0)
        d.variationBarsStdErr = true;
    return true;
}

}  // namespace

namespace {

// Lines 1 to 16: version gate, data kind, units, sizes and the run lines.
AvgReadStatus readV4Header(AvgTokens& t, const AvgReadOptions& options, AVGDefinition& d, QString& why)
{
    QString first;
    double version = 0.0;
    // Leaves why empty, as this is an answer and not an error. Empty text and a version that is no
    // number, which real() gives as 0, end here too.
    if (!t.word(first) || first != QLatin1String("FileVersion:") || !t.real(version) || version < 4.0)
        return AvgReadStatus::NotVersion4;
    // The cap keeps the cast defined: converting a double beyond the range of int is undefined
    // behaviour in C++.
    d.fileVersion = int(std::min(version, 1.0e6));
    QString kind;
    if (!t.skip() || !t.word(kind)) {
        why = kEndedEarly;
        return AvgReadStatus::Failed;
    }
    // Compares the word itself and fails without a message.
    if (options.onlyVTC && kind != QLatin1String("VTC"))
        return AvgReadStatus::Failed;
    d.dataKind = avgDataKindFromWord(kind);
    // The caller can turn the file down here by its kind, before the sizes and run lines are
    // parsed. The callback supplies the message.
    if (options.checkKind && !options.checkKind(d.dataKind, why))
        return AvgReadStatus::Failed;
    QString word;
    // The IncludeSSM entry exists for MTC data only. Reading it for another kind would shift each
    // later value by one entry.
    if (d.dataKind == AvgDataKind::MTC) {
        if (!t.skip() || !t.word(word)) {
            why = kEndedEarly;
            return AvgReadStatus::Failed;
        }
        d.includeSSM = upperIs(word, "YES");
    }
    QString points;
    int nrOfFiles = 0;
    // Follows the file's order: protocol unit, data point unit, time points, both intervals, curve
    // count, run count. The variable word held the SSM answer until here and now receives the
    // protocol unit.
    if (!t.skip() || !t.word(word) || !t.skip() || !t.word(points) || !t.keywordAndInteger(d.nrOfTimePoints) ||
        !t.keywordAndInterval(d.preInterval, "PreInterval") || !t.keywordAndInterval(d.postInterval, "PostInterval") ||
        !t.keywordAndInteger(d.nrOfCurves) || !t.keywordAndInteger(nrOfFiles)) {
        why = kEndedEarly;
        return AvgReadStatus::Failed;
    }
    // Intervals out of range were stored as 0 and only noted, so this test must come before the
    // sizes are relied on.
    if (!t.rangeError().isEmpty()) {
        why = t.rangeError();
        return AvgReadStatus::Failed;
    }
    d.protocolTimeResolution = word == QLatin1String("Volumes") ? 1 : 2;
    d.resolutionOfDataPoints = dataPointResolution(points);
    if (!checkCurveCount(d.nrOfCurves, why) || nrOfFiles <= 0)
        return AvgReadStatus::Failed;
    // Each run line holds at least two quotes.
    if (nrOfFiles > t.remaining() / 2 || !t.skip() || !t.quoted(d.baseDirectory)) {
        why = kEndedEarly;
        return AvgReadStatus::Failed;
    }
    const bool withSSM = d.dataKind == AvgDataKind::MTC && d.includeSSM;
    for (int i = 0; i < nrOfFiles; ++i) {
        QString name, ssm;
        // With SSM each run has two quoted names, run first and SSM second, which keeps ssmFiles
        // parallel to funcFiles.
        if (!t.quoted(name) || (withSSM && !t.quoted(ssm))) {
            why = kEndedEarly;
            return AvgReadStatus::Failed;
        }
        d.funcFiles << combinePathAndFileName(d.baseDirectory, name);
        if (withSSM)
            d.ssmFiles << combinePathAndFileName(d.baseDirectory, ssm);
    }
    return AvgReadStatus::Ok;
}

}  // namespace

// Callers must tell three results apart: Ok fills out, NotVersion4 means the text has another
// layout, and Failed may come with an empty why.
AvgReadStatus parseAvgTextV4(const QByteArray& text, const AvgReadOptions& options, AVGDefinition& out,
                             QString& why)
{
    why.clear();
    AvgTokens t(text);
    AVGDefinition d;
    const AvgReadStatus header = readV4Header(t, options, d, why);
    if (header != AvgReadStatus::Ok)
        return header;
    // Must come before the curves: readEvents copies run names from d.funcFiles into the event
    // groups, so a later change to that list would not reach them. The callback sees a record
    // whose curves are still empty.
    if (options.checkRuns && !options.checkRuns(d, why))
        return AvgReadStatus::Failed;
    d.curves.resize(std::size_t(d.nrOfCurves));
    for (AVGCurve& c : d.curves)
        if (!readV4Curve(t, d, options.keepTimeCourseColor2, c, why))
            return AvgReadStatus::Failed;
    if (!readTail(t, d, why, true))
        return AvgReadStatus::Failed;
    out = std::move(d);
    return AvgReadStatus::Ok;
}

AvgReadStatus readAvgFileV4(const QString& path, const AvgReadOptions& options, AVGDefinition& out, QString& why)
{
    QByteArray bytes;
    if (!readFile(path, bytes)) {
        why = QStringLiteral("ERROR - Can not open event-related averaging file !");
        return AvgReadStatus::Failed;
    }
    return parseAvgTextV4(bytes, options, out, why);
}

namespace {

// Reads one curve of a version 2 or 3 file. Each curve names its own folder, so after the last one
// d.baseDirectory holds the folder of the last curve.
bool readLegacyCurve(AvgTokens& t, AVGDefinition& d, AVGCurve& c, const QString& documentType, QString& why)
{
    QString name, folder;
    int n = 0;
    if (!t.skip() || !t.restOfLine(name) || !t.keywordAndInteger(c.nrOfTimePoints) || !t.keywordAndInteger(n) ||
        !t.skip() || !t.restOfLine(folder)) {
        why = kEndedEarly;
        return false;
    }
    c.curveName = name;
    convertWinDirSlashes2UnixSlashes(folder);
    d.baseDirectory = folder;
    if (n > kMaxAvgDefinitionEvents) {
        why = QStringLiteral("ERROR: Too many trigger points!");
        return false;
    }
    if (n < 1) {
        why = QStringLiteral("ERROR: NrOfTriggerPoints less than 1.");
        return false;
    }
    if (!readEvents(t, c, n, EventMarker::UseFile, {}, folder, documentType, why))
        return false;
    if (d.fileVersion == 3) {
        int duration = 0;
        // The second colour is read into dropped only to move the cursor on to the thickness.
        AvgColor dropped{}, preColor{}, postColor{};
        if (!t.keywordAndInterval(duration, "EventDuration") || !t.keywordAndColor(c.timeCourseColor1) || !t.keywordAndColor(dropped) ||
            !t.keywordAndInteger(c.timeCourseThick) || !t.keywordAndColor(c.stdErrColor) ||
            !t.keywordAndInteger(c.stdErrThick) || !t.keywordAndColor(preColor) || !t.keywordAndColor(postColor)) {
            why = kEndedEarly;
            return false;
        }
        if (!t.rangeError().isEmpty()) {
            why = t.rangeError();
            return false;
        }
        setAvgDisplayIntervals(c, d.preInterval, duration, d.postInterval, preColor, postColor);
        return true;
    }
    // Version 2 has no event duration; the curve lists its display intervals itself, each as
    // start, length and a labelled colour.
    int intervals = 0;
    if (!t.keywordAndColor(c.timeCourseColor1) || !t.keywordAndInteger(c.timeCourseThick) ||
        !t.keywordAndColor(c.stdErrColor) || !t.keywordAndInteger(c.stdErrThick) || !t.keywordAndInteger(intervals)) {
        why = kEndedEarly;
        return false;
    }
    // The interval tables are fixed arrays of kMaxAvgDefinitionIntervals entries, so this limit
    // keeps the loop below inside them.
    if (intervals < 0 || intervals > kMaxAvgDefinitionIntervals) {
        why = QStringLiteral("ERROR: The curve \"%1\" has %2 display intervals; at most %3 are allowed!")
                  .arg(c.curveName)
                  .arg(intervals)
                  .arg(kMaxAvgDefinitionIntervals);
        return false;
    }
    c.nrOfIntervals = intervals;
    for (int i = 0; i < intervals; ++i)
        if (!t.integer(c.intervalStart[std::size_t(i)]) || !t.integer(c.intervalLength[std::size_t(i)]) ||
            !t.keywordAndColor(c.intervalColor[std::size_t(i)])) {
            why = kEndedEarly;
            return false;
        }
    return true;
}

}  // namespace

// The first word selects the layout: "NrOfTimePoints:" means version 1, "FileVersion:" means
// version 2 or 3. Since d starts as a copy of out, the caller's record supplies what the file does
// not give.
bool parseAvgTextLegacy(const QByteArray& text, const QString& documentType, AVGDefinition& out, QString& why)
{
    why.clear();
    AvgTokens t(text);
    AVGDefinition d = out;   // legacy files set only some fields; the rest stay
    // Legacy files name their runs at the event groups, so run lists left from an earlier
    // definition must not stay.
    d.funcFiles.clear();
    d.ssmFiles.clear();
    d.fileVersion = 0;
    QString first;
    if (!t.word(first)) {
        why = QStringLiteral("Error reading event-related averaging file: Unknown file format!");
        return false;
    }
    if (first == QLatin1String("NrOfTimePoints:")) {
        d.fileVersion = 1;
        // Version 1 holds nothing but time points and onsets. Starting from the present first
        // curve keeps its name, colours and thicknesses.
        AVGCurve c = d.curves.empty() ? AVGCurve{} : d.curves.front();
        int n = 0;
        if (!t.integer(c.nrOfTimePoints) || !t.keywordAndInteger(n)) {
            why = kEndedEarly;
            return false;
        }
        if (n > kMaxAvgDefinitionEvents) {
            why = QStringLiteral("Error: Too many trigger points!");
            return false;
        }
        if (n < 1) {
            why = QStringLiteral("Error: NrOfTriggerPoints less than 1.");
            return false;
        }
        c.nrOfConditionEvents = n;
        c.eventPoints.assign(std::size_t(n), 0);
        for (int i = 0; i < n; ++i)
            if (!t.integer(c.eventPoints[std::size_t(i)])) {
                why = kEndedEarly;
                return false;
            }
        // Version 1 has no run markers, so groups from an earlier definition would point at the
        // wrong onsets.
        c.nrOfEventGroups = 0;
        c.eventGroupFileIndex.clear();
        c.eventGroupFileName.clear();
        c.eventGroupFirstEvent.clear();
        if (d.curves.empty())
            d.curves.push_back(c);
        else
            d.curves.front() = c;
        out = std::move(d);
        return true;
    }
    double version = 0.0;
    if (first != QLatin1String("FileVersion:") || !t.real(version)) {
        why = QStringLiteral("Error reading event-related averaging file: Unknown file format!");
        return false;
    }
    // Anything up to 2.0 is read with the version 2 layout, and 3.0 must match exactly, which is
    // reliable because a double holds it exactly. A 2.5 or a 4 ends in the error below.
    if (version <= 2.0) {
        d.fileVersion = 2;
    } else if (version == 3.0) {
        d.fileVersion = 3;
    } else {
        why = QStringLiteral("Error reading event-related averaging file: Unknown file version %1!").arg(version);
        return false;
    }
    if (d.fileVersion == 3) {
        QString unit, points;
        if (!t.skip() || !t.word(unit) || !t.skip() || !t.word(points) || !t.keywordAndInteger(d.nrOfTimePoints) ||
            !t.keywordAndInterval(d.preInterval, "PreInterval") || !t.keywordAndInterval(d.postInterval, "PostInterval")) {
            why = kEndedEarly;
            return false;
        }
        if (!t.rangeError().isEmpty()) {
            why = t.rangeError();
            return false;
        }
        d.protocolTimeResolution = unit == QLatin1String("Volumes") ? 1 : 2;
        d.resolutionOfDataPoints = dataPointResolution(points);
    }
    if (!t.keywordAndInteger(d.nrOfCurves)) {
        why = kEndedEarly;
        return false;
    }
    if (!checkCurveCount(d.nrOfCurves, why))
        return false;
    // Fresh curves are needed, unlike in version 1, because readEvents appends to the group lists
    // and old groups would stay in front.
    d.curves.assign(std::size_t(d.nrOfCurves), AVGCurve{});
    for (AVGCurve& c : d.curves)
        if (!readLegacyCurve(t, d, c, documentType, why))
            return false;
    if (!readTail(t, d, why, false))
        return false;
    out = std::move(d);
    return true;
}

// An empty path fails with an empty why, so the caller has no message to show; a file that cannot
// be read does give one.
bool readAvgFileLegacy(const QString& path, const QString& documentType, AVGDefinition& out, QString& why)
{
    if (path.isEmpty()) {
        why.clear();
        return false;
    }
    QByteArray bytes;
    if (!readFile(path, bytes)) {
        why = QStringLiteral("ERROR: Can not open event-related averaging file !");
        return false;
    }
    return parseAvgTextLegacy(bytes, documentType, out, why);
}

namespace {

// Pads the label to 24 columns. A label must stay shorter than that: leftJustified does not cut,
// and without a blank the reader would take label and value as one word. "ProtocolTimeResolution:"
// has 23 characters and leaves one blank.
QByteArray key(const char* keyword)
{
    QByteArray k(keyword);
    return k.leftJustified(24, ' ');
}

QByteArray colorText(const AvgColor& c)
{
    return QByteArray::number(c[0]) + ' ' + QByteArray::number(c[1]) + ' ' + QByteArray::number(c[2]);
}

// The run names were joined to the base folder with a "/" where it had none,
// so the "/" goes with the folder.
QByteArray relativeName(const QString& path, const QString& base)
{
    const QString folder = addPathSlash(base);
    const QString rel = !folder.isEmpty() && path.startsWith(folder) ? path.mid(folder.size()) : path;
    return rel.toLatin1();
}

}  // namespace

// The order of the lines is the order in which readV4Header, readV4Curve and readTail take them,
// so a change here needs the same change there. Blank lines are only for the eye.
QByteArray avgFileBytes(const AVGDefinition& def)
{
    QByteArray s;
    const auto line = [&s](const QByteArray& text) { s += text + '\n'; };
    line(key("FileVersion:") + "4");
    line({});
    line(key("FuncDataType:") + avgDataKindWord(def.dataKind).toLatin1());
    if (def.dataKind == AvgDataKind::MTC)
        line(key("IncludeSSM:") + (def.includeSSM ? "Yes" : "No"));
    line({});
    line(key("ProtocolTimeResolution:") + (def.protocolTimeResolution == 1 ? "Volumes" : "msec"));
    // The inverse of dataPointResolution: -1 gives "Volumes", -2 "Seconds" and 2000 gives "2000".
    line(key("ResolutionOfDataPoints:") + (def.resolutionOfDataPoints == -1   ? QByteArray("Volumes")
                                           : def.resolutionOfDataPoints == -2 ? QByteArray("Seconds")
                                                                              : QByteArray::number(def.resolutionOfDataPoints)));
    line({});
    line(key("NrOfTimePoints:") + QByteArray::number(def.nrOfTimePoints));
    line(key("PreInterval:") + QByteArray::number(def.preInterval));
    line(key("PostInterval:") + QByteArray::number(def.postInterval));
    line({});
    // The count comes from the vector and not from def.nrOfCurves, so it matches the blocks
    // written below.
    line(key("NrOfCurves:") + QByteArray::number(int(def.curves.size())));
    line({});
    line(key("NrOfFiles:") + QByteArray::number(def.funcFiles.size()));
    line(key("BaseDirectory:") + '"' + def.baseDirectory.toLatin1() + '"');
    const bool withSSM = def.dataKind == AvgDataKind::MTC && def.includeSSM;
    for (qsizetype i = 0; i < def.funcFiles.size(); ++i) {
        QByteArray run = '"' + relativeName(def.funcFiles[i], def.baseDirectory) + '"';
        if (withSSM && i < def.ssmFiles.size())
            run += "  \"" + relativeName(def.ssmFiles[i], def.baseDirectory) + '"';
        line(run);
    }
    for (const AVGCurve& c : def.curves) {
        line({});
        line({});
        line(key("CurveName:") + '"' + c.curveName.toLatin1() + '"');
        // Must equal the size of eventPoints, since the reader expects exactly this many onsets
        // before EventDuration.
        line(key("NrOfConditionEvents:") + QByteArray::number(c.nrOfConditionEvents));
        for (int e = 0; e < c.nrOfConditionEvents && e < int(c.eventPoints.size()); ++e) {
            // A group's marker goes directly before its first onset. With first events 0, 2, run
            // indices 0, 1 and onsets 12, 40, 7 the output is marker 0, 12, 40, marker 1, 7. The
            // index must be a position in funcFiles, as the reader refuses others.
            for (int g = 0; g < c.nrOfEventGroups && g < int(c.eventGroupFirstEvent.size()); ++g)
                if (c.eventGroupFirstEvent[std::size_t(g)] == e)
                    line(key("EventPointsInFile:") + QByteArray::number(c.eventGroupFileIndex[std::size_t(g)]));
            line(QByteArray::number(c.eventPoints[std::size_t(e)]));
        }
        // The duration has no field of its own; it is the length of the middle interval, so the
        // curve's intervals must follow the layout of setAvgDisplayIntervals. The middle colour is
        // not written because reading restores it from TimeCourseColor1.
        line(key("EventDuration:") + QByteArray::number(c.intervalLength[1]));
        line(key("TimeCourseColor1:") + colorText(c.timeCourseColor1));
        line(key("TimeCourseColor2:") + colorText(c.timeCourseColor2));
        line(key("TimeCourseThick:") + QByteArray::number(c.timeCourseThick));
        line(key("StdErrColor:") + colorText(c.stdErrColor));
        line(key("StdErrThick:") + QByteArray::number(c.stdErrThick));
        line(key("PreIntervalColor:") + colorText(c.intervalColor[0]));
        line(key("PostIntervalColor:") + colorText(c.intervalColor[2]));
    }
    line({});
    line({});
    line(key("BackgroundColor:") + colorText(def.backgroundColor));
    line(key("TextColor:") + colorText(def.textColor));
    line({});
    line(key("BaselineMode:") + QByteArray::number(def.baselineMode));
    line(key("AverageBaselineFrom:") + QByteArray::number(def.averageBaselineFrom));
    line(key("AverageBaslineTo:") + QByteArray::number(def.averageBaselineTo));
    line({});
    line(key("VariationBars:") + (def.variationBarsStdErr ? "StdErr" : "StdDev"));
    return s;
}

bool writeAvgFile(const QString& path, const AVGDefinition& def, QString& why)
{
    if (!saveBytesSafely(path, avgFileBytes(def), why)) {
        // Replaces the reason given by saveBytesSafely with the message for the user.
        why = QStringLiteral("ERROR: Can not open specified event-related averaging .AVG file for writing!");
        return false;
    }
    return true;
}

// Tries three places per entry: the path as given, the same file name directly in folder, then
// what the lookup finds. For "/old/run1.fmr" and folder "/new" the second try is "/new/run1.fmr".
// Entries are changed in place, so after a failure those before the failing one may already hold
// new paths.
bool resolveAvgLinkedFiles(QStringList& files, const QString& folder, const SubFolderLookup& subFolderLookup,
                           QString& why)
{
    for (QString& entry : files) {
        if (tryOpen(entry))
            continue;
        const QString name = getFileNameFromFullFileName(entry);
        const QString inFolder = combinePathAndFileName(folder, name);
        if (tryOpen(inFolder)) {
            entry = inFolder;
            continue;
        }
        // The lookup may be left unset; calling an empty std::function would throw, so that case
        // counts as nothing found.
        const QString below = subFolderLookup ? subFolderLookup(entry, folder) : QString();
        if (!below.isEmpty() && tryOpen(below)) {
            entry = below;
            continue;
        }
        // All three texts go in through one arg call, so a "%2" inside a path is not mistaken for
        // a place marker.
        why = QStringLiteral("ERROR: Unable to open referenced functional data file \"%1\" for reading!\n Tried to "
                             "read \"%2\" from sub directories of current directory \"%3\".")
                  .arg(entry, name, folder);
        return false;
    }
    return true;
}
