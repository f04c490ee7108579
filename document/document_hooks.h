#pragma once

// What a document asks of the windows around it. The engine cannot reach
// GUI classes, so the main window installs these at start-up; unset hooks
// do nothing (engine tests, batch runs).

#include <QString>

#include <functional>

class QObject;
class CerebrixZnDoc;

struct DocumentHooks {
    // The slice view retitles its window after a load.
    std::function<void(QObject* view)> updateViewTitle;
    // The main window makes its modeless dialogs follow the active document.
    std::function<void()> updateDlgsAfterLoad;
    // Called by every closing document: the main window's dialogs bound to
    // it let it go (the main window decides by the document's type).
    std::function<void(CerebrixZnDoc* doc)> detachClosingDocument;
    // A VTC was linked by name: the main window lists it among the recent
    // files and updates the workspace.
    std::function<void(const QString& fileName)> linkedVTCFile;
    // A window (time-course plot, 3D view) forgets its document pointer.
    std::function<void(QObject* window)> clearDocumentOfWindow;
};

inline DocumentHooks g_DocumentHooks;

inline void resetDocumentHooks() { g_DocumentHooks = DocumentHooks{}; }
