/*
 * Converts a Plot2DData to keyword text and back, and wraps both directions in file access and
 * message boxes. For reading, a scanner cuts the text into tokens, readCurve fills one record per
 * curve, and appendPlotFileCurves copies the finished records behind the window's curves. Keywords
 * are skipped without being compared, so the order of items in plotFileText and in readCurve is
 * the format itself and must be changed in both together. The load and add operations work on a
 * copy of the window's data and move it back only after success, so a failure at any step leaves
 * the window's curves as they were.
 */
#include "plots/plot_file.h"

#include "foundation/regular_file.h"

#include "foundation/feedback.h"
#include "foundation/safe_write.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <new>

namespace {

// Keyword filled with blanks to 21 characters, so values start in column 22.
QString keyword(const char* word)
{
    // leftJustified only pads and never cuts. The longest keyword, "NrOfCurveDataPoints:", has 20
    // characters and so still gets one blank; a keyword of 21 or more would run into its value and
    // the scanner would see a single token.
    return QString::fromLatin1(word).leftJustified(21, QLatin1Char(' '));
}

// Quote, backslash and line ends would break the one-line quoted name.
QString escapedName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    // A name such as a"b is written as a\"b, and a line feed becomes the two characters \n, so the
    // name stays on the line of its keyword, where quotedName looks for it.
    for (const QChar ch : name) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\'))
            out += QLatin1Char('\\') + QString(ch);
        else if (ch == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (ch == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += ch;
    }
    return out;
}

// Reverses escapedName in one pass from left to right. Consuming both characters of a pair at once
// matters: the text \\n yields a backslash and the letter n, not a line feed, because the second
// backslash is already used up when n is reached.
QString unescapedName(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if (next == QLatin1Char('"') || next == QLatin1Char('\\')) {
                out += next;
                ++i;
                continue;
            }
            if (next == QLatin1Char('n') || next == QLatin1Char('r')) {
                out += next == QLatin1Char('n') ? QLatin1Char('\n') : QLatin1Char('\r');
                ++i;
                continue;
            }
        }
        // A backslash before some other character, or at the very end, is kept as it stands, so
        // a\x reads back as a\x.
        out += ch;
    }
    return out;
}

// Gives six significant digits, so 0.1234567 is stored as 0.123457 and a value may differ slightly
// after saving and loading.
QString numberText(float v)
{
    return QString::number(static_cast<double>(v), 'g', 6);
}

// Walks the text token by token; every failure names what was expected.
class PlotFileScanner
{
public:
    // Keeps a reference, not a copy, so the text must outlive the scanner; a temporary string
    // passed here would leave it dangling.
    explicit PlotFileScanner(const QString& text) : m_text(text) {}

    // Returns the next run of non-space characters. Line ends count as space, so the layout of
    // lines does not matter for tokens. At the end of the text it returns false and sets out to an
    // empty string.
    bool token(QString& out)
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !m_text[m_pos].isSpace())
            ++m_pos;
        out = m_text.mid(start, m_pos - start);
        return m_pos > start;
    }

    // A keyword (not compared) and an integer value.
    bool keywordInt(int& value, const QString& what, QString& why)
    {
        // The first token call takes the keyword and the second overwrites it with the value; if
        // either finds nothing, the file is reported as ended.
        QString word;
        if (!token(word) || !token(word))
            return fail(why, QStringLiteral("the file ends before %1").arg(what));
        bool ok = false;
        value = word.toInt(&ok);
        // The offending word is cut to 40 characters to keep the message short. Passing both texts
        // in one arg call keeps a percent sign inside the word from being taken as a placeholder.
        if (!ok)
            return fail(why, QStringLiteral("%1 is not a whole number (\"%2\")").arg(what, word.left(40)));
        return true;
    }

    // Reads a bare value, with no keyword before it, as the data block holds them.
    bool number(float& value, const QString& what, QString& why)
    {
        QString word;
        if (!token(word))
            return fail(why, QStringLiteral("the file ends before %1").arg(what));
        bool ok = false;
        value = word.toFloat(&ok);
        if (!ok)
            return fail(why, QStringLiteral("%1 is not a number (\"%2\")").arg(what, word.left(40)));
        return true;
    }

    // The quoted name after the keyword: from the first to the last double
    // quote of its line (so names written unescaped by older files still read).
    bool quotedName(QString& name, QString& why)
    {
        QString word;
        if (!token(word))
            return fail(why, QStringLiteral("the file ends before a curve name"));
        // Stops at the line end, so the name has to begin on the line of its keyword; a quote
        // further down belongs to something else.
        while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('\n') && m_text[m_pos].isSpace())
            ++m_pos;
        if (m_pos >= m_text.size() || m_text[m_pos] != QLatin1Char('"'))
            return fail(why, QStringLiteral("a curve name in double quotes is missing"));
        // The last line of the text may lack a line feed, in which case the end of the text bounds
        // the search.
        qsizetype lineEnd = m_text.indexOf(QLatin1Char('\n'), m_pos);
        if (lineEnd < 0)
            lineEnd = m_text.size();
        // Searching backwards from the line end makes inner quotes part of the name. With the
        // opening quote at 21 and the text "ab", close is 24, two characters are taken from 22,
        // and reading goes on at 25. An empty name gives close = 22 and passes; close equal to
        // m_pos means that only the opening quote was found.
        const qsizetype close = m_text.lastIndexOf(QLatin1Char('"'), lineEnd - 1);
        if (close <= m_pos)
            return fail(why, QStringLiteral("a curve name has no closing double quote"));
        name = unescapedName(m_text.mid(m_pos + 1, close - m_pos - 1));
        m_pos = close + 1;
        return true;
    }

    // Characters not read yet: a bound for counts read from the file.
    qsizetype remaining() const { return m_text.size() - m_pos; }

private:
    static bool fail(QString& why, const QString& text)
    {
        why = text;
        return false;
    }
    // Refers to the caller's string; m_pos only moves forward, so there is no way to reread a
    // token.
    const QString& m_text;
    qsizetype m_pos = 0;
};

// Reads one curve from the current position up to and including its closing marker, which leaves
// the scanner at the next curve. Version 1 has no name, flags, display-order entry or symbol
// settings, so those fields keep what the caller or the defaults of PlotFileCurve put there. On
// failure the curve may be half filled.
bool readCurve(PlotFileScanner& in, int version, bool hasErrors, int fileCurves, PlotFileCurve& curve, QString& why)
{
    if (version == 2 && !in.quotedName(curve.name, why))
        return false;
    int n = 0;
    if (!in.keywordInt(n, QStringLiteral("the number of data points"), why))
        return false;
    // Every value takes at least two characters (digit and line end).
    if (n < 0 || n > in.remaining() / 2) {
        why = QStringLiteral("the number of data points (%1) does not fit the file").arg(n);
        return false;
    }
    // The pointers stand in the order in which plotFileText writes these settings. As keywords are
    // not compared, swapping two entries would silently exchange their values.
    int* const styles[] = {&curve.TimeCourseThick, &curve.TimeCourseColorR, &curve.TimeCourseColorG,
                           &curve.TimeCourseColorB, &curve.StdDevErrThick,  &curve.StdDevErrColorR,
                           &curve.StdDevErrColorG,  &curve.StdDevErrColorB};
    for (int* v : styles)
        if (!in.keywordInt(*v, QStringLiteral("a line or error-bar setting"), why))
            return false;
    if (version == 2) {
        // Flags are read as int because keywordInt needs one, then reduced to 0 or 1 for the
        // unsigned char fields; any nonzero number, such as 256, counts as set instead of being
        // cut to its low byte.
        int flags[4] = {};
        for (int& f : flags)
            if (!in.keywordInt(f, QStringLiteral("a curve flag"), why))
                return false;
        curve.ShowCurveProperty = flags[0] != 0;
        curve.ShowCurveLine = flags[1] != 0;
        curve.ShowCurveSymbol = flags[2] != 0;
        curve.ShowErrorBars = flags[3] != 0;
        if (!in.keywordInt(curve.ShowSelectedCurves, QStringLiteral("the display order entry"), why))
            return false;
        // Entries count from 0, so a file of 5 curves allows 0 to 4. Repeated entries pass here;
        // appendPlotFileCurves drops them when it merges display orders.
        if (curve.ShowSelectedCurves < 0 || curve.ShowSelectedCurves >= fileCurves) {
            why = QStringLiteral("the display order entry %1 names no curve of the file")
                      .arg(curve.ShowSelectedCurves);
            return false;
        }
        int* const symbol[] = {&curve.m_SymbolColorR, &curve.m_SymbolColorG, &curve.m_SymbolColorB,
                               &curve.m_SymbolSize};
        for (int* v : symbol)
            if (!in.keywordInt(*v, QStringLiteral("a symbol setting"), why))
                return false;
    }
    SegmentIntervals& seg = curve.intervals;
    int k = 0;
    if (!in.keywordInt(k, QStringLiteral("the number of segment intervals"), why))
        return false;
    // Must be checked before the loop below, which uses the count to index the interval arrays.
    if (k < 0 || k > kMaxSegIntervals) {
        why = QStringLiteral("%1 segment intervals (0 to %2 allowed)").arg(k).arg(kMaxSegIntervals);
        return false;
    }
    seg.NrOfSegIntervals = k;
    for (int j = 0; j < k; ++j) {
        int* const items[] = {&seg.segIntervalStart[j], &seg.segIntervalEnd[j], &seg.segIntervalColorR[j],
                              &seg.segIntervalColorG[j], &seg.segIntervalColorB[j]};
        for (int* v : items) {
            QString word;
            // Starting at false for each item lets one test cover both a missing token and one
            // that is not a whole number.
            bool ok = false;
            if (in.token(word))
                *v = word.toInt(&ok);
            if (!ok) {
                why = QStringLiteral("segment interval %1 is not five whole numbers").arg(j + 1);
                return false;
            }
        }
    }
    // Only the presence of the opening marker is checked, not its wording.
    QString marker;
    if (!in.token(marker)) {
        why = QStringLiteral("the file ends before the values");
        return false;
    }
    curve.values.resize(n);
    if (hasErrors)
        curve.errors.resize(n);
    // With errors, each value is directly followed by its own error, so the two must be read in
    // turn and not as separate blocks.
    for (int p = 0; p < n; ++p) {
        if (!in.number(curve.values[p], QStringLiteral("value %1").arg(p + 1), why))
            return false;
        if (hasErrors && !in.number(curve.errors[p], QStringLiteral("error value %1").arg(p + 1), why))
            return false;
    }
    // The closing marker is required, so a file cut off right after the last value is rejected
    // too.
    if (!in.token(marker)) {
        why = QStringLiteral("the file ends before the end of the values");
        return false;
    }
    return true;
}

}  // namespace

// Fills a local record and moves it to out only after the last curve was read, so out is untouched
// on any failure. For UnknownVersion, which also covers a text with fewer than two words, why is
// not set. Text after the last announced curve is ignored.
PlotFileStatus parsePlotFileText(const QString& text, PlotFileRecord& out, QString& why)
{
    PlotFileScanner in(text);
    PlotFileRecord rec;
    QString word;
    if (!in.token(word) || !in.token(word))
        return PlotFileStatus::UnknownVersion;
    bool ok = false;
    // "1.0" is not an integer and would fail in toInt, so it is recognised by its text and ok is
    // set separately below. A plain "1" is accepted as well, whereas "2.0" is refused.
    rec.version = word == QLatin1String("1.0") ? 1 : word.toInt(&ok);
    if (word == QLatin1String("1.0"))
        ok = true;
    if (!ok || (rec.version != 1 && rec.version != 2))
        return PlotFileStatus::UnknownVersion;
    int f = 0;
    int errorFlag = 0;
    if (!in.keywordInt(f, QStringLiteral("the number of curves"), why) ||
        !in.keywordInt(errorFlag, QStringLiteral("the error flag"), why))
        return PlotFileStatus::Malformed;
    // A loose bound, since a curve takes far more than one character. The limit on the number of
    // curves is left to appendPlotFileCurves, which knows how many the window already has.
    if (f < 0 || f > in.remaining()) {
        why = QStringLiteral("the number of curves (%1) does not fit the file").arg(f);
        return PlotFileStatus::Malformed;
    }
    rec.hasErrors = errorFlag != 0;
    // Curves are added as they are read, so a count the file cannot hold
    // allocates nothing in advance.
    for (int c = 0; c < f; ++c) {
        // The reference holds only until the next emplace_back, which may move the curves in
        // memory.
        PlotFileCurve& curve = rec.curves.emplace_back();
        // Version 1 stores no display order, so each curve stands at its own position.
        if (rec.version == 1)
            curve.ShowSelectedCurves = c;
        if (!readCurve(in, rec.version, rec.hasErrors, f, curve, why)) {
            // Puts the curve number, counted from 1, in front of the reason, as in: curve 3: value
            // 7 is not a number.
            why = QStringLiteral("curve %1: %2").arg(c + 1).arg(why);
            return PlotFileStatus::Malformed;
        }
    }
    out = std::move(rec);
    return PlotFileStatus::Ok;
}

// Writes items in exactly the sequence that readCurve expects for version 2. The announced curve
// and point counts are the same n and points that bound the loops, so the counts always match what
// follows.
QString plotFileText(const Plot2DData& data)
{
    QString text;
    QTextStream s(&text);
    const int n = data.usableCurveCount();
    const bool errors = data.hasCurveErrors();
    s << keyword("FileVersion:") << 2 << "\n\n";
    s << keyword("NrOfCurves:") << n << "\n\n";
    s << keyword("StdDevErrs:") << (errors ? 1 : 0) << "\n";
    // A flag list may be shorter than the number of curves; a missing entry is written as 0.
    const auto flag = [](const std::vector<unsigned char>& list, int c) {
        return c < static_cast<int>(list.size()) && list[c] ? 1 : 0;
    };
    for (int c = 0; c < n; ++c) {
        const QString name = c < data.curveNames.size() ? data.curveNames[c] : QStringLiteral("Curve: %1").arg(c + 1);
        const int points = data.pointCount(c);
        s << "CurveName:           \"" << escapedName(name) << "\"\n";
        s << keyword("NrOfCurveDataPoints:") << points << "\n";
        s << keyword("TimeCourseThick:") << data.TimeCourseThick[c] << "\n";
        s << keyword("TimeCourseColorR:") << data.TimeCourseColorR[c] << "\n";
        s << keyword("TimeCourseColorG:") << data.TimeCourseColorG[c] << "\n";
        s << keyword("TimeCourseColorB:") << data.TimeCourseColorB[c] << "\n";
        s << keyword("StdDevErrThick:") << data.StdDevErrThick[c] << "\n";
        s << keyword("StdDevErrColorR:") << data.StdDevErrColorR[c] << "\n";
        s << keyword("StdDevErrColorG:") << data.StdDevErrColorG[c] << "\n";
        s << keyword("StdDevErrColorB:") << data.StdDevErrColorB[c] << "\n";
        s << keyword("ShowCurveProperty:") << flag(data.ShowCurveProperty, c) << "\n";
        s << keyword("ShowCurveLine:") << flag(data.ShowCurveLine, c) << "\n";
        s << keyword("ShowCurveSymbol:") << flag(data.ShowCurveSymbol, c) << "\n";
        s << keyword("ShowErrorBars:") << flag(data.ShowErrorBars, c) << "\n";
        // Without an entry the curve's own index is written, which passes the range check on
        // reading.
        s << keyword("ShowSelectedCurves")
          << (c < static_cast<int>(data.ShowSelectedCurves.size()) ? data.ShowSelectedCurves[c] : c) << "\n";
        s << keyword("m_SymbolColorR:") << data.m_SymbolColorR[c] << "\n";
        s << keyword("m_SymbolColorG:") << data.m_SymbolColorG[c] << "\n";
        s << keyword("m_SymbolColorB:") << data.m_SymbolColorB[c] << "\n";
        s << keyword("m_SymbolSize:") << data.m_SymbolSize[c] << "\n";
        const SegmentIntervals& seg = data.segmentIntervals[c];
        // Limits the count to the range that readCurve accepts, and keeps the loop below within
        // that number of intervals.
        const int k = std::clamp(seg.NrOfSegIntervals, 0, kMaxSegIntervals);
        s << keyword("NrOfSegIntervals:") << k << "\n";
        // Interval items right-aligned in 3 characters, separators and line
        // ends filled to 3 as well.
        s.setFieldAlignment(QTextStream::AlignRight);
        // The field width stays in force for every later output until it is changed, and it
        // applies to strings as well as numbers.
        s.setFieldWidth(3);
        for (int j = 0; j < k; ++j) {
            s << seg.segIntervalStart[j] << " " << seg.segIntervalEnd[j] << "\n";
            s << seg.segIntervalColorR[j] << " " << seg.segIntervalColorG[j] << " " << seg.segIntervalColorB[j]
              << "\n";
        }
        s << "<data>\n";
        // Now each item fills 9 characters: 1.5 is preceded by six blanks, and the separator and
        // the line end are padded likewise. A longer item is not cut, and the separator still
        // keeps it apart from its neighbour.
        s.setFieldWidth(9);
        for (int p = 0; p < points; ++p) {
            s << numberText(data.value(c, p));
            if (errors)
                s << " " << numberText(data.error(c, p));
            s << "\n";
        }
        // Back to unpadded output; otherwise the closing marker and the counts and settings of the
        // next curve would be filled to 9 characters.
        s.setFieldWidth(0);
        s << "<data>\n\n";
    }
    s.flush();
    return text;
}

// Appends in three steps: the lists are grown to m + f, each record is copied to index m + c, and
// then the display order is rebuilt. The curve limit is tested before the first change, but an
// allocation failure midway can leave data partly grown, which is why the callers in this file
// pass a copy.
bool appendPlotFileCurves(Plot2DData& data, const PlotFileRecord& record)
{
    // A negative count is treated as an empty window.
    const int m = std::max(0, data.NrOfCurves);
    const int f = static_cast<int>(record.curves.size());
    if (f == 0)
        return true;
    if (m + f > kMaxPlotFileCurves)
        return false;
    // Shown curves of the window, then those of the file in the file's order.
    const std::vector<int> shownBefore = m > 0 ? data.shownCurves() : std::vector<int>{};
    // Whether errors are kept depends on the window once it has curves: the file's errors are then
    // dropped if the window has none. An empty window takes over the file's choice.
    const bool keepErrors = m == 0 ? record.hasErrors : data.hasCurveErrors();
    // Clears leftovers of earlier curves, so that the lists and the total start from nothing.
    if (m == 0) {
        data.curveValues.clear();
        data.curveErrors.clear();
        data.curvePointColors.clear();
        data.curveNames.clear();
        data.totalNrOfDataPoints = 0;
    }
    data.curveValues.resize(m + f);
    if (keepErrors)
        data.curveErrors.resize(m + f);
    // An empty list means that no point colours are in use, and it stays empty; otherwise it has
    // to grow along with the curves.
    if (!data.curvePointColors.empty())
        data.curvePointColors.resize(m + f);
    for (auto* list : {&data.ShowCurveProperty, &data.ShowCurveLine, &data.ShowCurveSymbol, &data.ShowErrorBars})
        list->resize(m + f, 0);
    data.ShowSelectedCurves.resize(m + f, 0);
    // Brings the list to exactly m names, by filling or cutting, because the names below are
    // appended with << and would land at the wrong index otherwise.
    while (data.curveNames.size() < m)
        data.curveNames << QStringLiteral("Curve: %1").arg(data.curveNames.size() + 1);
    while (data.curveNames.size() > m)
        data.curveNames.removeLast();
    for (int c = 0; c < f; ++c) {
        const PlotFileCurve& in = record.curves[c];
        const int i = m + c;
        const int n = static_cast<int>(in.values.size());
        // A version 1 curve is named after its place in the window: with 3 curves already there,
        // the first one added becomes "Curve: 4".
        data.curveNames << (record.version == 1 ? QStringLiteral("Curve: %1").arg(i + 1) : in.name);
        data.NrOfCurveDataPoints[i] = n;
        data.curveValues[i] = in.values;
        // If the window has errors but the file does not, the new curve gets zeros, one per point,
        // so errors and values keep the same length.
        if (keepErrors)
            data.curveErrors[i] = in.errors.empty() ? std::vector<float>(n, 0.0f) : in.errors;
        if (!data.curvePointColors.empty())
            data.curvePointColors[i].assign(n, 0xFFFFFFu);
        data.totalNrOfDataPoints += n;
        data.TimeCourseThick[i] = in.TimeCourseThick;
        data.TimeCourseColorR[i] = in.TimeCourseColorR;
        data.TimeCourseColorG[i] = in.TimeCourseColorG;
        data.TimeCourseColorB[i] = in.TimeCourseColorB;
        data.StdDevErrThick[i] = in.StdDevErrThick;
        data.StdDevErrColorR[i] = in.StdDevErrColorR;
        data.StdDevErrColorG[i] = in.StdDevErrColorG;
        data.StdDevErrColorB[i] = in.StdDevErrColorB;
        data.ShowCurveProperty[i] = in.ShowCurveProperty;
        data.ShowCurveLine[i] = in.ShowCurveLine;
        data.ShowCurveSymbol[i] = in.ShowCurveSymbol;
        data.ShowErrorBars[i] = in.ShowErrorBars;
        data.ShowSelectedCurves[i] = in.ShowSelectedCurves + m;  // the file's entries name its own curves
        data.m_SymbolColorR[i] = in.m_SymbolColorR;
        data.m_SymbolColorG[i] = in.m_SymbolColorG;
        data.m_SymbolColorB[i] = in.m_SymbolColorB;
        data.m_SymbolSize[i] = in.m_SymbolSize;
        data.segmentIntervals[i] = in.intervals;
    }
    // Set only after the new entries are filled.
    data.NrOfCurves = m + f;
    // Example: a window of 3 curves showing 0 and 2 gets a file of 2 shown curves with entries 1
    // and 0. The order starts as 0, 2, the file adds 4, 3, and the final loop adds the hidden
    // curve 1, giving 0, 2, 4, 3, 1. An empty window needs no merging and keeps the file's
    // entries.
    if (m > 0) {
        // The display order lists the shown curves first: the window's, then the file's.
        std::vector<int> order = shownBefore;
        // Skips an index that is already listed, so the three sources can overlap without a curve
        // being listed twice.
        const auto add = [&order](int i) {
            if (std::find(order.begin(), order.end(), i) == order.end())
                order.push_back(i);
        };
        // The file's display order also lists its shown curves first, so its first shownInFile
        // entries are the ones to take over.
        const auto shownInFile = std::count_if(record.curves.begin(), record.curves.end(),
                                               [](const PlotFileCurve& c) { return c.ShowCurveProperty != 0; });
        for (int c = 0; c < shownInFile; ++c)
            add(record.curves[c].ShowSelectedCurves + m);
        // Adds whatever is still missing, mostly hidden curves, so that order holds at least the m
        // + f entries copied below.
        for (int i = 0; i < m + f; ++i)
            add(i);
        std::copy(order.begin(), order.begin() + (m + f), data.ShowSelectedCurves.begin());
    }
    return true;
}

bool savePlotDataToFile(const Plot2DData& data, const QString& fileName)
{
    QString why;
    const QString text = plotFileText(data);
    // The text is complete before the file is touched. It is stored as UTF-8, which
    // readPlotFileReporting expects when it decodes the file.
    if (!saveBytesSafely(fileName, text.toUtf8(), why)) {
        showWarningMessageBox(
            withOpenReason(QStringLiteral("ERROR - Can not open file \"%1\" for writing!").arg(fileName), fileName, why));
        return false;
    }
    return true;
}

namespace {

// Reads and parses the file, with the user's message on failure.
bool readPlotFileReporting(const QString& fileName, PlotFileRecord& rec)
{
    // Far above the curves of any plot.
    constexpr qint64 kMaxPlotFileSize = qint64(256) << 20;
    QFile file(fileName);
    QString reason;
    // Text mode turns carriage return and line feed pairs into single line feeds, the only line
    // end that quotedName looks for.
    if (!openRegularFile(file, reason, kMaxPlotFileSize, QIODevice::Text)) {
        showWarningMessageBox(withOpenReason(
            QStringLiteral("ERROR - Can not open file \"%1\" for reading!").arg(fileName), fileName, reason));
        return false;
    }
    // Decoding and parsing both allocate in proportion to the file, so running out of memory is
    // caught around the two together.
    try {
        const QString text = QString::fromUtf8(file.readAll());
        QString why;
        switch (parsePlotFileText(text, rec, why)) {
        case PlotFileStatus::Ok:
            return true;
        case PlotFileStatus::UnknownVersion:
            showWarningMessageBox(QStringLiteral("ERROR - Unknown file version."));
            return false;
        case PlotFileStatus::Malformed:
            // File name and reason go in with one arg call, so a "%2" within the file name is not
            // replaced by the reason.
            showWarningMessageBox(QStringLiteral("ERROR - Can not read plot file \"%1\": %2.").arg(fileName, why));
            return false;
        }
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
    }
    // Reached after the memory message; the cases of the switch return by themselves.
    return false;
}

// Turns both ways of failing, too many curves and lack of memory, into a message and false. After
// a lack of memory the data passed in must be discarded, as it may be half changed.
bool appendReporting(Plot2DData& data, const PlotFileRecord& rec)
{
    try {
        if (!appendPlotFileCurves(data, rec)) {
            showInfoMessageBox(QStringLiteral("INFO - Too many time courses!"));
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
}

}  // namespace

bool addPlotDataFromFile(Plot2DData& data, const QString& fileName)
{
    PlotFileRecord rec;
    if (!readPlotFileReporting(fileName, rec))
        return false;
    // A readable file with no curves changes nothing, hence false, without a message.
    if (rec.curves.empty())
        return false;
    // Appending into a copy keeps the window unchanged should memory run out midway.
    Plot2DData grown = data;
    if (!appendReporting(grown, rec))
        return false;
    data = std::move(grown);
    return true;
}

// Unlike addPlotDataFromFile, this accepts a file without curves: appending nothing succeeds, and
// the window then takes the emptied copy.
bool loadPlotDataFromFile(Plot2DData& data, const QString& fileName)
{
    PlotFileRecord rec;
    if (!readPlotFileReporting(fileName, rec))
        return false;
    // The old curves are freed in the copy, so they are still in the window if appending fails.
    // Whatever freeDataMemory leaves alone is carried over from the window.
    Plot2DData replaced = data;
    replaced.freeDataMemory();
    if (!appendReporting(replaced, rec))
        return false;
    data = std::move(replaced);
    return true;
}
