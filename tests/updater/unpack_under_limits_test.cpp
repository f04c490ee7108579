// The updater program itself unpacking a package beside it under a
// file-size limit (as "ulimit -f" sets): a write beyond the limit fails as a
// write, and a failed unpack puts the old program back without writing it.
#include "app/startup.h"
#include "tests/updater/update_test_helpers.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace {

constexpr rlim_t kLimit = 1 << 20;

TEST(UnpackUnderAFileSizeLimit, FailsAsAWriteAndKeepsTheOldProgram)
{
    // Larger than the limit; it answers "--version".
    const QByteArray oldProgram = QByteArray("#!/bin/sh\necho old\nexit 0\n") + QByteArray(2 << 20, '#');
    const QByteArray newProgram = "#!/bin/sh\necho new\n";
    struct Case { const char* what; QList<QPair<QString, QByteArray>> entries; const char* reason; };
    const Case cases[] = {
        // Unpacking writes past the limit.
        {"an entry beyond the limit",
         {{QStringLiteral("CerebrixZn"), newProgram}, {QStringLiteral("zeros.bin"), QByteArray(3 << 20, '\0')}},
         "File too large"},
        // The program is replaced, then a folder is in the way: the undo puts back 2 MB.
        {"an undo beyond the limit", {{QStringLiteral("CerebrixZn"), newProgram}, {QStringLiteral("blocked"), "x"}},
         "in the way"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("CerebrixZn"));
        writeFile(program, oldProgram);
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        QDir().mkpath(dir.filePath(QStringLiteral("blocked/inside")));
        const QString packagePath = dir.filePath(QStringLiteral("p.zip"));
        QTemporaryDir sources;
        zip writer(packagePath);
        ASSERT_EQ(writer.open(zipModeCreate), 0);
        for (const auto& [name, data] : c.entries) {
            writeFile(sources.filePath(name), data);
            ASSERT_EQ(writer.addFile(sources.filePath(name), name), 0);
        }
        writer.close();

        QProcess updater;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        updater.setProcessEnvironment(env);
        updater.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{kLimit, kLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        updater.start(QStringLiteral(CXZN_BUILT_UPDATER), {packagePath});
        ASSERT_TRUE(updater.waitForFinished(120000)) << c.what;
        const QString error = QString::fromUtf8(updater.readAllStandardError());
        EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit) << c.what << ": " << error.toStdString();
        EXPECT_EQ(updater.exitCode(), 1) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.what << ": " << error.toStdString();

        EXPECT_EQ(readAll(program), oldProgram) << c.what;
        QString why;
        EXPECT_TRUE(checkProgramRuns(program, why)) << c.what << ": " << why.toStdString();
        // Only the package, the old program and the folder in the way are left.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' '),
                  QStringLiteral("blocked CerebrixZn p.zip"))
            << c.what;
    }
}

} // namespace
