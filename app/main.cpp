// Program start: the application object, the program's and the user's
// folders, the updater swap, then the main window and the event loop.
#include "app/cerebrix_zn.h"
#include "app/cerebrix_zn_application.h"
#include "app/document_window.h"
#include "app/end_signals.h"
#include "app/program_hooks.h"
#include "app/program_version.h"
#include "app/shell_globals.h"
#include "app/startup.h"
#include "foundation/feedback.h"
#include "foundation/widget_feedback.h"
#include "platform/platform.h"
#include "plots/plot2d_curve_sink.h"
#include "pluginhost/plugin_install.h"
#include "pluginhost/plugin_probe.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/script_engine_stack.h"
#include "scripting/script_runtime.h"
#include "scripting/script_state.h"
#include "updater/install_journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSplashScreen>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Set in the start that follows an undo, so that it never starts again itself.
constexpr char kStartedAfterUndo[] = "CXZN_STARTED_AFTER_UNDO";

bool sameFileAs(const QString& path, const struct stat& before)
{
    struct stat now {};
    return ::stat(QFile::encodeName(path).constData(), &now) == 0 && now.st_dev == before.st_dev &&
           now.st_ino == before.st_ino;
}

void tellAtStart(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    startUpWarning(text);
}

// An update cut off between two of its swaps is undone first, before anything
// of the program is loaded. When the undo put another program file in place,
// this process runs the update's (now unlinked) image: the start begins again
// from the program on disk, with the same arguments.
void recoverCutUpdate(const std::vector<std::string>& arguments, bool startedAfterUndo)
{
    const QString self = QCoreApplication::applicationFilePath();
    struct stat running {};
    const bool known = ::stat(QFile::encodeName(self).constData(), &running) == 0;
    const CutInstallRecovery cut = recoverCutInstall(PathToCerebrix, {PathToPlugins, PathToScripts});
    if (cut.incomplete()) {
        tellAtStart(cutInstallMessage(cut));
        return;
    }
    if (!cut.undone || (known && sameFileAs(self, running)))
        return;
    if (!startedAfterUndo) {
        std::fprintf(stderr, "An update that was cut off has been undone; Cerebrix ZN starts again from \"%s\".\n",
                     qPrintable(self));
        std::fflush(stderr);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::setenv(kStartedAfterUndo, "1", 1);
        ::execv(QFile::encodeName(self).constData(), argv.data());
        ::unsetenv(kStartedAfterUndo);
    }
    tellAtStart(QStringLiteral("An update that was cut off has been undone, but this session still runs the "
                               "program of the update: Cerebrix ZN must be restarted before anything else is done."));
}

void checkUpdateAutoUpdater()
{
    // On a failed rename the old updater stays and "_UPD" waits for the next start.
    QString why;
    if (swapUpdatedUpdater(PathToCerebrix, &why) == UpdaterSwap::NotRunnable)
        startUpWarning(QStringLiteral("The updated update program could not be run (%1). The previous update "
                                      "program is kept.")
                           .arg(why));
}

}  // namespace

int main(int argc, char* argv[])
{
    // Under an address-space limit, a malloc arena for each thread (64 MiB
    // reserved apiece) would take the room the script engine and the data
    // need, more of it the more threads happen to start: two arenas serve all.
    if (rlimit limit{}; ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        ::mallopt(M_ARENA_MAX, 2);
    // Read when a script engine is made: before any is, and before any thread starts.
    setScriptEngineStackSize();
    // As given: the application object takes its own options out of argv.
    const std::vector<std::string> arguments(argv, argv + argc);
    const bool startedAfterUndo = std::getenv(kStartedAfterUndo) != nullptr;
    ::unsetenv(kStartedAfterUndo);   // not handed on to the programs this one starts
    // Started to test-load a plug-in library: nothing of the program starts.
    if (const int probed = runPluginProbeIfAsked(argc, argv); probed >= 0)
        return probed;
    // Answered before any window system is needed: the updater checks an installed program with it.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Cerebrix ZN %s (build %d)\n", CXZN_VERSION, kProgramBuildNumber);
        return 0;
    }
    CerebrixZnApplication app(argc, argv);
    pCXZNApp = &app;
    QCoreApplication::setApplicationVersion(QStringLiteral(CXZN_VERSION));
    WidgetFeedback feedback;
    feedback.setLogToStandardOutput(true);
    Plot2DCurveSink curveSink;   // live plots of computations open as curve plot windows

    PathToCerebrix = platform::applicationFolder();
    const ExtensionFolders folders = makeExtensionFolders(platform::homeFolder(), PathToCerebrix);
    PathToScripts = folders.scripts;
    PathToPlugins = folders.plugins;
    // Nobody may be there to close a box: the start's warnings wait until the
    // script engine knows whether a start-up function runs.
    deferStartUpWarnings();
    recoverCutUpdate(arguments, startedAfterUndo);
    installBundledPlugins(QDir(PathToCerebrix).filePath(QStringLiteral("Plugins")), PathToPlugins);

    app.createSplashScreenStartUp();
    installProgramServices();
    systemBigEndian = false;
    MachineEndianType = 1;
    checkUpdateAutoUpdater();

    // The application script object makes and shows the main window, which
    // deletes itself when closed; the object lives until the loop has ended.
    CerebrixZnInterface scriptApplication(nullptr);
    CerebrixZn* window = cxznMainWnd();
    // A scheduler's TERM (or INT, HUP) stops the run and ends the program
    // with a status of its own instead of killing it mid-step.
    installEndSignalHandlers(
        &app,
        [](int signal) {
            if (CerebrixZn* w = cxznMainWnd())
                w->endOnSignal(endSignalName(signal));
        },
        [](int signal) { ScriptRuntime::interruptAllFor(endSignalName(signal)); });
    // A script that runs over its engine's stack ends as an error of its line, not as a crash.
    installScriptStackOverrunEnd(
        [] {
            const CerebrixZn* w = cxznMainWnd();
            return w && w->runningStartUpScript();
        },
        CerebrixZn::startUpScriptFailedLogLine());
    for (const QString& line : extensionFolderLogLines(folders))
        appendLogLine(line);
    window->scheduleStartUpDialogs();

    if (QSplashScreen* splash = app.splashScreen()) {
        splash->finish(window);
        delete splash;
        app.clearSplashScreen();
    }
    // A normal close (File > Quit, the close box, a script's Exit) destroys
    // the window and ends the loop; the program then exits with status 1,
    // or with the status a script run set (a failed start-up function 2, an
    // Exit that left unsaved documents 3, a TERM, INT, HUP or USR1 4).
    const int loopResult = app.exec();
    endSignalLoopEnded();
    return closingCX ? (scriptExitStatus > 0 ? scriptExitStatus : 1) : loopResult;
}
