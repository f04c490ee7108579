// The main window's menu bar, tool bars, status bar and side bar as a user
// first sees them, compared with tables of what each must hold.
#include "app/cerebrix_zn.h"
#include "app/help_pages.h"
#include "app/shell_globals.h"
#include "foundation/path_helpers.h"
#include "tests/support/temp_settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every test keeps the settings store in a temporary folder.
class MainWindowTest : public TemporarySettingsSuite
{
protected:
    // The window is built but not shown, because titles, areas and shortcuts can be read without
    // it. A test that asks isVisible() must call show() first: a child of a hidden window reports
    // false whatever its own state is.
    void SetUp() override
    {
        window = new CerebrixZn;
        // With this attribute off, a closed window is only hidden, which leaves TearDown as the
        // place that destroys it.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    void TearDown() override { delete window.data(); }

    // A QPointer does not own its object, which is why TearDown deletes the window. It turns null
    // when the window is destroyed and converts to a plain pointer, so it can be passed straight
    // to findMenu.
    QPointer<CerebrixZn> window;
};

// One expected menu row, in one of three forms told apart by the text. A separator row is checked
// for being a separator and nothing else. A sub-menu row is checked for the title and object name
// of the menu it opens. Any other row has its text, shortcut and object name compared.
struct Entry
{
    // Compared character by character, with the & of the access key and the trailing dots, so
    // "&Open..." and "Open..." are different entries.
    const char* text;  // "-" a separator, ">" + title a sub-menu
    // Read as a QKeySequence. An empty string is a check too: it demands that the action has no
    // shortcut, so giving an action a new one also means changing its row. It is not looked at for
    // separators and sub-menus.
    const char* shortcut;
    // The name by which code and tests look an action up. In a sub-menu row it is the name of the
    // QMenu, not of the action that opens it.
    const char* objectName;
};

// A menu is looked up by its title, so two menus of the window must not share one. The order of
// these records does not matter, since the order on the menu bar is tested on its own.
struct ExpectedMenu
{
    const char* title;
    // Row i is compared with action i, so order, count and the places of the separators all
    // matter. An empty list demands a menu without actions.
    std::vector<Entry> entries;
};

const Entry kSep{"-", "", ""};

// The whole expected content, built anew on each call. The comparison does not go down into
// sub-menus, so Export Mesh and Rendering Options appear twice: as a row of the Meshes menu and as
// a record with their own rows. A new menu command needs a row here at its exact place and, if it
// starts enabled, its object name in the list of enabled actions too.
std::vector<ExpectedMenu> expectedMenus()
{
    // Some texts occur twice, such as "Plugins Web Page" under Plugins and Help, or "Spatial
    // Transformations..." under Meshes and DTI, and only the object names tell them apart. Plugins
    // and Scripts end with a separator that must be there with nothing after it. The Window menu
    // has no rows because its entries appear when it is about to be shown.
    return {
        {"&File",
         {{"&Create Project Wizard...", "", "fileCreateProjectWizardAction"},
          {"&New Project...", "Ctrl+N", "fileNewAction"},
          {"&Open...", "Ctrl+O", "fileOpenAction"},
          kSep,
          {"&Save", "Ctrl+S", "fileSaveAction"},
          {"Save &As...", "", "fileSaveAsAction"},
          {"&Close", "Ctrl+W", "fileCloseAction"},
          kSep,
          {"Load Secondary VMR...", "", "loadSecondaryVMRAction"},
          {"Save Secondary VMR...", "", "saveSecondaryVMRAction"},
          {"Load VTC Mask As Secondary VMR...", "", "loadMSKAsSecondaryVMRAction"},
          kSep,
          {"FMR Properties...", "", "fmrProjectPropertiesAction"},
          {"DMR Properties...", "", "dmrProjectPropertiesAction"},
          {"VMR Properties...", "", "vmrProjectPropertiesAction"},
          {"VTC Properties...", "", "vtcPropertiesAction"},
          {"VDW Properties...", "", "vdwPropertiesAction"},
          {"MTC Properties...", "", "mtcPropertiesAction"},
          kSep,
          {"Rename DICOM Files...", "", "renameDICOMFilesAction"},
          kSep,
          {"Export To Analyze Format...", "", "exportToAnalyzeAction"},
          kSep,
          {"Save Snapshot Of Program Window...", "", "saveSnapshotAction"},
          {"Preferences...", "", "settingsAction"},
          kSep,
          {"&Quit", "Ctrl+Q", "fileQuitAction"}}},
        {"&Analysis",
         {{"FMR Data Preprocessing...", "Ctrl+P", "fmrPreprocessingAction"},
          {"VTC Data Preprocessing...", "", "vtcPreprocessingAction"},
          kSep,
          {"Stimulation &Protocol...", "", "stimulationProtocolAction"},
          {"Event-Related &Averaging...", "Ctrl+A", "eventRelatedAVGAction"},
          kSep,
          {"Compute Linear Correlation Maps...", "", "linearCorrelationAction"},
          kSep,
          {"General Linear Model: Single Study...", "Ctrl+G", "singleStudyGLMAction"},
          {"General Linear Model: Multi Study, Multi Subject...", "Ctrl+U", "multiStudyGLMAction"},
          {"Overlay General Linear Model...", "Ctrl+V", "overlayGLMAction"},
          kSep,
          {"ANCOVA Random Effects Analysis...", "", "computeANCOVAAction"},
          {"Overlay RFX ANCOVA...", "Ctrl+E", "overlayANCOVAAction"},
          kSep,
          {"Overlay Volume Maps...", "Ctrl+M", "overlayCMPsAction"},
          kSep,
          {"Voxel Beta Plot...", "", "voxelBetaPlotAction"},
          kSep,
          {"Combine Cortex-Based VTC Masks...", "", "combineCortexBasedVTCMasksAction"},
          kSep,
          {"Region-Of-Interest Analysis...", "Shift+R", "regionOfInterestAnalysisAction"},
          kSep,
          {"Independent Component Analysis...", "", "cortexBasedICAAction"},
          {"Overlay ICA...", "", "overlayICAAction"},
          {"Multi-Voxel Pattern Analysis...", "", "multiVoxelPatternAnalysisAction"},
          kSep,
          {"Create 3D-Aligned Time Course (VTC) Data...", "", "createVTCFileAction"},
          {"Link 3D Time Course (VTC) File...", "Ctrl+K", "linkVTCFileAction"}}},
        {"&Options",
         {{"Layout And Display Options...", "", "layoutOptionsAction"},
          kSep,
          {"Contrast And Brightness...", "", "contrastBrightnessAction"},
          {"Statistical Map Look-Up-Table...", "", "overlayLUTAction"},
          kSep,
          {"Convert First FMR Volume To AMR...", "", "convertFMRtoAMRAction"},
          {"Average FMR Over Time And Convert To AMR...", "", "averageOverTimeAndConvertToAMRAction"},
          kSep,
          {"Time Course Movie...", "", "timeCourseMovieAction"},
          kSep,
          {"Create Mask From Map...", "", "createMaskFromVMPAction"},
          {"Create Volumes-Of-Interest From Map Clusters...", "", "createVOIsFromVMPClustersAction"},
          {"Show Map In Glass Brain...", "", "glassBrainOfVMPClustersAction"}}},
        {"&Volumes",
         {{"3D &Volume Tools...", "", "volumeToolsAction"},
          {"Segregate Brain From Head Tissue", "", "peelBrainAction"},
          kSep,
          {"Advanced Segmentation Tools...", "", "advancedSegmentationToolsAction"},
          {"Cortical Thickness Measurement...", "", "cortexThicknessMeasurementAction"},
          kSep,
          {"V16 Tools, Inhomogeneity Correction...", "", "v16ToolsAction"},
          kSep,
          {"Combine 3D Data Sets...", "", "combine3DDataSetsAction"},
          kSep,
          {"Intensity Histogram", "", "intensityHistogramAction"}}},
        {"&Meshes",
         {{"&Load Mesh...", "Ctrl+L", "loadMeshAction"},
          {"&Save Mesh...", "", "saveMeshAction"},
          {"&Add Mesh...", "", "addMeshAction"},
          {">Export Mesh", "", "exportMeshMenu"},
          kSep,
          {"&Create Mesh...", "Ctrl+C", "createMeshAction"},
          {"Mesh &Morphing...", "", "meshMorphingAction"},
          {"Mesh Surface Functions...", "", "meshSurfaceFunctionsAction"},
          {"Mesh Simplification...", "", "meshDecimationAction"},
          kSep,
          {"Texture Slicing...", "", "textureSlicingAction"},
          kSep,
          {"Surface &Maps...", "Ctrl+R", "surfaceMapsAction"},
          {"Mesh Time Courses...", "", "meshTimeCoursesAction"},
          {"Cortex-Based Alignment...", "", "cortexBasedAlignmentAction"},
          kSep,
          {"ROI Time Course Selection Options...", "", "timeCourseSelectionAction"},
          {"Create Cortex Mask...", "", "createCortexBasedVTCMaskAction"},
          kSep,
          {"Spatial Transformations...", "", "spatialTransformationOfMeshesAction"},
          {"Global Mesh Transformation...", "", "surfWndMeshTransformationsAction"},
          kSep,
          {"Material (Color)...", "", "meshMaterialAction"},
          {"Painting And Cutting...", "", "floodFillOptionsAction"},
          kSep,
          {"Patch-Of-Interest Analysis...", "Ctrl+I", "patchOfInterestAnalysisAction"},
          kSep,
          {"Scene Overview...", "", "sceneOverviewAction"},
          {"Merge Meshes In Scene...", "", "mergeMeshesAction"},
          kSep,
          {">Rendering Options", "", "renderingOptionsMenu"},
          kSep,
          {"Load Viewing Params...", "", "loadVWPsAction"},
          {"Save Viewing Params...", "", "saveVWPsAction"},
          {"Viewpoint Settings...", "", "viewpointSettingsAction"},
          kSep,
          {"Triangle Strips...", "", "triangleStripSettingsAction"},
          kSep,
          {"Dipole Properties...", "", "dipolePropertiesAction"},
          {"Unfolding Vector Properties...", "", "unfoldingVectorPropertiesAction"},
          {"Head Mesh Fiducials...", "", "headMeshFiducialsAction"},
          {"EEG/MEG Source Analysis...", "", "emegSourceAnalysisAction"},
          {"TMS Neuronavigation...", "", "tmsNeuronavigationAction"},
          kSep,
          {"Cortical Thickness Analysis...", "", "cortexThicknessAnalysisAction"},
          kSep,
          {"Vertex Movie...", "", "vertexMovieAction"},
          {"Movie Studio...", "", "movieStudioAction"}}},
        {"Export Mesh",
         {{"Export Mesh As DXF...", "", "exportMeshDXFAction"},
          {"Export Mesh As STL...", "", "exportMeshSTLAction"},
          {"Export Mesh As VRML...", "", "exportMeshVRMLAction"}}},
        {"Rendering Options",
         {{"Quality...", "", "renderQualityAction"},
          {"Draw Wireframe Over Shaded Mesh", "", "drawWireframeOverShadedMeshAction"},
          kSep,
          {"Lighting...", "", "lightingOptionsAction"},
          {"Projection...", "", "projectionOptionsAction"},
          {"Axes And TAL Grid...", "", "surfWindAxesOptionsAction"},
          {"Antialiasing", "", "sceneAntialiasingAction"},
          {"Animation", "", "surfModuleAnimationStateAction"}}},
        {"&DTI",
         {{"Coregister DMR-DWI To VMR...", "", "coregisterDMRToVMRAction"},
          {"Create 3D-Aligned Diffusion Weighted (VDW) Data...", "", "createVDWFileAction"},
          {"Diffusion Weighted Data Analysis...", "", "analyzeDiffusionDataAction"},
          kSep,
          {"Tensor Visualization...", "", "visualizeTensorsAction"},
          kSep,
          {"Fiber Tracking And Rendering...", "", "trackFibersAction"},
          {"Track Fibers From VOIs...", "", "trackFibersFromVOIsAction"},
          kSep,
          {"Fibers Table...", "", "fibersTableAction"},
          {"Load Fibers...", "", "loadFibersAction"},
          {"Save Fibers...", "", "saveFibersAction"},
          kSep,
          {"Spatial Transformations...", "", "spatialTransformationOfFibersAction"},
          kSep,
          {"Select Fibers...", "", "fiberSelectionFromROIsAction"}}},
        {"&EEG-MEG BESA",
         {{"Load Surface Points...", "", "loadSurfacePointsAction"},
          kSep,
          {"Load Dipoles...", "", "loadDipoleModelAction"},
          {"Remove Dipoles / Surface Points", "", "removeDipolesAction"},
          kSep,
          {"Set Fiducials...", "", "setFiducialsAction"},
          {"Fit Fiducials...", "", "fitFiducialsAction"},
          {"Fit Surface Points...", "", "fitSurfacePointsAction"}}},
        {"&Plugins",
         {{"Plugins Web Page", "", "pluginsWebPageAction"},
          kSep,
          {"Description Of Plugins...", "", "describePluginsAction"},
          kSep}},
        {"&Scripts",
         {{"New Script Function...", "", "newScriptFunctionAction"},
          {"Edit Scripts...", "", "callQSEditorAction"},
          kSep}},
        {"&View",
         {{"Tool &Bar", "", "viewToolBarAction"},
          {"Tool &Box", "", "viewToolBoxAction"},
          {"&Mesh Tool Box", "", "viewMeshToolBoxAction"},
          {"&Status Bar", "", "viewStatusBarAction"}}},
        {"&Window", {}},
        {"&Help",
         {{"User's Guide", "", "usersGuideAction"},
          {"Online User's Guide", "", "usersGuideOnWebAction"},
          {"Online Getting Started Guides", "", "gsgsOnWebAction"},
          kSep,
          {"Online Presentations", "", "presentationsOnWebAction"},
          kSep,
          {"Show Release Notes", "", "releaseNotesAction"},
          kSep,
          {"Plugins Web Page", "", "helpPluginsWebPageAction"},
          {"Sample Data Web Page", "", "samplesDataWebPageAction"},
          kSep,
          {"Cerebrix Wiki", "", "wikiWebPageAction"},
          {"Online User Forums", "", "forumsWebPageAction"},
          kSep,
          {"Known Issues and Update Info", "", "knownIssuesWebPageAction"},
          {"Check For Updates...", "", "automaticWebUpdateAction"},
          kSep,
          {"About Cerebrix ZN", "", "aboutAction"}}},
    };
}

// Compares the full title with its & sign, so "&View" finds the menu and "View" gives null. A
// caller that does not check for null relies on the menu being there.
QMenu* findMenu(QWidget* root, const QString& title)
{
    // The search goes through all levels below the root, so menus nested in other menus are found
    // as well. The first match wins.
    for (QMenu* menu : root->findChildren<QMenu*>()) {
        if (menu->title() == title)
            return menu;
    }
    return nullptr;
}

}  // namespace

// Works in two stages: first the titles along the menu bar, then the entries of each menu in the
// table. A new top-level menu is noticed by the first stage even without a record in the table,
// but its entries are compared only once it has one.
TEST_F(MainWindowTest, MenuBarHoldsEveryMenuAndEntryInOrder)
{
    QStringList barTitles;
    // Separators are written as "-", so their places between the menus are compared along with the
    // titles.
    for (QAction* a : window->menuBar()->actions())
        barTitles << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Fourteen items: twelve menus and two separators, one before View and one before Help. The
    // table also has fourteen records, but there the other two are the sub-menus of Meshes.
    EXPECT_EQ(barTitles, QStringList({"&File", "&Analysis", "&Options", "&Volumes", "&Meshes", "&DTI",
                                      "&EEG-MEG BESA", "&Plugins",
                                      "&Scripts", "-", "&View", "&Window", "-", "&Help"}));

    // The loop keeps the returned vector alive until it ends, so the references to its records and
    // rows stay valid inside.
    for (const ExpectedMenu& expected : expectedMenus()) {
        SCOPED_TRACE(expected.title);
        QMenu* menu = findMenu(window, QString::fromUtf8(expected.title));
        // The menu is dereferenced next, so a missing one must stop the test. The menus after it
        // in the table are then not compared in that run.
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> actions = menu->actions();
        // Asserted before any indexing, because a menu with fewer actions than rows would be read
        // past its end. An added or removed entry therefore shows up as a wrong count and not as a
        // list of shifted texts.
        ASSERT_EQ(actions.size(), qsizetype(expected.entries.size()));
        for (size_t i = 0; i < expected.entries.size(); ++i) {
            const Entry& e = expected.entries[i];
            QAction* a = actions[qsizetype(i)];
            // Adds to the trace of the menu title, so a failure names both, for example "&File"
            // and "&Save".
            SCOPED_TRACE(e.text);
            if (qstrcmp(e.text, "-") == 0) {
                EXPECT_TRUE(a->isSeparator());
            } else if (e.text[0] == '>') {
                // A plain action has no menu and returns null here, which the next two checks
                // would dereference.
                ASSERT_NE(a->menu(), nullptr);
                // Skips the marker character: ">Export Mesh" is compared as "Export Mesh".
                EXPECT_EQ(a->menu()->title(), QString::fromUtf8(e.text + 1));
                EXPECT_EQ(a->menu()->objectName(), QString::fromUtf8(e.objectName));
            } else {
                EXPECT_EQ(a->text(), QString::fromUtf8(e.text));
                // Key sequences are compared, not their spelling, and an empty string makes an
                // empty sequence equal to that of an action without a shortcut.
                EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(e.shortcut)));
                EXPECT_EQ(a->objectName(), QString::fromUtf8(e.objectName));
            }
        }
    }
}

// Works in both directions: an enabled action missing from the list fails, and so does a listed
// action that is disabled. The state tested is that of a window just built, before this test shows
// it, adds a document or opens a menu. Whoever connects a new command that starts enabled adds its
// object name here.
TEST_F(MainWindowTest, OnlyEntriesWithACommandAreEnabled)
{
    // Menu entries are direct children of the window.
    QStringList enabled;
    // Searching deeper would also collect actions with other parents. A separator made by
    // QMenu::addSeparator(), for instance, belongs to its menu, is enabled and has no name, so it
    // would add an empty string.
    for (QAction* a : window->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (a->isEnabled())
            enabled << a->objectName();
    }
    // Children come in the order in which they were created, which says nothing about the result.
    // Sorting both lists makes the comparison independent of it.
    enabled.sort();
    // The names are grouped by feature and may be added in any order. Each may appear only once,
    // though: sorting does not merge duplicates, so a name listed twice makes the two lists
    // differ.
    QStringList expected{"aboutAction",       "fileQuitAction",      "settingsAction",   "viewMeshToolBoxAction",
                         "viewStatusBarAction", "viewToolBarAction", "viewToolBoxAction",
                         // the document file commands
                         "fileOpenAction", "fileSaveAction", "fileSaveAsAction", "fileCloseAction",
                         "loadSecondaryVMRAction", "saveSecondaryVMRAction", "loadMSKAsSecondaryVMRAction",
                         // the script commands
                         "newScriptFunctionAction", "callQSEditorAction",
                         // the project properties windows
                         "fmrProjectPropertiesAction", "dmrProjectPropertiesAction",
                         // the averaging set-up windows
                         "eventRelatedAVGAction",
                         // the anatomical volume properties
                         "vmrProjectPropertiesAction",
                         // the 16-bit volume tools
                         "v16ToolsAction",
                         // the layout and display options
                         "layoutOptionsAction", "contrastBrightnessAction",
                         // the create-project dialog
                         "fileNewAction",
                         // the create-project wizard
                         "fileCreateProjectWizardAction",
                         // the stimulation protocol editor
                         "stimulationProtocolAction",
                         // the preprocessing run and the time-course movie
                         "fmrPreprocessingAction", "timeCourseMovieAction",
                         // the VTC and VDW creation and the VTC link
                         "createVTCFileAction", "createVDWFileAction", "linkVTCFileAction",
                         // the DMR-VMR coregistration
                         "coregisterDMRToVMRAction",
                         // the voxel beta plot
                         "voxelBetaPlotAction",
                         // the region dialog of functional projects
                         "regionOfInterestAnalysisAction",
                         // the DICOM renaming and the linked VTC's properties
                         "renameDICOMFilesAction", "vtcPropertiesAction",
                         // the conversions of functional projects to AMR
                         "convertFMRtoAMRAction", "averageOverTimeAndConvertToAMRAction",
                         // the plug-in description page
                         "describePluginsAction"};
    // The Help menu's and the Plugins menu's web, guide, release-notes and update
    // commands; the local guide only when it is installed.
    if (QFileInfo::exists(combinePathAndFileName(PathToCerebrix, kUsersGuideFile)))
        expected << "usersGuideAction";
    // These do not depend on an installed file, unlike the local guide just above. The Plugins and
    // Help menus each have their own action for the plug-ins page, so both names are needed.
    expected << "usersGuideOnWebAction" << "gsgsOnWebAction" << "presentationsOnWebAction"
             << "releaseNotesAction" << "helpPluginsWebPageAction" << "pluginsWebPageAction"
             << "samplesDataWebPageAction" << "wikiWebPageAction" << "forumsWebPageAction"
             << "knownIssuesWebPageAction" << "automaticWebUpdateAction";
    // The mask commands.
    expected << "createMaskFromVMPAction" << "combineCortexBasedVTCMasksAction" << "createVOIsFromVMPClustersAction"
             << "glassBrainOfVMPClustersAction";
    // The volume tools window.
    expected << "volumeToolsAction";
    // The ICA options, the component overlay and the pattern analysis.
    expected << "cortexBasedICAAction" << "overlayICAAction" << "multiVoxelPatternAnalysisAction";
    // Brain peeling and the histogram of marked voxels.
    expected << "peelBrainAction" << "intensityHistogramAction";
    // The segmentation steps window, the cortical thickness measurement and, on a 3D view, its analysis.
    expected << "advancedSegmentationToolsAction" << "cortexThicknessMeasurementAction" << "cortexThicknessAnalysisAction";
    // The data-set averaging and the overlay colour editor.
    expected << "combine3DDataSetsAction" << "overlayLUTAction";
    // The map dialogs of the Analysis menu.
    expected << "overlayCMPsAction";
    // The correlation, GLM and contrast overlay commands.
    expected << "linearCorrelationAction" << "singleStudyGLMAction" << "multiStudyGLMAction" << "overlayGLMAction";
    // The random-effects ANCOVA and its overlay.
    expected << "computeANCOVAAction" << "overlayANCOVAAction";
    // The VTC preprocessing command.
    expected << "vtcPreprocessingAction";
    // The 3D window commands whose view operations exist.
    expected << "loadMeshAction" << "addMeshAction" << "createMeshAction" << "saveMeshAction"
             << "exportMeshDXFAction" << "exportMeshSTLAction" << "exportMeshVRMLAction"
             << "sceneAntialiasingAction" << "surfModuleAnimationStateAction"
             << "drawWireframeOverShadedMeshAction" << "loadVWPsAction" << "saveVWPsAction"
             << "spatialTransformationOfMeshesAction";
    // The mesh colouring tools and the maps dialog of the surface maps.
    expected << "meshSurfaceFunctionsAction" << "surfaceMapsAction";
    // The 3D view's render quality, material and scene overview dialogs.
    expected << "renderQualityAction" << "meshMaterialAction" << "sceneOverviewAction";
    // The mesh morphing dialog.
    expected << "meshMorphingAction";
    // Cortex-based alignment and the cortex-based VTC mask of the 3D view.
    expected << "cortexBasedAlignmentAction" << "createCortexBasedVTCMaskAction";
    // Mesh time courses, merging and the MTC properties.
    expected << "mergeMeshesAction" << "meshTimeCoursesAction" << "timeCourseSelectionAction" << "mtcPropertiesAction";
    // The option dialogs of the 3D view.
    expected << "floodFillOptionsAction" << "lightingOptionsAction" << "meshDecimationAction"
             << "projectionOptionsAction" << "surfWindAxesOptionsAction" << "triangleStripSettingsAction"
             << "viewpointSettingsAction";
    // The slice planes and global mesh transformation dialogs of the 3D view.
    expected << "textureSlicingAction" << "surfWndMeshTransformationsAction";
    // The fibre files and the tensor glyphs.
    expected << "loadFibersAction" << "saveFibersAction" << "visualizeTensorsAction";
    // The fibre tracking window, the fibres table and the fibre selection.
    expected << "trackFibersAction" << "fibersTableAction" << "fiberSelectionFromROIsAction";
    // Tracking from VOIs, the fibre transformation and the VDW dialogs.
    expected << "trackFibersFromVOIsAction" << "spatialTransformationOfFibersAction" << "analyzeDiffusionDataAction"
             << "vdwPropertiesAction";
    // The vertex movie dialog and the movie studio.
    expected << "vertexMovieAction" << "movieStudioAction";
    // The patch analysis window.
    expected << "patchOfInterestAnalysisAction";
    // The dipoles, fiducials, source-analysis suite and the neuronavigation panel.
    expected << "dipolePropertiesAction" << "unfoldingVectorPropertiesAction" << "headMeshFiducialsAction"
             << "emegSourceAnalysisAction" << "loadSurfacePointsAction" << "loadDipoleModelAction"
             << "removeDipolesAction" << "setFiducialsAction" << "fitFiducialsAction" << "fitSurfacePointsAction"
             << "tmsNeuronavigationAction";
    // The ANALYZE export and the snapshot of the program window.
    expected << "exportToAnalyzeAction" << "saveSnapshotAction";
    // Has to follow the last name added, as a name appended later would stay at the end and break
    // the comparison.
    expected.sort();
    // Joined into one plain string so that a failure prints readable names. Object names hold no
    // spaces, so the joined text still shows where each one ends.
    EXPECT_EQ(enabled.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
}

// Follows the link between check marks and bars in both directions. Triggering an action changes
// its bar at once, while a bar changed by other means is picked up when the menu is about to be
// shown. The second half looks at the Window menu first without and then with a document window.
TEST_F(MainWindowTest, ViewMenuFollowsTheBarsAndWindowMenuStartsDisabled)
{
    // Without this the tool bar would report itself invisible before and after the trigger, and
    // the check below would prove nothing.
    window->show();
    QMenu* view = findMenu(window, QStringLiteral("&View"));
    for (QAction* a : view->actions())
        EXPECT_TRUE(a->isCheckable() && a->isChecked()) << a->text().toStdString();
    window->findChild<QAction*>(QStringLiteral("viewToolBarAction"))->trigger();
    EXPECT_FALSE(window->standardToolBar()->isVisible());
    EXPECT_EQ(window->statusLabel()->text(), QStringLiteral("Ready."));
    // Both bars are changed directly and not through their actions: the tool bar is back although
    // its action was just switched off, and the tool box is gone although its action was on. The
    // menu has to correct both marks.
    window->standardToolBar()->show();
    window->toolBox()->hide();
    // Emitted by hand, which runs the refresh without opening a real popup.
    emit view->aboutToShow();
    // Positions follow the View table: 0 is the tool bar and 1 the tool box.
    EXPECT_TRUE(view->actions()[0]->isChecked());
    EXPECT_FALSE(view->actions()[1]->isChecked());

    QMenu* windows = findMenu(window, QStringLiteral("&Window"));
    // The entries are made in answer to this signal. The menu table expects the same menu to be
    // empty in a window where it has not been sent.
    emit windows->aboutToShow();
    // At least two, because the entries at 0 and 1 are read next. What may follow them when no
    // document is open is left open.
    ASSERT_GE(windows->actions().size(), 2);
    EXPECT_EQ(windows->actions()[0]->text(), QStringLiteral("&Cascade"));
    EXPECT_EQ(windows->actions()[1]->text(), QStringLiteral("&Tile"));
    // Without a document window there is nothing to arrange, so both commands are present but
    // disabled.
    EXPECT_FALSE(windows->actions()[0]->isEnabled());
    EXPECT_FALSE(windows->actions()[1]->isEnabled());

    // With a document window: both enabled, and one checked entry per window.
    QMdiSubWindow* doc = window->workspace()->addSubWindow(new QWidget);
    // The menu entry takes its text from this title, so it is set before the menu is refreshed.
    doc->setWindowTitle(QStringLiteral("scan.vmr"));
    doc->show();
    // The check mark follows the active window. Setting it explicitly keeps the test independent
    // of whether show() activates the sub-window.
    window->workspace()->setActiveSubWindow(doc);
    emit windows->aboutToShow();
    // Two arranging commands, one entry at index 2 and one entry for the window, which is why the
    // window is read at index 3. The exact count also shows that the second signal replaced the
    // entries of the first and did not append to them.
    ASSERT_EQ(windows->actions().size(), 4);
    EXPECT_TRUE(windows->actions()[0]->isEnabled());
    EXPECT_EQ(windows->actions()[3]->text(), QStringLiteral("scan.vmr"));
    EXPECT_TRUE(windows->actions()[3]->isChecked());
}

// Finds each bar by its object name and compares title, place, allowed places, icon size and the
// row of buttons. The start marks of the checkable buttons are tested afterwards in a table of
// their own, since the rows hold nothing but texts.
TEST_F(MainWindowTest, ToolBarsHaveTheirNamesPlacesAndButtons)
{
    struct Bar
    {
        const char* name;
        Qt::ToolBarArea area;
        // Where a user may drag the bar, which is wider than where it starts: the Toolbox starts
        // at the left but may go to any side, while Workspace may only stay at the top.
        Qt::ToolBarAreas allowed;
        // A default QSize is -1 by -1 and so not valid. The size check is then skipped, because
        // the default differs between platforms and styles.
        QSize iconSize;  // invalid: the toolkit default
        // Texts in order, with "-" for a separator. An empty list is compared too, so the
        // Workspace bar must have no actions.
        QStringList buttons;
    };
    // The first four standard buttons carry the texts of the File menu entries, with & signs and
    // dots. "Edit Scripts" has no dots and so differs from the menu's "Edit Scripts...", which
    // matters for the lookup by text further down.
    const Bar bars[] = {
        {"Standard Toolbar", Qt::TopToolBarArea, Qt::TopToolBarArea | Qt::LeftToolBarArea, QSize(24, 24),
         {"&Create Project Wizard...", "&New Project...", "&Open...", "&Save", "-", "Sidebar", "-",
          "Edit Scripts"}},
        {"Workspace", Qt::TopToolBarArea, Qt::TopToolBarArea, QSize(), {}},
        {"Toolbox", Qt::LeftToolBarArea, Qt::AllToolBarAreas, QSize(20, 19),
         {"3D Volume Tools", "Image Border", "-", "Decrease Columns", "Increase Columns", "-", "Decrease Rows",
          "Increase Rows", "-", "Decrease Threshold", "Increase Threshold", "-", "Adjust Window Size", "-",
          "Zoom Out", "Zoom In"}},
        {"Mesh Toolbox", Qt::RightToolBarArea, Qt::AllToolBarAreas, QSize(20, 19),
         {"Create Mesh", "Morph Mesh", "-", "Navigate Mode", "Switch Slicing Side", "-", "TRA Cut",
          "TRA Slicing Mode", "-", "SAG Cut", "SAG Slicing Mode", "-", "COR Cut", "COR Slicing Mode", "-",
          "Shaded Mesh", "Wireframe Mesh", "-", "Select Vertex Mode", "Draw/Cut Mesh Mode", "Fill Mode",
          "Select Mesh"}},
    };
    for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.name);
        auto* tb = window->findChild<QToolBar*>(QString::fromLatin1(bar.name));
        ASSERT_NE(tb, nullptr);
        // The name and the title are set separately on a tool bar. The lookup above proved the
        // name, and this proves the title.
        EXPECT_EQ(tb->windowTitle(), QString::fromLatin1(bar.name));
        EXPECT_EQ(window->toolBarArea(tb), bar.area);
        EXPECT_EQ(tb->allowedAreas(), bar.allowed);
        if (bar.iconSize.isValid()) {
            EXPECT_EQ(tb->iconSize(), bar.iconSize);
        }
        QStringList buttons;
        for (QAction* a : tb->actions())
            buttons << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_EQ(buttons, bar.buttons);
    }
    // Start check marks of the checkable buttons.
    const struct
    {
        const char* text;
        bool checked;
    } checks[] = {{"Sidebar", true},        {"Edit Scripts", false},   {"3D Volume Tools", false},
                  {"Image Border", true},   {"Navigate Mode", true},   {"Shaded Mesh", true},
                  {"Wireframe Mesh", false}, {"Fill Mode", false}};
    // These buttons are looked up by text, and a text need not be unique. Each checkable action
    // with that text is compared, not just the first.
    for (const auto& c : checks) {
        bool found = false;
        for (QAction* a : window->findChildren<QAction*>()) {
            // Actions that cannot be checked are passed over, since their isChecked() is false in
            // any case and would say nothing.
            if (a->text() == QLatin1String(c.text) && a->isCheckable()) {
                EXPECT_EQ(a->isChecked(), c.checked) << c.text;
                found = true;
            }
        }
        // Without this, a renamed button would match no action, no comparison would run and the
        // row would pass.
        EXPECT_TRUE(found) << c.text;
    }
    // Building the bars and setting their start marks must leave the status text at its resting
    // value.
    EXPECT_EQ(window->statusLabel()->text(), QStringLiteral("Ready."));
}

// Covers the dock and its limits, the four tab pages, the first log lines and the tool bar button
// that hides the dock. The window is shown only for the last part, the one that asks about
// visibility.
TEST_F(MainWindowTest, SideBarHasFourTabsAndTheLogStartsWithTheFixedLines)
{
    QDockWidget* dock = window->findChild<QDockWidget*>(QStringLiteral("Global Tools"));
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Global Tools"));
    EXPECT_EQ(window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    // The flags are tested one by one, so other features such as moving the dock are not fixed by
    // this test.
    EXPECT_FALSE(dock->features().testFlag(QDockWidget::DockWidgetFloatable));
    EXPECT_TRUE(dock->features().testFlag(QDockWidget::DockWidgetClosable));

    QTabWidget* tabs = window->findChild<QTabWidget*>(QStringLiteral("DockTabWidget"));
    ASSERT_NE(tabs, nullptr);
    // Asserted because widget(i) returns null for a missing page and the loop reads its object
    // name.
    ASSERT_EQ(tabs->count(), 4);
    // The spaces around the words belong to the tab texts and are compared with them.
    const char* texts[] = {" Files ", " Info ", " Log ", " Help "};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->tabText(i), QString::fromLatin1(texts[i]));
        // Tabs count from 0 but the page names from 1, so tab 0 holds contentPage1 and tab 3 holds
        // contentPage4.
        EXPECT_EQ(tabs->widget(i)->objectName(), QStringLiteral("contentPage%1").arg(i + 1));
    }
    EXPECT_NE(window->findChild<QTextBrowser*>(QStringLiteral("SidebarHelpBrowser")), nullptr);
    // Both limits are included in a spin box's range: 1 and 100 can be chosen, while 0 and 101
    // cannot.
    EXPECT_EQ(window->maxFilesShownSpinBox()->minimum(), 1);
    EXPECT_EQ(window->maxFilesShownSpinBox()->maximum(), 100);

    // Plain text leaves out the markup. The start line is made with bold tags, as the check of
    // firstLogLines below shows, yet here it must read without them.
    const QStringList lines = window->logPane()->toPlainText().split(QLatin1Char('\n'));
    // At least four, as the log may already hold further lines, and the next checks read the lines
    // at 0 to 3.
    ASSERT_GE(lines.size(), 4);
    // Only the fixed beginning is compared, because the rest is the moment at which the window was
    // built.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("// Cerebrix ZN started on ")));
    EXPECT_EQ(lines[1], QStringLiteral("// Code can be used as basis for scripts (macro recording)"));
    EXPECT_EQ(lines[2], QStringLiteral("// Information is placed in comments (\"//\")"));
    EXPECT_EQ(lines[3], QStringLiteral("// Use mouse selection and the context menu to copy text"));
    // The start line carries the date in the toolkit's default text form.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(CerebrixZn::firstLogLines(when).first(),
              QStringLiteral("// <b>Cerebrix ZN</b> started on ") + when.toString());

    // The tool bar's Sidebar button hides and shows the dock.
    window->show();
    QAction* sidebar = window->findChild<QAction*>(QStringLiteral("sidebarAction"));
    // The button starts checked, as the tool bar test expects, so the first trigger hides the dock
    // and the second brings it back. Button and dock are compared after each one, to catch a mark
    // that runs out of step with the dock.
    sidebar->trigger();
    EXPECT_FALSE(dock->isVisible());
    EXPECT_FALSE(sidebar->isChecked());
    sidebar->trigger();
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(sidebar->isChecked());
}
