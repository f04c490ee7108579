// The simple time-course plot offscreen: PRT fixtures (with and without a
// version line, by bare name), a damaged PRT that keeps the protocol held,
// bands and curve pixels, Quit followed by painting, and the closing signal.
#include "document/document_globals.h"
#include "foundation/recording_feedback.h"
#include "foundation/safe_write.h"
#include "plots/render_area.h"
#include "plots/simple_time_course_plot_dlg.h"
#include "plots/time_course_plot_math.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Protocol texts for the tests below, which write them to a temporary folder, load them into the
// dialog and then inspect its public fields, its canvas image and the recorded messages. This
// first one is the complete version 2 form, whose intervals and colours the drawing test samples.
// A successful load replaces the protocol held by the dialog, while a failed one must leave it
// alone. The last test follows the dialog through Quit, reopening and closing.
const char* kVersion2 =
    "FileVersion: 2\n\nResolutionOfTime: Volumes\n\nExperiment: Faces and houses\n\n"
    "BackgroundColor: 0 0 0\nTextColor: 255 255 255\nTimeCourseColor: 255 255 30\nTimeCourseThick: 2\n"
    "ReferenceFuncColor: 30 200 30\nReferenceFuncThick: 2\n\nNrOfConditions: 2\n\n"
    "Rest\n1\n1 10\nColor: 80 80 80\n\nTask\n1\n11 20\nColor: 0 200 0\n";
// Has no version or resolution line. Its one condition holds two intervals, 1 to 4 and 8 to 9.
const char* kVersion1 =
    "Experiment: Old\nBackgroundColor: 0 0 0\nTextColor: 255 255 255\nTimeCourseColor: 255 255 30\n"
    "TimeCourseThick: 2\nReferenceFuncColor: 30 200 30\nReferenceFuncThick: 2\nNrOfConditions: 1\n"
    "Only\n2\n1 4\n8 9\nColor: 1 2 3\n";
// Announces five conditions but supplies one, so reading fails after the header has been accepted.
const char* kBadCount =
    "FileVersion: 2\nResolutionOfTime: Volumes\nExperiment: Bad\nBackgroundColor: 0 0 0\nTextColor: 255 255 255\n"
    "TimeCourseColor: 255 255 30\nTimeCourseThick: 2\nReferenceFuncColor: 30 200 30\nReferenceFuncThick: 2\n"
    "NrOfConditions: 5\nOne\n1\n1 2\nColor: 1 1 1\n";

class SimplePlot : public ::testing::Test {
protected:
    // Document state is global, so each test starts by resetting it.
    void SetUp() override { resetDocumentGlobals(); }
    // Writes the text into the test's own folder and returns the full path. A failed write is
    // reported but does not stop the test.
    QString write(const QString& name, const char* text)
    {
        QString why;
        EXPECT_TRUE(saveBytesSafely(dir.filePath(name), text, why));
        return dir.filePath(name);
    }
    QTemporaryDir dir;
    // Collects the messages that would otherwise go to the user, so the tests can count and
    // compare them.
    RecordingFeedback rec;
};

TEST_F(SimplePlot, ReadsProtocolsWithAndWithoutVersionAndByBareName)
{
    SimpleTimeCoursePlotDlg w;
    EXPECT_EQ(w.objectName(), QStringLiteral("SimpleTimeCoursePlotDlg"));
    EXPECT_FALSE(w.UseProtocolOp->isChecked());
    ASSERT_TRUE(w.loadStimulationProtocol(write("v2.prt", kVersion2)));
    EXPECT_EQ(w.nrOfConditions, 2);
    EXPECT_EQ(w.protocolVersion, 2);
    // The word Volumes in the file is stored as 1.
    EXPECT_EQ(w.resolutionOfTime, 1);
    EXPECT_EQ(w.experimentName, QStringLiteral("Faces and houses"));
    // A successful load also switches the protocol display on, which was off in the new dialog.
    EXPECT_TRUE(w.UseProtocolOp->isChecked());
    EXPECT_EQ(w.conditions[1].name, QStringLiteral("Task"));

    write("v1.prt", kVersion1);
    const QString previous = QDir::currentPath();
    // The given folder does not exist, so the load can only succeed by looking up the bare name in
    // the current directory.
    QDir::setCurrent(dir.path());
    const bool bare = w.loadStimulationProtocol("/no/such/folder/v1.prt");
    // The current directory belongs to the whole process; it is restored before the assertion,
    // which may leave the test early.
    QDir::setCurrent(previous);
    ASSERT_TRUE(bare);
    EXPECT_EQ(w.protocolVersion, 1);
    EXPECT_EQ(w.nrOfConditions, 1);
    // The interval ends of 1 to 4 and 8 to 9, in file order.
    EXPECT_EQ(w.conditions[0].to, (std::vector<int>{4, 9}));

    // Drops earlier messages so that the count below belongs to the damaged file alone.
    rec.messages.clear();
    EXPECT_FALSE(w.loadStimulationProtocol(write("bad.prt", kBadCount)));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(w.nrOfConditions, 1);   // the protocol held stays
    EXPECT_EQ(w.experimentName, QStringLiteral("Old"));
    EXPECT_FALSE(w.loadStimulationProtocol(dir.filePath("missing.prt")));
    EXPECT_EQ(rec.messages.back().text,
              QStringLiteral("ERROR: Unable to open protocol file \"%1\" for reading!").arg(dir.filePath("missing.prt")));
}

TEST_F(SimplePlot, DrawsBandsTicksAndCurve)
{
    SimpleTimeCoursePlotDlg w;
    // A fixed canvas size makes the geometry computed below match the drawn image.
    w.canvas->setFixedSize(565, 145);
    w.setNrOfTimePoints(1, 100);
    // A step from 0 to 40 at volume 50 gives long flat stretches at the lowest and highest value,
    // which are easy to sample.
    for (int t = 0; t < 100; ++t)
        w.setTCValue(0, t, t < 50 ? 0.0f : 40.0f);
    ASSERT_TRUE(w.loadStimulationProtocol(write("v2.prt", kVersion2)));
    w.drawTimeCourse(false);
    const QImage& img = w.canvas->pixmap;
    // The same inputs as the canvas: its width and height and the number of time points.
    const SimpleTimeCourseGeometry g = simpleTimeCourseGeometry(565, 145, 100);
    // Halfway between the top and bottom of the plot area, away from the curve's two flat levels,
    // so that only the band is seen.
    const int mid = (g.t + 145 - g.b) / 2;
    // Volume 15 lies inside the Task interval 11 to 20; adding 0.5 before the cast rounds to the
    // nearest column.
    const int inTask = g.x0 + static_cast<int>(15 * g.xStep + 0.5f);
    EXPECT_EQ(img.pixelColor(inTask, mid), QColor(0, 200, 0));
    EXPECT_EQ(img.pixelColor(g.x0 + static_cast<int>(5 * g.xStep + 0.5f), mid), QColor(80, 80, 80));
    // Volume 30 has the minimum and sits on the bottom line, volume 70 the maximum on the top
    // line. The colour is the TimeCourseColor of the protocol.
    EXPECT_EQ(img.pixelColor(g.x0 + static_cast<int>(30 * g.xStep + 0.5f), 145 - g.b), QColor(255, 255, 30));
    EXPECT_EQ(img.pixelColor(g.x0 + static_cast<int>(70 * g.xStep + 0.5f), g.t), QColor(255, 255, 30));
    // Without the protocol: grey-blue lines every ten volumes.
    w.UseProtocolOp->setChecked(false);
    w.drawTimeCourse(false);
    EXPECT_EQ(w.canvas->pixmap.pixelColor(g.x0 + static_cast<int>(10 * g.xStep + 0.5f), mid), QColor(150, 150, 180));
}

TEST_F(SimplePlot, QuitEmptiesValuesAndSizesSoPaintingStaysSafe)
{
    // On the heap, because closing the dialog deletes it. The guarded pointer turns null when that
    // happens.
    auto* w = new SimpleTimeCoursePlotDlg;
    QPointer<SimpleTimeCoursePlotDlg> guard(w);
    QSignalSpy destroyed(w, &SimpleTimeCoursePlotDlg::TimeCoursePlotDestroyed);
    w->setNrOfTimePoints(1, 50);
    w->show();
    // Quit hides the dialog and empties its data, but the object lives on and is used further
    // below.
    w->QuitBtn->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->nrOfTimePoints, 0);
    EXPECT_TRUE(w->tcValues.empty());
    w->setTCValue(0, 10, 3.0f);   // ignored, nothing to write into
    w->drawTimeCourse(false);
    // Reading outside the emptied range gives 0 instead of touching memory.
    EXPECT_EQ(w->getTCValue(0, 10), 0.0f);
    w->show();
    w->close();
    // Deferred deletion waits for an event loop, which this test does not run, so the pending
    // event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    // One signal in total over Quit, reopening and closing.
    EXPECT_EQ(destroyed.count(), 1);
}

}  // namespace
