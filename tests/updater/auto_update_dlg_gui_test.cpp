#include "tests/updater/update_test_helpers.h"
#include "updater/auto_update_dlg.h"
#include "updater/update_transport.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

class YesPrompt : public UpdatePrompt
{
public:
    QStringList warnings;
    bool askYesNo(const QString&) override { return true; }
    void warn(const QString& text) override { warnings << text; }
};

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
        dialog.launcher = [this](const QString& program, const QString&) {
            launched << program;
            return true;
        };
        dialog.openFile = [this](const QString& path) { opened << path; };
    }
    void click(const char* name) { dialog.findChild<QPushButton*>(QLatin1String(name))->click(); }
    QString status() { return dialog.findChild<QTextEdit*>(QStringLiteral("UpdateInfoTxEd"))->toPlainText(); }
};

TEST(AutoUpdateDialog, UpdatesFromAMirrorAndRestartsOnlyAfterAProgramUpdate)
{
    QTemporaryDir dir;
    const QString install = dir.filePath(QStringLiteral("install"));
    const QString mirror = dir.filePath(QStringLiteral("mirror"));
    writeFile(install + QStringLiteral("/CerebrixZn"), "old program");

    {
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
                                     {{QStringLiteral("CerebrixZn"), "new program"},
                                      {QStringLiteral("notes.html"), "<p>new</p>"}},
                                     "$CXZN$", "1.10.4"));
    DialogRig rig(install);
    rig.dialog.transportFactory = [mirror] { return makeUpdateTransport(mirror); };
    rig.dialog.show();
    rig.click("CheckProgramUpdateBtn");
    EXPECT_TRUE(rig.prompt.warnings.isEmpty()) << rig.prompt.warnings.join('\n').toStdString();
    EXPECT_TRUE(rig.status().contains(QStringLiteral("has been updated"))) << rig.status().toStdString();
    EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), QByteArray("new program"));
    EXPECT_EQ(rig.opened, QStringList{QDir::cleanPath(install + QStringLiteral("/notes.html"))});
    rig.click("CloseBtn");
    EXPECT_EQ(rig.launched, QStringList{QDir(install).filePath(QStringLiteral("CerebrixZn"))});
}

} // namespace
