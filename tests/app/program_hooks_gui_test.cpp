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

#include <QApplication>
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
