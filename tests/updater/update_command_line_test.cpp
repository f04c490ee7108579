/*
 * Checks how the updater turns an argument list into a command and how it unpacks one package. The
 * parsing test touches no files and compares each field of the parsed result with a table. The
 * unpacking test builds a real zip in a temporary folder and runs its unpacks in a fixed order:
 * the second needs the package that the first must leave in place. A launcher passed in as a
 * callback only records program paths, so no program is started.
 */
#include "updater/update_arguments.h"
#include "updater/update_command_line.h"
#include "updater/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(UpdaterCommandLine, ReadsEveryForm)
{
    using Kind = UpdaterCommand::Kind;
    // The list the main program sends: folder, version, plug-ins, scripts, platform, build.
    const QStringList launched{QStringLiteral("/opt/cxzn"), QStringLiteral("1.10"), QStringLiteral("/p"),
                               QStringLiteral("/s"), QStringLiteral("0"), QStringLiteral("1250")};
    // Ties the list to the argument positions the updater knows. If an argument is added there but
    // not here, the test stops before the table can mislead.
    ASSERT_EQ(launched.size(), UpdaterArgument::Count);
    struct Case { QStringList args; Kind kind; QString package, install, plugins; int major, minor, patch, build; };
    // The number of arguments picks the kind: none, one, two, or the long list. Five entries still
    // open the dialog with build 0, and entries after the sixth are ignored. "1.10" has no third
    // part, so patch is 0.
    const Case cases[] = {
        {{}, Kind::Info, {}, {}, {}, 0, 0, 0, 0},
        {{QStringLiteral("/t/p.zip")}, Kind::Unpack, QStringLiteral("/t/p.zip"), QDir::currentPath(), {}, 0, 0, 0, 0},
        {{QStringLiteral("/t/p.zip"), QStringLiteral("/opt/cxzn")}, Kind::UnpackAndRestart, QStringLiteral("/t/p.zip"),
         QStringLiteral("/opt/cxzn"), {}, 0, 0, 0, 0},
        {launched, Kind::Dialog, {}, QStringLiteral("/opt/cxzn"), QStringLiteral("/p"), 1, 10, 0, 1250},
        {launched.mid(0, 5), Kind::Dialog, {}, QStringLiteral("/opt/cxzn"), QStringLiteral("/p"), 1, 10, 0, 0},
        {launched + QStringList{QStringLiteral("x"), QStringLiteral("y")}, Kind::Dialog, {}, QStringLiteral("/opt/cxzn"),
         QStringLiteral("/p"), 1, 10, 0, 1250},
    };
    for (const Case& c : cases) {
        const UpdaterCommand command = parseUpdaterCommandLine(c.args);
        const std::string label = c.args.join(' ').toStdString();
        EXPECT_EQ(command.kind, c.kind) << label;
        EXPECT_EQ(command.package, c.package) << label;
        EXPECT_EQ(command.installFolder, c.install) << label;
        EXPECT_EQ(command.pluginsFolder, c.plugins) << label;
        EXPECT_EQ(command.installed.major, c.major) << label;
        EXPECT_EQ(command.installed.minor, c.minor) << label;
        EXPECT_EQ(command.installed.patch, c.patch) << label;
        EXPECT_EQ(command.installedBuild, c.build) << label;
    }
}

TEST(UpdaterCommandLine, UnpacksBesideThePackageAndRestartsOnlyOnSuccess)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("in.txt"));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("payload");
    f.close();
    const QString package = dir.filePath(QStringLiteral("pkg/p.zip"));
    QDir().mkpath(dir.filePath(QStringLiteral("pkg")));
    zip writer(package);
    ASSERT_EQ(writer.open(zipModeCreate), 0);
    ASSERT_EQ(writer.addFile(source, QStringLiteral("sub/out.txt")), 0);
    writer.close();

    QStringList started;
    const ProgramLauncher launcher = [&](const QString& program, const QString&) {
        started << program;
        return true;
    };
    QString error;
    // The install folder given here is not where files go: the entry lands under pkg, beside the
    // zip. With both flags false the package stays and nothing is started.
    ASSERT_TRUE(unzipFileForZN(package, QStringLiteral("/opt/cxzn"), false, false, launcher, error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("pkg/sub/out.txt"))));
    EXPECT_TRUE(QFileInfo::exists(package));
    EXPECT_TRUE(started.isEmpty());

    // Both flags change together, so this shows their joint effect: the package is removed and the
    // program in the install folder is started once. This time sub/out.txt already exists from the
    // first unpack.
    ASSERT_TRUE(unzipFileForZN(package, QStringLiteral("/opt/cxzn"), true, true, launcher, error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(package));
    EXPECT_EQ(started, QStringList{QStringLiteral("/opt/cxzn/CerebrixZn")});
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("pkg"))).entryList({QStringLiteral("Backup_CXZN_*")}, QDir::Dirs).size(), 1);

    // A broken package keeps itself and starts nothing.
    QFile bad(dir.filePath(QStringLiteral("bad.zip")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("PK not really");
    bad.close();
    // Drops the path recorded by the successful run, which would otherwise fail the emptiness
    // check below.
    started.clear();
    EXPECT_FALSE(unzipFileForZN(bad.fileName(), QStringLiteral("/opt/cxzn"), true, true, launcher, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(bad.exists());
    EXPECT_TRUE(started.isEmpty());
    // A failed unpack leaves no backup folder of its own.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("Backup_CXZN_*")}, QDir::Dirs).isEmpty());
}

} // namespace
