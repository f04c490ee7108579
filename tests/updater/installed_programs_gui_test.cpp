// An update of the built programs from a local mirror: afterwards the program
// and the updater run from the install folder. (In the gui group because it
// needs the built programs, not because it opens a window.)
#include "app/startup.h"
#include "tests/support/python_reference.h"
#include "tests/updater/update_test_helpers.h"
#include "updater/program_update.h"
#include "updater/update_transport.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Yes : public UpdatePrompt
{
public:
    QStringList warnings;
    bool askYesNo(const QString&) override { return true; }
    void warn(const QString& text) override { warnings << text; }
};

QString versionOf(const QString& program)
{
    QProcess p;
    p.start(program, {QStringLiteral("--version")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(p.errorString());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The package as python's zipfile writes it, each entry with the given mode.
void packPrograms(const QString& zipPath, const QString& mode)
{
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys, zipfile
path, mode, entries = sys.argv[1], int(sys.argv[2], 8), sys.argv[3:]
with zipfile.ZipFile(path, 'w', zipfile.ZIP_STORED) as z:
    for name, source in zip(entries[0::2], entries[1::2]):
        info = zipfile.ZipInfo(name, (2026, 12, 18, 9, 0, 0))
        info.create_system = 3
        info.external_attr = (0o100000 | mode) << 16
        with open(source, 'rb') as f:
            z.writestr(info, f.read())
)"),
                          out,
                          {zipPath, mode, QStringLiteral("CerebrixZn"), QStringLiteral(CXZN_BUILT_PROGRAM),
                           QStringLiteral("CerebrixZnAutoUpdate_UPD"), QStringLiteral(CXZN_BUILT_UPDATER)}))
        << out.toStdString();
}

// Entries with the executable bits, and entries with 0644 as a package made
// without them carries: either way both programs run after the update.
TEST(InstalledPrograms, RunFromTheInstallFolderAfterAnUpdate)
{
    SKIP_WITHOUT_PYTHON();
    for (const QString mode : {QStringLiteral("755"), QStringLiteral("644")}) {
        QTemporaryDir dir;
        const QString install = dir.filePath(QStringLiteral("install"));
        const QString mirror = dir.filePath(QStringLiteral("mirror"));
        writeFile(install + QStringLiteral("/CerebrixZn"), "#!/bin/sh\necho old\n");
        QFile::setPermissions(install + QStringLiteral("/CerebrixZn"),
                              QFile::permissions(install + QStringLiteral("/CerebrixZn")) | QFileDevice::ExeOwner);
        const QString zipPath = mirror + QStringLiteral("/cxzn/autoupdate/programs.zip");
        QDir().mkpath(QFileInfo(zipPath).absolutePath());
        packPrograms(zipPath, mode);
        const QByteArray bytes = readAll(zipPath);
        publishProgramList(mirror, "<file><download>programs.zip</download><install-folder>$CXZN$</install-folder>"
                                   "<last-updated>1.10.4</last-updated><sha256>" +
                                       QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() +
                                       "</sha256><size>" + QByteArray::number(bytes.size()) + "</size></file>");
        ProgramUpdateContext context;
        context.installFolder = install;
        context.installed = {1, 10, 4};
        context.installedBuild = 1250;
        FolderTransport transport(mirror);
        Yes prompt;
        const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
        EXPECT_TRUE(prompt.warnings.isEmpty()) << prompt.warnings.join('\n').toStdString();
        ASSERT_TRUE(out.programUpdated) << out.statusText.toStdString();
        EXPECT_EQ(versionOf(install + QStringLiteral("/CerebrixZn")), QStringLiteral("Cerebrix ZN 1.10.4 (build 1250)"))
            << mode.toStdString();
        EXPECT_EQ(versionOf(install + QStringLiteral("/CerebrixZnAutoUpdate_UPD")),
                  QStringLiteral("CerebrixZnAutoUpdate 1.10.4 (build 1250)"));
        // The next start of the program swaps the updater in; it runs there too.
        QString why;
        EXPECT_EQ(swapUpdatedUpdater(install, &why), UpdaterSwap::Swapped) << why.toStdString();
        EXPECT_EQ(versionOf(install + QStringLiteral("/CerebrixZnAutoUpdate")),
                  QStringLiteral("CerebrixZnAutoUpdate 1.10.4 (build 1250)"));
    }
}

} // namespace
