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
#include "scripting/script_runtime.h"
#include "scripting/script_state.h"
#include "updater/install_journal.h"

#include <QDir>
#include <QSplashScreen>

#include <cstdio>
#include <cstring>

namespace {

void checkUpdateAutoUpdater()
{
    // An update cut off between two of its swaps is undone first.
    if (const CutInstallRecovery cut = recoverCutInstall(PathToCerebrix); !cut.notRestored.isEmpty())
        startUpWarning(cutInstallMessage(cut));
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
    installBundledPlugins(QDir(PathToCerebrix).filePath(QStringLiteral("Plugins")), PathToPlugins);

    // Nobody may be there to close a box: the start's warnings wait until the
    // script engine knows whether a start-up function runs.
    deferStartUpWarnings();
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
    // Exit that left unsaved documents 3, a TERM, INT or HUP 4).
    const int loopResult = app.exec();
    endSignalLoopEnded();
    return closingCX ? (scriptExitStatus > 0 ? scriptExitStatus : 1) : loopResult;
}
