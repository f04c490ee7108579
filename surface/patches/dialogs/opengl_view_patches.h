#pragma once
// The 3D view's side of its patches of interest: the host through which the
// patch analysis window reaches the view, the window's opener, the window
// following the current mesh, and the shown patches tinting the mesh.
//
//   installPatchWindow(view);            // once, when the view is made
//   view.slotPatchOfInterestAnalysisDlg();

class CXZNOpenGLView;
class PatchOfInterestDlg;

void installPatchWindow(CXZNOpenGLView& view);

// The main window's patch analysis window, or null.
PatchOfInterestDlg* patchOfInterestWindow();
