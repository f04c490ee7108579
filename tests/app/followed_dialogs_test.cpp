// What each modeless dialog does when the active window changes and when
// windows close, as a table over window kind, document type and dialog state.

#include "app/followed_dialogs.h"

#include <gtest/gtest.h>

namespace {

using D = FollowedDialog;

// Gives every dialog the same state, so that differences between the columns of a table row come
// from the planning rules and not from the input. The flags that tie a dialog to a document or a
// 3D view keep their defaults; tests that need them set them one by one.
FollowedStates allExisting(bool visible, bool reopen)
{
    FollowedStates s;
    for (FollowedDialogState& d : s) {
        d.exists = true;
        d.visible = visible;
        d.reopen = reopen;
    }
    return s;
}

// One letter per action, in a fixed order, so that a row of the table reads at a glance:
// x remove, b bind, r refresh, f full refresh, s show, h hide, m remember the document.
std::string actions(const FollowedDialogStep& s)
{
    // The letters follow the order of these tests, so an expected string must be spelled the same
    // way: "brfs", never "bsrf". A step with no action gives an empty string.
    std::string a;
    if (s.remove) a += 'x';
    if (s.bind) a += 'b';
    if (s.refresh) a += 'r';
    if (s.fullRefresh) a += 'f';
    if (s.show) a += 's';
    if (s.hide) a += 'h';
    if (s.rememberDocument) a += 'm';
    return a;
}

}  // namespace

TEST(FollowedDialogs, ActiveWindowChangeTable)
{
    struct Case {
        const char* name;
        ActiveWindowKind kind;
        const char* type;
        bool visible;
        bool reopen;
        // Viewpoint, VolumeTools, AdvancedSegmentation, FMRProperties, DMRProperties, RegionOfInterest,
        // PatchOfInterest, MovieStudio, VertexMovie, FindACPoint, FindPCPoint, CorrespondingPoints
        std::array<const char*, kFollowedDialogCount> expected;
    };
    // Rows differ in one condition where possible. With a volume active and dialogs hidden,
    // VolumeTools gives "brfs" with reopen set and "brf" with it clear, so only its showing
    // depends on the flag, while AdvancedSegmentation gives "brs" both times. The ".VMR" row also
    // checks that the extension matches in upper case.
    const Case cases[] = {
        {"3D window, dialogs shown", ActiveWindowKind::Scene3D, "", true, true,
         {"r", "h", "h", "h", "h", "bhm", "", "r", "r", "", "", ""}},
        {"3D window, dialogs hidden", ActiveWindowKind::Scene3D, "", false, true,
         {"", "", "", "", "", "b", "", "", "", "", "", ""}},
        {"volume, dialogs hidden, reopen set", ActiveWindowKind::Document2D, ".vmr", false, true,
         {"", "brfs", "brs", "", "", "b", "", "", "", "x", "x", "x"}},
        {"volume, dialogs hidden, reopen clear", ActiveWindowKind::Document2D, ".vmr", false, false,
         {"", "brf", "brs", "", "", "b", "", "", "", "x", "x", "x"}},
        {"volume, dialogs shown", ActiveWindowKind::Document2D, ".VMR", true, false,
         {"", "brf", "br", "h", "h", "b", "h", "", "", "x", "x", "x"}},
        {"functional project, dialogs shown", ActiveWindowKind::Document2D, ".fmr", true, true,
         {"", "h", "h", "br", "h", "hm", "", "", "", "", "", ""}},
        {"functional project, dialogs hidden", ActiveWindowKind::Document2D, ".fmr", false, true,
         {"", "", "", "brs", "", "", "", "", "", "", "", ""}},
        {"diffusion project, dialogs hidden", ActiveWindowKind::Document2D, ".dmr", false, true,
         {"", "", "", "", "brs", "", "", "", "", "", "", ""}},
        {"slice images change nothing", ActiveWindowKind::Document2D, ".amr", true, true,
         {"", "", "", "", "", "", "", "", "", "", "", ""}},
        {"no window changes nothing", ActiveWindowKind::None, "", true, true,
         {"", "", "", "", "", "", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        // A failing EXPECT doesn't stop the loop, so the trace names the row and the message below
        // names the dialog.
        SCOPED_TRACE(c.name);
        const FollowedSteps steps = planActiveWindowChange(c.kind, QString::fromLatin1(c.type),
                                                           allExisting(c.visible, c.reopen));
        for (size_t i = 0; i < kFollowedDialogCount; ++i)
            EXPECT_EQ(actions(steps[i]), c.expected[i]) << followedDialogClassName(D(i));
    }
}

TEST(FollowedDialogs, RegionAndPatchDialogsRememberTheirOwners)
{
    FollowedStates s;
    // The values are positional: exists, visible, reopen, belongsToActiveView,
    // lastShownForActiveDoc. Both dialogs exist but are hidden with reopen clear, so the one
    // ownership flag set in each is what brings it back.
    s[size_t(D::RegionOfInterest)] = {true, false, false, false, true};
    s[size_t(D::PatchOfInterest)] = {true, false, false, true, false};
    FollowedSteps steps = planActiveWindowChange(ActiveWindowKind::Document2D, ".vmr", s);
    EXPECT_EQ(actions(steps[size_t(D::RegionOfInterest)]), "bs");   // shown again for its document
    steps = planActiveWindowChange(ActiveWindowKind::Scene3D, "", s);
    EXPECT_EQ(actions(steps[size_t(D::PatchOfInterest)]), "s");     // shown again for its 3D view
    // With the ownership flags cleared and all else equal, the "s" disappears: the region dialog
    // is still bound, "bs" becoming "b", and the patch dialog gets no action.
    s[size_t(D::RegionOfInterest)].lastShownForActiveDoc = false;
    s[size_t(D::PatchOfInterest)].belongsToActiveView = false;
    steps = planActiveWindowChange(ActiveWindowKind::Document2D, ".vmr", s);
    EXPECT_EQ(actions(steps[size_t(D::RegionOfInterest)]), "b");
    steps = planActiveWindowChange(ActiveWindowKind::Scene3D, "", s);
    EXPECT_EQ(actions(steps[size_t(D::PatchOfInterest)]), "");
    // Dialogs that do not exist are never touched.
    steps = planActiveWindowChange(ActiveWindowKind::Document2D, ".vmr", FollowedStates{});
    for (const FollowedDialogStep& step : steps)
        EXPECT_EQ(actions(step), "");
}

TEST(FollowedDialogs, CleanupAfterWindowsClosed)
{
    // All dialogs start visible, so that a hide has something to act on and shows up in the
    // result.
    const FollowedStates shown = allExisting(true, false);
    // With both numbers at zero every dialog is removed, whatever it was showing.
    FollowedSteps steps = planDialogCleanup(0, 0, shown);
    for (const FollowedDialogStep& step : steps)
        EXPECT_EQ(actions(step), "x");
    // With the first number at 2 and the second at zero, only four dialogs are affected: the patch
    // dialog is removed, and the viewpoint and two movie dialogs are hidden but kept.
    steps = planDialogCleanup(2, 0, shown);
    for (size_t i = 0; i < kFollowedDialogCount; ++i) {
        const D d = D(i);
        const char* expected = d == D::PatchOfInterest ? "x"
                               : (d == D::Viewpoint || d == D::VertexMovie || d == D::MovieStudio) ? "h"
                                                                                                  : "";
        EXPECT_EQ(actions(steps[i]), expected) << followedDialogClassName(d);
    }
    // Raising the second number from 0 to 1 is enough to leave those four alone as well.
    steps = planDialogCleanup(2, 1, shown);
    for (const FollowedDialogStep& step : steps)
        EXPECT_EQ(actions(step), "");
}
