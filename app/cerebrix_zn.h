#pragma once
// The rules of its closes from code (askToCloseChildWindow) and of every
// mechanism of the program: foundation/README.md.
//
// The main window: menu bar, tool bars and tool boxes, the side bar with the
// file tree, information page, log and help, the status bar and, as central
// widget, the document workspace. It also holds the run-time copies of the
// stored preferences and asks about unsaved work before it closes.
//
//   auto* wnd = new CerebrixZn;          // builds everything, reads settings
//   pCXZNMainWnd = wnd;
//   wnd->show();                         // closing it destroys it

#include "foundation/close_questions.h"
#include "app/followed_dialogs.h"
#include "app/stored_preferences.h"
#include "document/msk_file.h"
#include "roi/region_glm.h"
#include "roi/voi_list.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
struct PluginDialogParameters;
struct PluginMenuState;
class FileInfoListView;
class KnownIssuesWebViewDlg;
class QDateTime;
class QCloseEvent;
class QDockWidget;
class QKeyEvent;
class QResizeEvent;
class QLabel;
class QMdiArea;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTextBrowser;
class QTextEdit;
class QToolBar;
class QTreeWidget;
struct MenuEntry;
class CerebrixZnDoc;
class C3dMatrix;
class MDIWindow;
class CXZNOpenGLView;
class MDIWindowOpenGL;
class ViewpointDlg;
class TensorVisualizationDlg;
class FiberTrackingDlg;
class FiducialsDlg;
class EMEGSuiteDlg;
class NeuronavigationDlg;
class WorkspaceZN;
struct WorkspaceState;
class ScriptSession;
class ScriptEditorMainWindow;
class StimulationProtocolDlg;
struct ScriptImageCreation;
struct ProjectCreationSettings;
class CorrespondingPointsDlg;
class VolumeToolsDlg;
class TimeCoursePlotDlg;

// A child window's close that its question agreed to (Save or Discard),
// carried out later: once the step that replaces the window has its result
// in place. Made only by CerebrixZn::askToCloseFromCode.
class AgreedWindowClose
{
public:
    // Closes the window, when it is still there; asks nothing more.
    void close();

private:
    friend class CerebrixZn;
    explicit AgreedWindowClose(QWidget* window) : m_window(window) {}
    QPointer<QWidget> m_window;
};

class CerebrixZn : public QMainWindow, public StoredPreferences
{
    Q_OBJECT

public:
    CerebrixZn();
    ~CerebrixZn() override;
    CerebrixZn(const CerebrixZn&) = delete;
    CerebrixZn& operator=(const CerebrixZn&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Shows the window at start: maximized when it was maximized at the last close.
    void showStartUp();

    // Widgets other parts reach.
    QMdiArea* workspace() const;
    QPlainTextEdit* logPane() const;
    QTextEdit* infoPage() const;
    QTextBrowser* helpBrowser() const;
    QTabWidget* sideBarTabs() const;
    QDockWidget* sideBar() const;
    QLabel* statusLabel() const;
    QTreeWidget* fileTree() const;
    // The file tree of the side bar's " Files " tab.
    FileInfoListView* fileInfoListView() const;
    QSpinBox* maxFilesShownSpinBox() const;
    QToolBar* standardToolBar() const;
    QToolBar* workspaceToolBar() const;
    QToolBar* toolBox() const;
    QToolBar* meshToolBox() const;

    // Unsaved work the close handler asks about: every modified document and,
    // once the VOI analysis exists, the VOI definitions (with their own
    // question). Each source lists its modified items at the moment of closing.
    using ModifiedItemsSource = std::function<std::vector<ModifiedItem>()>;
    void addModifiedItemsSource(ModifiedItemsSource source);
    std::vector<ModifiedItem> modifiedItems() const;

    // The lines the log starts with.
    static QStringList firstLogLines(const QDateTime& start);

    // ---- Stored preferences (one member per settings key) ----
    // The members, one per settings key and named after it, come from the
    // StoredPreferences base (app/stored_preferences.h); the settings kept in
    // process-wide values are in app/settings_globals.h. Defined in
    // main_window_settings.cpp and main_window_recent_files.cpp.

    // Reads the store over the members; false (nothing read) for an empty store.
    bool readSettings();
    void writeSettings();
    // Refills the side bar's recently-opened categories, newest first.
    void updateRecentlyOpenedFiles();

public slots:
    void slotSettings();
    void addToRecentlyOpenedFiles(QString FullFileName);
    void removeFromRecentlyOpenedFiles(QString FullFileName);
    void changedMaxFilesShown();

private:
    // Expanded state of the side bar's category of a recent-file type.
    void setRecentFilesCategoryOpen(int type, bool open);
    bool isRecentFilesCategoryOpen(int type) const;

public:
    // ---- End of stored preferences ----

    // ---- Workspace and document windows ----
    // Defined in main_window_workspace.cpp (windows, current document, dialogs
    // that follow it), main_window_file_commands.cpp (open, save, close),
    // main_window_window_sizing.cpp (zoom, mosaic, square windows, full
    // screen) and main_window_display.cpp (tool-box states, small commands).
public:
    WorkspaceZN* workspaceZN() const;
    MDIWindow* newMDIWindow(bool show);
    // The document window showing doc, or null.
    MDIWindow* windowOfDocument(const CerebrixZnDoc* doc) const;
    // Opens `source`, resamples it through `matrix` (or, with `talairach`, into
    // Talairach space with the 24 landmark values of `talairachText` after the
    // matrix) into `target` in a 256 cube, and opens the result. The window of
    // `document` is closed first when it shows `target`.
    void applySpatialTransformation(const QString& source, const QString& target, const C3dMatrix& matrix,
                                    bool trilinear, bool cubicSpline, bool sinc, int sincHalfWidth, bool talairach,
                                    const QString& talairachText, CerebrixZnDoc* document);
    MDIWindowOpenGL* newMDIWindowOpenGL(QWidget* window2D);
    // The one viewpoint window, made by the first 3D view that opens it.
    QPointer<ViewpointDlg> viewpointDlg;
    // The one tensor glyph window, made by the first 3D view that opens it.
    QPointer<TensorVisualizationDlg> tensorVisualizationDlg;
    // The one fibre tracking window, made by the first 3D view that opens it.
    QPointer<FiberTrackingDlg> fiberTrackingDlg;
    // The one head fiducials window and the one source-analysis suite (emeg/).
    QPointer<FiducialsDlg> fiducialsDlg;
    QPointer<EMEGSuiteDlg> emegSuiteDlg;
    // The one neuronavigation panel, bound to the 3D view that showed it last,
    // and the coil model chosen last (emeg/neuronavigation/).
    QPointer<NeuronavigationDlg> neuronavigationDlg;
    int currentCoilType = 0;
    // The EEG-MEG menu, shown while "UserHasBESA" is on; the head fiducials
    // (titled "Head Mesh Fiducials") and the suite of the active 3D view (emeg/main_window_emeg.cpp).
    void showEEGMEGMenu();
    void slotSetHeadFiducials();
    void slotEMEGSuite();
    CerebrixZnDoc* openFile(QString fileName, bool internalOpen);
    // Opens a document and then, when meshFileName names an existing ".srf"
    // file, schedules loading that mesh (slotOpenFileName, 300 ms later).
    void openFileFromMessage(QString fileName, QString meshFileName);
    QString pendingFileName;   // the file slotOpenFileName opens
    bool saveDocAs(QString name);

    // The document of the active child window (for a 3D window, the document
    // its view belongs to), or null; the others also by type.
    CerebrixZnDoc* checkDoc();
    CerebrixZnDoc* checkDocIsVMR();
    CerebrixZnDoc* checkDocIsFMR();
    CerebrixZnDoc* checkDocIsDMR();
    CerebrixZnDoc* checkDocIsAMR();
    CerebrixZnDoc* checkDocIsFMRorDMRorAMR();
    CerebrixZnDoc* checkDocWithMap();

    // A modeless dialog that follows the active document registers here with
    // what it can do; the main window keeps it in a guarded pointer.
    struct FollowedDialogHooks
    {
        std::function<void(CerebrixZnDoc*)> bind;
        std::function<void(bool fullRefresh)> refresh;
        std::function<bool()> reopenFlag;
        std::function<QObject*()> boundView;   // the patch dialog's 3D view
    };
    void setFollowedDialog(FollowedDialog which, QWidget* dialog, FollowedDialogHooks hooks = {});
    QWidget* followedDialog(FollowedDialog which) const;

    void updateDlgsAfterLoad();
    void checkDialogsDelayed();
    void updateWorkspaceItemsDelayed();

    // Asks Save / Discard / Cancel for a modified document of the window and
    // for each modified mesh of the 3D window that closes with it (the window
    // itself, or the document's 3D window); true when the window may close. Destroying takes the workspace frame along.
    bool askToCloseChildWindow(QWidget* window);
    // The one way to close a document or 3D window from code: what a user's
    // close asks comes first (its document, maps, protocol and meshes);
    // Cancel leaves the window and its work as they were. closeChildWindow
    // closes it at once (false: it stays); askToCloseFromCode gives the
    // close to carry out later, after a step has written its result (none:
    // it stays). The raw destroyChildWindow is for windows a step opened
    // itself and for what these two agreed to (see the close-callers test).
    bool closeChildWindow(QWidget* window);
    [[nodiscard]] std::optional<AgreedWindowClose> askToCloseFromCode(QWidget* window);
    void destroyChildWindow(QWidget* window);

    void adjustWindowSize(bool keepMaximized);
    void makeChildWindowSquare(QWidget* window, int mode);
    void makeAllChildWindowsSquare();
    bool isChildWindowSquare(QWidget* window);
    void prepareCursorResize();
    void handleVerticalAndHorizontalResize();
    void moveCursorToEnforceSquareChildWindow();
    void switchFullScreen();
    WorkspaceState& workspaceState() const;

    void setCXBackgroundImage();
    void updateCrossInAllVMRs(int dx, int dy, int dz);
    static int getVMPType(QString fileName);
    void repositionAdvancedSegmentationDlg();
    void initOverlayColors();

signals:
    // The side bar rebuilds its list of open documents and the Workspace tool bar.
    void workspaceItemsChanged();

public slots:
    // Analysis > correlation, single- and multi-study GLM and the contrast overlay
    // (glm/dialogs/main_window_glm_commands.cpp).
    void slotLinearCorrelation();
    void slotSingleStudyGLM();
    void slotMultiStudyGLM();
    void slotOverlayGLM();
    // Analysis > ANCOVA Random Effects Analysis... (ancova/main_window_ancova.cpp).
    void slotComputeANCOVA();
    // Analysis > Overlay RFX ANCOVA... (ancova/main_window_ancova.cpp).
    void slotOverlayANCOVA();
    void slotActiveWindowChanged(QWidget* window);
    void checkDialogs();
    void slotUpdateWorkspaceItems();
    void windowsMenuActivated(int index);
    void clickedOnWorkspaceButton();
    void clickedOnWorkspaceButtonClose();
    void slotFileOpen();
    void slotOpenFileName();
    // An anatomical document of the given size in a new window (voxels 0),
    // marked modified; null when its voxels cannot be allocated.
    CerebrixZnDoc* createEmptyVMR(QString filename, int DimX, int DimY, int DimZ, bool hide);
    CerebrixZnDoc* createEmptyVMR(QString filename, int DimX, int DimY, int DimZ);
    void slotFileSave();
    void slotFileSaveAs();
    void slotFileClose();
    void slotLoadSecondaryVMR();
    void slotSaveSecondaryVMR();
    void slotLoadMSKAsSecondaryVMR();
    // File > Export To Analyze Format... and File > Save Snapshot Of Program
    // Window... (app/main_window_snapshot.cpp); an empty name lets the user choose.
    void slotExportToAnalyze();
    void slotSaveSnapshot();
    void saveSnapshot(QString fileName);
    void slotAdjustWindowSize();
    void slotZoomIn();
    void slotZoomOut();
    void slotIncreaseRows();
    void slotDecreaseRows();
    void slotIncreaseColumns();
    void slotDecreaseColumns();
    void slotUpdateToolBoxState();
    void slotUpdateMeshToolBoxState();
    void slotMeshesRenderingMenuAboutToShow();
    void slotShowBorder();
    // Layout and display options of the active 2D document (views/slice/layout_dlg.h).
    void slotLayoutOptions();
    // Contrast and brightness of the active slice project's images (views/slice/contrast_brightness_dlg.h).
    void callContrastBrightnessDlg();
    // Beta plot of the active anatomical or functional document (views/slice/main_window_voxel_plots.cpp).
    void callVoxelBetaPlotDlg();
    // ICA options with the plug-in run, and the component overlay (multivariate/dialogs/main_window_ica_commands.cpp).
    void callCortexBasedICADlg();
    void callOverlayICADlg();
    // Pattern analysis (multivariate/dialogs/main_window_pattern_analysis_commands.cpp).
    void slotMultiVoxelPatternAnalysis();
    // Region dialog of the active functional project (roi/main_window_regions.cpp); the VOI
    // analysis of other documents comes with the VOI list.
    void slotRegionOfInterestAnalysis();
    // Map commands (maps/main_window_map_commands.cpp): one threshold step of
    // the active map, the mask from the shown map's clusters, merged masks.
    void slotDecreaseThreshold();
    void slotIncreaseThreshold();
    void slotCreateMaskFromVMP();
    void slotCombineCortexBasedVTCMasks();
    // The masks of maskFilesToCombine (at least two) into one MSK file.
    void combineCortexBasedVTCMaskFiles(QString outputFile);
    // VOIs from the clusters of the active anatomy's first map, and the
    // regions of the active functional project as VOIs (roi/main_window_regions.cpp).
    void slotCreateVOIsFromVMPClusters();
    void slotGlassBrainOfVMPClusters();
    void slotConvertROIsToVOIs();
    // Data-set averaging and the overlay colour editor (maps/dialogs/main_window_data_sets.cpp,
    // maps/dialogs/main_window_overlay_lut.cpp).
    void callCombine3DDataSetsDlg();
    void callOverlayLUTDlg();
    // Map dialogs (maps/dialogs/main_window_map_dialogs.cpp): the anatomical-resolution
    // maps of a VMR, the slice maps of an FMR or DMR, and the menu's map command.
    void slotOverlayMaps();
    void slotOverlayCMPs();
    void slotOverlayFMRorDMRMaps();
    // The native-resolution maps window of a component loader's registration
    // text "Title (ext)".
    void callGenericComponentOverlayDlg(const QString& registration);

public:
    // The averaging dialog with the given parent (the main window, or the volume
    // tools window), then the averaging it asks for.
    void runCombine3DDataSetsDlg(QWidget* parent);
    // Voxel-wise averages; failures are shown in warning boxes and write nothing.
    void averageVMRFiles(QStringList files, QString outFile, bool openResult);
    void averageVTCFiles(QStringList files, QString outFile);

public slots:
    void activateProjectItem();
    void closeWindow();
    void slotSetCoilFiducials();
    void callFromBESA();
    void slotCallWorkbench();
    // FMR and DMR properties windows (preprocessing/dialogs/main_window_project_properties.cpp).
    void slotFMRProjectProperties();
    void slotDMRProjectProperties();
    // 3D windows and meshes (app/main_window_surface_commands.cpp); the other
    // surface commands run from one table there.
    void slotSwitchToSurfaceModule();
    bool loadMesh(QString fileName);
    void slotLoadMesh();
    void slotLoadMeshDelayed();
    bool addMesh(QString fileName);
    void slotAddMesh();
    void slotCreateMesh();
    void slotMeshToolBoxCreateMesh();
    void slotCreateMeshDelayed();
    // The surface maps of the active 3D window (the side panel's "Surface Maps...").
    void slotSurfaceMaps();
    // Runs the surface command of that slot name (see the table); false when none.
    bool runSurfaceCommand(const QString& slotName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUpWorkspace();
    void connectWorkspaceCommands();
    void installDocumentHooks();
    void removeDocumentHooks();
    void installTimeCourseWindowHooks();
    // A closing document lets go of the properties window bound to it.
    void detachPropertiesDialogs(CerebrixZnDoc* doc);
    std::unique_ptr<WorkspaceState> m_ws;
    // ---- End of workspace and document windows ----

    // ---- VOI list ----
    // Defined in roi/main_window_vois.cpp; the work is in roi/voi_*.h.
public:
    VoiList voiList;
    // Opens or raises the VOI analysis window on a document after a VOI was
    // defined there; set by the VOI analysis window's owner.
    std::function<void(CerebrixZnDoc* doc, int newVoi)> showVOIAnalysis;
    // Opens the ANCOVA dialog (source 1 GLM, 2 native-resolution maps); set by
    // the ANCOVA module, unset while there is none.
    std::function<void(int source)> callANCOVADlg;
    bool loadVOIFile(QString fileName, bool append);
    void saveVOIFile(QString fileName);
    int getVOIIndexFromVOIName(QString name) const;
    bool createVOIsSubjectsRepresentation();
    void defineVOI(CerebrixZnDoc* doc, QString name, bool fromOverlay, int value, bool fromPlot,
                   class TimeCoursePlotDlg* plot, bool fromCluster, int clusterIndex);
    bool defineCombinationVOI(bool intersection);
    // Opens a new, non-modal details window on VOI voi (its voxels and the
    // document's map values there); the window deletes itself when closed.
    class ROIDetailsDlg* showVOIDetails(CerebrixZnDoc* doc, int voi, QString name);
    bool checkVOI(int voi);
    void removeVOI(int voi);
    bool moveSelectedVOI(int voi, int step);
    // Mirrors with the slice count of the current anatomical document (256 without one).
    void mirrorVOIsLeftRight();
    // Mean VOI time course added into tc; false (reported) when no voxel counts.
    bool getVOITC(int voi, QString vtcFile, CerebrixZnDoc* doc, float* tc, bool otherVTC);
    // The VTC mask made from the VOIs (saved and combined by the mask file commands).
    MskFileRecord vtcMask;
    // The mask files the combination dialog listed.
    QStringList maskFilesToCombine;
    int nrOfMaskFilesToCombine = 0;
    bool createMaskFromVOIs(bool allVOIs, int resolution, bool useVTCBox, CerebrixZnDoc* doc, int& nrOfMaskCells);
    // Probability maps in the current anatomical document.
    void createProbabilityMapFromVOIs(QStringList pureNames, int resolution);

    // ---- Region GLM ----
    // Defined in roi/main_window_region_glm.cpp; the dialog is roi/roi_glm_dlg.h.
    // The results of the last engine-mode region fit or per-subject fit.
    RegionGlmStore regionGlmStore;
    // The region GLM dialog of a time-course window ("ROI GLM..."), run modally.
    void runROIGLMDlg(TimeCoursePlotDlg* plot);
    // The GLM of one VOI with its full report, the dialog preset and modal;
    // true when its fit ran.
    bool computeSingleVOIGLM(CerebrixZnDoc* doc, int voi, const QString& designFile,
                             const struct RegionGlmCallerOptions& options);
    // Hidden fits of several VOIs: one store per VOI in out (the main window's
    // store holds the last one). False when a fit fails.
    bool fitVOIGLMs(CerebrixZnDoc* doc, const QString& designFile, const std::vector<int>& vois,
                    const RegionGlmCallerOptions& options, std::vector<RegionGlmStore>& out);
    // The per-subject fit of one VOI (an MDM design) into regionGlmStore.
    bool fitVOIRFXGLMForANCOVA(CerebrixZnDoc* doc, int voi, const QString& designFile,
                               const RegionGlmCallerOptions& options);

private:
    void installVoiHooks();
    void removeVoiHooks();
    // The ANCOVA dialog's hooks: callANCOVADlg and the region tables' hook.
    void installAncovaHooks();
    void removeAncovaHooks();
    // ---- End of VOI list ----

    // ---- Event-related averaging ----
    // Defined in protocols/main_window_averaging.cpp.
public slots:
    void slotEventRelatedAVG();
    // ---- End of event-related averaging ----

    // ---- Scripting ----
    // Defined in scripting/main_window_scripting.cpp.
public:
    // The script project and its interpreter; null until initQtScripting ran.
    ScriptSession* scriptSession() const;
    // The script editor; null until it is first opened.
    ScriptEditorMainWindow* scriptEditor() const;
    QWidget* scriptEditorWindow() const;

public slots:
    void initQtScripting();
    void runStartUpScript();
    void addScriptFunctionsToScriptsMenu();
    void slotRunScript();
    void slotNewScriptFunction();
    void slotToggleQSEditor();
    void slotUpdateQSEditorIconState();
    void slotCallQSEditor();
    void slotScriptsMenuAboutToShow();
    void slotScriptError(QString msg, QString file, int line);
    // Quit while a script runs: stops it and closes once it has ended; true
    // when the close must wait for that.
    bool stopScriptsBeforeClosing();
    // Closes the window; while a script runs, once the scripts have ended.
    // Nobody is asked and nothing is saved: the log names unsaved work and
    // the program ends with status 3 (scriptExitStatus).
    void closeCalledFromScript();

private:
    void fillScriptEditorWindowState(SettingsWindowState& window) const;
    QAction* addScriptAction(const QString& text, const QString& functionName);
    void addStopScriptAction();
    // Why the project's StartUpScript can not be run as a start-up function
    // (the log line); empty when it runs or the project defines none.
    // evaluationFailed: the global code threw (and said where).
    QString startUpRefusal(const QString& startUp, bool evaluationFailed) const;
    bool m_startUpRunDue = false;   // the start-up run is scheduled and has not begun
    // The disclaimer waits for a start-up script that is still running.
    void showDisclaimerAfterScripts();
    bool m_disclaimerAfterScripts = false;
    QPointer<ScriptSession> m_scriptSession;
    QPointer<ScriptEditorMainWindow> m_scriptEditor;
    QList<QPointer<QAction>> m_scriptActions;  // script entries of the Scripts menu
    bool m_closeAfterScripts = false;
    // File > Quit (or the close box) while a script runs: the script is
    // stopped and the window closes when it has ended, without asking again.
    bool m_quitAfterScripts = false;
    bool m_closeQuestionsAnswered = false;
    // The start-up function is running / ended with an uncaught error.
    bool m_runningStartUpScript = false;
    bool m_startUpScriptFailed = false;
    // The project's evaluation at the engine's start reported an error and a start-up run is due.
    bool m_startUpEvaluationFailed = false;
    // Why a StartUpScript the project defines is not run ("script", line,
    // reason); the run then ends with status 2 and this line.
    QString m_startUpRefusal;
    // The close of a script's Exit or of a failed start-up function: edited
    // scripts are kept without a question; nothing else is saved, every
    // unsaved item is named in the log, and nobody is asked.
    void closeForScript();
    bool m_closingForScript = false;
    // What is due when the outermost script has ended: the close of a failed
    // start-up function, of Quit or of Exit, else the waiting disclaimer.
    void afterScripts();

public:
    // A TERM, INT, HUP or USR1: the running script and computation stop (the step
    // removes its intermediate files), the log says why, and the window
    // closes as a script's Exit closes it; the program ends with
    // kEndedBySignalExitStatus. Defined in app/main_window_end_signal.cpp.
    void endOnSignal(const QString& signalName);
    // Whether the script engine's start scheduled the start-up run (it has not begun yet).
    bool startUpRunDue() const { return m_startUpRunDue; }
    // Whether the start-up function is running now.
    bool runningStartUpScript() const { return m_runningStartUpScript; }
    // The log line of a start-up function that ended with an error.
    static QString startUpScriptFailedLogLine();

private:
    bool m_endingOnSignal = false;
    // ---- End of scripting ----

public:
    // Renames the folder's DICOM files to "[patient]-[series]-[volume]-[image].dcm"
    // (dicom_renaming.h); maxBytesPerFile has no effect.
    void renameDicomFiles(QString folder, int maxBytesPerFile);
    bool getDICOMSeriesVolumeImageNumbers(QString fileName, int& series, int& volume, int& image,
                                          QString& patientName, int maxBytes);
    // Asks for a folder and writes a BMP copy beside every PNG image in it.
    void convertPNGsToBMPs();

public slots:
    // File > Rename DICOM Files: the dialog, then renameDicomFiles.
    void slotRenameDICOMFiles();
    // Alignment of histological slices: the slice-based alignment window of the active VMR.
    void slotAlignVMRSlices();
    // Volumes > Segregate Brain From Head Tissue: peeling of the active VMR's 2D window.
    void slotPeelBrain();
    // Volumes > Intensity Histogram: the histogram of the marked voxels of the active VMR.
    void slotShowIntensityHistogram();
    // Volumes > Cortical Thickness Measurement...: the Laplace thickness maps of the active VMR,
    // saved beside it and shown (anatomy/dialogs/main_window_thickness_commands.cpp).
    void slotCortexThicknessMeasurement();
    // Volumes > Advanced Segmentation Tools...: the step window that follows the active VMR
    // (anatomy/dialogs/main_window_segmentation_commands.cpp).
    void slotAdvancedSegmentationTools();
    // The program's Talairach brain mask in the AC-PC space of a landmark file.
    bool createBrainTalMaskInACPCSpace(QString talFileName, QString maskFileName, bool showResult);
    void slotCreateBrainTalMaskInACPCSpace();
    // The 16-bit contrast window of the active VMR (a 16-bit volume made for it when there is none).
    void callContrastBrightnessV16VMRDlg();
    // Slice-based alignment of the active anatomical document (modal).
    void slotSliceBasedAlignment();
    // The 16-bit volume tools for the active anatomical document, or for none (modal).
    void slotV16Tools();
    // File > New Project: the create-project dialog, then creation.
    void slotFileNew();
    // File > Create Project Wizard: the wizard, then creation.
    void slotCreateProjectWizard();
    // A new window whose document `fill` gives its creation settings (false from
    // `fill`: no volume left, refused with the message), then built as below.
    bool createProjectFilledBy(const std::function<bool(ProjectCreationSettings&, int& storageFormat)>& fill);
    // Builds the project whose settings the new window's document holds; false
    // (the window gone) when it was refused or failed.
    bool createProjectFromDlgOrWzd(MDIWindow* window, CerebrixZnDoc* doc, bool maximized);
    // The one-volume project of a functional or diffusion creation and its
    // slice-image project "untitled_firstvol_as_anat.amr" in the target folder.
    bool createFirstVolumeProject(CerebrixZnDoc* doc);
    // Projects from scripts (CreateProjectVMR, ...): the new document, or null.
    CerebrixZnDoc* createProjectFromScriptVMR(QString strFileType, QString strFirstFile, int NrOfSlices,
                                              bool BigEndianByteOrder, int x_res, int y_res, int byte_per_pixel);
    CerebrixZnDoc* createProjectFromScriptAMR(QString strFileType, QString strFirstFile, int NrOfSlices,
                                              bool BigEndianByteOrder, int x_res, int y_res, int byte_per_pixel);
    CerebrixZnDoc* createProjectFromScriptFMR(bool CreateDMRProject, QString strFileType, QString strFirstFile,
                                              int NrOfVolumes, int SkipNVolumes, bool CreatePseudoAMR,
                                              int NrOfSlices, QString strSTCPrefix, bool BigEndianByteOrder,
                                              int x_res, int y_res, int byte_per_pixel, QString strTargetFolder,
                                              bool MosaicSequence, int n_vols_in_ima, int bf_x_res, int bf_y_res,
                                              bool SlicesTimeLooping);
    CerebrixZnDoc* createProjectFromScriptFMR(bool CreateDMRProject, QString strFileType, QString strFirstFile,
                                              int NrOfVolumes, int SkipNVolumes, bool CreatePseudoAMR,
                                              int NrOfSlices, QString strSTCPrefix, bool BigEndianByteOrder,
                                              int x_res, int y_res, int byte_per_pixel, QString strTargetFolder,
                                              bool MosaicSequence, int n_vols_in_ima, int bf_x_res, int bf_y_res);
    // Analysis > FMR Data Preprocessing on the active functional project.
    void slotFMRPreprocessing();
    // Options > Time Course Movie on the active FMR or DMR (two volumes at least).
    void callTimeCourseMovieDlg();
    // The properties of the active anatomical document (modal).
    void slotVMRProjectProperties();
    // VTC and VDW creation and the VTC link of the active anatomical document
    // (app/main_window_vtc_commands.cpp).
    void slotVTCPreprocessing();
    void slotCreateVTCFile();
    void slotCreateVDWFile();
    void slotLinkVTCFile();
    // The first volume, or the mean of all volumes, of the active FMR as an AMR project.
    void slotConvertFMRtoAMR();
    void slotAverageOverTimeAndConvertToAMR();
    // Properties of the VTC linked to the active anatomical document (modal).
    void slotVTCProperties();
    void slotMTCProperties();
    void slotFileQuit();
    void slotStopComputations();
    void slotViewToolBar();
    void slotViewToolBox();
    void slotViewMeshToolBox();
    void slotViewStatusBar();
    void slotViewMenuAboutToShow();
    void slotWindowsMenuAboutToShow();
    void slotToggleFileOverview();
    void slotUpdateOverviewIconState();
    // Puts the text into the status label as it is (line breaks kept).
    void slotStatusHelpMsg(const char* text);
    // The printer set-up dialog, then an empty print job.
    void slotFilePrint();
    void slotShowAboutDlg();

private:
    // Project creation helpers (main_window_project_creation.cpp).
    MDIWindow* newCreationWindow();
    bool convertCreatedDiffusionData(CerebrixZnDoc* doc);
    void showCreatedWindow(MDIWindow* window, bool maximized);
    void openCreationFollowUp(CerebrixZnDoc* doc);
    CerebrixZnDoc* createProjectFromScriptImage(const ScriptImageCreation& c);
    CerebrixZnDoc* finishScriptCreation(MDIWindow* window, bool maximized, const QString& echoLine);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // A close that reaches the window while modal dialogs run their own
    // loops: cancels them and closes again once they have all returned;
    // true when the close must wait for that.
    bool waitForModalDialogsBeforeClosing();
    void setupGlobalToolsSideBar();
    void initMenuBar();
    QAction* makeAction(const MenuEntry& entry);
    void fillMenu(QMenu* menu, const std::vector<MenuEntry>& entries);
    void initToolBar();
    void initToolBox();
    void initMeshToolBar();
    void initStatusBar();
    void initWorkspace();
    void updateWorkspaceBackground();
    void attachFeedbackWidgets();

    // Side bar.
    QPointer<QDockWidget> m_globalToolsDock;
    QPointer<QTabWidget> m_dockTabWidget;
    QPointer<QTreeWidget> m_fileTree;
    QPointer<QTextEdit> m_infoPage;
    QPointer<QPlainTextEdit> m_log;
    QPointer<QTextBrowser> m_helpBrowser;
    QSpinBox* m_maxFilesShownSpinBox = nullptr;

    // Workspace and its background.
    QMdiArea* m_workspace = nullptr;
    QPixmap m_backgroundPixmap;

    // Menus and the actions other parts reach.
    QMenu* m_fileMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QMenu* m_pluginsMenu = nullptr;
    QMenu* m_scriptsMenu = nullptr;
    QMenu* m_renderingOptionsMenu = nullptr;
    QList<QAction*> m_toolBarFileActions;  // the four File actions the tool bar shows
    QAction* m_viewToolBarAction = nullptr;
    QAction* m_viewToolBoxAction = nullptr;
    QAction* m_viewMeshToolBoxAction = nullptr;
    QAction* m_viewStatusBarAction = nullptr;
    QAction* m_animationAction = nullptr;
    QAction* m_sidebarAction = nullptr;
    QAction* m_editScriptsAction = nullptr;

    // Tool bars and status bar.
    QToolBar* m_standardToolBar = nullptr;
    QToolBar* m_workspaceToolBar = nullptr;
    QToolBar* m_toolBox = nullptr;
    QToolBar* m_meshToolBox = nullptr;
    QLabel* m_statusLabel = nullptr;

    // Open the project properties or volume tools right after a file is opened.
    bool m_showFMRPropertiesAfterOpen = false;
    bool m_showDMRPropertiesAfterOpen = false;
    bool m_showVolumeToolsAfterOpen = false;
    // Passed to the updater program in its start arguments.
    int m_updaterStartMode = 2;

    std::vector<ModifiedItemsSource> m_modifiedItemsSources;
    // The close questions about a window's modified document and about the
    // modified meshes of a 3D view; `ending` finishes the question.
    void addDocumentItem(MDIWindow* window, const QString& ending, std::vector<ModifiedItem>& items);
    void addModifiedDocumentItem(MDIWindow* window, const QString& ending, std::vector<ModifiedItem>& items);
    void addMeshItems(CXZNOpenGLView* view, const QString& ending, std::vector<ModifiedItem>& items);

    // ---- Application-wide event filter (main_window_event_filter.cpp) ----
public:
    // Opacity of the main window that Shift+T and Shift+G step.
    double shellWindowOpacity() const { return m_windowOpacity; }

private:
    void performShellShortcut(int shortcut);
    void showSideBarTab(int tab);  // -1: only shows a hidden side bar
    void scrollSideBarTab(int dy);
    void applyShellWindowOpacity(int direction);
    void regionOfInterestShortcut();

    double m_windowOpacity = 1.0;

    // ---- Help commands, information and start-up dialogs (main_window_help.cpp) ----
public slots:
    // Opens the address in the platform's browser (a local file when isLocalFile); title is not used.
    void showWebPageInFullBrowser(QString address, bool isLocalFile, QString title);
    void slotShowWikiWebPage();
    void slotShowForumsWebPage();
    void slotShowPresentationsOnWeb();
    void slotShowGSGsOnWeb();
    void slotShowUsersGuideOnWeb();
    void slotShowSamplesDataWebPage();
    void slotShowPluginsWebPage();
    void slotUsersGuide();
    // The "User's Guide" entry is enabled only when the guide is installed in the program folder.
    void updateUsersGuideEntry();
    void slotAutomaticWebUpdate();
    void slotReleaseNotes();
    void slotShowKnownIssuesWebPage();
    void slotShowKnownIssuesWebPageOnLaunch();
    void slotShowKnownIssuesWebPageWhenLoaded(bool ok);
    // The disclaimer; declining it ends the program, accepting it leads on
    // to the release notes (after an update) and the known-issues page.
    void showDisclaimerDlg();

public:
    // Program start only: the disclaimer follows once the script engine has started.
    void scheduleStartUpDialogs();
    bool startUpDialogsWanted = false;
    // Set at construction when the release notes follow the accepted disclaimer.
    bool showReleaseNotesOnStart = false;
    // The known-issues window while it exists.
    QPointer<KnownIssuesWebViewDlg> knownIssuesDlg;

private:
    void showMakerWebPage(const QString& host, const QString& path, const char* settingKey);
    void openKnownIssuesPage(bool requestedByUser);
    bool m_knownIssuesRequestedByUser = false;

    // ---- Stimulation protocol editor (protocols/main_window_protocols.cpp) ----
public slots:
    void slotStimulationProtocol();

public:
    // The one protocol editor while it exists.
    QPointer<StimulationProtocolDlg> m_stimulationProtocolDlg;

    // ---- Diffusion commands of the side bar (diffusion/main_window_diffusion.cpp) ----
public slots:
    // Forward to the active DMR (or, for slotLoadTensors, VMR) document.
    void slotLoadGradientDirectionTable();
    void slotEstimateTensorsDMR();
    void slotLoadTensorsDMR();
    void slotLoadTensors();
    // DTI > Fiber Tracking And Rendering... and Tensor Visualization...: the windows of
    // the active 3D view, or of a 2D window's 3D view, made first (diffusion/dialogs/main_window_fiber_dialogs.cpp).
    void slotTrackFibers();
    void slotVisualizeTensors();
    // DTI > Track Fibers From VOIs...: the VOI dialog, then one group per VOI or pair.
    void slotTrackFibersFromVOIsDlg();
    // The VDW analysis and VDW properties dialogs of the active VMR
    // (diffusion/dialogs/main_window_diffusion_dialogs.cpp).
    void slotAnalyzeDiffusionData();
    void slotVDWProperties();
    void slotComputeFractionalAnisotropyMap();

    // ---- Coregistration (main_window_coregistration.cpp) ----
public slots:
    // DMR-VMR coregistration of the active anatomical document.
    void slotCoregisterDMRToVMR();

public:
    // Creates the one corresponding-points window for doc, or shows it again.
    CorrespondingPointsDlg* showCorrespondingPointsDlg(CerebrixZnDoc* doc);
    // The corresponding-points window while it exists.
    QPointer<CorrespondingPointsDlg> m_correspondingPointsDlg;

private:
    void installCoregistrationHooks();
    void removeCoregistrationHooks();
    void installFiberTrackingHooks();
    void removeFiberTrackingHooks();
    // ---- Plug-ins (app/main_window_plugins.cpp) ----
public slots:
    void slotPluginsMenuAboutToShow();
    void addPluginCallsToPluginsMenu();
    void slotDescribePlugins();
    void slotCallPlugin();

public:
    // Launches the plug-in of `key` (its library is key + ".so"); `nested` for a
    // host dialog that launches from inside a plug-in's run.
    // False when the plug-in could not be launched (after its message).
    bool callPlugin(QString key, bool nested = false);
    void clearPluginDialogParameters();
    PluginDialogParameters& pluginDialogParameters();
    QStringList pluginKeys() const;

private:
    std::shared_ptr<PluginMenuState> m_plugins;

    // ---- Volume tools (volumetools/main_window_volume_tools.cpp) ----
public slots:
    // Creates the volume tools window for the active VMR on first use, later
    // shows or hides it; then refreshes the tool box.
    void slotVolumeTools();
    // Opens the window 100 ms later unless it is shown already.
    void slotShowVolumeToolsDelayed();

private:
    void installVolumeToolsHooks(VolumeToolsDlg* tools);
};
