/*
 * Reads and writes the small text tables of an ANCOVA: data tables, designs, condition assignments
 * and value matrices. Reading goes from a size-limited file load to a byte reader that pulls
 * blank-separated words and quoted names through one token reader over a Latin-1 stream. Byte
 * readers check declared counts against fixed limits and the text that is left before they
 * allocate, fill a local record and move it out at the end. Refusals travel back as a sentence
 * fragment in why, which the file-level functions complete with the file's name. Writers check the
 * record first, build the whole text in memory and then save it in one go.
 */
#include "ancova/ancova_table_files.h"
#include "foundation/regular_file.h"

#include "foundation/keyword_text.h"
#include "foundation/safe_write.h"
#include "foundation/string_helpers.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

// ---- Token reader ----

bool AncovaTokenReader::token(QString& out)
{
    out.clear();
    // The stream skips leading white space, line breaks included, and stops at the next, so the
    // readers do not depend on the line layout. An empty word can only mean that the text has
    // ended.
    m_stream >> out;
    return !out.isEmpty();
}

// Takes whole decimal numbers only: "3.0" or a number beyond the int range fails, and out is then
// 0. The word is consumed either way, so a caller can not try it again as another type.
bool AncovaTokenReader::integer(int& out)
{
    QString t;
    if (!token(t))
        return false;
    bool ok = false;
    out = t.toInt(&ok, 10);
    return ok;
}

bool AncovaTokenReader::real(double& out)
{
    QString t;
    if (!token(t))
        return false;
    bool ok = false;
    // The parser also accepts "inf" and "nan", which the test below turns away. The magnitude test
    // matters because callers cast to float: "1e39" is a fine double but has no float value.
    out = t.toDouble(&ok);   // QString reads numbers in the C locale
    // The values are kept in single precision.
    return ok && std::isfinite(out) && std::fabs(out) <= double(std::numeric_limits<float>::max());
}

bool AncovaTokenReader::quoted(QString& out) { return getNextQString(QLatin1Char('"'), out, m_stream); }

namespace {

// Without capital or full stop, since fileMessage puts it behind a colon and adds the stop itself.
const QString kEndsEarly = QStringLiteral("the file ends early or holds a value that is no number");

QString fileMessage(const QString& path, const QString& why)
{
    // Both texts go in with one arg call, so a "%2" inside a file name is not taken for the second
    // place.
    return QStringLiteral("ERROR - Can not read file \"%1\": %2.").arg(QFileInfo(path).fileName(), why);
}

bool readFileBytes(const QString& path, QByteArray& bytes, QString& why)
{
    // Far above a table of thousands of subjects and values.
    constexpr qint64 kMaxAncovaTableFileSize = qint64(64) << 20;
    QString reason;
    if (!readRegularFile(path, bytes, reason, kMaxAncovaTableFileSize)) {
        // This message is already complete. Callers return it as it is and do not pass it through
        // fileMessage.
        why = withOpenReason(QStringLiteral("ERROR - Can not open file: \"%1\" !").arg(path), path, reason);
        return false;
    }
    return true;
}

// Runs a byte reader over the file, naming the file in a refusal.
template <typename Record, typename Reader>
bool readThroughBytes(const QString& path, Record& out, QString& why, Reader read)
{
    QByteArray bytes;
    if (!readFileBytes(path, bytes, why))
        return false;
    // Only a refusal by the byte reader gets the file's name put before it; a failed open has
    // returned above with its own text.
    if (read(bytes, out, why))
        return true;
    why = fileMessage(path, why);
    return false;
}

// A count in 0..limit.
bool countInRange(int n, int limit, const char* what, QString& why)
{
    // Negative counts are refused here, which the products and resizes that follow rely on.
    if (n >= 0 && n <= limit)
        return true;
    why = QStringLiteral("it declares %1 %2").arg(n).arg(QLatin1String(what));
    return false;
}

// rows x perRow values fit into what is left of the file (each needs a
// character and a separator).
bool valuesFit(const AncovaTokenReader& in, qint64 rows, qint64 perRow, QString& why)
{
    // The + 1 covers the last value, which needs no separator: "1 2 3" has 5 characters, and 5 / 2
    // + 1 = 3 values fit. Callers check the counts' ranges first, because a negative product would
    // pass. This keeps a short file with large counts from causing a huge allocation.
    if (rows * perRow <= in.remaining() / 2 + 1)
        return true;
    why = QStringLiteral("it declares %1 x %2 values, more than it can hold").arg(rows).arg(perRow);
    return false;
}

// Sizes out before reading, so after a failure it has n entries of which only the first ones come
// from the file. The caller has to check n against the remaining text beforehand.
bool readReals(AncovaTokenReader& in, QVector<float>& out, qsizetype n)
{
    out.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        double v = 0.0;
        if (!in.real(v))
            return false;
        out[i] = float(v);
    }
    return true;
}

QString quote(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Six significant digits at most: 0.1234567 becomes "0.123457" and 1234567 becomes "1.23457e+06".
// A value that is written and read back can therefore differ from the seventh digit on.
QString valueText(double v) { return QString::asprintf("%g", v); }

// A value right-aligned in width characters; one wider than that keeps a
// blank before it, or it would run into the value before and read as one.
QString fieldText(const QString& value, int width)
{
    // The comparison is strict because a value exactly as wide as the field would leave no blank:
    // "-123" in width 4 becomes " -123", five characters.
    return value.size() < width ? value.rightJustified(width) : QLatin1Char(' ') + value;
}

QString countLine(const char* key, int width, int n)
{
    return paddedKeyword(key, width) + QString::number(n) + QLatin1Char('\n');
}

bool saveText(const QString& path, const QByteArray& bytes, QString& why)
{
    if (saveBytesSafely(path, bytes, why))
        return true;
    // The reason from the save is read into the new text before why is overwritten, so it stays
    // part of the message.
    why = QStringLiteral("ERROR - Can not save file \"%1\": %2").arg(path, why);
    return false;
}

// A stream over the bytes as Latin-1 text, numbers in the C locale.
struct TextIn {
    // The reader works on the stream member, so stream has to stay declared before reader: members
    // are initialised in the order of their declaration.
    explicit TextIn(const QByteArray& bytes) : stream(bytes), reader(stream, bytes.size())
    {
        // Encoding and locale have to be set before the first word is read. Latin-1 gives each
        // byte a character, so decoding can not fail, and it matches the toLatin1 of the writers.
        stream.setEncoding(QStringConverter::Latin1);
        stream.setLocale(QLocale::c());
    }
    QTextStream stream;
    AncovaTokenReader reader;
};

} // namespace

// ---- ATD ----

bool readAtdBytes(const QByteArray& bytes, AtdTable& out, QString& why)
{
    TextIn text(bytes);
    AncovaTokenReader& in = text.reader;
    // Filled in place of out, so a refused table leaves the caller's record as it was.
    AtdTable t;
    QString first;
    int version = 0;
    if (!in.token(first) || !first.startsWith(QLatin1String("FileVersion")) || !in.integer(version) || version > 2) {
        why = QStringLiteral("it is no table data file of version 2 or less");
        return false;
    }
    int S = 0;
    if (!in.keyAndInteger(S) || !in.keyAndInteger(t.nrOfDataColumns) || !in.keyAndInteger(t.nrOfGroupingColumns) ||
        !in.keyAndInteger(t.nrOfCovariateColumns)) {
        why = kEndsEarly;
        return false;
    }
    const int D = t.nrOfDataColumns, B = t.nrOfGroupingColumns, C = t.nrOfCovariateColumns;
    // The limits come first, then the fit test, whose product needs counts in range. It counts one
    // extra row for the headers and one extra column for the subject names: 10 subjects with 3
    // data and 1 grouping column make 11 x 5 = 55 entries, for which at least 108 characters must
    // be left.
    if (!countInRange(S, kAncovaFileMaxCount, "subjects", why) || !countInRange(D, kAncovaFileMaxCount, "data columns", why) ||
        !countInRange(B, 2, "grouping columns", why) || !countInRange(C, 99, "covariate columns", why) ||
        !valuesFit(in, qint64(S) + 1, qint64(D) + B + C + 1, why))
        return false;
    QString name;
    // The header of the subject column is read and dropped, so columnHeaders starts with the first
    // data column and holds data, grouping and covariate headers in that order.
    if (!in.quoted(name)) {
        why = kEndsEarly;
        return false;
    }
    for (int c = 0; c < D + B + C; ++c) {
        if (!in.quoted(name)) {
            why = kEndsEarly;
            return false;
        }
        t.columnHeaders << name;
    }
    t.dependentData.resize(qsizetype(S) * D);
    t.groupingCells.reserve(qsizetype(S) * B);
    t.covariateCells.reserve(qsizetype(S) * C);
    for (int s = 0; s < S; ++s) {
        // Once ok is false the remaining loops of the row are skipped, and the test at its end
        // refuses the table with the subject's number counted from 1.
        bool ok = in.quoted(name);
        t.subjectNames << name;
        double v = 0.0;
        for (int c = 0; ok && c < D; ++c) {
            ok = in.real(v);
            t.dependentData[qsizetype(s) * D + c] = float(v);
        }
        int g = 0;
        for (int k = 0; ok && k < B; ++k) {
            ok = in.integer(g);
            // The cell text is rebuilt from the number, so "007" in the file becomes "7".
            t.groupingCells << QString::number(g);
        }
        for (int k = 0; ok && k < C; ++k) {
            ok = in.real(v);
            // Covariates are kept as text after a pass through float and six digits: "1.50"
            // becomes "1.5".
            t.covariateCells << valueText(float(v));
        }
        if (!ok) {
            why = QStringLiteral("the row of subject %1 ends early or holds a value that is no number").arg(s + 1);
            return false;
        }
    }
    out = std::move(t);
    return true;
}

bool readAtdFile(const QString& path, AtdTable& out, QString& why)
{
    return readThroughBytes(path, out, why, readAtdBytes);
}

// ---- ADS ----

int AdsFileRecord::dataColumns() const
{
    // The product of the level counts, so 2 x 3 levels give 6 columns. Without within factors it
    // stays 1, for the single dependent value of a subject.
    int n = 1;
    for (int f = 0; f < nrOfWithinFactors && f < 3; ++f)
        n *= int(levelNames[size_t(f)].size());
    return n;
}

QByteArray adsFileBytes(const AdsFileRecord& d)
{
    QString text = QStringLiteral("\nFileVersion:          1\n\n");
    text += countLine("NrOfWithinFactors:", 22, d.nrOfWithinFactors);
    text += countLine("NrOfBetweenFactors:", 22, d.nrOfBetweenFactors);
    text += countLine("NrOfCovariates:", 22, d.nrOfCovariates);
    text += QLatin1Char('\n');
    // Writes the words that readAdsFactor expects, in its order. The hyphen only changes the key,
    // "Level-1" or "Level1"; both are one word without a blank, and the reader skips that word
    // without looking at it.
    const auto factor = [&text](const QString& key, const QString& name, const QStringList& levels, bool hyphen) {
        text += key + quote(name) + QLatin1Char('\n');
        text += QStringLiteral("Type:                 Fixed\n");
        text += countLine("NrOfLevels:", 22, int(levels.size()));
        for (int j = 0; j < levels.size(); ++j)
            text += QStringLiteral("Level%1%2: ").arg(hyphen ? QStringLiteral("-") : QString()).arg(j + 1) +
                    quote(levels[j]) + QLatin1Char('\n');
        text += QLatin1Char('\n');
    };
    for (int f = 0; f < d.nrOfWithinFactors && f < 3; ++f)
        factor(QStringLiteral("NameOfWithinFactor%1:  ").arg(f + 1), d.withinFactorNames[size_t(f)],
               d.levelNames[size_t(f)], f == 0);
    for (int g = 0; g < d.nrOfBetweenFactors && g < 2; ++g)
        factor(g == 0 ? QStringLiteral("NameOfBetweenFactor1: ") : QStringLiteral("NameOfBetweemFactor2: "),
               d.betweenFactorNames[size_t(g)], d.groupNames[size_t(g)], true);
    // The number of lines follows nrOfCovariates and not the list. A missing name is written as an
    // empty quoted one, so the file still has as many names as it declares.
    for (int k = 0; k < d.nrOfCovariates; ++k)
        text += QStringLiteral("NameOfCovariate%1:     ").arg(k + 1) + quote(d.covariateNames.value(k)) +
                QLatin1Char('\n');
    if (d.nrOfCovariates > 0)
        text += QLatin1Char('\n');
    text += QStringLiteral("ExampleData:          No\n");
    return text.toLatin1();
}

bool writeAdsFile(const QString& path, const AdsFileRecord& d, QString& why)
{
    // Names from all factor slots are gathered, also from slots beyond the declared number of
    // factors. One that quotedNameProblem objects to stops the save before the file is touched.
    QStringList names = d.covariateNames;
    for (int f = 0; f < 3; ++f)
        names << d.withinFactorNames[size_t(f)] << d.levelNames[size_t(f)];
    for (int g = 0; g < 2; ++g)
        names << d.betweenFactorNames[size_t(g)] << d.groupNames[size_t(g)];
    why = quotedNameProblem(names);
    return why.isEmpty() && saveText(path, adsFileBytes(d), why);
}

namespace {

// A factor: key, name, "Type:", "Fixed", "NrOfLevels:", L, then L keys and names.
bool readAdsFactor(AncovaTokenReader& in, QString& name, QStringList& levels, QString& why)
{
    int L = 0;
    // Keys and the type are only skipped, so their spelling does not matter, but each has to be
    // exactly one word or the count would be read from the wrong place.
    if (!in.token() || !in.quoted(name) || !in.token() || !in.token() || !in.keyAndInteger(L)) {
        why = kEndsEarly;
        return false;
    }
    if (L < 2 || L > 99) {
        why = QStringLiteral("a factor has %1 levels; 2 to 99 are possible").arg(L);
        return false;
    }
    levels.clear();
    QString level;
    for (int j = 0; j < L; ++j) {
        if (!in.token() || !in.quoted(level)) {
            why = kEndsEarly;
            return false;
        }
        levels << level;
    }
    return true;
}

// The example-data block after "YES": subjects x (data + group + covariate)
// columns, then without within factor the conditions, weights and input.
bool readAdsExample(AncovaTokenReader& in, AdsFileRecord& d, QString& why)
{
    int S = 0;
    // The single word after the subject count is skipped; the values start right behind it.
    if (!in.keyAndInteger(S) || !in.token()) {
        why = kEndsEarly;
        return false;
    }
    // The column count comes from the level names, so the factors have to be in the record before
    // this block is read.
    const int D = d.dataColumns(), B = d.nrOfBetweenFactors, C = d.nrOfCovariates;
    if (!countInRange(S, kAncovaFileMaxCount, "subjects", why) || !valuesFit(in, S, qint64(D) + B + C, why))
        return false;
    d.exampleValues.resize(qsizetype(S) * D);
    d.exampleGroups.resize(qsizetype(S) * B);
    d.exampleCovariates.resize(qsizetype(S) * C);
    for (int s = 0; s < S; ++s)
        for (int c = 0; c < D + B + C; ++c) {
            // A row is cut by column position: with D = 2, B = 1 and C = 1, columns 0 and 1 are
            // data, 2 is the group and 3 the covariate, stored at s * 1 + 3 - 2 - 1 = s.
            double v = 0.0;
            if (!in.real(v)) {
                why = kEndsEarly;
                return false;
            }
            if (c < D)
                d.exampleValues[qsizetype(s) * D + c] = float(v);
            else if (c < D + B)
                d.exampleGroups[qsizetype(s) * B + c - D] = int(std::clamp(v, -1e9, 1e9));
            else
                d.exampleCovariates[qsizetype(s) * C + c - D - B] = float(v);
        }
    // Set only after the last row was read, so it stays at its earlier value when the rows are
    // incomplete.
    d.exampleSubjects = S;
    if (d.nrOfWithinFactors > 0)
        return true;
    int K = 0;
    if (!in.keyAndInteger(K) || !in.token()) {
        why = kEndsEarly;
        return false;
    }
    // The extra row stands for the K weights, which precede the S rows of K input values.
    if (!countInRange(K, kAncovaFileMaxCount, "conditions", why) || !valuesFit(in, qint64(S) + 1, K, why))
        return false;
    QVector<float> weights;
    if (!readReals(in, weights, K) || !readReals(in, d.exampleInput, qsizetype(S) * K)) {
        why = kEndsEarly;
        return false;
    }
    d.exampleConditions = K;
    d.exampleWeights.resize(K);
    for (int i = 0; i < K; ++i)
        d.exampleWeights[i] = int(std::clamp(weights[i], -1e9f, 1e9f));   // truncated
    return true;
}

} // namespace

bool readAdsBytes(const QByteArray& bytes, AdsFileRecord& out, QString& why)
{
    TextIn text(bytes);
    AncovaTokenReader& in = text.reader;
    AdsFileRecord d;
    int W = 0, B = 0, C = 0;
    if (!in.keyAndInteger(d.version) || !in.keyAndInteger(W) || !in.keyAndInteger(B) || !in.keyAndInteger(C)) {
        why = kEndsEarly;
        return false;
    }
    // The three limit messages have to begin with "INFO": readAdsFile looks for that prefix and
    // passes them on without the file's name.
    if (W > 3) {
        why = QStringLiteral("INFO - Up to three within factors possible at present.");
        return false;
    }
    if (B > 1) {
        why = QStringLiteral("INFO - Up to one between factors possible at present.");
        return false;
    }
    if (C > 99) {
        why = QStringLiteral("INFO - Up to 99 covariates possible at present.");
        return false;
    }
    if (W < 0 || B < 0 || C < 0) {
        why = QStringLiteral("it declares a negative number of factors or covariates");
        return false;
    }
    // Set before the factors are read, as readAdsExample and dataColumns work from these counts.
    d.nrOfWithinFactors = W, d.nrOfBetweenFactors = B, d.nrOfCovariates = C;
    for (int f = 0; f < W; ++f)
        if (!readAdsFactor(in, d.withinFactorNames[size_t(f)], d.levelNames[size_t(f)], why))
            return false;
    for (int g = 0; g < B; ++g)
        if (!readAdsFactor(in, d.betweenFactorNames[size_t(g)], d.groupNames[size_t(g)], why))
            return false;
    QString name, value;
    for (int k = 0; k < C; ++k) {
        if (!in.token() || !in.quoted(name)) {
            why = kEndsEarly;
            return false;
        }
        d.covariateNames << name;
    }
    if (!in.token() || !in.token(value)) {
        why = kEndsEarly;
        return false;
    }
    // Case does not matter, and any other word means that there is no example block.
    if (value.toUpper() == QLatin1String("YES")) {
        d.hasExampleData = true;
        QString problem;
        // A broken example block does not refuse the design. The text in exampleDataProblem is
        // then the sign that the example fields may be filled only in part, while factors and
        // covariates are complete.
        if (!readAdsExample(in, d, problem))
            d.exampleDataProblem = QStringLiteral("ERROR - The example data of the design file can not be read: %1.")
                                       .arg(problem);
    }
    out = std::move(d);
    return true;
}

bool readAdsFile(const QString& path, AdsFileRecord& out, QString& why)
{
    // Does the steps of readThroughBytes itself, because that would put the file's name before the
    // limit messages too.
    QByteArray bytes;
    if (!readFileBytes(path, bytes, why))
        return false;
    if (readAdsBytes(bytes, out, why))
        return true;
    if (!why.startsWith(QLatin1String("INFO")))   // the limits keep their own message
        why = fileMessage(path, why);
    return false;
}

// ---- CAS ----

int CasFileRecord::cells() const
{
    // Without within factors there are 0 cells, unlike AdsFileRecord::dataColumns, which gives 1
    // in that case.
    int n = nrOfWithinFactors > 0 ? 1 : 0;
    for (int f = 0; f < nrOfWithinFactors && f < 3; ++f)
        n *= nrOfLevels[size_t(f)];
    return n;
}

QByteArray casFileBytes(const CasFileRecord& c)
{
    const int W = c.nrOfWithinFactors;
    QString text = QStringLiteral("FileVersion:          1\n");
    text += countLine("NrOfConditions:", 22, int(c.conditionNames.size()));
    for (const QString& n : c.conditionNames)
        text += quote(n) + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += countLine("NrOfWithinFactors:", 22, W);
    // A single factor has the key "NrOfLevels:", several have numbered ones such as
    // "NrOfFactor2Levels:".
    if (W == 1) {
        text += countLine("NrOfLevels:", 22, c.nrOfLevels[0]);
    } else {
        // The temporary byte array behind constData lives until the end of the whole statement, so
        // the key is valid throughout the countLine call.
        for (int f = 0; f < W && f < 3; ++f)
            text += countLine(QStringLiteral("NrOfFactor%1Levels:").arg(f + 1).toLatin1().constData(), 22,
                              c.nrOfLevels[size_t(f)]);
    }
    text += QStringLiteral("Assignment:\n");
    // Each group of a numbers runs over factor 1. With two factors a line is a level of factor 2;
    // with three, a line is a level of factor 3 and holds one group per level of factor 2, set
    // apart by blanks.
    const int a = c.nrOfLevels[0], b = W >= 2 ? c.nrOfLevels[1] : 1, lines = W == 3 ? c.nrOfLevels[2] : (W == 2 ? b : 1);
    const int groups = W == 3 ? b : 1;
    for (int line = 0; line < lines; ++line) {
        for (int j = 0; j < groups; ++j) {
            if (j > 0)
                text += QStringLiteral("   ");
            for (int i = 0; i < a; ++i) {
                // Factor 1 runs fastest. For 2 x 3 x 2 levels, i = 1, j = 2 and line = 1 give 1 +
                // 2 * 2 + 6 * 1 = 11, the last of the 12 cells.
                const int cell = W == 3 ? i + a * j + a * b * line : i + a * line;
                // Conditions count from 0 in memory and from 1 in the file; readCasBytes takes the
                // 1 off again.
                text += fieldText(QString::number(c.assignment.value(cell) + 1), 3);
            }
        }
        text += QStringLiteral("\n").rightJustified(3);
    }
    return text.toLatin1();
}

bool writeCasFile(const QString& path, const CasFileRecord& c, QString& why)
{
    // The size has to match exactly, since casFileBytes would write a missing cell as condition 1
    // without notice.
    if (c.nrOfWithinFactors < 1 || c.nrOfWithinFactors > 3 || c.assignment.size() != c.cells()) {
        why = QStringLiteral("ERROR - The condition assignment does not fit the design; the file \"%1\" was not written.")
                  .arg(path);
        return false;
    }
    why = quotedNameProblem(c.conditionNames);
    return why.isEmpty() && saveText(path, casFileBytes(c), why);
}

bool readCasBytes(const QByteArray& bytes, CasFileRecord& out, QString& why)
{
    TextIn text(bytes);
    AncovaTokenReader& in = text.reader;
    CasFileRecord c;
    int N = 0;
    if (!in.keyAndInteger(c.version) || !in.keyAndInteger(N)) {
        why = kEndsEarly;
        return false;
    }
    if (!countInRange(N, kAncovaFileMaxCount, "conditions", why) || !valuesFit(in, N, 1, why))
        return false;
    QString name;
    for (int i = 0; i < N; ++i) {
        if (!in.quoted(name)) {
            why = kEndsEarly;
            return false;
        }
        c.conditionNames << name;
    }
    int W = 0;
    if (!in.keyAndInteger(W)) {
        why = kEndsEarly;
        return false;
    }
    // Checked before the loop below, which uses W to index the three entries of nrOfLevels.
    if (W < 1 || W > 3) {
        why = QStringLiteral("it declares %1 within factors").arg(W);
        return false;
    }
    c.nrOfWithinFactors = W;
    for (int f = 0; f < W; ++f) {
        int& L = c.nrOfLevels[size_t(f)];
        if (!in.keyAndInteger(L)) {
            why = kEndsEarly;
            return false;
        }
        if (L < 1 || L > 99) {
            why = QStringLiteral("a factor has %1 levels").arg(L);
            return false;
        }
    }
    if (!in.token()) {
        why = kEndsEarly;
        return false;
    }
    // Needs the factor count and all level counts in place. With 3 factors of 99 levels it is at
    // most 970299, well inside int.
    const int cells = c.cells();
    if (!valuesFit(in, cells, 1, why))
        return false;
    c.assignment.resize(cells);
    for (int i = 0; i < cells; ++i) {
        int n = 0;
        if (!in.integer(n)) {
            why = kEndsEarly;
            return false;
        }
        // Makes each stored entry a valid index into conditionNames. With N = 0 no number passes.
        // The same condition may be assigned to several cells.
        if (n < 1 || n > N) {
            why = QStringLiteral("condition number %1 names none of its %2 conditions").arg(n).arg(N);
            return false;
        }
        c.assignment[i] = n - 1;
    }
    out = std::move(c);
    return true;
}

bool readCasFile(const QString& path, CasFileRecord& out, QString& why)
{
    return readThroughBytes(path, out, why, readCasBytes);
}

// ---- DPV, GPA, COV ----

namespace {

// The layout of one kind of value file: its two count keys, the width these are padded to, the
// width of a value field, and whether values are whole numbers.
struct ValueFormat {
    const char* rowsKey;
    const char* columnsKey;
    int keyWidth;
    int field;
    bool whole;
};

ValueFormat formatOf(AncovaValueFileKind kind)
{
    switch (kind) {
    case AncovaValueFileKind::Groups:
        return {"NrOfSubjectRows:", "NrOfGroupingColumns:", 21, 4, true};
    case AncovaValueFileKind::Covariates:
        return {"NrOfSubjectRows:", "NrOfCovariateColumns:", 22, 8, false};
    case AncovaValueFileKind::Dependent:
        // Leaves the switch for the return below it, so the function returns a format on every
        // path.
        break;
    }
    return {"NrOfSubjectRows:", "NrOfDataColumns:", 17, 12, false};
}

} // namespace

QByteArray valueFileBytes(AncovaValueFileKind kind, const AncovaValueFileRecord& v)
{
    const ValueFormat f = formatOf(kind);
    QString text = countLine(f.rowsKey, f.keyWidth, v.rows) + countLine(f.columnsKey, f.keyWidth, v.columns);
    for (int s = 0; s < v.rows; ++s) {
        for (int c = 0; c < v.columns; ++c) {
            const double x = v.values.value(qsizetype(s) * v.columns + c);
            // Whole-number kinds drop the fraction, 2.9 to 2; the others go through valueText and
            // keep six digits.
            text += fieldText(f.whole ? QString::number(qint64(x)) : valueText(x), f.field);
        }
        // Pads the line break like a value, so a line ends in field - 1 blanks. Readers skip them
        // as white space.
        text += QStringLiteral("\n").rightJustified(f.field);
    }
    return text.toLatin1();
}

bool writeValueFile(const QString& path, AncovaValueFileKind kind, const AncovaValueFileRecord& v, QString& why)
{
    // The product is formed in qsizetype, so large counts do not overflow int before the
    // comparison.
    if (v.rows < 0 || v.columns < 0 || v.values.size() != qsizetype(v.rows) * v.columns) {
        why = QStringLiteral("ERROR - The values do not fit the design; the file \"%1\" was not written.").arg(path);
        return false;
    }
    return saveText(path, valueFileBytes(kind, v), why);
}

bool readValueBytes(const QByteArray& bytes, AncovaValueFileKind kind, AncovaValueFileRecord& out, QString& why)
{
    TextIn text(bytes);
    AncovaTokenReader& in = text.reader;
    AncovaValueFileRecord v;
    // Cleared first, so that a refusal before both counts are known does not leave a flag from an
    // earlier read.
    out.countsRead = false;
    if (!in.keyAndInteger(v.rows) || !in.keyAndInteger(v.columns)) {
        why = kEndsEarly;
        return false;
    }
    // The counts reach the caller even when the file is refused further on, and may then be out of
    // range. The values in out are replaced only on success.
    out.rows = v.rows, out.columns = v.columns, out.countsRead = true;
    if (!countInRange(v.rows, kAncovaFileMaxCount, "subject rows", why) ||
        !countInRange(v.columns, kAncovaFileMaxCount, "columns", why) || !valuesFit(in, v.rows, v.columns, why))
        return false;
    const bool whole = formatOf(kind).whole;
    v.values.resize(qsizetype(v.rows) * v.columns);
    for (double& x : v.values) {
        int n = 0;
        // For whole-number kinds a value such as "1.5" refuses the file instead of being rounded.
        const bool ok = whole ? in.integer(n) : in.real(x);
        if (!ok) {
            why = kEndsEarly;
            return false;
        }
        if (whole)
            x = n;
    }
    // The move below replaces the whole record, so the flag has to be set in v as well or it would
    // be lost.
    v.countsRead = true;
    out = std::move(v);
    return true;
}

bool readValueFile(const QString& path, AncovaValueFileKind kind, AncovaValueFileRecord& out, QString& why)
{
    // Binds the kind, because readThroughBytes calls its reader with bytes, record and reason
    // only.
    return readThroughBytes(path, out, why, [kind](const QByteArray& b, AncovaValueFileRecord& o, QString& w) {
        return readValueBytes(b, kind, o, w);
    });
}
