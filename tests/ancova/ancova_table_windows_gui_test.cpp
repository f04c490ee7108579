// Compute on the table: the ANCOVA page, its scatter plot and PNG in the
// current folder, cascading result windows, and a design without a computation.

#include "ancova/ancova_table_windows.h"
#include "app/html_infos_dlg.h"
#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// 12 subjects in two groups with one covariate.
AncovaDesign twelveSubjects()
{
    AncovaDesign d;
    d.nrOfSubjects = 12;
    d.nrOfBetweenFactors = 1;
    d.nrOfGroups[0] = 2;
    d.betweenFactorNames[0] = QStringLiteral("Group");
    d.groupNames[0] = {QStringLiteral("Patients"), QStringLiteral("Controls")};
    d.nrOfCovariates = 1;
    d.covariateNames = {QStringLiteral("Age")};
    // The remainders give ages from 20 to 26 and a spread that neither group nor age explains,
    // without random numbers. Subject s = 1 is in group 2 with age 25 and the value 1000 + 0.5 +
    // 0.5 + 0.75 = 1001.75.
    for (int s = 0; s < 12; ++s) {
        d.groupingMatrix.push_back(1 + s % 2);
        d.covariatesMatrix.push_back(float(20 + (s * 5) % 7));
        d.dependentDataMatrix.push_back(float(1000.0 + 0.5 * (s % 2) + 0.1 * ((s * 5) % 7) + 0.25 * ((s * 3) % 4)));
    }
    return d;
}

// Switches the current folder for the length of a scope. The old path is read by the member's
// initializer, which runs before the constructor body changes the folder.
struct CurrentFolder {
    QString old = QDir::currentPath();
    explicit CurrentFolder(const QString& path) { QDir::setCurrent(path); }
    ~CurrentFolder() { QDir::setCurrent(old); }
};

} // namespace

// Presses compute twice on the same data and follows the page, the plot and the picture file.
TEST(AncovaTableWindows, AncovaPageScatterPlotAndPicture)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    // Declared after the temporary folder and so destroyed before it: the process has left the
    // folder by the time it is deleted, also when an assertion ends the test early.
    CurrentFolder here(dir.path());
    int count = 0;
    QString note = QStringLiteral("old note");
    const AncovaTableWindows first =
        computeANCOVAForTableData(twelveSubjects(), QStringLiteral("Area: left 1"), nullptr, count, note);
    ASSERT_NE(first.result, nullptr);
    ASSERT_NE(first.scatterPlot, nullptr);
    EXPECT_EQ(first.scatterPlot->windowTitle(), QStringLiteral("Scatterplot"));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(note.startsWith(QStringLiteral("Scheffe critical distance between means")));
    const QString folder = QDir(dir.path()).canonicalPath() + QLatin1Char('/');
    // Both sides are made canonical because the temporary path may contain a symbolic link. The
    // title's colon and spaces turn into single underscores in the file name.
    EXPECT_EQ(QDir(first.pagePath).canonicalPath(), folder + QStringLiteral("ANCOVA_Area_left_1.html"));
    EXPECT_EQ(first.result->windowTitle(), first.pagePath);
    EXPECT_EQ(first.result->size(), QSize(680, 600));
    QFile page(first.pagePath);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    // The link is relative, so the page finds its picture as long as both lie in the same folder.
    EXPECT_TRUE(html.contains("<img border=\"0\" src=\"./ANCOVA_Area_left_1.png\""));
    ASSERT_TRUE(QFile::exists(first.picturePath));

    // The picture: its size as the page says, the two groups in red and green.
    if (missingPythonFor({"PIL"}).empty()) {
        // Without PIL just this block is left out and the rest of the test still runs. Only pixels
        // of exactly pure red or green count, so blended edge pixels do not.
        const auto ref = referenceNumbers(QStringLiteral("import sys\n"
                                                         "from PIL import Image\n"
                                                         "im = Image.open(sys.argv[1]).convert('RGB')\n"
                                                         "px = list(im.getdata())\n"
                                                         "print(im.size[0], im.size[1], px.count((255, 0, 0)), "
                                                         "px.count((0, 255, 0)))\n"),
                                          {first.picturePath});
        ASSERT_EQ(ref.size(), 4u);
        EXPECT_TRUE(html.contains(QStringLiteral("width=\"%1\" height=\"%2\"").arg(ref[0]).arg(ref[1]).toLatin1()));
        EXPECT_GT(ref[2], 0.0);
        EXPECT_GT(ref[3], 0.0);
    }

    // A second press: a second window 50 pixels lower.
    const AncovaTableWindows second =
        computeANCOVAForTableData(twelveSubjects(), QStringLiteral("Area: left 1"), nullptr, count, note);
    ASSERT_NE(second.result, nullptr);
    // The first window must still exist here, as its position is compared; the windows are deleted
    // afterwards.
    EXPECT_EQ(second.result->pos().y() - first.result->pos().y(), 50);
    EXPECT_EQ(count, 2);
    delete first.result;
    delete second.result;
    delete first.scatterPlot;
    delete second.scatterPlot;
}

// The group factor is replaced by a within factor while the covariate stays, a combination that
// has no computation.
TEST(AncovaTableWindows, WithinFactorWithCovariateGivesAMessage)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    CurrentFolder here(dir.path());
    AncovaDesign d = twelveSubjects();
    d.nrOfBetweenFactors = 0;
    d.nrOfWithinFactors = 1;
    d.nrOfLevels = {2, 1, 1};
    int count = 0;
    QString note;
    const AncovaTableWindows shown = computeANCOVAForTableData(d, QString(), nullptr, count, note);
    EXPECT_EQ(shown.result, nullptr);
    // A refused design opens no window, so the counter that is raised per window stays at 0.
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("No table statistics")));
    // The folder starts out empty, so a file found here could only come from the refused call.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}
