#pragma once

// What a document asks of the windows around it. The engine cannot reach
// GUI classes, so the main window installs these at start-up; unset hooks
// do nothing (engine tests, batch runs).

#include <QString>

#include <functional>

class QObject;
class CerebrixZnDoc;

// Choices of the contrast step that follows the creation of a volume.
struct CreationContrastChoice {
    bool accepted = false;      // false: the user cancelled
    bool saveChanges = false;   // "Save changes to file"
    bool saveV16 = false;       // "Save 16 bit file (V16)"
};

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

    // The orientation check replaces a volume by its reoriented copy: the
    // window of the old document closes (true when it did; the user may keep
    // it) and the exported file opens in a new window (null when it failed).
    std::function<bool(CerebrixZnDoc* doc)> closeDocumentWindow;
    std::function<CerebrixZnDoc*(const QString& fileName)> openDocumentFile;
    // The volume tools window follows a reoriented volume, when it exists.
    std::function<void(CerebrixZnDoc* doc)> refreshVolumeTools;
    // The linked 3D view rebuilds its surface from the segmented volume with
    // the given initial vertex capacity; unset, nothing happens.
    std::function<void(CerebrixZnDoc* doc, int vertexCapacity)> reconstructSurface;
    // After a volume was made: the contrast dialog with its 16-to-8-bit step,
    // Save As of the active window with a proposed name, and the iso-voxel
    // resampling of the volume tools (false when it could not run).
    std::function<CreationContrastChoice(CerebrixZnDoc* doc)> runCreationContrastDialog;
    std::function<bool(const QString& proposedName)> saveDocAs;
    std::function<bool(CerebrixZnDoc* doc, const QString& targetName)> changeVoxelResolution;
    // The volume tools' current segmentation colour value; -1 (or unset) when
    // the volume tools were never opened.
    std::function<int()> segmentationColourValue;
};

inline DocumentHooks g_DocumentHooks;

inline void resetDocumentHooks() { g_DocumentHooks = DocumentHooks{}; }
