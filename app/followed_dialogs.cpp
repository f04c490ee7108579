/*
 * Turns a snapshot of the dialogs' states into one set of steps per dialog without touching a
 * widget. Each planning function wraps the caller's states in a Plan, lets the rules for the
 * active window or for the remaining windows set flags, and returns the steps. A dialog that no
 * rule reaches keeps an all-false step, as happens to all of them when the document type is not
 * matched.
 */
#include "app/followed_dialogs.h"

#include "document/document_kind.h"

namespace {

using D = FollowedDialog;

// Refers to the caller's states, so it must not outlive them. Rules read the states and only turn
// step flags on, so one rule cannot undo or influence another.
struct Plan {
    const FollowedStates& s;
    FollowedSteps steps{};

    FollowedDialogStep& at(D d) { return steps[size_t(d)]; }
    const FollowedDialogState& st(D d) const { return s[size_t(d)]; }
    bool shown(D d) const { return st(d).exists && st(d).visible; }
    // A dialog that does not exist is neither shown nor hidden.
    bool hidden(D d) const { return st(d).exists && !st(d).visible; }

    void hideShown(D d)
    {
        if (shown(d))
            at(d).hide = true;
    }
    void refreshShown(D d)
    {
        if (shown(d))
            at(d).refresh = true;
    }
    // Hidden dialogs are bound as well: with showWhen true a hidden one gets bind, refresh and
    // show, a visible one only the first two.
    void bindAndRefresh(D d, bool showWhen)
    {
        if (!st(d).exists)
            return;
        at(d).bind = true;
        at(d).refresh = true;
        if (hidden(d) && showWhen)
            at(d).show = true;
    }
    void remove(D d)
    {
        if (st(d).exists)
            at(d).remove = true;
    }
};

void planScene(Plan& p)
{
    p.refreshShown(D::Viewpoint);
    // Bound even while hidden; its document is remembered only when this change hides a visible
    // dialog.
    if (p.st(D::RegionOfInterest).exists) {
        p.at(D::RegionOfInterest).bind = true;
        if (p.shown(D::RegionOfInterest)) {
            p.at(D::RegionOfInterest).hide = true;
            p.at(D::RegionOfInterest).rememberDocument = true;
        }
    }
    if (p.hidden(D::PatchOfInterest) && p.st(D::PatchOfInterest).belongsToActiveView)
        p.at(D::PatchOfInterest).show = true;
    p.refreshShown(D::VertexMovie);
    p.refreshShown(D::MovieStudio);
    for (D d : {D::VolumeTools, D::AdvancedSegmentation, D::FMRProperties, D::DMRProperties})
        p.hideShown(d);
}

void planAnatomical(Plan& p)
{
    for (D d : {D::FindACPoint, D::FindPCPoint, D::CorrespondingPoints})
        p.remove(d);
    p.bindAndRefresh(D::VolumeTools, p.st(D::VolumeTools).reopen);
    if (p.st(D::VolumeTools).exists)
        p.at(D::VolumeTools).fullRefresh = true;
    p.bindAndRefresh(D::AdvancedSegmentation, true);
    p.hideShown(D::FMRProperties);
    p.hideShown(D::DMRProperties);
    // Comes back only for the document it was last shown for, and is bound without a refresh step.
    if (p.st(D::RegionOfInterest).exists) {
        p.at(D::RegionOfInterest).bind = true;
        if (p.hidden(D::RegionOfInterest) && p.st(D::RegionOfInterest).lastShownForActiveDoc)
            p.at(D::RegionOfInterest).show = true;
    }
    p.hideShown(D::PatchOfInterest);
}

// For an FMR document own is FMRProperties and other is DMRProperties; a DMR document swaps them.
void planSliceProject(Plan& p, D own, D other)
{
    p.bindAndRefresh(own, p.st(own).reopen);
    p.hideShown(other);
    p.hideShown(D::VolumeTools);
    p.hideShown(D::AdvancedSegmentation);
    if (p.shown(D::RegionOfInterest)) {
        p.at(D::RegionOfInterest).hide = true;
        p.at(D::RegionOfInterest).rememberDocument = true;
    }
}

}  // namespace

const char* followedDialogClassName(FollowedDialog dialog)
{
    // Indexed by enumerator value, so the names must stay in the order of FollowedDialog.
    static const char* const kNames[kFollowedDialogCount] = {
        "ViewpointDlg",       "VolumeToolsDlg",    "AdvancedSegmentationDlg", "FMRPropertiesDlg",
        "DMRPropertiesDlg",   "RegionOfInterestDlg", "PatchOfInterestDlg",    "MovieStudio",
        "VertexMovieDlg",     "FindACPointDlg",    "FindPCPointDlg",          "CorrespondingPointsDlg",
    };
    return kNames[size_t(dialog)];
}

FollowedSteps planActiveWindowChange(ActiveWindowKind kind, const QString& docType, const FollowedStates& states)
{
    Plan p{states};
    if (kind == ActiveWindowKind::Scene3D) {
        planScene(p);
    } else if (kind == ActiveWindowKind::Document2D) {
        const QString type = docType.toLower();
        if (isDocumentKind(type, DocumentKind::VMR))
            planAnatomical(p);
        else if (isDocumentKind(type, DocumentKind::FMR))
            planSliceProject(p, D::FMRProperties, D::DMRProperties);
        else if (isDocumentKind(type, DocumentKind::DMR))
            planSliceProject(p, D::DMRProperties, D::FMRProperties);
    }
    return p.steps;
}

FollowedSteps planDialogCleanup(int windowCount, int sceneWindowCount, const FollowedStates& states)
{
    Plan p{states};
    // Tested first, because a scene count of zero would otherwise select the milder branch, which
    // removes only the patch dialog.
    if (windowCount == 0) {
        for (size_t i = 0; i < kFollowedDialogCount; ++i)
            p.remove(D(i));
    } else if (sceneWindowCount == 0) {
        p.remove(D::PatchOfInterest);
        for (D d : {D::Viewpoint, D::VertexMovie, D::MovieStudio})
            p.hideShown(d);
    }
    return p.steps;
}
