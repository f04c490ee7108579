#include "app/main_window_menu_table.h"

#include <QtGlobal>

namespace {

MenuEntry entry(const char* text, const char* shortcut, const char* objectName, const char* slot,
                const char* image = "")
{
    MenuEntry e;
    e.text = text;
    e.shortcut = shortcut;
    e.objectName = objectName;
    e.slot = slot;
    e.image = image;
    return e;
}

MenuEntry withRole(MenuEntry e, QAction::MenuRole role)
{
    e.role = role;
    return e;
}

MenuEntry checkable(MenuEntry e, bool checked)
{
    e.checkable = true;
    e.checked = checked;
    return e;
}

MenuEntry separator()
{
    MenuEntry e;
    e.kind = MenuEntry::Separator;
    return e;
}

MenuEntry subMenu(const char* text, const char* objectName)
{
    MenuEntry e;
    e.kind = MenuEntry::SubMenu;
    e.text = text;
    e.objectName = objectName;
    return e;
}

std::vector<MenuEntry> fileMenu()
{
    std::vector<MenuEntry> m{
        entry("&Create Project Wizard...", "", "fileCreateProjectWizardAction", "slotCreateProjectWizard",
              "createprojectwzd"),
        entry("&New Project...", "Ctrl+N", "fileNewAction", "slotFileNew", "filenew"),
        entry("&Open...", "Ctrl+O", "fileOpenAction", "slotFileOpen", "fileopen"),
        separator(),
        entry("&Save", "Ctrl+S", "fileSaveAction", "slotFileSave", "filesave"),
        entry("Save &As...", "", "fileSaveAsAction", "slotFileSaveAs"),
        entry("&Close", "Ctrl+W", "fileCloseAction", "slotFileClose"),
        separator(),
        entry("Load Secondary VMR...", "", "loadSecondaryVMRAction", "slotLoadSecondaryVMR"),
        entry("Save Secondary VMR...", "", "saveSecondaryVMRAction", "slotSaveSecondaryVMR"),
        entry("Load VTC Mask As Secondary VMR...", "", "loadMSKAsSecondaryVMRAction", "slotLoadMSKAsSecondaryVMR"),
        separator(),
        entry("FMR Properties...", "", "fmrProjectPropertiesAction", "slotFMRProjectProperties"),
        entry("DMR Properties...", "", "dmrProjectPropertiesAction", "slotDMRProjectProperties"),
        entry("VMR Properties...", "", "vmrProjectPropertiesAction", "slotVMRProjectProperties"),
        entry("VTC Properties...", "", "vtcPropertiesAction", "slotVTCProperties"),
        entry("VDW Properties...", "", "vdwPropertiesAction", "slotVDWProperties"),
        entry("MTC Properties...", "", "mtcPropertiesAction", "slotMTCProperties"),
        separator(),
        entry("Rename DICOM Files...", "", "renameDICOMFilesAction", "slotRenameDICOMFiles"),
        separator(),
        entry("Export To Analyze Format...", "", "exportToAnalyzeAction", "slotExportToAnalyze"),
        separator(),
        entry("Save Snapshot Of Program Window...", "", "saveSnapshotAction", "slotSaveSnapshot"),
        withRole(entry("Preferences...", "", "settingsAction", "slotSettings"), QAction::PreferencesRole),
    };
#ifndef Q_OS_MACOS
    // Without an application menu the program offers Quit here, closing it like the close box.
    m.push_back(separator());
    m.push_back(withRole(entry("&Quit", "Ctrl+Q", "fileQuitAction", "slotFileQuit"), QAction::QuitRole));
#endif
    return m;
}

std::vector<MenuEntry> analysisMenu()
{
    return {
        entry("FMR Data Preprocessing...", "Ctrl+P", "fmrPreprocessingAction", "slotFMRPreprocessing"),
        entry("VTC Data Preprocessing...", "", "vtcPreprocessingAction", "slotVTCPreprocessing"),
        separator(),
        entry("Stimulation &Protocol...", "", "stimulationProtocolAction", "slotStimulationProtocol"),
        entry("Event-Related &Averaging...", "Ctrl+A", "eventRelatedAVGAction", "slotEventRelatedAVG"),
        separator(),
        entry("Compute Linear Correlation Maps...", "", "linearCorrelationAction", "slotLinearCorrelation"),
        separator(),
        entry("General Linear Model: Single Study...", "Ctrl+G", "singleStudyGLMAction", "slotSingleStudyGLM"),
        entry("General Linear Model: Multi Study, Multi Subject...", "Ctrl+U", "multiStudyGLMAction",
              "slotMultiStudyGLM"),
        entry("Overlay General Linear Model...", "Ctrl+V", "overlayGLMAction", "slotOverlayGLM"),
        separator(),
        entry("ANCOVA Random Effects Analysis...", "", "computeANCOVAAction", "slotComputeANCOVA"),
        entry("Overlay RFX ANCOVA...", "Ctrl+E", "overlayANCOVAAction", "slotOverlayANCOVA"),
        separator(),
        entry("Overlay Volume Maps...", "Ctrl+M", "overlayCMPsAction", "slotOverlayCMPs"),
        separator(),
        entry("Voxel Beta Plot...", "", "voxelBetaPlotAction", "callVoxelBetaPlotDlg"),
        separator(),
        entry("Combine Cortex-Based VTC Masks...", "", "combineCortexBasedVTCMasksAction",
              "slotCombineCortexBasedVTCMasks"),
        separator(),
        entry("Region-Of-Interest Analysis...", "Shift+R", "regionOfInterestAnalysisAction",
              "slotRegionOfInterestAnalysis"),
        separator(),
        entry("Independent Component Analysis...", "", "cortexBasedICAAction", "callCortexBasedICADlg"),
        entry("Overlay ICA...", "", "overlayICAAction", "callOverlayICADlg"),
        entry("Multi-Voxel Pattern Analysis...", "", "multiVoxelPatternAnalysisAction", "slotMultiVoxelPatternAnalysis"),
        separator(),
        entry("Create 3D-Aligned Time Course (VTC) Data...", "", "createVTCFileAction", "slotCreateVTCFile"),
        entry("Link 3D Time Course (VTC) File...", "Ctrl+K", "linkVTCFileAction", "slotLinkVTCFile"),
    };
}

std::vector<MenuEntry> optionsMenu()
{
    return {
        entry("Layout And Display Options...", "", "layoutOptionsAction", "slotLayoutOptions"),
        separator(),
        entry("Contrast And Brightness...", "", "contrastBrightnessAction", "callContrastBrightnessDlg"),
        entry("Statistical Map Look-Up-Table...", "", "overlayLUTAction", "callOverlayLUTDlg"),
        separator(),
        entry("Convert First FMR Volume To AMR...", "", "convertFMRtoAMRAction", "slotConvertFMRtoAMR"),
        entry("Average FMR Over Time And Convert To AMR...", "", "averageOverTimeAndConvertToAMRAction",
              "slotAverageOverTimeAndConvertToAMR"),
        separator(),
        entry("Time Course Movie...", "", "timeCourseMovieAction", "callTimeCourseMovieDlg"),
        separator(),
        entry("Create Mask From Map...", "", "createMaskFromVMPAction", "slotCreateMaskFromVMP"),
        entry("Create Volumes-Of-Interest From Map Clusters...", "", "createVOIsFromVMPClustersAction",
              "slotCreateVOIsFromVMPClusters"),
        entry("Show Map In Glass Brain...", "", "glassBrainOfVMPClustersAction", "slotGlassBrainOfVMPClusters"),
    };
}

std::vector<MenuEntry> volumesMenu()
{
    return {
        entry("3D &Volume Tools...", "", "volumeToolsAction", "slotVolumeTools"),
        entry("Segregate Brain From Head Tissue", "", "peelBrainAction", "slotPeelBrain"),
        separator(),
        entry("Advanced Segmentation Tools...", "", "advancedSegmentationToolsAction",
              "slotAdvancedSegmentationTools"),
        entry("Cortical Thickness Measurement...", "", "cortexThicknessMeasurementAction",
              "slotCortexThicknessMeasurement"),
        separator(),
        entry("V16 Tools, Inhomogeneity Correction...", "", "v16ToolsAction", "slotV16Tools"),
        separator(),
        entry("Combine 3D Data Sets...", "", "combine3DDataSetsAction", "callCombine3DDataSetsDlg"),
        separator(),
        entry("Intensity Histogram", "", "intensityHistogramAction", "slotShowIntensityHistogram"),
    };
}

std::vector<MenuEntry> meshesMenu()
{
    return {
        entry("&Load Mesh...", "Ctrl+L", "loadMeshAction", "slotLoadMesh"),
        entry("&Save Mesh...", "", "saveMeshAction", "slotSaveMesh"),
        entry("&Add Mesh...", "", "addMeshAction", "slotAddMesh"),
        subMenu("Export Mesh", "exportMeshMenu"),
        separator(),
        entry("&Create Mesh...", "Ctrl+C", "createMeshAction", "slotCreateMesh"),
        entry("Mesh &Morphing...", "", "meshMorphingAction", "slotMeshMorphing"),
        entry("Mesh Surface Functions...", "", "meshSurfaceFunctionsAction", "slotMeshSurfaceFunctions"),
        entry("Mesh Simplification...", "", "meshDecimationAction", "slotMeshDecimation"),
        separator(),
        entry("Texture Slicing...", "", "textureSlicingAction", "slotTextureSlicing"),
        separator(),
        entry("Surface &Maps...", "Ctrl+R", "surfaceMapsAction", "slotSurfaceMaps"),
        entry("Mesh Time Courses...", "", "meshTimeCoursesAction", "slotMeshTimeCourses"),
        entry("Cortex-Based Alignment...", "", "cortexBasedAlignmentAction", "slotCortexBasedAlignment"),
        separator(),
        entry("ROI Time Course Selection Options...", "", "timeCourseSelectionAction",
              "slotCallTimeCourseSelectionDlg"),
        entry("Create Cortex Mask...", "", "createCortexBasedVTCMaskAction", "slotCreateCortexBasedVTCMask"),
        separator(),
        entry("Spatial Transformations...", "", "spatialTransformationOfMeshesAction",
              "slotSpatialTransformationOfMeshes"),
        entry("Global Mesh Transformation...", "", "surfWndMeshTransformationsAction",
              "slotSurfWndMeshTransformations"),
        separator(),
        entry("Material (Color)...", "", "meshMaterialAction", "slotMeshMaterial"),
        entry("Painting And Cutting...", "", "floodFillOptionsAction", "slotFloodFillOptions"),
        separator(),
        entry("Patch-Of-Interest Analysis...", "Ctrl+I", "patchOfInterestAnalysisAction",
              "slotPatchOfInterestAnalysis"),
        separator(),
        entry("Scene Overview...", "", "sceneOverviewAction", "slotCallSceneOverviewDlg"),
        entry("Merge Meshes In Scene...", "", "mergeMeshesAction", "slotMergeMeshes"),
        separator(),
        subMenu("Rendering Options", "renderingOptionsMenu"),
        separator(),
        entry("Load Viewing Params...", "", "loadVWPsAction", "slotLoadVWPs"),
        entry("Save Viewing Params...", "", "saveVWPsAction", "slotSaveVWPs"),
        entry("Viewpoint Settings...", "", "viewpointSettingsAction", "slotViewpointSettings"),
        separator(),
        entry("Triangle Strips...", "", "triangleStripSettingsAction", "slotTriangleStripSettings"),
        separator(),
        entry("Dipole Properties...", "", "dipolePropertiesAction", "slotDipoleProperties"),
        entry("Unfolding Vector Properties...", "", "unfoldingVectorPropertiesAction",
              "slotUnfoldingVectorProperties"),
        entry("Head Mesh Fiducials...", "", "headMeshFiducialsAction", "slotSetHeadFiducials"),
        entry("EEG/MEG Source Analysis...", "", "emegSourceAnalysisAction", "slotEMEGSuite"),
        entry("TMS Neuronavigation...", "", "tmsNeuronavigationAction", "slotDigitizerNeuronavigation"),
        separator(),
        entry("Cortical Thickness Analysis...", "", "cortexThicknessAnalysisAction", "slotCortexThicknessAnalysis"),
        separator(),
        entry("Vertex Movie...", "", "vertexMovieAction", "slotVertexMovieDlg"),
        entry("Movie Studio...", "", "movieStudioAction", "on_callMovieStudioMainWindow"),
    };
}

// Shown while "UserHasBESA" is on.
std::vector<MenuEntry> eegMegMenu()
{
    return {
        entry("Load Surface Points...", "", "loadSurfacePointsAction", "slotLoadSurfacePoints"),
        separator(),
        entry("Load Dipoles...", "", "loadDipoleModelAction", "slotLoadDipoleModel"),
        entry("Remove Dipoles / Surface Points", "", "removeDipolesAction", "slotRemoveDipoles"),
        separator(),
        entry("Set Fiducials...", "", "setFiducialsAction", "slotSetFiducials"),
        entry("Fit Fiducials...", "", "fitFiducialsAction", "slotFitFiducials"),
        entry("Fit Surface Points...", "", "fitSurfacePointsAction", "slotFitSurfacePoints"),
    };
}

std::vector<MenuEntry> dtiMenu()
{
    return {
        entry("Coregister DMR-DWI To VMR...", "", "coregisterDMRToVMRAction", "slotCoregisterDMRToVMR"),
        entry("Create 3D-Aligned Diffusion Weighted (VDW) Data...", "", "createVDWFileAction", "slotCreateVDWFile"),
        entry("Diffusion Weighted Data Analysis...", "", "analyzeDiffusionDataAction", "slotAnalyzeDiffusionData"),
        separator(),
        entry("Tensor Visualization...", "", "visualizeTensorsAction", "slotVisualizeTensors"),
        separator(),
        entry("Fiber Tracking And Rendering...", "", "trackFibersAction", "slotTrackFibers"),
        entry("Track Fibers From VOIs...", "", "trackFibersFromVOIsAction", "slotTrackFibersFromVOIsDlg"),
        separator(),
        entry("Fibers Table...", "", "fibersTableAction", "slotFibersTable"),
        entry("Load Fibers...", "", "loadFibersAction", "slotLoadFibers"),
        entry("Save Fibers...", "", "saveFibersAction", "slotSaveFibers"),
        separator(),
        entry("Spatial Transformations...", "", "spatialTransformationOfFibersAction",
              "slotSpatialTransformationOfFibers"),
        separator(),
        entry("Select Fibers...", "", "fiberSelectionFromROIsAction", "slotFiberSelectionFromROIs"),
    };
}

std::vector<MenuEntry> viewMenu()
{
    return {
        checkable(entry("Tool &Bar", "", "viewToolBarAction", "slotViewToolBar"), true),
        checkable(entry("Tool &Box", "", "viewToolBoxAction", "slotViewToolBox"), true),
        checkable(entry("&Mesh Tool Box", "", "viewMeshToolBoxAction", "slotViewMeshToolBox"), true),
        checkable(entry("&Status Bar", "", "viewStatusBarAction", "slotViewStatusBar"), true),
    };
}

std::vector<MenuEntry> helpMenu()
{
    return {
        entry("User's Guide", "", "usersGuideAction", "slotUsersGuide"),
        entry("Online User's Guide", "", "usersGuideOnWebAction", "slotShowUsersGuideOnWeb"),
        entry("Online Getting Started Guides", "", "gsgsOnWebAction", "slotShowGSGsOnWeb"),
        separator(),
        entry("Online Presentations", "", "presentationsOnWebAction", "slotShowPresentationsOnWeb"),
        separator(),
        entry("Show Release Notes", "", "releaseNotesAction", "slotReleaseNotes"),
        separator(),
        entry("Plugins Web Page", "", "helpPluginsWebPageAction", "slotShowPluginsWebPage"),
        entry("Sample Data Web Page", "", "samplesDataWebPageAction", "slotShowSamplesDataWebPage"),
        separator(),
        entry("Cerebrix Wiki", "", "wikiWebPageAction", "slotShowWikiWebPage"),
        entry("Online User Forums", "", "forumsWebPageAction", "slotShowForumsWebPage"),
        separator(),
        entry("Known Issues and Update Info", "", "knownIssuesWebPageAction", "slotShowKnownIssuesWebPage"),
        entry("Check For Updates...", "", "automaticWebUpdateAction", "slotAutomaticWebUpdate"),
        separator(),
        withRole(entry("About Cerebrix ZN", "", "aboutAction", "slotShowAboutDlg"), QAction::AboutRole),
    };
}

}  // namespace

const std::vector<MenuDefinition>& menuDefinitions()
{
    static const std::vector<MenuDefinition> kMenus{
        {"&File", "fileMenu", false, fileMenu()},
        {"&Analysis", "analysisMenu", false, analysisMenu()},
        {"&Options", "optionsMenu", false, optionsMenu()},
        {"&Volumes", "volumesMenu", false, volumesMenu()},
        {"&Meshes", "meshesMenu", false, meshesMenu()},
        {"&DTI", "dtiMenu", false, dtiMenu()},
        {"&EEG-MEG BESA", "eegMegBesaMenu", false, eegMegMenu()},
        {"&Plugins", "pluginsMenu", false,
         {entry("Plugins Web Page", "", "pluginsWebPageAction", "slotShowPluginsWebPage"), separator(),
          entry("Description Of Plugins...", "", "describePluginsAction", "slotDescribePlugins"), separator()}},
        {"&Scripts", "scriptsMenu", false,
         {entry("New Script Function...", "", "newScriptFunctionAction", "slotNewScriptFunction"),
          entry("Edit Scripts...", "", "callQSEditorAction", "slotCallQSEditor"), separator()}},
        {"&View", "viewMenu", true, viewMenu()},
        {"&Window", "windowMenu", false, {}},
        {"&Help", "helpMenu", true, helpMenu()},
    };
    return kMenus;
}

const std::vector<MenuEntry>& subMenuEntries(const char* objectName)
{
    static const std::vector<MenuEntry> kExportMesh{
        entry("Export Mesh As DXF...", "", "exportMeshDXFAction", "slotExportMeshDXF"),
        entry("Export Mesh As STL...", "", "exportMeshSTLAction", "slotExportMeshSTL"),
        entry("Export Mesh As VRML...", "", "exportMeshVRMLAction", "slotExportMeshVRML"),
    };
    static const std::vector<MenuEntry> kRendering{
        entry("Quality...", "", "renderQualityAction", "slotRenderQuality"),
        entry("Draw Wireframe Over Shaded Mesh", "", "drawWireframeOverShadedMeshAction",
              "slotDrawWireframeOverShadedMeshAction"),
        separator(),
        entry("Lighting...", "", "lightingOptionsAction", "slotLightingOptions"),
        entry("Projection...", "", "projectionOptionsAction", "slotProjectionOptions"),
        entry("Axes And TAL Grid...", "", "surfWindAxesOptionsAction", "slotSurfWindAxesOptions"),
        entry("Antialiasing", "", "sceneAntialiasingAction", "slotSceneAntialiasing"),
        checkable(entry("Animation", "", "surfModuleAnimationStateAction", "slotSurfModuleAnimationState"), false),
    };
    static const std::vector<MenuEntry> kNone;
    if (qstrcmp(objectName, "exportMeshMenu") == 0)
        return kExportMesh;
    if (qstrcmp(objectName, "renderingOptionsMenu") == 0)
        return kRendering;
    return kNone;
}
