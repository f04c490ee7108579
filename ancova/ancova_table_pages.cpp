/*
 * Turns statistics results into HTML result pages and runs the computation that belongs to a
 * design. computeTableStatistics maps the counts of within factors, between factors and covariates
 * to a design code, runs the matching compute function and, if that succeeds, passes its result to
 * one page builder. The builders append text to a single byte array in document order, so a tag
 * opened by one helper is closed by a later one, and moving a line can unbalance the markup. They
 * share constants and small row helpers but keep no state between calls. Saving is a separate
 * step: the caller hands the finished bytes to writeResultPage, and resultWindowPosition places
 * the window.
 */
#include "ancova/ancova_table_pages.h"

#include "foundation/safe_write.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// printf into bytes; the C library formats numbers with '.' here.
QByteArray cf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Table rows are short, so a stack buffer usually suffices and the text is formatted once.
    char small[512];
    va_list copy;
    // The first vsnprintf uses up the list it is given. The copy goes there so that args is still
    // unread for the second pass below.
    va_copy(copy, args);
    const int len = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    QByteArray out;
    // vsnprintf returns the full length without the terminator, even when it had to cut the text.
    // Up to 511 characters fit here; 512 already needs the other branch. A negative return, a
    // formatting error, also lands here and becomes an empty array through std::max.
    if (len < int(sizeof small)) {
        out = QByteArray(small, std::max(len, 0));
    } else {
        // One extra byte holds the terminator vsnprintf writes, and the last resize drops it
        // again. For a length of 600 the array grows to 601 and ends at 600.
        out.resize(len + 1);
        std::vsnprintf(out.data(), size_t(len) + 1, format, args);
        out.resize(len);
    }
    va_end(args);
    return out;
}

// A name as page text: Latin-1 with '&', '<' and '>' escaped.
QByteArray esc(const QString& text)
{
    QString t = text;
    // The ampersand must go first. Replaced later, it would also hit the entities made for the
    // angle brackets and turn "&lt;" into "&amp;lt;".
    t.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    t.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    t.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return t.toLatin1();
}

// Six significant digits, used for cell means: 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
// QByteArray::number ignores the locale, so the decimal sign stays a point.
QByteArray g6(double v) { return QByteArray::number(v, 'g', 6); }
// Six digits after the point, used where columns of t, p, F and slopes should line up: 0.5 gives
// "0.500000".
QByteArray fixed6(double v) { return QByteArray::number(v, 'f', 6); }

// Each kOpen needs a kClose after its rows; the builders put them around every table, even one
// whose title row is empty.
const char* const kOpen = "  <table border=\"0\" cellpadding=\"8\" cellspacing=\"1\">\n";
const char* const kClose = "  </table>\n";
const char* const kBr = "  <br />\n";
// The builders open this font, close it after a little spacing and then open kFont4 for the
// tables. The closing font tag at the end of the page belongs to kFont4, not to this one.
const char* const kFont = " <font face=\"Helvetica,Arial\" color=#000000>\n";
const char* const kFont4 = "  <font face=\"Helvetica,Arial\" color=#000000 size=\"4\">\n";
// Six columns: source, SS, df, MS, F and p. anovaRow must keep giving six cells in this order, and
// the note rows span the same six.
const char* const kAnovaHeader =
    "  <tr bgcolor=#202020><th><font color=#ffffff>Source of Variation</font></th><th><font "
    "color=#ffffff>SS</font></th><th><font color=#ffffff>df</font></th><th><font "
    "color=#ffffff>MS</font></th><th><font color=#ffffff><i>F</i></font></th><th><font "
    "color=#ffffff><i>p</i></th></font></tr>\n";

QByteArray head(const char* titleLine)
{
    // The title line is inserted as it stands, so it must be a complete title element with its
    // indentation and line end. The body element stays open for the end of the page to close.
    QByteArray h = "<html>\n <head>\n";
    h += titleLine;
    h += "  <meta name=\"generator\" content=\"Cerebrix\">\n </head>\n <body bgcolor=#ffffff>\n";
    return h;
}

QByteArray noteRow(const QString& note)
{
    // An empty note adds no row at all, so callers can append the result without testing the note
    // first.
    return note.isEmpty() ? QByteArray() : "  <tr bgcolor=#cccccc><td colspan=\"6\">" + note.toLatin1();
}

QByteArray undefinedNote(const char* what)
{
    // The text goes in unescaped, so it must be a plain constant without markup characters.
    return QByteArray("  <tr bgcolor=#cccccc><td colspan=\"6\">") + what + "</td></tr>\n";
}

const char* const kFUndefined = "F and p are undefined where the error mean square is below 0.00001.";

// Closes the font, body and html elements that kFont4 and head left open. Builders that space
// their ending differently write these closing tags themselves.
QByteArray tail() { return "  <br /><br />\n  </font>\n </body>\n</html>\n"; }

// One ANOVA row; totals print their mean square only when `totalMs` is set.
QByteArray anovaRow(const AncovaTableRow& r, bool totalMs)
{
    // Held in a local because the cf calls below take a bare pointer into it. The label is passed
    // as an argument, never as the format, so a percent sign in a factor name is printed as it is.
    const QByteArray label = esc(r.label);
    switch (r.kind) {
    case AncovaTableRow::Effect: {
        // The first four cells are the same with or without a defined F. For ss 12.5, df 2 and ms
        // 6.25 they read "12.500", "2" and " 6.250", the last padded to six characters.
        QByteArray out = cf("  <tr bgcolor=#cccccc><td align=\"right\"><b>%s</b></td><td>%6.3f</td><td>%i</td>"
                            "<td>%6.3f</td>",
                            label.constData(), r.ss, r.df, r.ms);
        // The flag decides, not the numbers: when it is set, F and p are not read. Two text cells
        // keep the row at six columns.
        if (r.undefined)
            out += "<td>undefined</td><td>undefined</td></tr>\n";
        else
            out += cf("<td>%6.3f</td><td>%8.6f</td></tr>\n", r.F, r.p);
        return out;
    }
    // Error and summary rows have no F or p, so the last two cells are blank. The two kinds differ
    // just in background colour, and bareEmptyCells chooses cells with or without a space in them.
    case AncovaTableRow::Error:
    case AncovaTableRow::Summary:
        return cf("  <tr bgcolor=%s><td align=\"right\"><b>%s</b></td><td>%6.3f</td><td>%i</td><td>%6.3f</td>%s</tr>\n",
                  r.kind == AncovaTableRow::Error ? "#cccccc" : "#aaaaaa", label.constData(), r.ss, r.df, r.ms,
                  r.bareEmptyCells ? "<td></td><td></td>" : "<td> </td><td> </td>");
    // The label is fixed to "Total" here and r.label is ignored.
    case AncovaTableRow::Total:
        // The one-way and covariance pages ask for the mean square of the total; the repeated and
        // mixed pages leave that cell blank. Both forms keep six columns.
        if (totalMs)
            return cf("  <tr bgcolor=#aaaaaa><td align=\"right\"><b>Total</b></td><td>%6.3f</td><td>%i</td><td>%6.3f</td>"
                      "<td> </td><td> </td></tr>\n",
                      r.ss, r.df, r.ms);
        return cf("  <tr bgcolor=#aaaaaa><td align=\"right\"><b>Total</b></td><td>%6.3f</td><td>%i</td><td> </td><td> "
                  "</td><td> </td></tr>\n",
                  r.ss, r.df);
    }
    // Reached just for a kind that no case covers; such a row adds nothing to the table.
    return {};
}

QByteArray anovaRows(const std::vector<AncovaTableRow>& rows, bool totalMs)
{
    QByteArray out;
    // Remembers whether any row was undefined, so the explanation appears once below the last row
    // however many effects need it. With two undefined effects out of three there is still one
    // note.
    bool undefined = false;
    for (const AncovaTableRow& r : rows) {
        out += anovaRow(r, totalMs);
        undefined = undefined || r.undefined;
    }
    if (undefined)
        out += undefinedNote(kFUndefined);
    return out;
}

QByteArray titleRow(const char* align, const QString& tableName)
{
    // Without a table name the row is left out, and the table the caller opens around it stays
    // empty.
    if (tableName.isEmpty())
        return {};
    // The array comparison looks at the text of align, where comparing the bare pointers would
    // not. A centred title spans six columns; a left one stays in a single cell.
    return cf("  <tr bgcolor=#ffffff><th align=\"%s\"%s><big>RFX Analysis for %s</big></th></tr>\n", align,
              QByteArray(align) == "center" ? " colspan=\"6\"" : "", esc(tableName).constData());
}

QByteArray factorHeader(char letter, const QString& name, bool broken)
{
    return cf("  <tr bgcolor=\"#000000\"><th><font color=\"#ffffff\"><b>Factor %c</b></font></th><th><font "
              "color=\"#ffffff\"><b>%s</b></font></th%s</tr>\n",
              letter, esc(name).constData(), broken ? "" : ">");
}

QByteArray levelRows(const QStringList& names, int count)
{
    QByteArray out;
    // The count sets the number of rows, not the list. QStringList::value gives an empty string
    // past the end, so a short list yields rows with an empty name instead of an invalid access.
    // Numbering starts at 1: index 0 is shown as "Level 1".
    for (int l = 0; l < count; ++l)
        out += cf("  <tr bgcolor=\"#cccccc\"><th>Level %i</th><th><font color=\"#000000\"><b>%s</b></font></th></tr>\n",
                  l + 1, esc(names.value(l)).constData());
    return out;
}

const char* const kSeparatorRow = "<tr><th> </th></tr>\n";

QByteArray quotedHeaderCell(const QString& text)
{
    return "<th><font color=\"#ffffff\"><b>" + esc(text) + "</b></font></th>";
}

QByteArray plainHeaderCell(const QString& text) { return "<th><font color=#ffffff><b>" + esc(text) + "</b></font></th>"; }

QByteArray cell(const QByteArray& text) { return "<td>" + text + "</td>"; }

} // namespace

QByteArray tTestPage(const AncovaTTestResult& r, const QString& tableName, const QString& note)
{
    QByteArray p = head("  <title>Single group t-Test</title>\n");
    p += kFont;
    p += "  <pre>\n</pre>\n";
    p += kBr;
    p += "  </font>\n";
    p += kFont4;
    p += kOpen;
    if (!tableName.isEmpty())
        p += cf("  <tr bgcolor=#ffffff><th align=\"center\" colspan=\"6\"><big>%s</big></th></tr>\n",
                esc(tableName).constData());
    p += "  <tr bgcolor=#ffffff><th align=\"center\" colspan=\"6\"><big>Single group t-Test</big></th></tr>\n";
    p += "  <tr bgcolor=#202020><th><font color=#ffffff>Variable</font></th><th><font color=#ffffff>Mean</font></th>"
         "<th><font color=#ffffff>df</font></th><th><font color=#ffffff>t</font></th><th><font "
         "color=#ffffff><i>p</i></th></font></tr>\n";
    p += cf("  <tr bgcolor=#cccccc><td align=\"right\"><b>%s</b></td><td>%9.6f</td><td>%i</td>", "Contrast", r.mean, r.df);
    // Values without variance leave nothing to divide by, so t and p are replaced by text and the
    // reason follows as its own row.
    if (r.undefined)
        p += "<td>undefined</td><td>undefined</td></tr>\n" +
             undefinedNote("t and p are undefined: the values have no variance.");
    else
        p += cf("<td>%9.6f</td><td>%9.6f</td></tr>\n", r.t, r.p);
    p += noteRow(note);
    p += kClose;
    p += tail();
    return p;
}

QByteArray oneWayAnovaPage(const AncovaDesign& d, const AncovaOneWayResult& r, const QString& tableName,
                           const QString& note)
{
    // The number of groups comes from the result's means, so the header cells and the mean cells
    // below agree in number even if the design's name list is shorter.
    const int k = int(r.means.size());
    QByteArray p = head("  <title>Single-Factor ANOVA</title>\n");
    p += kFont;
    p += kBr;
    p += "  </font>\n";
    p += kFont4;
    p += kOpen + titleRow("center", tableName) + kClose;
    // The chain starts with a QByteArray because two plain character pointers cannot be added. The
    // same wrapping appears wherever two line breaks follow each other.
    p += QByteArray(kBr) + kBr + kOpen + factorHeader('A', d.betweenFactorNames[0], false) +
         levelRows(d.groupNames[0], k) + kClose;
    p += QByteArray(kBr) + kBr + kOpen;
    p += cf("  <tr bgcolor=#ffffff><th align=\"center\" colspan=\"%s\"><big>Cell Means</big></th></tr>\n",
            QByteArray::number(k).constData());
    p += "  <tr bgcolor=#202020>";
    for (int j = 0; j < k; ++j)
        p += plainHeaderCell(d.groupNames[0].value(j));
    p += "</tr>\n  <tr bgcolor=#cccccc>";
    for (double m : r.means)
        p += cell(g6(m));
    p += "</tr>\n";
    p += kClose;
    p += QByteArray(kBr) + kBr + kOpen;
    p += "  <tr bgcolor=#ffffff><th align=\"center\" colspan=\"6\"><big>Single-Factor ANOVA</big></th></tr>\n";
    p += kAnovaHeader;
    // The order in the braces is the order on the page. The second argument turns on the mean
    // square of the total.
    p += anovaRows({r.treatments, r.error, r.total}, true);
    p += noteRow(note);
    p += kClose;
    p += tail();
    return p;
}

QByteArray repeatedAnovaPage(const AncovaDesign& d, const AncovaRepeatedResult& r, const QString& tableName,
                             const QString& note)
{
    // Indexed by the number of within factors less one, so W must be 1, 2 or 3.
    // computeTableStatistics calls this page just for the designs with one to three within factors
    // and no other.
    static const char* const kTitles[3] = {"Single-Factor Repeated Measures ANOVA", "Two-Factors Repeated Measures ANOVA",
                                           "Three-Factors Repeated Measures ANOVA"};
    const int W = r.W;
    // A factor the design lacks counts as one level, so the loops and the cell index below need no
    // special case. A 2 x 3 design gives a = 2, b = 3, c = 1.
    const int a = d.nrOfLevels[0], b = W > 1 ? d.nrOfLevels[1] : 1, c = W > 2 ? d.nrOfLevels[2] : 1;
    QByteArray p = head(cf("  <title>%s</title>\n", kTitles[W - 1]).constData());
    p += kFont;
    p += kBr;
    p += "  </font>\n";
    p += kFont4;
    p += kOpen + titleRow("left", tableName) + kClose;
    p += W == 3 ? QByteArray(kBr) : QByteArray(kBr) + kBr;
    p += kOpen;
    for (int f = 0; f < W; ++f) {
        // The letter follows the position of the factor: 0 is A, 1 is B, 2 is C.
        p += factorHeader(char('A' + f), d.withinFactorNames[size_t(f)], f == 1);
        p += levelRows(d.levelNames[size_t(f)], d.nrOfLevels[size_t(f)]);
        // Designs with several factors get a blank row after A and after B; factor C, the last
        // one, gets none.
        if (W > 1 && f < 2)
            p += kSeparatorRow;
    }
    p += kClose;
    p += W == 3 ? QByteArray(kBr) + "  <pre>\n</pre>\n" : QByteArray(kBr) + kBr;
    p += kOpen;
    const auto aHeader = [&] {
        QByteArray h;
        for (int i = 0; i < a; ++i)
            h += quotedHeaderCell(d.levelNames[0].value(i));
        return h;
    };
    // One table row per level of B with the means for all levels of A, at a fixed level k of C.
    // Needs a second within factor for its names, so it is not called when W is 1.
    const auto bRows = [&](int k) {
        QByteArray out;
        for (int j = 0; j < b; ++j) {
            out += "  <tr bgcolor=\"#cccccc\"><td bgcolor=\"#202020\"><font color=\"#ffffff\"><b>" +
                   esc(d.levelNames[1].value(j)) + "</b></font></td>";
            for (int i = 0; i < a; ++i)
                out += cell(g6(r.cellMeans[size_t(i + a * j + a * b * k)]));
            out += "</tr>\n";
        }
        return out;
    };
    if (W == 1) {
        // A single factor has no row labels, so the title spans a columns.
        p += cf("  <tr bgcolor=#ffffff><th align=\"center\" colspan=\"%s\"><big>Cell Means</big></th></tr>\n",
                QByteArray::number(a).constData());
        p += "  <tr bgcolor=#202020>";
        for (int i = 0; i < a; ++i)
            p += plainHeaderCell(d.levelNames[0].value(i));
        p += "</tr>\n  <tr bgcolor=#cccccc>";
        for (int i = 0; i < a; ++i)
            p += cell(g6(r.cellMeans[size_t(i)]));
        p += "</tr>\n";
    } else {
        // One column more than the levels of A, for the labels of the B rows.
        p += cf("  <tr bgcolor=\"#ffffff\"><th align=\"center\" colspan=\"%s\"><big>Cell Means</big></th></tr>\n",
                QByteArray::number(a + 1).constData());
        // Two factors need a single block, which is the slice k = 0.
        if (W == 2) {
            p += "  <tr bgcolor=\"#202020\"><th><font color=\"#ffffff\"><b>B \\ A</b></font></th>" + aHeader() + "</tr>\n";
            p += bRows(0);
        } else {
            // Three factors are shown as one block per level of C, each with its own header line
            // naming that level and a blank row after it.
            for (int k = 0; k < c; ++k) {
                p += "  <tr bgcolor=\"#202020\"><th><font color=\"#ffffff\"><b>" + esc(d.withinFactorNames[2]) + " = " +
                     esc(d.levelNames[2].value(k)) + "</b></font></th>" + aHeader() + "</tr>\n";
                p += bRows(k);
                p += "<tr>";
                for (int i = 0; i < a; ++i)
                    p += "<td> </td>";
                p += "</tr>\n";
            }
        }
    }
    p += kClose;
    // The spacing depends on the number of factors. With two, the font is closed and opened again,
    // so the one closing font tag at the end still matches.
    if (W == 1)
        p += QByteArray(kBr) + kBr;
    else if (W == 2)
        p += QByteArray("  </font>\n") + kBr + kBr + kFont4;
    else
        p += kBr;
    p += kOpen;
    p += cf("  <tr bgcolor=#ffffff><th align=\"center\" colspan=\"6\"><big>%s</big></th></tr>\n", kTitles[W - 1]);
    p += kAnovaHeader;
    p += anovaRows(r.rows, false);
    p += noteRow(note);
    p += kClose;
    p += W == 2 ? QByteArray("  </font>\n </body>\n</html>\n")
                : QByteArray("  </font>\n  <br /><br />\n </body>\n</html>\n");
    return p;
}

QByteArray mixedAnovaPage(const AncovaDesign& d, const AncovaRepeatedResult& r, const QString& tableName,
                          const QString& note)
{
    const int W = r.W, g = r.groups;
    // a * b is the number of cells per group. With one within factor b is 1, and the same index
    // and loops serve both designs.
    const int a = d.nrOfLevels[0], b = W > 1 ? d.nrOfLevels[1] : 1;
    QByteArray p = head(W == 1 ? "  <title>Two-Factor ANOVA With Repeated Measures On Factor A</title>\n"
                               : "  <title>Three-Factor ANOVA With Repeated Measures On Factors A and B</title>\n");
    p += kFont;
    p += QByteArray(kBr) + kBr;
    p += "  </font>\n";
    p += kFont4;
    p += kOpen + titleRow("left", tableName) + kClose;
    p += QByteArray(kBr) + kBr + kOpen;
    for (int f = 0; f < W; ++f) {
        p += factorHeader(char('A' + f), d.withinFactorNames[size_t(f)], false);
        p += levelRows(d.levelNames[size_t(f)], d.nrOfLevels[size_t(f)]);
        p += kSeparatorRow;
    }
    // The between factor takes the letter after the last within factor: B with one within factor,
    // C with two. The corner cell of the means table uses the same letters.
    p += factorHeader(char('A' + W), d.betweenFactorNames[0], true);
    p += levelRows(d.groupNames[0], g);
    p += kSeparatorRow;
    p += kClose;
    p += QByteArray(kBr) + kBr + kOpen;
    p += cf("  <tr bgcolor=\"#ffffff\"><th align=\"center\" colspan=\"%s\"><big>Cell Means</big></th></tr>\n",
            QByteArray::number(a * b + 1).constData());
    p += W == 1 ? "  <tr bgcolor=\"#202020\"><th><font color=\"#ffffff\"><b>B \\ A</b></font></th>"
                : "  <tr bgcolor=\"#202020\"><th><font color=\"#ffffff\"><b>C \\ A x B</b></font></th>";
    // B is the outer loop and A the inner one, so the headers follow the order of the stored
    // means. For a 2 x 2 design they read A1 x B1, A2 x B1, A1 x B2, A2 x B2. Swapping the loops
    // would put the means under the wrong names.
    for (int j = 0; j < b; ++j)
        for (int i = 0; i < a; ++i)
            p += W == 1 ? quotedHeaderCell(d.levelNames[0].value(i))
                        : quotedHeaderCell(d.levelNames[0].value(i) + QStringLiteral(" x ") + d.levelNames[1].value(j));
    p += "</tr>\n";
    for (int k = 0; k < g; ++k) {
        p += "  <tr bgcolor=\"#cccccc\"><td bgcolor=\"#202020\"><font color=\"#ffffff\"><b>" +
             esc(d.groupNames[0].value(k)) + "</b></font></td>";
        // Means are stored group after group, a * b to each. With a = 2 and b = 3, group index 1
        // and column 4 read element 6 + 4 = 10, which is level 1 of A and level 3 of B.
        for (int c = 0; c < a * b; ++c)
            p += cell(g6(r.cellMeans[size_t(k * a * b + c)]));
        p += "</tr>\n";
    }
    p += kClose;
    p += QByteArray("  </font>\n") + kBr + kBr + kFont4 + kOpen;
    p += W == 1 ? "  <tr bgcolor=#ffffff><th align=\"center\" colspan=\"6\"><big>Two-Factor ANOVA with Repeated "
                  "Measures on Factor A</big></th></tr>\n"
                : "  <tr bgcolor=#ffffff><th align=\"center\" colspan=\"6\"><big>Three-Factor ANOVA with Repeated "
                  "Measures on Factors A and B</big></th></tr>\n";
    p += kAnovaHeader;
    p += anovaRows(r.rows, false);
    p += noteRow(note);
    p += kClose;
    p += "  </font>\n </body>\n</html>\n";
    return p;
}

QByteArray ancovaPage(const AncovaDesign& d, const AncovaCovarianceResult& r, const QString& tableName,
                      const QString& note, const QString& pictureName, QSize pictureSize)
{
    const int G = r.G, C = r.C;
    QByteArray p = head("  <title>Single-Factor ANCOVA</title>\n");
    p += kFont;
    p += kBr;
    p += "  </font>\n";
    p += kFont4;
    p += kOpen + titleRow("center", tableName) + kClose;
    // Ends with an opened table, so each use must be followed by rows and a kClose.
    const QByteArray next = QByteArray(kBr) + kBr + kOpen;
    p += next + factorHeader('A', d.betweenFactorNames[0], false) + levelRows(d.groupNames[0], G) + kClose;
    // Both means tables share this header. Its blank first cell stands above the row labels, which
    // is why their titles span G + 1 columns.
    const auto groupHeader = [&] {
        QByteArray h = "  <tr bgcolor=#202020><th><font color=#ffffff> </font></th>";
        for (int k = 0; k < G; ++k)
            h += plainHeaderCell(d.groupNames[0].value(k));
        return h + "</tr>\n";
    };
    p += next;
    p += cf("  <tr bgcolor=#ffffff><th align=\"center\" colspan=\"%s\"><big>Cell Means - Dependent "
            "Variable</big></th></tr>\n",
            QByteArray::number(G + 1).constData());
    p += groupHeader();
    p += "  <tr bgcolor=#cccccc><td>Before adjustment</td>";
    for (double m : r.means)
        p += cell(g6(m));
    p += "</tr>\n  <tr bgcolor=#cccccc><td>After adjustment</td>";
    for (double m : r.adjustedMeans)
        p += cell(g6(m));
    p += "</tr>\n";
    p += kClose;
    p += next;
    p += cf("  <tr bgcolor=#ffffff><th align=\"center\" colspan=\"%s\"><big>Cell Means - Covariates</big></th></tr>\n",
            QByteArray::number(G + 1).constData());
    p += groupHeader();
    for (int c = 0; c < C; ++c) {
        p += "  <tr bgcolor=#cccccc>" + cell(esc(d.covariateNames.value(c)));
        // The outer index is the covariate and the inner one the group, so each covariate fills
        // one row.
        for (int k = 0; k < G; ++k)
            p += cell(g6(r.covariateMeans[size_t(c)][size_t(k)]));
        p += "</tr>\n";
    }
    p += kClose;
    p += next;
    p += "  <tr bgcolor=#ffffff><th align=\"center\" colspan=\"6\"><big>Single-Factor ANCOVA</big></th></tr>\n";
    p += kAnovaHeader;
    p += anovaRows({r.treatments, r.error, r.total}, true);
    p += noteRow(note);
    p += kClose;
    const QByteArray tHeader = "<th><font color=#ffffff><b>t</b></font></th><th><font color=#ffffff><b>p</b></font></th>";
    p += next;
    p += "  <tr bgcolor=#ffffff><th align=\"center\" colspan=3><big>Pairwise Comparisons</big></th></tr>\n";
    p += "  <tr bgcolor=#202020><th><font color=#ffffff> </font></th>" + tHeader + "</tr>\n";
    // The group numbers in a pair count from 1 and the name list from 0, hence the subtraction:
    // the pair 1 and 3 reads names 0 and 2.
    for (const auto& pr : r.pairs)
        p += "  <tr bgcolor=#cccccc><td><b>" + esc(d.groupNames[0].value(pr.i - 1)) + "</b> vs <b>" +
             esc(d.groupNames[0].value(pr.j - 1)) + "</b></td>" + cell(fixed6(pr.t)) + cell(fixed6(pr.p)) + "</tr>\n";
    p += kClose;
    const QByteArray covHeader = "<th><font color=#ffffff><b>Covariate</b></font></th>";
    p += next;
    p += "  <tr bgcolor=#ffffff><th align=\"center\" colspan=4><big>Contribution of covariate(s)</big></th></tr>\n";
    p += "  <tr bgcolor=#202020>" + covHeader + "<th><font color=#ffffff><b>Coefficient</b></font></th>" + tHeader +
         "</tr>\n";
    for (int c = 0; c < C; ++c) {
        const auto& cv = r.covariates[size_t(c)];
        p += "  <tr bgcolor=#cccccc>" + cell(esc(d.covariateNames.value(c))) + cell(fixed6(cv.coefficient)) +
             cell(fixed6(cv.t)) + cell(fixed6(cv.p)) + "</tr>\n";
    }
    p += kClose;
    // Where the result says the slopes cannot be tested, FS and pS are not shown as numbers. Both
    // texts are made here because the two table forms below use them.
    const QByteArray fS = r.slopesTestable ? fixed6(r.FS) : QByteArray("not testable");
    const QByteArray pS = r.slopesTestable ? fixed6(r.pS) : QByteArray("not testable");
    p += next;
    // With several covariates just F and p are shown. A single covariate also gets its slope in
    // each group and the mean slope.
    if (C > 1) {
        p += cf("  <tr bgcolor=#ffffff><th align=\"center\" colspan=%i><big>Test for Homogeneous Regression "
                "Planes</big></th></tr>\n",
                2);
        p += "  <tr bgcolor=#202020><th><font color=#ffffff><b>F</b></font></th><th><font color=#ffffff><b>p</b></font></th></tr>\n";
        p += "  <tr bgcolor=#cccccc>" + cell(fS) + cell(pS) + "</tr>\n";
    } else {
        p += cf("  <tr bgcolor=#ffffff><th align=\"center\" colspan=%i><big>Test for Homogeneous Group Regression "
                "Slopes</big></th></tr>\n",
                G + 4);
        p += "  <tr bgcolor=#202020>" + covHeader;
        for (int k = 0; k < G; ++k)
            p += "<th><font color=#ffffff><b>Slope " + esc(d.groupNames[0].value(k)) + "</b></font></th>";
        p += "<th><font color=#ffffff><b>Mean Slope</b></font></th><th><font color=#ffffff><b>F</b></font></th><th><font "
             "color=#ffffff><b>p</b></font></th></tr>\n";
        p += "  <tr bgcolor=#cccccc>" + cell(esc(d.covariateNames.value(0)));
        for (double s : r.groupSlopes)
            p += cell(fixed6(s));
        p += cell(fixed6(r.meanSlope)) + cell(fS) + cell(pS) + "</tr>\n";
    }
    p += kClose;
    p += "  <br /><br />\n";
    // The picture is shown for a single covariate and a given name. Its source is relative, so the
    // picture must lie in the same folder as the page.
    if (C == 1 && !pictureName.isEmpty())
        p += cf("<p align=\"left\"><img border=\"0\" src=\"./%s\" width=\"%i\" height=\"%i\" alt=\"\"></p>",
                esc(pictureName).constData(), pictureSize.width(), pictureSize.height());
    p += "  </font>\n </body>\n</html>\n";
    return p;
}

QByteArray correlationPage(const AncovaDesign& d, const AncovaCorrelationResult& r, const QString& tableName,
                           const QString& note)
{
    const int n = d.nrOfSubjects, C = d.nrOfCovariates;
    QByteArray p = head("  <title>Correlation between Subject's Effect and Covariate Values</title>\n");
    p += " <font face=\"Helvetica,Arial\" color=#000000 size=\"4\">\n  <pre>\n</pre>\n";
    if (!tableName.isEmpty())
        p += kOpen + cf("  <tr bgcolor=#ffffff><th align=\"center\"><big>%s</big></th></tr>\n", esc(tableName).constData()) +
             kClose;
    p += QByteArray(kBr) + "  </font>\n  <font face=\"Helvetica,Arial\" color=#000000 size=\"3\">\n";
    p += kOpen;
    p += cf("  <tr bgcolor=#ffffff><th align=\"center\" colspan=\"%i\"><big>Data</big></th></tr>\n", C + 1);
    p += "  <tr bgcolor=\"#000000\"><th><font color=\"#ffffff\"><b>Dependent Variable</b></font></th>";
    for (int c = 0; c < C; ++c)
        p += "<th><font color=\"#ffffff\"><b>" + esc(d.covariateNames.value(c)) + "</b></font></th>";
    p += "</tr>\n";
    // One row per subject, so the dependent data must hold at least n values and the covariates n
    // * C.
    for (int s = 0; s < n; ++s) {
        p += cf("  <tr bgcolor=\"#cccccc\"><th><font color=\"#000000\"><b>%9.6f</b></font></th>",
                double(d.dependentDataMatrix[s]));
        for (int c = 0; c < C; ++c)
            p += cf("<th><font color=\"#000000\"><b>%6.3f</b></font></th>", double(d.covariatesMatrix[qsizetype(s) * C + c]));
        p += "</tr>\n";
    }
    p += kClose;
    p += "  <br /><br />\n";
    p += kOpen;
    p += "  <tr bgcolor=#ffffff><th align=\"center\" colspan=\"6\"><big>Correlation between Subject's Effect and "
         "Covariate Values</big></th></tr>\n";
    p += "  <tr bgcolor=#202020><th><font color=#ffffff>Covariate</font></th><th><font color=#ffffff>df</font></th><th><font "
         "color=#ffffff>r</font></th><th><font color=#ffffff><i>p</i></th></font></tr>\n";
    // All covariates share one df, while r and p have an entry for each.
    for (int c = 0; c < C; ++c)
        p += cf("  <tr bgcolor=#cccccc><td align=\"right\"><b>%s</b></td><td>%i</td><td>%9.6f</td><td>%9.6f</td></tr>\n",
                esc(d.covariateNames.value(c)).constData(), r.df, r.r[size_t(c)], r.p[size_t(c)]);
    p += noteRow(note);
    p += kClose;
    p += "  <br /><br />\n  </font>\n </body>\n</html>\n";
    return p;
}

QString ancovaReportFileName(const QString& tableName)
{
    if (tableName.isEmpty())
        return QStringLiteral("ANCOVA.html");
    QString name = tableName;
    // Colons vanish instead of becoming underscores, so this must come before the loop. "My:Table
    // 1.x" becomes "MyTable 1.x" here and "ANCOVA_MyTable_1_x.html" in the end.
    name.remove(QLatin1Char(':'));
    for (QChar& ch : name) {
        const char16_t u = ch.unicode();
        // Just ASCII letters, digits, underscore and hyphen are kept. Path separators, dots and
        // accented letters turn into underscores, so the result is a single file name without
        // folders.
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
                          u == '-';
        if (!keep)
            ch = QLatin1Char('_');
    }
    return QStringLiteral("ANCOVA_") + name + QStringLiteral(".html");
}

QPoint resultWindowPosition(QPoint dialogOrigin, const QRect& screen, int resultWindowCount)
{
    const int w = screen.width(), h = screen.height();
    // Placed 200 pixels to the left of the dialog, but not less than 50 from the left edge: a
    // dialog at 300 gives 100, one at 120 gives 50.
    int x = dialogOrigin.x() - 200;
    if (x < 51)
        x = 50;
    // The upper limit is applied after the lower one, so on a very narrow screen it wins and the
    // value can drop below 50, even below zero.
    if (x > w - 50)
        x = w - 50;
    // Each window already open moves the next one down by 50: none gives 50, three give 200. On a
    // screen 600 high the value stops at 550.
    int y = 50 + 50 * resultWindowCount;
    if (y > h - 50)
        y = h - 50;
    // Catches what the upper limits can leave on a tiny screen: a width of 40 gives x = -10, which
    // becomes 0.
    return QPoint(x < 1 ? 0 : x, y < 1 ? 0 : y);
}

bool writeResultPage(const QString& folder, const QString& fileName, const QByteArray& page, QString& path,
                     QString& message)
{
    // The parts are joined without a separator, so folder must already end with one. path is set
    // before the attempt and holds the intended name after a failure too.
    path = folder + fileName;
    QString why;
    // The detailed reason in why is dropped; the caller gets one fixed message.
    if (!saveBytesSafely(path, page, why)) {
        message = QStringLiteral("ERROR: Can not save HTML table file - Write protection ?");
        return false;
    }
    return true;
}

AncovaTableRun computeTableStatistics(const AncovaDesign& d, const QString& tableName)
{
    AncovaTableRun run;
    const int W = d.nrOfWithinFactors, B = d.nrOfBetweenFactors, C = d.nrOfCovariates;
    // One computation and its page; no page unless it computed.
    const auto serve = [&](auto result, auto compute, auto page, const QString& fileName, QSize size) {
        // File name and window size are set before computing, so they are filled in even when the
        // computation fails. The result argument is an empty object that just fixes the type for
        // the compute function to fill.
        run.fileName = fileName;
        run.windowSize = size;
        // Must run before the page is built: the page functions read run.note through their
        // captures, and it is filled here. On failure run.page stays as it was and run.message is
        // there for the reason.
        run.computed = compute(d, result, run.note, run.message);
        if (run.computed)
            run.page = page(result);
    };
    const QSize large(680, 600);
    switch (designCodeFor(W, B, C)) {
    case kAncovaOneWithin:
    case kAncovaTwoWithin:
    case kAncovaThreeWithin:
        serve(AncovaRepeatedResult(), computeTableRepeatedAnova,
              [&](const AncovaRepeatedResult& r) { return repeatedAnovaPage(d, r, tableName, run.note); },
              QStringLiteral("ANCOVA.html"), large);
        break;
    case kAncovaOneWithinOneBetween:
    case kAncovaTwoWithinOneBetween:
        serve(AncovaRepeatedResult(), computeTableMixedAnova,
              [&](const AncovaRepeatedResult& r) { return mixedAnovaPage(d, r, tableName, run.note); },
              W == 1 ? QStringLiteral("ANCOVA.html") : QStringLiteral("ANCOVA_2W1B.html"), large);
        break;
    case kAncovaCovariatesOnly:
        serve(AncovaCorrelationResult(), computeTableCorrelations,
              [&](const AncovaCorrelationResult& r) { return correlationPage(d, r, tableName, run.note); },
              QStringLiteral("COVARIATES.html"), QSize(550, 600));
        break;
    case kAncovaNoFactor:
        serve(AncovaTTestResult(), computeTableTTest,
              [&](const AncovaTTestResult& r) { return tTestPage(r, tableName, run.note); },
              QStringLiteral("SingleGroupTTest.html"), QSize(520, 300));
        break;
    case kAncovaOneBetween:
        serve(AncovaOneWayResult(), computeTableOneWayAnova,
              [&](const AncovaOneWayResult& r) { return oneWayAnovaPage(d, r, tableName, run.note); },
              QStringLiteral("ANOVA.html"), large);
        break;
    case kAncovaRegression:
        serve(AncovaCovarianceResult(), computeTableAncova,
              [&](const AncovaCovarianceResult& r) {
                  // The result is kept in the run as well as being rendered, so the caller can use
                  // it after this function returns.
                  run.ancova = r;
                  if (r.noVarianceExplained)
                      run.warning = QStringLiteral("WARNING: overdetermined matrix or no variance in data vector !");
                  // Scatter curves are made for one covariate only, the same condition under which
                  // ancovaPage shows a picture.
                  if (C == 1)
                      run.curves = ancovaScatterCurves(d, r);
                  return ancovaPage(d, r, tableName, run.note);
              },
              ancovaReportFileName(tableName), large);
        break;
    default:
        // No computation runs for other designs, and the message states the three counts. For two
        // between factors and nothing else it reads 0 within, 2 between factors, 0 covariates.
        run.message = QStringLiteral("No table statistics are computed for this design (%1 within, %2 between "
                                     "factors, %3 covariates).")
                          .arg(W)
                          .arg(B)
                          .arg(C);
    }
    return run;
}
