// The tool windows stay above the main window after the first 3D window
// opens: the main window keeps its native window (the window system stacks a
// tool window above the window it is transient for), as before any 3D window.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

class ToolWindowsAbove : public MainWindowSuite
{
};

}  // namespace

TEST_F(ToolWindowsAbove, TheMainWindowKeepsItsNativeWindowWhenA3DWindowOpens)
{
    if (!CXZNOpenGLView::openGLSupported())
        GTEST_SKIP() << "no OpenGL display (xvfb-run)";
    ASSERT_NO_FATAL_FAILURE(openUniformVmr(64));
    QWidget* slices = window->workspaceZN()->activeChildWindow();
    ASSERT_NE(slices, nullptr);
    // The volume tools come up with the VMR.
    QWidget* tools = nullptr;
    for (int i = 0; i < 100 && !(tools && tools->isVisible()); ++i) {
        QTest::qWait(20);
        tools = window->findChild<QWidget*>(QStringLiteral("VolumeToolsDlg"));
    }
    ASSERT_TRUE(tools && tools->isVisible());
    const WId native = window->winId();
    QWindow* handle = window->windowHandle();
    ASSERT_EQ(tools->windowHandle()->transientParent(), handle);

    ASSERT_NE(window->newMDIWindowOpenGL(slices), nullptr);
    QTest::qWait(200);
    // Back in the slice view: the tools follow the VMR's window again.
    window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(slices->parentWidget()));
    QWidget* view = slices->childAt(slices->rect().center());
    QTest::mouseClick(view ? view : slices, Qt::LeftButton, {}, (view ? view : slices)->rect().center());
    QTest::qWait(200);
    EXPECT_EQ(window->winId(), native) << "the main window was given a new native window";
    EXPECT_EQ(window->windowHandle(), handle);
    EXPECT_TRUE(tools->isVisible());
    EXPECT_EQ(tools->windowHandle()->transientParent(), window->windowHandle())
        << "the tool window is no longer kept above the main window";
}
