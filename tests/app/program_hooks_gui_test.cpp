// The program's start-up fills every hook member the subsystems meet
// through: the services main() installs, then the main window; the volume
// tools window fills its own while it exists. A failure names each empty
// member. A VTC linked by name then reaches the recent files.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/program_hooks.h"
#include "app/shell_globals.h"
#include "document/document_hooks.h"
#include "document/vmr_file.h"
#include "tests/support/temp_settings.h"
#include "tests/support/source_scan.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSet>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProgramHooksTest : public TemporarySettingsSuite
{
protected:
    void TearDown() override
    {
        delete window.data();
        pCXZNMainWnd = nullptr;
        closingCX = false;
    }
    // The empty members' names, for the failure text.
    static std::string empty(const std::vector<ProgramHook>& hooks)
    {
        return emptyProgramHooks(hooks).join(QStringLiteral(", ")).toStdString();
    }
    QPointer<CerebrixZn> window;
    QTemporaryDir dir;
};

TEST_F(ProgramHooksTest, StartUpFillsEveryListedHook)
{
    installProgramServices();
    window = new CerebrixZn;
    pCXZNMainWnd = window;
    window->show();
    QApplication::processEvents();
    const std::vector<ProgramHook> startUp = startUpHooks();
    ASSERT_GT(startUp.size(), 50u);
    EXPECT_EQ(empty(startUp), "") << "empty after start-up";

    // The volume tools fill theirs when they open on a VMR.
    EXPECT_NE(empty(volumeToolsHooks()), "");
    VmrFileRecord vmr;
    vmr.dimX = vmr.dimY = vmr.dimZ = 8;
    vmr.voxels.assign(size_t(8 * 8 * 8), 100);
    QString why;
    ASSERT_TRUE(writeVmrFile(dir.filePath(QStringLiteral("a.vmr")), vmr, why)) << why.toStdString();
    ASSERT_TRUE(window->openFile(dir.filePath(QStringLiteral("a.vmr")), false));
    window->slotVolumeTools();
    QApplication::processEvents();
    EXPECT_EQ(empty(volumeToolsHooks()), "") << "empty with the volume tools open";
    ASSERT_TRUE(window->newMDIWindowOpenGL(nullptr));
    EXPECT_EQ(empty(surfaceViewHooks()), "") << "empty with a 3D view";

    // The linked-VTC hook is the main window's: the file joins the recent VTC files.
    ASSERT_TRUE(g_DocumentHooks.linkedVTCFile);
    const QString vtc = QStringLiteral("/data/s1/run1.vtc");
    g_DocumentHooks.linkedVTCFile(vtc);
    EXPECT_TRUE(window->recentlyOpenedVTCFiles.contains(vtc));
}

// Every hook the program's sources declare is in a list (or named as left
// out): the members of the shared tables (global "g_" tables and tables
// handed to a setter) and the setters that take a function.
TEST(ProgramHooks, EveryDeclaredHookIsListed)
{
    // The program's headers as code (comments name hooks too; only
    // declarations count); the plug-ins' own are theirs.
    QString headers;
    const int scanned = forEachProgramSource([&headers](const QString& relative, const QString& code) {
        if (relative.endsWith(QLatin1String(".h")) && !relative.startsWith(QLatin1String("plugins/")))
            headers += code + u'\n';
    });
    ASSERT_GT(scanned, 500);

    QSet<QString> listed;
    for (const auto& list : {startUpHooks(), volumeToolsHooks(), surfaceViewHooks()})
        for (const ProgramHook& h : list)
            listed.insert(QString::fromLatin1(h.name));
    for (const QString& name : notListedHooks())
        listed.insert(name);

    // The function members of a struct.
    const auto membersOf = [&headers](const QString& type) {
        QStringList members;
        const QRegularExpression body(QStringLiteral("struct %1\\s*\\{(.*?)\\n\\};").arg(type),
                                      QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = body.match(headers);
        if (!m.hasMatch())
            return members;
        const QString text = m.captured(1);
        for (const QString& pattern : {QStringLiteral("std::function<.*?>\\s+(\\w+)\\s*[;{=]"),
                                       QStringLiteral("\\(\\s*\\*\\s*(\\w+)\\s*\\)\\s*\\(")}) {
            QRegularExpressionMatchIterator i =
                QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).globalMatch(text);
            while (i.hasNext())
                members << type + u'.' + i.next().captured(1);
        }
        return members;
    };
    QSet<QString> functionAliases;
    for (QRegularExpressionMatchIterator i =
             QRegularExpression(QStringLiteral("using (\\w+) =\\s*std::function<")).globalMatch(headers);
         i.hasNext();)
        functionAliases.insert(i.next().captured(1));

    QStringList declared;
    for (QRegularExpressionMatchIterator i =
             QRegularExpression(QStringLiteral("inline (\\w+) g_\\w+;")).globalMatch(headers);
         i.hasNext();)
        declared << membersOf(i.next().captured(1));
    for (QRegularExpressionMatchIterator i =
             QRegularExpression(QStringLiteral("(?<!static )\\bvoid (set\\w+)\\((const )?(\\w+)&? \\w+\\);")).globalMatch(headers);
         i.hasNext();) {
        const QRegularExpressionMatch m = i.next();
        if (functionAliases.contains(m.captured(3)) || m.captured(3) == QLatin1String("std"))
            declared << m.captured(1);
        else if (!m.captured(2).isEmpty())
            declared << membersOf(m.captured(3));
    }
    // Setters of a class's own hook.
    for (QRegularExpressionMatchIterator i =
             QRegularExpression(QStringLiteral("class (\\w+)[^;{]*\\{[^}]*?static void (set\\w*Hook)\\("),
                                QRegularExpression::DotMatchesEverythingOption)
                 .globalMatch(headers);
         i.hasNext();) {
        const QRegularExpressionMatch m = i.next();
        declared << m.captured(1) + QStringLiteral("::") + m.captured(2);
    }
    declared.removeDuplicates();
    ASSERT_GT(declared.size(), 100);
    // A few that must be found, so that the scan itself is known to work.
    for (const char* known : {"DocumentHooks.openDocumentFile", "GLMSurfaceAccess.currentMesh", "setAncovaTableHook",
                              "setVoiTimeCourseHook", "AnalyzeExportReaders.readVTC",
                              "GLMSingleStudyDlg::setOptionsHook"})
        EXPECT_TRUE(declared.contains(QLatin1String(known))) << known;
    QStringList missing;
    for (const QString& name : std::as_const(declared))
        if (!listed.contains(name))
            missing << name;
    EXPECT_EQ(missing.join(QStringLiteral(", ")).toStdString(), "") << "declared hooks no list holds";
}

TEST(ProgramHooks, AnEmptyMemberIsNamed)
{
    const std::vector<ProgramHook> hooks = {
        {"Table.filled", [] { return true; }},
        {"Table.empty", [] { return false; }},
    };
    EXPECT_EQ(emptyProgramHooks(hooks), QStringList{QStringLiteral("Table.empty")});
    EXPECT_TRUE(emptyProgramHooks({}).isEmpty());
}

}  // namespace
