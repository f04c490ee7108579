#pragma once
// The modeless dialogs that follow the active document window, and what each
// of them does when the active window changes or windows close. The plan is a
// pure function of the window kind, the document type and the dialogs' state;
// the main window carries it out on the dialogs that exist.
//
//   FollowedStates now = ...;                        // exists, visible, reopen flag, ...
//   const FollowedSteps steps = planActiveWindowChange(ActiveWindowKind::Document2D, ".vmr", now);
//   if (steps[size_t(FollowedDialog::VolumeTools)].show) volumeTools->show();

#include <QString>

#include <array>
#include <cstddef>

enum class FollowedDialog {
    Viewpoint,
    VolumeTools,
    AdvancedSegmentation,
    FMRProperties,
    DMRProperties,
    RegionOfInterest,
    PatchOfInterest,
    MovieStudio,
    VertexMovie,
    FindACPoint,
    FindPCPoint,
    CorrespondingPoints,
};
inline constexpr std::size_t kFollowedDialogCount = 12;

// The class name of each dialog, used as its object name.
const char* followedDialogClassName(FollowedDialog dialog);

enum class ActiveWindowKind { None, Document2D, Scene3D };

struct FollowedDialogState {
    bool exists = false;
    bool visible = false;
    bool reopen = false;                 // the dialog's own reopen flag
    bool belongsToActiveView = false;    // the patch dialog of the active 3D view
    bool lastShownForActiveDoc = false;  // the region dialog was last shown for this document
};

struct FollowedDialogStep {
    bool remove = false;            // delete the dialog
    bool bind = false;              // bind it to the active document
    bool refresh = false;
    bool fullRefresh = false;       // the volume tools' full refresh
    bool show = false;
    bool hide = false;
    bool rememberDocument = false;  // remember the bound document as the one last shown for
};

using FollowedStates = std::array<FollowedDialogState, kFollowedDialogCount>;
using FollowedSteps = std::array<FollowedDialogStep, kFollowedDialogCount>;

// docType is the active 2D document's type extension (".vmr", ".fmr", ...).
FollowedSteps planActiveWindowChange(ActiveWindowKind kind, const QString& docType, const FollowedStates& states);

// One second after a window closed: all windows gone deletes every dialog;
// 2D windows only drop the 3D-view dialogs.
FollowedSteps planDialogCleanup(int windowCount, int sceneWindowCount, const FollowedStates& states);
