/*
 * Drives the real update dialog through its buttons, with a prompt, launcher and file opener that
 * record instead of acting. One test installs from a local mirror folder and checks that the
 * program is relaunched on close after an update but not without one. The other downloads over
 * loopback http from a server that stalls one package, and presses Cancel meanwhile. Server,
 * dialog and timers share one thread, so the click on the check button has to process events until
 * the check ends; the assertions right after it rely on that.
 */
#include "tests/updater/update_test_helpers.h"
#include "updater/auto_update_dlg.h"
#include "updater/update_transport.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers yes to each question so a check runs unattended, and keeps the warnings so a test can
// require that there were none. The log hook runs synchronously inside the updater's own call,
// which lets a test react at a known step.
class YesPrompt : public UpdatePrompt
{
public:
    QStringList warnings;
    std::function<void(const QString&)> onLog;
    bool askYesNo(const QString&) override { return true; }
    void warn(const QString& text) override { warnings << text; }
    void log(const QString& line) override
    {
        if (onLog)
            onLog(line);
    }
};

const QByteArray kOldProgram = "#!/bin/sh\necho old\n";

// Adds the owner's execute bit to whatever permissions the file already has, so the script counts
// as a runnable program.
void writeProgram(const QString& path, const QByteArray& bytes)
{
    writeFile(path, bytes);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

// Serves a mirror folder over plain http on 127.0.0.1, but trickles one
// path a byte every 100 ms.
class TricklingServer : public QTcpServer
{
public:
    QString mirror;
    QByteArray trickled;
    TricklingServer()
    {
        // Port 0 lets the system pick a free port, which base() reads back, so parallel runs do
        // not collide.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, hence the loop until none is
            // left.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The second word of the request line is the path: "GET
                    // /cxzn/autoupdate/main.zip HTTP/1.1" gives "/cxzn/autoupdate/main.zip". Each
                    // readyRead is taken as one whole request.
                    const QByteArray path = socket->readAll().split(' ').value(1);
                    const QByteArray body = readAll(mirror + QString::fromUtf8(path));
                    // The full length is announced for the trickled path too, so the client keeps
                    // waiting for the rest: at ten bytes a second, a 500-byte package would need
                    // 50 seconds.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n");
                    if (path != trickled) {
                        socket->write(body);
                        socket->disconnectFromHost();
                        return;
                    }
                    // Owned by the socket, so the trickle stops once the client disconnects and
                    // the socket is deleted.
                    auto* timer = new QTimer(socket);
                    connect(timer, &QTimer::timeout, socket, [socket] { socket->write("z"); });
                    timer->start(100);
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};

// The dialog keeps a pointer to the prompt, and the callbacks capture this object, so a rig must
// stay where it was built and not be copied.
struct DialogRig
{
    AutoUpdateDlg dialog;
    YesPrompt prompt;
    QStringList launched, opened;
    DialogRig(const QString& install)
    {
        UpdaterCommand command;
        command.kind = UpdaterCommand::Kind::Dialog;
        command.installFolder = install;
        command.installed = {1, 10, 4};
        command.installedBuild = 1250;
        dialog.setCommand(command);
        dialog.prompt = &prompt;
        // Returning true reports a successful launch although nothing is started.
        dialog.launcher = [this](const QString& program, const QString&) {
            launched << program;
            return true;
        };
        dialog.openFile = [this](const QString& path) { opened << path; };
    }
    // The name must be the button's object name; an unknown one gives a null pointer here.
    void click(const char* name) { dialog.findChild<QPushButton*>(QLatin1String(name))->click(); }
    QString status() { return dialog.findChild<QTextEdit*>(QStringLiteral("UpdateInfoTxEd"))->toPlainText(); }
};

TEST(AutoUpdateDialog, UpdatesFromAMirrorAndRestartsOnlyAfterAProgramUpdate)
{
    QTemporaryDir dir;
    const QString install = dir.filePath(QStringLiteral("install"));
    const QString mirror = dir.filePath(QStringLiteral("mirror"));
    writeProgram(install + QStringLiteral("/CerebrixZn"), kOldProgram);

    {
        // With an empty mirror name the check installs nothing, so closing must launch nothing.
        // The scope ends this dialog before the mirror is filled.
        DialogRig rig(install);
        rig.dialog.transportFactory = [] { return makeUpdateTransport(QString()); };
        rig.dialog.show();
        rig.click("CheckProgramUpdateBtn");
        EXPECT_TRUE(rig.status().contains(QStringLiteral("UpdateServer")));
        rig.click("CloseBtn");
        EXPECT_TRUE(rig.launched.isEmpty());
    }

    publishProgramList(mirror,
                       mirrorPackage(mirror, dir.filePath(QStringLiteral("src")), QStringLiteral("main.zip"),
                                     {{QStringLiteral("CerebrixZn"), "#!/bin/sh\necho new\n"},
                                      {QStringLiteral("notes.html"), "<p>new</p>"}},
                                     "$CXZN$", "1.10.4"));
    DialogRig rig(install);
    rig.dialog.transportFactory = [mirror] { return makeUpdateTransport(mirror); };
    rig.dialog.show();
    rig.click("CheckProgramUpdateBtn");
    EXPECT_TRUE(rig.prompt.warnings.isEmpty()) << rig.prompt.warnings.join('\n').toStdString();
    EXPECT_TRUE(rig.status().contains(QStringLiteral("has been updated"))) << rig.status().toStdString();
    EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), QByteArray("#!/bin/sh\necho new\n"));
    const QString log = rig.dialog.findChild<QTextEdit*>(QStringLiteral("DownloadInfoTxEd"))->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("Downloading file: /cxzn/autoupdate/main.zip ..."))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Extracting files from: main.zip ...")));
    EXPECT_TRUE(log.contains(QStringLiteral("Done!")));
    const auto* bar = rig.dialog.findChild<QProgressBar*>(QStringLiteral("DownloadPrgBr"));
    // The bar counts bytes: its maximum is the size of the zip on the mirror, and it must end
    // full.
    EXPECT_EQ(bar->maximum(), QFileInfo(mirror + QStringLiteral("/cxzn/autoupdate/main.zip")).size());
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(rig.opened, QStringList{QDir::cleanPath(install + QStringLiteral("/notes.html"))});
    rig.click("CloseBtn");
    EXPECT_EQ(rig.launched, QStringList{QDir(install).filePath(QStringLiteral("CerebrixZn"))});
}

// Cancel during a package download that trickles: the program folder stays
// as it was and the dialog is ready for another check.
TEST(AutoUpdateDialog, CancelEndsAStalledDownloadLeavingTheProgramFolder)
{
    QTemporaryDir dir;
    const QString install = dir.filePath(QStringLiteral("install"));
    const QString mirror = dir.filePath(QStringLiteral("mirror"));
    writeProgram(install + QStringLiteral("/CerebrixZn"), kOldProgram);
    publishProgramList(mirror, mirrorPackage(mirror, dir.filePath(QStringLiteral("src")), QStringLiteral("main.zip"),
                                             {{QStringLiteral("CerebrixZn"), "#!/bin/sh\necho new\n"}}, "$CXZN$",
                                             "1.10.4"));
    TricklingServer server;
    // The constructor does not report a failed listen, so it is caught here before a port is used.
    ASSERT_TRUE(server.isListening());
    server.mirror = mirror;
    server.trickled = "/cxzn/autoupdate/main.zip";
    DialogRig rig(install);
    const QString base = server.base();
    rig.dialog.transportFactory = [base]() -> std::unique_ptr<UpdateTransport> {
        TransferLimits limits;
        // The server speaks plain http, which this transport has to be told to accept on loopback.
        limits.plainHttpOnLoopback = true;
        return std::make_unique<HttpsTransport>(base, limits);
    };
    bool cancelWasEnabled = false;
    rig.prompt.onLog = [&](const QString& line) {
        // Matches the package's own line, so earlier downloads do not start the timer. The 300 ms
        // delay leaves the log call first and lets Cancel land while the body is trickling, after
        // roughly three bytes. Capturing locals by reference works because the check button's
        // click returns only after the canceled download.
        if (line.startsWith(QStringLiteral("Downloading file: /cxzn/autoupdate/main.zip")))
            QTimer::singleShot(300, [&] {
                auto* cancel = rig.dialog.findChild<QPushButton*>(QStringLiteral("CancelBtn"));
                cancelWasEnabled = cancel->isEnabled();
                cancel->click();
            });
    };
    rig.dialog.show();
    rig.click("CheckProgramUpdateBtn");
    EXPECT_TRUE(cancelWasEnabled);
    EXPECT_TRUE(rig.prompt.warnings.isEmpty()) << rig.prompt.warnings.join('\n').toStdString();
    EXPECT_TRUE(rig.status().contains(QStringLiteral("canceled"))) << rig.status().toStdString();
    EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), kOldProgram);
    // Hidden entries are listed too, so a lock file, backup folder or partial download left behind
    // would fail this.
    EXPECT_EQ(QDir(install).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("CerebrixZn")});
    EXPECT_FALSE(rig.dialog.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->isEnabled());
    EXPECT_TRUE(rig.dialog.findChild<QPushButton*>(QStringLiteral("CheckProgramUpdateBtn"))->isEnabled());
    rig.click("CloseBtn");
    EXPECT_TRUE(rig.launched.isEmpty());
}

} // namespace
