// The program's code runs every modal dialog's event loop through the one
// dialog helper: no other file calls a dialog's exec() or a chooser that runs
// its own loop. A new command that calls one directly fails here even where
// the command table's run can not reach its dialog. The counts of the helper's
// two kinds of run are printed (and recorded) for the issue notes.
#include "tests/support/source_scan.h"
#include "tests/support/test_paths.h"

#include <QFile>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Every statement of the program's own C++ sources (not tests, benchmarks,
// fuzzers or build trees) as code: a call over several lines is one.
std::vector<SourceStatement> programCode()
{
    int scanned = 0;
    std::vector<SourceStatement> out = programStatements(scanned);
    EXPECT_GT(scanned, 500);
    return out;
}

int countOf(const std::vector<SourceStatement>& lines, const QRegularExpression& re)
{
    int n = 0;
    for (const SourceStatement& l : lines) {
        auto m = re.globalMatch(l.text);
        while (m.hasNext()) {
            m.next();
            ++n;
        }
    }
    return n;
}

TEST(ModalDialogSources, EveryDialogLoopRunsThroughTheHelper)
{
    const std::vector<SourceStatement> lines = programCode();
    ASSERT_GT(lines.size(), 100000u);   // the whole program was read

    // The loops that are no dialog's: a program's own loop, the updater's wait
    // for a reply, and menus (they close on any click outside and hold nothing).
    const QRegularExpression exec(QStringLiteral("\\bexec\\s*\\("));
    const QRegularExpression notADialog(
        QStringLiteral("\\b(app|loop)\\.exec\\(\\)|[Mm]enu\\s*->\\s*exec\\s*\\(\\s*[^)\\s]"));
    // Choosers with a loop of their own: the file choosers of the feedback
    // helpers (they hold a name only) and the updater, a program of its own
    // with no documents. Input boxes and colours run through the helper.
    // The Qt box of Help holds nothing either.
    const QRegularExpression chooser(QStringLiteral(
        "\\bQ(InputDialog|ColorDialog|FileDialog|FontDialog)::get|\\bQMessageBox::(question|warning|information|critical|about)\\b"));
    const QString helper = QStringLiteral("foundation/modal_dialog_run.cpp");
    const QStringList chooserHomes{QStringLiteral("foundation/widget_feedback.cpp"), QStringLiteral("updater/")};
    int helperLoops = 0;
    for (const SourceStatement& l : lines) {
        const QString at = QStringLiteral("%1:%2: %3").arg(l.file).arg(l.line).arg(l.text.trimmed());
        if (exec.match(l.text).hasMatch() && !notADialog.match(l.text).hasMatch()) {
            if (l.file == helper)
                ++helperLoops;
            else
                ADD_FAILURE() << "a dialog's loop outside the dialog helper: " << at.toStdString();
        }
        if (chooser.match(l.text).hasMatch()) {
            bool home = false;
            for (const QString& h : chooserHomes)
                home = home || l.file.startsWith(h);
            EXPECT_TRUE(home) << "a chooser's own loop outside the feedback helpers: " << at.toStdString();
        }
    }
    EXPECT_EQ(helperLoops, 1);

    // The helper's callers, its own files aside: runs over what they hold
    // (a document, a view, a command's watch, a window; input boxes and
    // colours over their window) and runs that hold nothing.
    std::vector<SourceStatement> callers;
    for (const SourceStatement& l : lines)
        if (!l.file.startsWith(QLatin1String("foundation/modal_dialog_run."))
            && !l.file.startsWith(QLatin1String("foundation/dialog_watch.")))
            callers.push_back(l);
    const int over = countOf(callers, QRegularExpression(QStringLiteral(
                                          "\\b(runDialogOver|runInputBoxOver|runColorDialogOver)\\s*\\(")));
    const int nothing = countOf(callers, QRegularExpression(QStringLiteral("\\brunDialogHoldingNothing\\s*\\(")));
    std::cout << "modal dialog runs: " << over << " over what they hold, " << nothing << " holding nothing\n";
    ::testing::Test::RecordProperty("runsOverWhatTheyHold", over);
    ::testing::Test::RecordProperty("runsHoldingNothing", nothing);
    EXPECT_GT(over, 0);
}

// The dialog helper lives in foundation/ whole: what its headers declare is
// defined there, and its files read no header of the documents or the views
// (a view tells its watches when it lets go of its meshes).
TEST(ModalDialogSources, TheDialogHelperIsDefinedWhereItIsDeclared)
{
    int scanned = 0;
    const std::vector<SourceStatement> lines = programStatements(scanned);
    ASSERT_GT(scanned, 500);
    const QRegularExpression definition(QStringLiteral(
        "^(?:(?:void|bool|DialogRun)\\s+(?:endWatchesOf|endMeshWatchesOf|dialogLetGoOfView|runDialogOver|runModalDialog)"
        "|DialogWatch::~?DialogWatch)\\s*\\(.*\\{$"));
    int definitions = 0;
    for (const SourceStatement& l : lines)
        if (definition.match(l.text.trimmed()).hasMatch()) {
            ++definitions;
            EXPECT_TRUE(l.file.startsWith(QLatin1String("foundation/")))
                << "the dialog helper defined outside foundation: " << l.file.toStdString() << ":" << l.line;
        }
    EXPECT_GE(definitions, 7);   // the watch's constructor and destructor, its four functions, the window run

    const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                     QRegularExpression::MultilineOption);
    int includes = 0;
    for (const char* file : {"foundation/dialog_watch.h", "foundation/dialog_watch.cpp", "foundation/modal_dialog_run.h",
                             "foundation/modal_dialog_run.cpp"}) {
        QFile source(testSourceDir() + u'/' + QLatin1String(file));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << file;
        auto m = include.globalMatch(QString::fromUtf8(source.readAll()));
        while (m.hasNext()) {
            const QString header = m.next().captured(1);
            ++includes;
            EXPECT_TRUE(header.startsWith(QLatin1String("foundation/"))) << file << " reads " << header.toStdString();
        }
    }
    EXPECT_GT(includes, 3);
    // One name for the watch, whatever it watches.
    for (const SourceStatement& l : lines)
        EXPECT_FALSE(l.text.contains(QLatin1String("ViewDialogWatch"))) << l.file.toStdString() << ":" << l.line;
}

// The main window's commands (its menus, tool bars, the workspace buttons'
// menus, the plug-in and script entries, the volume tools' buttons) are
// connected only through connectCommand, which runs each inside a hold over
// the window it works on: a connect of an entry's trigger or a button's click
// in the files that wire them, or an entry made with its receiver, fails here.
TEST(ModalDialogSources, EveryCommandIsConnectedThroughTheCommandHold)
{
    const std::vector<SourceStatement> lines = programCode();
    const QRegularExpression commandFile(
        QStringLiteral("(^|/)main_window[a-z_]*\\.cpp$|^app/file_info_list_view\\.cpp$|^volumetools/volume_tools_dlg\\.cpp$"));
    const QRegularExpression rawConnect(QStringLiteral(
        "(^|[^A-Za-z_])connect\\s*\\(.*(::triggered|::clicked|::toggled|QMetaMethod::fromSignal)"));
    const QRegularExpression entryWithReceiver(QStringLiteral("addAction\\s*\\([^;]*,[^;]*,\\s*&"));
    int files = 0;
    int held = 0;
    QString lastFile;
    for (const SourceStatement& l : lines) {
        if (!commandFile.match(l.file).hasMatch())
            continue;
        if (l.file != lastFile) {
            ++files;
            lastFile = l.file;
        }
        const QString at = QStringLiteral("%1:%2: %3").arg(l.file).arg(l.line).arg(l.text.trimmed());
        EXPECT_FALSE(rawConnect.match(l.text).hasMatch()) << "a command connected past the hold: " << at.toStdString();
        EXPECT_FALSE(entryWithReceiver.match(l.text).hasMatch())
            << "an entry made with its receiver, past the hold: " << at.toStdString();
        held += countOf({l}, QRegularExpression(QStringLiteral("\\bconnectCommand\\s*\\(")));
    }
    EXPECT_GT(files, 20);   // the window's command files were read
    EXPECT_GT(held, 15);
    std::cout << "commands connected through the hold: " << held << " connections in " << files << " files\n";
}

}  // namespace
