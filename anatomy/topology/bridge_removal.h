#pragma once
// The bridge removal over files: the presegmented and the unsegmented VMR of
// one folder in, the bridgeless VMR, the visualisation VMR and the cut log
// out, beside them. launchBridgeRemoval starts it for a document and prepares
// the result for surface reconstruction.
//
//   BridgeRemovalFiles f = bridgeRemovalFiles(seg, unseg, 2);
//   if (removeBridges(seg, unseg, 200.f, 107.f, 80.f, 2, true, dims..., false, nullptr, 100))
//       open(f.bridgeless);

#include <QString>

class CerebrixZnDoc;
class ProgressDialogHandle;

// Parameters of the last start, kept for the whole process (the volume tools
// set them before their automatic runs).
inline QString BridgeRemovalSegFileName;
inline QString BridgeRemovalUnsegFileName;
inline float BridgeRemovalIntensityGM = 0.0f;
inline float BridgeRemovalIntensityWM = 0.0f;
inline float BridgeRemovalIntensityThresh = 0.0f;
inline int BridgeRemovalHeuristic = 2;
inline bool BridgeRemovalVisualization = true;
void resetBridgeRemovalParameters();

// The files of one run: folder (with its trailing "/"), the names without
// folder and extension, and the three outputs.
struct BridgeRemovalFiles {
    QString directory;
    QString presegmentedName;
    QString unsegmentedName;
    QString log;
    QString bridgeless;
    QString visualization;
};
BridgeRemovalFiles bridgeRemovalFiles(const QString& presegmentedFile, const QString& unsegmentedFile,
                                      int heuristic);

// Reads both files (they must have the given dimensions), finds and resolves
// the handles and writes the outputs with the unsegmented file's header. On
// a refused input, a failed cut search, a cancel or a failed write it shows
// its message (none for a cancel), leaves no output behind and returns false.
// The progress dialog (may be null) gets percent of its range from its
// current value; its cancel button stops the run.
[[nodiscard]] bool removeBridges(const QString& presegmentedFile, const QString& unsegmentedFile, float whiteMatter,
                                 float threshold, float greyMatter, int heuristic, bool visualization, int dimX,
                                 int dimY, int dimZ, bool letEventsThrough, ProgressDialogHandle* progressDialog,
                                 int percent);

// The document's start of a run (heuristic 2, visualisation on): the
// bridgeless "_BL2.vmr" is loaded into doc (reuseDocument, then saved under
// that name, doc keeping its own) or opened in a new window and saved there,
// in both cases with its deleted voxels made background and its border
// prepared for the surface reconstruction. With ownProgressDialog the run
// shows its own dialog (95 percent of it) instead of the given one. False,
// with doc and the folder as they were, when the files lie in different
// folders or the run is refused, fails or is cancelled.
bool launchBridgeRemoval(CerebrixZnDoc& doc, int greyMatter, int whiteMatter, int threshold,
                         const QString& presegmentedFile, const QString& unsegmentedFile, bool ownProgressDialog,
                         bool reuseDocument, ProgressDialogHandle* progressDialog, int percent);
