// CerebrixZnAutoUpdate: updates Cerebrix ZN from the update server.
#include "app/program_version.h"
#include "updater/auto_update_dlg.h"
#include "updater/update_command_line.h"

#include <QApplication>
#include <QMessageBox>

#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // A write beyond a file-size limit fails as a write (EFBIG) and the undo still runs.
    std::signal(SIGXFSZ, SIG_IGN);
    // Needs no window system: an install is checked with it.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("CerebrixZnAutoUpdate %d.%d.%d (build %d)\n", kProgramVersionMajor, kProgramVersionMinor,
                    kProgramVersionBuild, kProgramBuildNumber);
        return 0;
    }
    QApplication app(argc, argv);
    const UpdaterCommand command = parseUpdaterCommandLine(app.arguments().mid(1));
    if (command.kind == UpdaterCommand::Kind::Info) {
        QMessageBox::information(nullptr, QStringLiteral("Cerebrix ZN Update"),
                                 QStringLiteral("INFO - To use this tool, click \"Check For Updates...\" in the "
                                                "Cerebrix ZN Help menu."));
        return 0;
    }
    if (command.kind != UpdaterCommand::Kind::Dialog) {
        QString error;
        const bool restart = command.kind == UpdaterCommand::Kind::UnpackAndRestart;
        if (!unzipFileForZN(command.package, command.installFolder, restart, restart, detachedLauncher(), error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    AutoUpdateDlg dialog;
    dialog.setCommand(command);
    dialog.show();
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    return app.exec();
}
