#pragma once
// What the coregistration dialogs ask of the volume tools window. The window
// fills g_VolumeToolsAccess while it exists (window set); with no window the
// dialogs do without it: no FMR source name, no position dialog, no display
// switching.
//
//   if (VolumeToolsAccess* tools = volumeToolsAccess()) tools->showTargetVMR();

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CerebrixZnDoc;

struct VolumeToolsAccess {
    QPointer<QWidget> window;
    std::function<CerebrixZnDoc*()> document;                  // the bound document
    std::function<QString()> fmrSourceName;                    // FMR or AMR chosen for coregistration
    std::function<void(const QString&)> setFMRSourceName;
    std::function<void()> usePositionInfoDlg;                   // the modal position dialog
    std::function<void()> showTargetVMR;                        // checks m_ShowTargetVMR, slotShowTargetVMR()
    std::function<void()> showTransformedVMR;                   // checks m_ShowTransformedVMR, slotShowTransformedVMR()
    std::function<void()> checkFMRVMRAlignmentMode;             // checks m_FMRVMRAlignmentMode
};

inline VolumeToolsAccess g_VolumeToolsAccess;

// The access while the window exists, else none.
inline VolumeToolsAccess* volumeToolsAccess()
{
    return g_VolumeToolsAccess.window ? &g_VolumeToolsAccess : nullptr;
}

inline void resetVolumeToolsAccess() { g_VolumeToolsAccess = VolumeToolsAccess{}; }
