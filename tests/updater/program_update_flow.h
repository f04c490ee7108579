/*
 * Builds a small install tree, a home folder and a package mirror in a temporary folder, and
 * records what an update run asks, warns, logs and reports. A test makes archives with package(),
 * joins the entries it returns and hands them to publish(), then starts the run with context.
 * Afterwards expectUntouched() and the two leftover searches compare the tree with its starting
 * state.
 */
#pragma once
// The program update flow of the tests: prompts that answer and record, the
// stand-ins for the programs, and an install tree with a mirror.

#include "tests/updater/update_test_helpers.h"
#include "updater/program_update.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

class Answers : public UpdatePrompt
{
public:
    bool answer = true;
    QStringList asked, warnings, lines;
    // -1 means that no progress was reported, which a real report of 0 could not show.
    qint64 lastDone = -1, lastTotal = -1;
    bool askYesNo(const QString& text) override
    {
        asked << text;
        return answer;
    }
    void warn(const QString& text) override { warnings << text; }
    void log(const QString& line) override { lines << line; }
    void progress(qint64 done, qint64 total) override
    {
        lastDone = done;
        lastTotal = total;
    }
};

// Stand-ins for the programs: they answer "--version" like the real ones.
inline const QByteArray kOldProgram = "#!/bin/sh\necho old\n";
inline const QByteArray kNewProgram = "#!/bin/sh\necho new\n";
inline const QByteArray kNewUpdater = "#!/bin/sh\necho updater\n";

inline void makeExecutable(const QString& path)
{
    // The execute bits are added to the present permissions, so the read and write bits stay as
    // they were.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

inline QStringList leftovers(const QString& folder)
{
    // Names with a leading dot count as hidden on Unix, so without QDir::Hidden the first pattern
    // would find nothing. Subfolders are not searched.
    return QDir(folder).entryList({QStringLiteral(".cxzn-*"), QStringLiteral("Backup_CXZN_*")},
                                  QDir::AllEntries | QDir::Hidden);
}

// An install tree at 1.10.4 build 1250 and a mirror that offers build 1300;
// the plug-ins and scripts folders lie in a home folder as the program makes them.
class ProgramUpdateFlow : public testing::Test
{
protected:
    QTemporaryDir dir;
    QString install, mirror, plugins, home;
    // useFolders() writes this and expectUntouched() compares with it; after a change useFolders()
    // must run again, or the two disagree.
    QByteArray oldProgram = kOldProgram;
    ProgramUpdateContext context;

    void SetUp() override
    {
        mirror = dir.filePath(QStringLiteral("mirror"));
        useFolders(dir.path());
    }

    // A fresh install tree (with oldProgram) below root.
    void useFolders(const QString& root)
    {
        install = root + QStringLiteral("/install");
        home = root + QStringLiteral("/home");
        plugins = home + QStringLiteral("/Documents/CXZNExtensions/Plugins");
        writeFile(install + QStringLiteral("/CerebrixZn"), oldProgram);
        makeExecutable(install + QStringLiteral("/CerebrixZn"));
        writeFile(install + QStringLiteral("/lib/core.dat"), "old core");
        writeFile(plugins + QStringLiteral("/Extra/p.so"), "old plugin");
        context.installFolder = install;
        context.installed = {1, 10, 4};
        context.installedBuild = 1250;
        context.pluginsFolder = plugins;
        context.scriptsFolder = home + QStringLiteral("/Documents/CXZNExtensions/Scripts");
        // Desktop and mirror lie in dir whatever root is given; the install tree and home follow
        // root.
        context.desktopFolder = dir.filePath(QStringLiteral("Desktop"));
        // A fixed time keeps the runs independent of the clock.
        context.now = QDateTime(QDate(2026, 12, 18), QTime(9, 0));
    }

    QByteArray package(const QString& download, const QList<QPair<QString, QByteArray>>& files, const char* folder,
                       const char* last, const QByteArray* hashOverride = nullptr)
    {
        // The result is this package's entry for the list; entries are joined with + in the order
        // the list shall have.
        return mirrorPackage(mirror, dir.filePath(QStringLiteral("src")), download, files, folder, last, hashOverride);
    }

    void publish(const QByteArray& files, const QByteArray& extra = {})
    {
        publishProgramList(mirror, files, extra);
    }

    void expectUntouched()
    {
        // Checks the files useFolders() wrote, not whether others were added; tests look for those
        // by name.
        EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), oldProgram);
        EXPECT_TRUE(QFileInfo(install + QStringLiteral("/CerebrixZn")).isExecutable());
        EXPECT_EQ(readAll(install + QStringLiteral("/lib/core.dat")), QByteArray("old core"));
        EXPECT_EQ(readAll(plugins + QStringLiteral("/Extra/p.so")), QByteArray("old plugin"));
    }
};

// Files of an undo left anywhere below a folder.
inline QStringList restoreLeftovers(const QString& folder)
{
    QStringList found;
    // The star also matches nothing, so both "core.dat.cxzn-1" and ".cxzn-1" are found, at any
    // depth.
    QDirIterator it(folder, {QStringLiteral("*.cxzn-*")}, QDir::AllEntries | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

class PromptThatFills : public Answers
{
public:
    std::function<void(const QString&)> onLog;
    void log(const QString& line) override
    {
        Answers::log(line);
        // Calling an empty std::function throws, so a test may leave the hook unset.
        if (onLog)
            onLog(line);
    }
};
