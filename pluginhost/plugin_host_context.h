#pragma once

#include "pluginhost/plugin_parameters.h"

#include <QString>

class CerebrixZnDoc;
class PluginMeshAccess;
struct VoiList;

// What znGetDocumentType answers for a workspace window.
namespace PluginDocumentType {
inline constexpr int None = -1;    // out of range, no document, another extension, or no current mesh
inline constexpr int Other = 0;    // a window of another class
inline constexpr int FMR = 1;
inline constexpr int DMR = 2;
inline constexpr int VMR = 3;
inline constexpr int SRF = 4;      // a 3D window with a current mesh
} // namespace PluginDocumentType

// What the host functions of a running plug-in see of the main program. The
// main window installs the real one; tests install one over their own data.
class PluginHostContext
{
public:
    virtual ~PluginHostContext() = default;
    virtual QString programPath() const = 0;
    virtual QString pluginsPath() const = 0;
    // Workspace windows in their own order.
    virtual int windowCount() const = 0;
    virtual int activeWindowIndex() const = 0; // -1 without an active window
    // One of PluginDocumentType.
    virtual int documentType(int index) const = 0;
    virtual void activateWindow(int index) = 0;
    virtual PluginDialogParameters& parameters() = 0;
    // The document of the active window, or null.
    virtual CerebrixZnDoc* currentDocument() const = 0;
    // After a plug-in changed or saved `doc`: its window title and open
    // properties window follow.
    virtual void documentChanged(CerebrixZnDoc*) {}
    // Redraws the active window; false when there is none or it is neither a
    // slice nor a 3D window.
    virtual bool redrawActiveWindow() { return false; }
    // Opens the host's ICA options dialog.
    virtual void launchICADialog() {}
    // The main window's VOI list, or null.
    virtual VoiList* voiList() { return nullptr; }
    // The 3D view of the current document, or null without one.
    virtual PluginMeshAccess* meshAccess() { return nullptr; }
};

// The installed context, or null. The caller keeps ownership.
PluginHostContext* pluginHostContext();
void setPluginHostContext(PluginHostContext* context);

// The installed context's current document, or null.
CerebrixZnDoc* currentPluginDoc();
// The same, only when its type extension is `kind` (a DocumentKind).
CerebrixZnDoc* currentPluginDoc(QLatin1String kind);
// A text or file name a plug-in handed over, in the local 8-bit encoding; null reads as empty.
QString pluginText(const char* text);
