// Commands run in a state where they can not act: each says what to do in an
// information message instead of doing nothing without a word, and leaves
// the workspace as it was.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/main_window_suite.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/slice_view_globals.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The state a case starts from, turned into workspace contents by enter(). FmrOfOneVolume and Dmr
// build the same document of two slices and one volume and differ only in its type extension.
enum class Active { Nothing, Vmr, FmrOfOneVolume, Dmr };

// One main window serves all the cases of a test, so enter() rebuilds the workspace each time and
// activeView() is asked afterwards for the view that resulted.
class CommandStatesTest : public MainWindowSuite
{
protected:
    void enter(Active state)
    {
        for (QWidget* w : window->workspaceZN()->childWindows())
            window->destroyChildWindow(w);
        // Nothing matches neither branch, so the workspace stays without a document.
        if (state == Active::Vmr) {
            // ASSERT_NE returns from the function it stands in, so enter() has to stay void; the
            // view is fetched through activeView() instead.
            ASSERT_NE(window->createEmptyVMR(dir.filePath("scan.vmr"), 8, 8, 8), nullptr);
        } else if (state == Active::FmrOfOneVolume || state == Active::Dmr) {
            MDIWindow* w = window->newMDIWindow(true);
            // No file is loaded: the fields set here are all that makes this document a DMR or an
            // FMR.
            w->doc->TypeExtension = state == Active::Dmr ? QStringLiteral(".dmr") : QStringLiteral(".fmr");
            w->doc->NrOfSlices = 2;
            // A single volume lets the Time Course Movie command get past the document type and be
            // refused for the number of volumes.
            w->doc->NrOfVolumes = 1;
            window->workspaceZN()->setActiveSubWindow(window->workspaceZN()->subWindowList().value(0));
        }
    }
    CerebrixZnView* activeView() const
    {
        // qobject_cast passes a null pointer through, so without an active document window the
        // view is null. The rows that use their view argument all run with a VMR.
        auto* w = qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow());
        return w ? w->view.data() : nullptr;
    }
};

}  // namespace

TEST_F(CommandStatesTest, EachCommandThatCanNotActSaysWhatToDo)
{
    resetSliceViewHooks();   // no fibre tracking installed
    // The same command can stand here in several states, since the message depends on what is
    // missing: Voxel Beta Plot asks for a window when there is none, and for a GLM when a VMR is
    // active.
    const struct {
        const char* name;
        Active state;
        std::function<void(CerebrixZn&, CerebrixZnView*)> run;
        // Only the beginning of the text, compared with startsWith(), so that a message may go on
        // after it.
        const char* message;
    } cases[] = {
        {"Voxel Beta Plot, no document", Active::Nothing, [](CerebrixZn& w, CerebrixZnView*) { w.callVoxelBetaPlotDlg(); },
         "INFO: Please activate a VMR or FMR window first"},
        {"Voxel Beta Plot, no GLM", Active::Vmr, [](CerebrixZn& w, CerebrixZnView*) { w.callVoxelBetaPlotDlg(); },
         "INFO: No GLM is held by the active document"},
        {"Create VTC, FMR active", Active::FmrOfOneVolume, [](CerebrixZn& w, CerebrixZnView*) { w.slotCreateVTCFile(); },
         "INFO: Please activate a VMR window first"},
        {"Link VTC, no document", Active::Nothing, [](CerebrixZn& w, CerebrixZnView*) { w.slotLinkVTCFile(); },
         "INFO: Please activate a VMR window first"},
        {"Time Course Movie, VMR active", Active::Vmr, [](CerebrixZn& w, CerebrixZnView*) { w.callTimeCourseMovieDlg(); },
         "INFO: Please activate an FMR or DMR window first"},
        {"Time Course Movie, one volume", Active::FmrOfOneVolume,
         [](CerebrixZn& w, CerebrixZnView*) { w.callTimeCourseMovieDlg(); }, "INFO: The active project has only one volume"},
        {"Track Fibers From Cross Position", Active::Vmr,
         [](CerebrixZn&, CerebrixZnView* v) { v->slotTrackFibersFromCrossPosition(); }, kFiberTrackingNotAvailable},
        {"Track Fibers From VOIs", Active::Vmr, [](CerebrixZn&, CerebrixZnView* v) { v->slotTrackFibersFromVOIs(); },
         kFiberTrackingNotAvailable},
        {"Diffusion Weighted Data Analysis, DMR active", Active::Dmr,
         [](CerebrixZn& w, CerebrixZnView*) { w.slotAnalyzeDiffusionData(); },
         "INFO: Diffusion Weighted Data Analysis works on the 3D-aligned diffusion data (VDW) of a VMR. For the "
         "active DMR project, use \"Estimate Tensors...\""},
        {"Diffusion Weighted Data Analysis, no document", Active::Nothing,
         [](CerebrixZn& w, CerebrixZnView*) { w.slotAnalyzeDiffusionData(); }, "INFO: Please activate a VMR window first"},
        {"Create Mask From Map, no document", Active::Nothing,
         [](CerebrixZn& w, CerebrixZnView*) { w.slotCreateMaskFromVMP(); }, "INFO: Please activate a VMR window first"},
        {"Create Mask From Map, no map", Active::Vmr, [](CerebrixZn& w, CerebrixZnView*) { w.slotCreateMaskFromVMP(); },
         "INFO: The active VMR shows no statistical map. Compute a GLM or load a map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enter(c.state);
        // Made after enter() and anew for each case, so that the count below holds only what the
        // command itself reports.
        RecordingFeedback rec;
        const int windows = int(window->workspaceZN()->subWindowList().size());
        c.run(*window, activeView());
        // Exactly one message: silence fails as much as a second message does. Being an ASSERT, it
        // ends the whole test, so the remaining rows do not run.
        ASSERT_EQ(rec.messages.size(), 1u) << rec.lastMessageText().toStdString();
        EXPECT_TRUE(rec.lastMessageText().startsWith(QLatin1String(c.message))) << rec.lastMessageText().toStdString();
        EXPECT_EQ(int(window->workspaceZN()->subWindowList().size()), windows);
    }
}

TEST_F(CommandStatesTest, CreateMaskFromMapSaysWhatItDoesFirst)
{
    // With no document the command is refused, as the table above shows, yet its status text has
    // to appear all the same.
    enter(Active::Nothing);
    RecordingFeedback rec;
    window->slotCreateMaskFromVMP();
    // Guards front() below, which must not be called on an empty list.
    ASSERT_FALSE(rec.statusTexts.isEmpty());
    // The first text counts, later ones may follow it. The comparison is exact, with the leading
    // space.
    EXPECT_EQ(rec.statusTexts.front(),
              QStringLiteral(" Create a VTC mask (MSK) file from the current statistical map (VMP)..."));
}
