#pragma once
// State of the main window's workspace share: the dialogs that follow the
// active document, the square-window drag, full screen, the overlay colour
// table and the background. Held by CerebrixZn behind one pointer.

#include "app/cerebrix_zn.h"
#include "app/followed_dialogs.h"

#include <QPoint>
#include <QPointer>

#include <array>

class CerebrixZnDoc;

struct FollowedDialogSlot {
    QPointer<QWidget> dialog;
    CerebrixZn::FollowedDialogHooks hooks;
    QPointer<CerebrixZnDoc> lastShownDoc;   // the region dialog's document when it was last shown
    QPointer<CerebrixZnDoc> boundDoc;
};

struct WorkspaceState {
    std::array<FollowedDialogSlot, kFollowedDialogCount> dialogs;

    // Square-window drag.
    bool stopPolling = false;      // the active window's state changed
    bool pollingActive = false;
    int dragCursorShape = -1;      // Qt::CursorShape at the press
    QPoint dragStart{-1, -1};      // (-1, -1) while no drag is under way
    QPoint grabOffset;             // pointer - frame's bottom-right corner at the press
    bool returnCursor = false;

    // Full screen.
    bool fullScreen = false;
    Qt::WindowFlags savedWindowFlags;

    // The overlay colour table itself is the VOI list's (CerebrixZn::voiList).
    int overlayColorCount = 255;
    int selectedOverlayColor = -1;

    bool tilePending = true;       // the tiled background is still to be applied
};
