/*
 * Builds a real main window for each test, publishes it through the global pointer and opens a
 * uniform volume that it has just written to a temporary folder. The shell flag and the slice view
 * hooks are reset before the window exists and again after it is gone, so that no test inherits
 * them from another.
 */
#pragma once
// The main window with one anatomical document (32 x 24 x 20 voxels of 60)
// open, for the VOI analysis window tests; a recording feedback answers.

#include "app/cerebrix_zn.h"

#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "scripting/script_state.h"
#include "tests/support/temp_settings.h"
#include "views/slice/slice_view_globals.h"

#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class VoiWindowFixture : public TemporarySettingsSuite
{
protected:
    static constexpr int kX = 32, kY = 24, kZ = 20;

    void SetUp() override
    {
        closingCX = false;
        resetSliceViewHooks();
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        window->resize(1400, 1000);
        window->show();
        ASSERT_TRUE(dir.isValid());
        VmrFileRecord rec;
        rec.dimX = kX, rec.dimY = kY, rec.dimZ = kZ;
        rec.voxels.assign(size_t(kX * kY * kZ), 60);
        QString why;
        ASSERT_TRUE(writeVmrFile(dir.filePath("phantom.vmr"), rec, why)) << why.toStdString();
        doc = window->openFile(dir.filePath("phantom.vmr"), false);
        ASSERT_NE(doc, nullptr);
    }
    // GoogleTest calls this even when an ASSERT ended SetUp early. The QPointer is null if the
    // window has already been destroyed, and deleting null does nothing.
    void TearDown() override
    {
        delete window.data();
        pCXZNMainWnd = nullptr;
        closingCX = false;
        resetSliceViewHooks();
        resetScriptState();
    }

    QPointer<CerebrixZn> window;
    QTemporaryDir dir;
    CerebrixZnDoc* doc = nullptr;
    RecordingFeedback feedback;
};
