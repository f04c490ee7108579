// A document that a running operation works on does not close, nor does
// its 3D window (the operation may read the window's meshes).
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_busy.h"
#include "foundation/recording_feedback.h"
#include "tests/support/main_window_suite.h"

#include <gtest/gtest.h>

namespace {

class BusyDocumentTest : public MainWindowSuite
{
};

TEST_F(BusyDocumentTest, CloseIsRefusedWhileAnOperationRuns)
{
    RecordingFeedback rec;
    MDIWindow* w = window->newMDIWindow(true);
    w->doc->DocumentName = QStringLiteral("run1.fmr");
    {
        const DocumentBusyScope busy(w->doc);
        const DocumentBusyScope nested(w->doc);
        EXPECT_FALSE(window->askToCloseChildWindow(w));
        EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("\"run1.fmr\" is in use by a running operation")));
    }
    EXPECT_FALSE(isDocumentBusy(w->doc));
    EXPECT_TRUE(window->askToCloseChildWindow(w));   // unmodified: closes without a question
}

TEST_F(BusyDocumentTest, ItsThreeDWindowStaysWhileAnOperationRuns)
{
    RecordingFeedback rec;
    MDIWindow* w = window->newMDIWindow(true);
    w->doc->DocumentName = QStringLiteral("anat.vmr");
    MDIWindowOpenGL* scene = window->newMDIWindowOpenGL(w);
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->document(), w->doc.data());
    {
        const DocumentBusyScope busy(w->doc);
        EXPECT_FALSE(window->askToCloseChildWindow(scene));
        EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("\"anat.vmr\" is in use by a running operation")));
    }
    EXPECT_TRUE(window->askToCloseChildWindow(scene));   // no meshes: closes without a question
}

}  // namespace
