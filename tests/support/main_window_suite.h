#pragma once
// A shown main window per test, over a temporary settings store, with the
// process-wide window, closing, layout and script state reset around it.
//
//   class MyTest : public MainWindowSuite {};
//   TEST_F(MyTest, X) { window->newMDIWindow(true); ... }

#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "document/vmr_file.h"
#include "foundation/feedback.h"
#include "scripting/script_state.h"
#include "tests/support/temp_settings.h"
#include "views/slice/slice_view_globals.h"

#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class MainWindowSuite : public TemporarySettingsSuite
{
protected:
    explicit MainWindowSuite(QSize size = QSize(1400, 1000)) : m_size(size) {}

    void SetUp() override
    {
        resetGlobals();
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        window->resize(m_size);
        window->preferSingleMaximizedDocumentMode = false;
        window->show();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        delete window.data();
        pCXZNMainWnd = nullptr;
        resetGlobals();
    }

    // Writes "anat.vmr" (dim voxels a side, all of one value) into the
    // suite's folder and opens it in the main window.
    void openUniformVmr(int dim)
    {
        VmrFileRecord vmr;
        vmr.dimX = vmr.dimY = vmr.dimZ = dim;
        vmr.voxels.assign(size_t(dim) * size_t(dim) * size_t(dim), 100);
        QString why;
        const QString file = dir.filePath(QStringLiteral("anat.vmr"));
        ASSERT_TRUE(writeVmrFile(file, vmr, why)) << why.toStdString();
        ASSERT_TRUE(window->openFile(file, false));
    }

    QPointer<CerebrixZn> window;
    QTemporaryDir dir;

private:
    static void resetGlobals()
    {
        closingCX = false;
        g_ShiftReleaseKey = false;
        g_3DToolsQuadrantArrangement2 = false;
        resetScriptState();
    }

    QSize m_size;
};
