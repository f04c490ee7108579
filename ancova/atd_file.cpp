/*
 * Builds the text form of an ANCOVA table: the design is first flattened into lists of names,
 * numbers and cell texts, then checked, then laid out as padded columns and saved. The lists are
 * flat, subject after subject, so their sizes must equal the subject count times the column
 * counts. That agreement is tested before a field is written, and the layout code indexes without
 * further tests because of it.
 */
#include "ancova/atd_file.h"

#include "ancova/ancova_dialog_model.h"
#include "foundation/safe_write.h"

#include <algorithm>

namespace {

// Pads on the right, counting Latin-1 bytes. A text longer than the width is kept whole and gets
// no blank after it, so the next field has to bring its own.
void appendLeft(QByteArray& out, const QString& text, int width)
{
    const QByteArray t = text.toLatin1();
    out += t;
    if (t.size() < width)
        out += QByteArray(width - t.size(), ' ');
}

// Pads on the left: "12" in 5 becomes three blanks and "12". A text that fills or exceeds the
// width gets one blank in front, unless the output already ends in a blank or line end or the text
// starts with a blank.
void appendRight(QByteArray& out, const QString& text, int width)
{
    const QByteArray t = text.toLatin1();
    if (t.size() < width)
        out += QByteArray(width - t.size(), ' ');
    else if (!out.isEmpty() && out.back() != ' ' && out.back() != '\n' && !t.startsWith(' '))
        out += ' ';   // a value wider than its column stays a field of its own
    out += t;
}

// An empty cell would be written as blanks only and the fields after it would move one place to
// the left.
QString cellOrZero(const QString& text) { return text.isEmpty() ? QStringLiteral("0") : text; }

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

}  // namespace

AtdTable atdTableFromDesign(const AncovaDesign& d)
{
    AtdTable t;
    const AncovaTableLayout layout = tableLayoutFor(d);
    // Negative counts become 0 here and below, so the loops do not run and the indexes stay valid.
    const int S = std::max(0, d.nrOfSubjects);
    t.nrOfDataColumns = getNrOfDataColumns(d);
    t.nrOfGroupingColumns = std::max(0, d.nrOfBetweenFactors);
    t.nrOfCovariateColumns = std::max(0, d.nrOfCovariates);
    t.subjectNames = tableSubjectNames(d);
    // The first full header belongs to the subject column, whose title atdFileBytes writes itself.
    t.columnHeaders = layout.fullHeaders.mid(1);
    // Copied unfilled: a matrix of the wrong size is left for checkAtdTable to refuse, whereas
    // missing group and covariate values become empty cells below.
    t.dependentData = d.dependentDataMatrix;
    const int B = t.nrOfGroupingColumns, C = t.nrOfCovariateColumns;
    for (int s = 0; s < S; ++s) {
        for (int g = 0; g < B; ++g) {
            // Row-major index: with B = 2, subject 3 and factor 1 (both from 0) read entry 7.
            const qsizetype i = qsizetype(s) * B + g;
            t.groupingCells << (i < d.groupingMatrix.size() ? QString::number(d.groupingMatrix[i]) : QString());
        }
        for (int c = 0; c < C; ++c) {
            const qsizetype i = qsizetype(s) * C + c;
            t.covariateCells << (i < d.covariatesMatrix.size() ? tableValueText(double(d.covariatesMatrix[i]))
                                                               : QString());
        }
    }
    return t;
}

QString quotedNameProblem(const QStringList& names)
{
    for (const QString& n : names)
        if (n.contains(QLatin1Char('"')))
            return QStringLiteral("ERROR - The name \"%1\" holds a double quote, which the file can not keep.\n\n"
                                  "Please rename it and save again.")
                .arg(n);
    return QString();
}

// The negative counts go first, since the products below could otherwise agree by chance. On
// success the reason is cleared, not left as it was.
bool checkAtdTable(const AtdTable& t, QString& why)
{
    const qsizetype S = t.subjectNames.size();
    const int D = t.nrOfDataColumns, B = t.nrOfGroupingColumns, C = t.nrOfCovariateColumns;
    if (D < 0 || B < 0 || C < 0) {
        why = QStringLiteral("The ANCOVA table has a negative column count.");
        return false;
    }
    // The sum is taken in qsizetype, so large int counts do not overflow.
    if (t.columnHeaders.size() != qsizetype(D) + B + C) {
        why = QStringLiteral("The ANCOVA table has %1 column headers for %2 columns.")
                  .arg(t.columnHeaders.size())
                  .arg(qsizetype(D) + B + C);
        return false;
    }
    if (t.dependentData.size() != S * D || t.groupingCells.size() != S * B || t.covariateCells.size() != S * C) {
        why = QStringLiteral("The ANCOVA table's values do not fit its %1 subjects.").arg(S);
        return false;
    }
    // Names are written in quotes: one holding a quote would shift every later field.
    why = quotedNameProblem(t.columnHeaders + t.subjectNames);
    return why.isEmpty();
}

// Checks the table itself because it can be called directly; the reason is dropped here, so
// writeAtdFile asks for it first.
QByteArray atdFileBytes(const AtdTable& t)
{
    QString why;
    if (!checkAtdTable(t, why))
        return {};
    const int S = int(t.subjectNames.size());
    const int D = t.nrOfDataColumns, B = t.nrOfGroupingColumns, C = t.nrOfCovariateColumns;
    qsizetype longest = 0;
    for (const QString& name : t.subjectNames)
        longest = std::max(longest, name.toLatin1().size());
    // Two quotes and at least one blank: a longest name of 10 bytes gives 13, of which 12 are the
    // quoted name.
    const int nameWidth = int(longest) + 3;

    QByteArray out;
    out.reserve(256 + qsizetype(S + 1) * (nameWidth + 12 * (D + C + 1) + 5 * B + 1));
    out += "FileVersion:          2\n\n";
    out += "NrOfSubjectRows:      " + QByteArray::number(S) + '\n';
    out += "NrOfDataColumns:      " + QByteArray::number(D) + '\n';
    out += "NrOfGroupingColumns:  " + QByteArray::number(B) + '\n';
    out += "NrOfCovariateColumns: " + QByteArray::number(C) + "\n\n";
    appendLeft(out, quoted(QStringLiteral("Subjects")), nameWidth);
    // The blank is part of the 12: a name of 9 characters fills the column exactly, and a longer
    // one still stays apart from the field before it.
    for (const QString& header : t.columnHeaders)
        appendRight(out, QLatin1Char(' ') + quoted(header), 12);
    out += '\n';
    for (int s = 0; s < S; ++s) {
        appendLeft(out, quoted(t.subjectNames[s]), nameWidth);
        for (int c = 0; c < D; ++c)
            appendRight(out, tableValueText(double(t.dependentData[qsizetype(s) * D + c])), 12);
        for (int g = 0; g < B; ++g)
            appendRight(out, cellOrZero(t.groupingCells[qsizetype(s) * B + g]), 5);
        for (int c = 0; c < C; ++c)
            appendRight(out, cellOrZero(t.covariateCells[qsizetype(s) * C + c]), 12);
        out += QByteArray(11, ' ') + '\n';
    }
    return out;
}

// A refused table returns before the save, so the file at the path is not touched.
bool writeAtdFile(const QString& path, const AtdTable& table, QString& why)
{
    if (!checkAtdTable(table, why))
        return false;
    return saveBytesSafely(path, atdFileBytes(table), why);
}
