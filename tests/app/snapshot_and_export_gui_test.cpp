// File > Save Snapshot Of Program Window... writes a picture of the program
// window in the preferred format; File > Export To Analyze Format... runs its
// dialog. Both are reached from their menu entries.
#include "app/cerebrix_zn.h"

#include "foundation/recording_feedback.h"
#include "import/dialogs/export_to_analyze_dlg.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class SnapshotAndExportTest : public MainWindowSuite
{
};

}  // namespace

TEST_F(SnapshotAndExportTest, SnapshotTakesThePreferredFormatAndItsSuffix)
{
    SKIP_WITHOUT_PYTHON();
    RecordingFeedback rec;
    window->resize(640, 480);
    const struct
    {
        const char* format;
        const char* given;
        const char* written;
    } cases[] = {
        {"PNG", "shot", "shot.png"},
        {"JPG", "view.JPG", "view.JPG"},   // the suffix compares in lower case
        {"JPG", "plot.png", "plot.png.jpg"},
        {"BMP", "frame.bmp", "frame.bmp"},
    };
    QStringList written;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        window->defaultSavePixmapFormat = QLatin1String(c.format);
        window->saveSnapshot(dir.filePath(QLatin1String(c.given)));
        written << dir.filePath(QLatin1String(c.written));
        ASSERT_TRUE(QFileInfo::exists(written.back())) << rec.lastMessageText().toStdString();
    }
    // Height, width (and channels) of every picture as an outside reader sees
    // them, one reader for all of them.
    const std::vector<std::vector<double>> shapes = referenceLines(
        QStringLiteral("import sys\nfrom skimage import io\nfor p in sys.argv[1:]:\n    print(*io.imread(p).shape)"),
        written);
    ASSERT_EQ(shapes.size(), written.size());
    const QSize size = window->frameGeometry().size();
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(written[qsizetype(i)].toStdString());
        ASSERT_GE(shapes[i].size(), 2u);
        EXPECT_EQ(shapes[i][0], size.height());
        EXPECT_EQ(shapes[i][1], size.width());
    }
}

TEST_F(SnapshotAndExportTest, MenuEntriesRunTheirCommands)
{
    RecordingFeedback rec;
    window->defaultSavePixmapFormat = QStringLiteral("PNG");
    auto* snapshot = window->findChild<QAction*>(QStringLiteral("saveSnapshotAction"));
    ASSERT_NE(snapshot, nullptr);
    ASSERT_TRUE(snapshot->isEnabled());
    // Cancelled chooser: nothing is written.
    snapshot->trigger();
    ASSERT_EQ(rec.fileDialogFolders.size(), 1);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    rec.fileAnswers = {dir.filePath("chosen")};
    snapshot->trigger();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("chosen.png")));

    auto* exportAction = window->findChild<QAction*>(QStringLiteral("exportToAnalyzeAction"));
    ASSERT_NE(exportAction, nullptr);
    ASSERT_TRUE(exportAction->isEnabled());
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        EXPECT_NE(qobject_cast<ExportToAnalyzeDlg*>(w), nullptr);
        EXPECT_EQ(w->objectName(), QStringLiteral("ExportToAnalyzeDlg"));
        qobject_cast<QDialog*>(w)->reject();
    });
    exportAction->trigger();
    EXPECT_TRUE(dialog.ran());
}
