// Result pages of the table statistics: the layout of one golden page per
// computation on a small table (pages in data/table_pages, their decimal
// values masked; CXZN_WRITE_TABLE_PAGES=1 rewrites them for review), every
// statistic on the page from statsmodels and scipy, escaped names, report
// names, window placement and the dispatch of every design.

#include "ancova/ancova_table_pages.h"
#include "tests/ancova/ancova_test_support.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Makes a design whose numbers depend only on the arguments, so pages and references can be
// repeated. Each subject's group number, counted from 1, is added to its values to set the groups
// apart. Subject index 1 in group 2 gets 10 + 2 + ((7 + 6) % 5) * 0.25 + 2 = 14.75 in cell 2.
AncovaDesign smallDesign(int W, std::array<int, 3> levels, int n, std::vector<int> groups, int C)
{
    AncovaDesign d;
    d.nrOfWithinFactors = W;
    d.nrOfLevels = levels;
    d.nrOfSubjects = n;
    d.withinFactorNames = {QStringLiteral("Time"), QStringLiteral("Side"), QStringLiteral("Task")};
    // Starts at 1 so that a design without within factors still has one value per subject. Only
    // the first W level counts are multiplied: {3, 2, 1} with W = 2 gives 6 cells, named from a1
    // to a3 and b1 to b2.
    int cells = 1;
    for (int f = 0; f < W; ++f) {
        cells *= levels[size_t(f)];
        for (int l = 0; l < levels[size_t(f)]; ++l)
            d.levelNames[size_t(f)] << QStringLiteral("%1%2").arg(QChar('a' + f)).arg(l + 1);
    }
    // An empty list means no between factor, and the group count then stays at its default.
    if (!groups.empty()) {
        d.nrOfBetweenFactors = 1;
        // The highest number is taken as the count, so groups have to be numbered from 1 without
        // gaps; {1, 3} would make three groups, one of them empty.
        d.nrOfGroups[0] = *std::max_element(groups.begin(), groups.end());
        d.betweenFactorNames[0] = QStringLiteral("Group");
        for (int g = 0; g < d.nrOfGroups[0]; ++g)
            d.groupNames[0] << QStringLiteral("G%1").arg(g + 1);
        d.groupingMatrix = QVector<int>(groups.begin(), groups.end());
    }
    // Small values with quarters, exact in float.
    for (int s = 0; s < n; ++s)
        for (int c = 0; c < cells; ++c)
            d.dependentDataMatrix.push_back(float(10 + c + ((s * 7 + c * 3) % 5) * 0.25 +
                                                  (groups.empty() ? 0 : groups[size_t(s)])));
    d.nrOfCovariates = C;
    for (int c = 0; c < C; ++c)
        d.covariateNames << QStringLiteral("Age%1").arg(c + 1);
    // Stored subject by subject, like the dependent values. The results run from 20 to 23 in steps
    // of a half, which float holds exactly: subject index 3 and covariate index 1 give 20 + (16 %
    // 7) * 0.5 = 21.
    for (int s = 0; s < n; ++s)
        for (int c = 0; c < C; ++c)
            d.covariatesMatrix.push_back(float(20 + ((s * 5 + c) % 7) * 0.5));
    return d;
}

// The page with every decimal value replaced by "#": what the golden page
// checks is the layout, the numbers come from the references.
std::string layoutOf(const QByteArray& page)
{
    // Whole numbers do not match, so degrees of freedom and counts are still compared. Blanks
    // before a number stay too: " 4.000" becomes " #" but "14.000" becomes "#", so a value that
    // gains a digit can change the layout.
    static const QRegularExpression decimal(QStringLiteral("-?\\d+\\.\\d+(e[-+]\\d+)?|-?nan|-?inf"));
    return QString::fromLatin1(page).replace(decimal, QStringLiteral("#")).toStdString();
}

// The function returns void because the ASSERT macros need that; a failed one leaves only this
// function, and the calling test goes on.
void expectGolden(const QByteArray& page, const QString& name)
{
    const QString path = QDir(testDataPath(QStringLiteral("table_pages"))).filePath(name);
    // With the variable set, the page is written and nothing is compared, so such a run says
    // nothing about the layout. A second run without it does the check.
    if (qEnvironmentVariableIsSet("CXZN_WRITE_TABLE_PAGES")) {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(page);
        return;
    }
    QFile golden(path);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << name.toStdString();
    // The golden file keeps its real numbers and is masked only here, in the same way as the new
    // page.
    EXPECT_EQ(layoutOf(page), layoutOf(golden.readAll())) << name.toStdString();
}

} // namespace

TEST(AncovaTablePages, EveryComputationWritesItsGoldenPage)
{
    // Four subjects in each group, not strictly alternating, so code that derives the group from
    // the subject's index instead of the grouping matrix gives other sums.
    const std::vector<int> g44{1, 2, 1, 2, 2, 1, 2, 1};
    struct Case {
        const char* page;
        AncovaDesign design;
        const char* fileName;
        QSize size;
        const char* kind;   // of the reference script
    };
    // The order counts: the references are matched by index, and the picture check at the end of
    // the test takes entry 7, ancova1.html. A case inserted before that one shifts it.
    const Case cases[] = {
        {"ttest.html", smallDesign(0, {1, 1, 1}, 5, {}, 0), "SingleGroupTTest.html", QSize(520, 300), "t"},
        {"oneway.html", smallDesign(0, {1, 1, 1}, 8, g44, 0), "ANOVA.html", QSize(680, 600), "oneway"},
        {"rm1.html", smallDesign(1, {3, 1, 1}, 4, {}, 0), "ANCOVA.html", QSize(680, 600), "rm"},
        {"rm2.html", smallDesign(2, {3, 2, 1}, 4, {}, 0), "ANCOVA.html", QSize(680, 600), "rm"},
        {"rm3.html", smallDesign(3, {2, 2, 2}, 3, {}, 0), "ANCOVA.html", QSize(680, 600), "rm"},
        {"mixed1.html", smallDesign(1, {2, 1, 1}, 8, g44, 0), "ANCOVA.html", QSize(680, 600), "mixed"},
        {"mixed2.html", smallDesign(2, {2, 2, 1}, 8, g44, 0), "ANCOVA_2W1B.html", QSize(680, 600), "mixed"},
        {"ancova1.html", smallDesign(0, {1, 1, 1}, 12, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}, 1), "ANCOVA_Area_left_1.html",
         QSize(680, 600), "ancova"},
        {"ancova2.html", smallDesign(0, {1, 1, 1}, 12, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}, 2),
         "ANCOVA_Area_left_1.html", QSize(680, 600), "ancova"},
        {"correlation.html", smallDesign(0, {1, 1, 1}, 6, {}, 2), "COVARIATES.html", QSize(550, 600), "corr"},
    };
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "pandas", "statsmodels");
    QTemporaryDir dir;
    std::vector<std::pair<QString, AncovaDesign>> designs;
    // Filled in the order of the cases, which is what makes refs[c] the reference for cases[c].
    for (const Case& k : cases)
        designs.push_back({QString::fromLatin1(k.kind), k.design});
    const auto refs = tableReferences(designs, dir);
    for (size_t c = 0; c < std::size(cases); ++c) {
        const Case& k = cases[c];
        SCOPED_TRACE(k.page);
        // Every case gets the same table name, but only the two ANCOVA cases with covariates
        // expect it in the file name; the others have a fixed one.
        const AncovaTableRun run = computeTableStatistics(k.design, QStringLiteral("Area: left 1"));
        ASSERT_TRUE(run.computed) << run.message.toStdString();
        EXPECT_EQ(run.fileName, QString::fromLatin1(k.fileName));
        EXPECT_EQ(run.windowSize, k.size);
        expectGolden(run.page, QString::fromLatin1(k.page));
        // Every statistic the page shows, as the page prints it, from the reference.
        const QString kind = QString::fromLatin1(k.kind);
        const std::vector<std::vector<double>>& ref = refs[c];
        ASSERT_FALSE(ref.empty());
        // Pairs a print format with a reference value. The format includes the td tags and the
        // padding, so a match has to fill a whole cell and cannot be a piece of a longer number.
        std::vector<std::pair<const char*, double>> shown;
        auto all = [&](const char* format, const std::vector<double>& values) {
            for (double v : values)
                shown.emplace_back(format, v);
        };
        if (kind == "t") {
            all("<td>%9.6f</td>", ref[0]);   // mean, t, p
        } else if (kind == "oneway") {
            all("<td>%6.3f</td>", {ref[0][0], ref[0][1], ref[0][2]});   // SS of groups and error, F
            all("<td>%8.6f</td>", {ref[0][3]});
        } else if (kind == "rm") {
            all("<td>%6.3f</td>", ref[0]);   // effect SS
            all("<td>%6.3f</td>", ref[1]);   // F
            all("<td>%8.6f</td>", ref[2]);   // p
            all("<td>%6.3f</td>", ref[3]);   // error SS
        } else if (kind == "mixed") {
            all("<td>%6.3f</td>", ref[0]);   // every stratum's SS
            // This row alternates F and p, so it is taken in steps of two; the bound i + 1 keeps a
            // lone last entry from being read as a pair.
            for (size_t i = 0; i + 1 < ref[1].size(); i += 2) {
                all("<td>%6.3f</td>", {ref[1][i]});
                all("<td>%8.6f</td>", {ref[1][i + 1]});
            }
        } else if (kind == "ancova") {
            all("<td>%6.3f</td>", {ref[0][0], ref[0][1], ref[0][2]});   // groups SS, error SS, F
            all("<td>%8.6f</td>", {ref[0][3]});
            // The indices follow the reference row, where entry 4 is not looked for on the page; F
            // and p of the slopes are entries 5 and 6.
            all("<td>%.6f</td>", {ref[0][5], ref[0][6]});                // homogeneous slopes F and p
            all("<td>%.6f</td>", ref[2]);                                // pairwise t
            all("<td>%.6f</td>", ref[3]);                                // pairwise p
            all("<td>%.6f</td>", ref[4]);                                // covariate coefficients, t, p
        } else if (kind == "corr") {
            all("<td>%9.6f</td>", ref[0]);   // r
            all("<td>%9.6f</td>", ref[1]);   // p
        }
        ASSERT_FALSE(shown.empty());
        for (const auto& [format, value] : shown) {
            // A reference that is nan or infinite would be printed as a word and searched for as
            // such, so it ends the test instead.
            ASSERT_TRUE(std::isfinite(value));
            // A value on a rounding tie of the printed digits, or a zero, may
            // print either way from single-precision sums.
            const double e = 1e-9 * std::max(1.0, std::fabs(value));
            // The margin is relative for large values and never below 1e-9. For 0.0625 under %6.3f
            // the shifted values print as 0.062 and 0.063, the two sides of the tie, and either is
            // accepted.
            bool found = false;
            QByteArray text;
            for (double v : {value, value - e, value + e, std::fabs(value) < e ? 0.0 : value, -0.0}) {
                // -0.0 == 0.0 is true, so this covers both signs of zero: they are tried only when
                // the reference itself is below the margin. The negative one is needed since it
                // prints as -0.000.
                if (v == -0.0 && std::fabs(value) >= e)
                    continue;
                text = QString::asprintf(format, v).toLatin1();
                found = found || run.page.contains(text);
            }
            EXPECT_TRUE(found) << QString::asprintf(format, value).toStdString() << " (" << value << ") not on the page";
        }
    }
    // The ANCOVA page with its picture paragraph.
    const AncovaDesign d = cases[7].design;
    const AncovaTableRun run = computeTableStatistics(d, QString());
    EXPECT_EQ(run.fileName, QStringLiteral("ANCOVA.html"));
    ASSERT_EQ(run.curves.size(), 6u);
    // The page is built again from the finished result, this time with a picture name and size.
    // The run's own page above was compared without this step.
    const QByteArray page = ancovaPage(d, run.ancova, QString(), run.note, QStringLiteral("ANCOVA.png"), QSize(400, 300));
    EXPECT_TRUE(page.contains("  <br /><br />\n<p align=\"left\"><img border=\"0\" src=\"./ANCOVA.png\" width=\"400\" "
                              "height=\"300\" alt=\"\"></p>  </font>\n </body>\n</html>\n"));
}

// The names hold characters that HTML reads as markup. They reach the page from three places: the
// table name, the group names and the factor name.
TEST(AncovaTablePages, NamesAreEscapedAndReportNamesAreSafe)
{
    AncovaDesign d = smallDesign(0, {1, 1, 1}, 8, {1, 2, 1, 2, 2, 1, 2, 1}, 0);
    d.groupNames[0][0] = QStringLiteral("<b>&");
    d.betweenFactorNames[0] = QStringLiteral("x<y");
    const AncovaTableRun run = computeTableStatistics(d, QStringLiteral("R&D <1>"));
    ASSERT_TRUE(run.computed);
    EXPECT_TRUE(run.page.contains("RFX Analysis for R&amp;D &lt;1&gt;"));
    // The ampersand has to be escaped before the angle brackets. Done last, it would turn &lt;
    // into &amp;lt; and this text would not be found.
    EXPECT_TRUE(run.page.contains("<b>&lt;b&gt;&amp;</b>"));
    EXPECT_TRUE(run.page.contains("<b>x&lt;y</b>"));
    EXPECT_FALSE(run.page.contains("<b>&</b>"));

    // In "Area: left 1" the colon and the blank together give one underscore, while each of the
    // six characters of "../../" gives its own, after the one that follows ANCOVA. Hyphens and
    // underscores stay.
    const struct { const char* table; const char* file; } names[] = {
        {"", "ANCOVA.html"},
        {"Area: left 1", "ANCOVA_Area_left_1.html"},
        {"../../etc/x", "ANCOVA_______etc_x.html"},
        {"a/b\\c", "ANCOVA_a_b_c.html"},
        {"V1-left_2", "ANCOVA_V1-left_2.html"},
    };
    for (const auto& n : names)
        EXPECT_EQ(ancovaReportFileName(QString::fromUtf8(n.table)), QString::fromLatin1(n.file)) << n.table;
}

TEST(AncovaTablePages, UndefinedStatisticsReadUndefinedWithANote)
{
    AncovaDesign oneWay = smallDesign(0, {1, 1, 1}, 4, {1, 1, 2, 2}, 0);
    // Both groups are constant, so the error sum of squares is 0 and F would divide by it. The
    // treatments remain defined: the means 1 and 3 lie 1 away from the overall mean 2, which gives
    // 4 * 1 = 4 with one degree of freedom.
    oneWay.dependentDataMatrix = {1.0f, 1.0f, 3.0f, 3.0f};
    const AncovaTableRun anova = computeTableStatistics(oneWay, QString());
    ASSERT_TRUE(anova.computed);
    EXPECT_TRUE(anova.page.contains("<b>Treatments</b></td><td> 4.000</td><td>1</td><td> 4.000</td>"
                                    "<td>undefined</td><td>undefined</td></tr>\n"));
    EXPECT_TRUE(anova.page.contains("<td> </td><td> </td></tr>\n  <tr bgcolor=#cccccc><td colspan=\"6\">F and p are "
                                    "undefined where the error mean square is below 0.00001.</td></tr>\n"));
    AncovaDesign t = smallDesign(0, {1, 1, 1}, 3, {}, 0);
    // 1000.1 has no exact float, so sums over it can leave a tiny variance instead of zero. The
    // page must still call t and p undefined and not print a huge t.
    t.dependentDataMatrix = {1000.1f, 1000.1f, 1000.1f};
    const AncovaTableRun tt = computeTableStatistics(t, QString());
    ASSERT_TRUE(tt.computed);
    EXPECT_TRUE(tt.page.contains("<td>2</td><td>undefined</td><td>undefined</td></tr>\n"));
    EXPECT_TRUE(tt.page.contains("t and p are undefined: the values have no variance."));
    // The t test starts from an empty note: no Scheffe row of an earlier page.
    EXPECT_FALSE(tt.page.contains("Scheffe"));
}

TEST(AncovaTablePages, ResultWindowsCascadeWithinTheScreen)
{
    const QRect screen(0, 0, 1200, 800);
    // The expected points follow x = origin - 200, held between 50 and width - 50, and y = 50 + 50
    // * count, at most height - 50. For count 20 that is 1050, cut to 750; origin 1500 gives 1300,
    // cut to 1150.
    const struct { QPoint origin; int count; QPoint at; } cases[] = {
        {{600, 300}, 0, {400, 50}},     // 200 left of the dialog, 50 from the top
        {{600, 300}, 1, {400, 100}},    // the second window 50 lower
        {{600, 300}, 20, {400, 750}},   // stops 50 above the bottom
        {{100, 300}, 0, {50, 50}},      // never left of 50
        {{1500, 300}, 0, {1150, 50}},   // never right of w - 50
    };
    for (const auto& k : cases)
        EXPECT_EQ(resultWindowPosition(k.origin, screen, k.count), k.at) << k.origin.x() << " " << k.count;
    // A screen smaller than the margins: nothing negative.
    EXPECT_EQ(resultWindowPosition({10, 10}, QRect(0, 0, 40, 40), 3), QPoint(0, 0));
}

TEST(AncovaTablePages, AnUnwritableFolderGivesTheWriteProtectionMessage)
{
    QTemporaryDir dir;
    // The expected path is folder and file name simply joined, so the folder carries its closing
    // slash.
    const QString folder = dir.path() + QLatin1Char('/');
    QString path, message;
    ASSERT_TRUE(writeResultPage(folder, QStringLiteral("ANOVA.html"), "page", path, message));
    EXPECT_EQ(path, folder + QStringLiteral("ANOVA.html"));
    EXPECT_TRUE(message.isEmpty());
    // A "folder" that is a file cannot take a page, whoever runs the test.
    EXPECT_FALSE(writeResultPage(folder + QStringLiteral("ANOVA.html/"), QStringLiteral("ANOVA.html"), "new", path,
                                 message));
    EXPECT_EQ(message, QStringLiteral("ERROR: Can not save HTML table file - Write protection ?"));
    // The failed call used the page file itself as its folder, so this also shows that the attempt
    // neither replaced nor emptied it.
    QFile old(folder + QStringLiteral("ANOVA.html"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("page"));   // the earlier page is untouched
}

TEST(AncovaTablePages, DesignsWithoutAComputationGiveAMessage)
{
    // One within factor with a covariate, three within factors with a between factor, and two
    // between factors: counts for which no computation exists.
    const struct { int W, B, C; } unserved[] = {{1, 0, 1}, {3, 1, 0}, {0, 2, 0}};
    for (const auto& k : unserved) {
        AncovaDesign d = smallDesign(k.W, {2, 2, 2}, 6, {}, k.C);
        // Set by hand because smallDesign() makes at most one between factor, and here none. No
        // grouping matrix goes with it, so the refusal has to come from the counts alone.
        d.nrOfBetweenFactors = k.B;
        const AncovaTableRun run = computeTableStatistics(d, QString());
        EXPECT_FALSE(run.computed);
        EXPECT_FALSE(run.message.isEmpty()) << k.W << k.B << k.C;
    }
    // Too small a table: silent.
    const AncovaTableRun small = computeTableStatistics(smallDesign(1, {2, 1, 1}, 1, {}, 0), QString());
    // A single subject is not an unsupported design: the run is not computed either, but the empty
    // message tells the caller that there is nothing to report.
    EXPECT_FALSE(small.computed);
    EXPECT_TRUE(small.message.isEmpty());
}
