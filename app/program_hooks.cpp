/*
 * Lists the callbacks through which parts of the program reach each other, and reports which of
 * them are still empty. The list functions return ProgramHook entries, each pairing a name with a
 * test that is not run while the list is built. emptyProgramHooks runs the tests and collects the
 * names that fail, so its answer describes the moment of that call. installProgramServices calls a
 * group of installers and has to come before a check that is meant to see their work. Hooks left
 * out on purpose are named in notListedHooks, in the same spelling.
 */
#include "app/program_hooks.h"

#include "ancova/ancova_hooks.h"
#include "ancova/ancova_surface.h"
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "document/document_hooks.h"
#include "foundation/modal_dialog_run.h"
#include "glm/dialogs/correlation_test_dlg.h"
#include "glm/dialogs/glm_options_hooks.h"
#include "glm/dialogs/glm_single_study_dlg.h"
#include "glm/glm_surface.h"
#include "import/headers/analyze_export_readers.h"
#include "maps/cortex_mask.h"
#include "maps/map_gui_hooks.h"
#include "maps/map_hooks.h"
#include "plots/time_course_plot_hooks.h"
#include "preprocessing/dialogs/project_properties_common.h"
#include "protocols/averaging_surface.h"
#include "protocols/protocol_mesh_access.h"
#include "protocols/region_time_courses.h"
#include "registration/registration_engine.h"
#include "roi/region_glm_outputs.h"
#include "spatial/dialogs/volume_tools_access.h"
#include "spatial/spatial_hooks.h"
#include "surface/morphing/morphing_engine.h"
#include "surface/scene/morphing_parameters.h"
#include "surface/scene/surface_scene.h"
#include "views/slice/slice_view_globals.h"

// One entry: the member's name and whether the table (or the access object) holds it.
#define CXZN_HOOK(table, type, member) ProgramHook{#type "." #member, [] { return bool(table.member); }}
// For tables reached through a function that returns a pointer. The pointer is fetched anew at
// each test, and a null one counts as an empty hook instead of being dereferenced. The type
// argument serves just as text for the name: CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess,
// showSMP) is reported as "GLMSurfaceAccess.showSMP", while the compiler checks the member and not
// the type's spelling. The lambdas capture nothing, so the table or function passed in must be
// visible at namespace scope.
#define CXZN_ACCESS(access, type, member) \
    ProgramHook{#type "." #member, [] { const auto* a = access(); return a && bool(a->member); }}

// Builds a new list on each call and tests nothing itself, so it may be called before the hooks
// are filled. A hook that is added to a table but not entered here goes unnoticed by
// emptyProgramHooks, as the list is kept by hand. The hooks of volumeToolsHooks and
// surfaceViewHooks are not repeated here; a caller who wants them checked has to pass those lists
// too.
std::vector<ProgramHook> startUpHooks()
{
    // The type prefix keeps equal member names apart: DocumentHooks.updateViewTitle and
    // SpatialHooks.updateViewTitle are separate slots, and filling one says nothing about the
    // other. Hooks installed by setters have no table member to look at, so their entries carry
    // the setter's name and ask a getter or a query function. The two CerebrixZn entries look at
    // the main window and count as empty while cxznMainWnd returns null, so a check made before
    // the window exists reports both.
    return {
        CXZN_HOOK(g_DocumentHooks, DocumentHooks, updateViewTitle),
        CXZN_HOOK(g_DocumentHooks, DocumentHooks, updateDlgsAfterLoad),
        CXZN_HOOK(g_DocumentHooks, DocumentHooks, detachClosingDocument),
        CXZN_HOOK(g_DocumentHooks, DocumentHooks, linkedVTCFile),
        CXZN_HOOK(g_DocumentHooks, DocumentHooks, clearDocumentOfWindow),
        CXZN_HOOK(g_DocumentHooks, DocumentHooks, closeDocumentWindow),
        CXZN_HOOK(g_DocumentHooks, DocumentHooks, openDocumentFile),
        CXZN_HOOK(g_DocumentHooks, DocumentHooks, reconstructSurface),
        CXZN_HOOK(g_DocumentHooks, DocumentHooks, runCreationContrastDialog),
        CXZN_HOOK(g_DocumentHooks, DocumentHooks, saveDocAs),
        CXZN_HOOK(g_DocumentHooks, DocumentHooks, changeVoxelResolution),
        CXZN_HOOK(g_SceneReplaceHooks, SceneReplaceHooks, askBeforeReplacing),
        CXZN_HOOK(g_SceneReplaceHooks, SceneReplaceHooks, askBeforeReplacingOfMesh),

        CXZN_HOOK(g_SpatialHooks, SpatialHooks, redrawView),
        CXZN_HOOK(g_SpatialHooks, SpatialHooks, applyTransformationUsingSplineInterpolation),
        CXZN_HOOK(g_SpatialHooks, SpatialHooks, coregisterWithSplineInterpolation),
        CXZN_HOOK(g_SpatialHooks, SpatialHooks, updateViewTitle),

        CXZN_HOOK(g_SliceViewHooks, SliceViewHooks, trackFibersFromCrossPosition),
        CXZN_HOOK(g_SliceViewHooks, SliceViewHooks, trackFibersFromVOIs),
        CXZN_HOOK(g_SliceViewHooks, SliceViewHooks, specifyMatchingPoint),
        CXZN_HOOK(g_SliceViewHooks, SliceViewHooks, voiList),

        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, regionTimeCourseOfMTCRun),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, defineVOI),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, definePOI),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, runROIGLMDlg),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, mapInfo),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, getStatAndPValueFMR),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, getStatAndPValueVMP),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, readSSMColumn),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, surfaceViewOf),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, deleteFuncPatch),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, refreshSurfaceView),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, forgetMeshWindow),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, meshWindows),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, timeCourseFromMTC),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, switchToMTC),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, protocolFromMesh),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, meshHasMapping),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, forwardKeyToView),
        CXZN_HOOK(g_TimeCoursePlotHooks, TimeCoursePlotHooks, repaintView),

        CXZN_HOOK(g_RegionGlmMeshHooks, RegionGlmMeshHooks, linkedMTCFile),
        CXZN_HOOK(g_RegionGlmMeshHooks, RegionGlmMeshHooks, ssmFile),
        CXZN_HOOK(g_RegionGlmMeshHooks, RegionGlmMeshHooks, poiName),
        CXZN_HOOK(g_RegionGlmMeshHooks, RegionGlmMeshHooks, poiTimeCourse),

        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, vertexCount),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, hasSurfaceView),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, switchToMTC),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, readSSMForSingleStudy),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, mtcTimePoints),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, mtcFileName),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, mtcTimeCourses),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, ssmMapping),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, ssmFileName),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, createSMPFromData),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, setSMPThreshold),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, showSMP),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, currentMesh),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, freeSMPMemory),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, surfaceNrOfLags),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, smpMapNames),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, smpFileName),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, loadSMPs),
        CXZN_ACCESS(glmSurfaceAccess, GLMSurfaceAccess, discardAlignment),

        CXZN_ACCESS(ancovaSurfaceAccess, AncovaSurfaceAccess, vertexCount),
        CXZN_ACCESS(ancovaSurfaceAccess, AncovaSurfaceAccess, mapCount),
        CXZN_ACCESS(ancovaSurfaceAccess, AncovaSurfaceAccess, mapValues),
        CXZN_ACCESS(ancovaSurfaceAccess, AncovaSurfaceAccess, addMap),

        CXZN_HOOK(g_ProtocolMeshAccess, ProtocolMeshAccess, currentMesh),
        CXZN_HOOK(g_ProtocolMeshAccess, ProtocolMeshAccess, takeProtocol),
        CXZN_HOOK(g_ProtocolMeshAccess, ProtocolMeshAccess, applyProtocol),
        CXZN_HOOK(g_ProtocolMeshAccess, ProtocolMeshAccess, nrOfTimePoints),

        CXZN_HOOK(g_ProjectPropertiesHooks, ProjectPropertiesHooks, runDWIVolumesSpecificationsDlg),
        CXZN_HOOK(g_MapHooks, MapHooks, showAnalyzeHeader),
        ProgramHook{"CortexMaskSource", [] { return bool(g_CortexMaskSource); }},

        CXZN_HOOK(g_AnalyzeExportReaders, AnalyzeExportReaders, readVTC),
        CXZN_HOOK(g_AnalyzeExportReaders, AnalyzeExportReaders, readVMP),
        CXZN_HOOK(g_AnalyzeExportReaders, AnalyzeExportReaders, readFMR),

        // Installed by setters.
        ProgramHook{"setAncovaTableHook", [] { return bool(ancovaTableHook()); }},
        ProgramHook{"setProgramClosingQuery", [] { return programClosingQueryInstalled(); }},
        ProgramHook{"setVoiTimeCourseHook", [] { return bool(voiTimeCourseHook()); }},
        ProgramHook{"setAveragingSurfaceViewLookup", [] { return averagingSurfaceViewLookupInstalled(); }},
        ProgramHook{"setMorphingEngine", [] { return morphingEngineInstalled(); }},
        ProgramHook{"setSmoothingDisplacement", [] { return smoothingDisplacementInstalled(); }},
        ProgramHook{"GLMSingleStudyDlg::setOptionsHook", [] { return GLMSingleStudyDlg::hasOptionsHook(); }},
        ProgramHook{"CorrelationTestDlg::setOptionsHook", [] { return CorrelationTestDlg::hasOptionsHook(); }},
        ProgramHook{"CerebrixZn.showVOIAnalysis",
                    [] { const CerebrixZn* w = cxznMainWnd(); return w && bool(w->showVOIAnalysis); }},
        ProgramHook{"CerebrixZn.callANCOVADlg",
                    [] { const CerebrixZn* w = cxznMainWnd(); return w && bool(w->callANCOVADlg); }},
    };
}

// Kept apart from startUpHooks, with which it shares no entry, so a start-up check does not report
// these as empty. The list takes single members from tables that startUpHooks also covers, such as
// g_SliceViewHooks, and thus one table can be partly filled without that being an error in either
// list.
std::vector<ProgramHook> volumeToolsHooks()
{
    // Two member names occur in two tables each: updateVolumeTools in SpatialHooks and
    // SliceViewHooks, usePositionInfoDlg in SpatialHooks and VolumeToolsAccess. Both slots of such
    // a pair are tested, since each table is filled separately.
    return {
        CXZN_HOOK(g_DocumentHooks, DocumentHooks, refreshVolumeTools),
        CXZN_HOOK(g_DocumentHooks, DocumentHooks, segmentationColourValue),
        CXZN_HOOK(g_SpatialHooks, SpatialHooks, volumeToolsTakeLoadedTransformation),
        CXZN_HOOK(g_SpatialHooks, SpatialHooks, updateVolumeTools),
        CXZN_HOOK(g_SpatialHooks, SpatialHooks, usePositionInfoDlg),
        CXZN_HOOK(g_SpatialHooks, SpatialHooks, volumeToolsFMRSourceName),
        CXZN_HOOK(g_SpatialHooks, SpatialHooks, volumeToolsSourceVolume),
        CXZN_HOOK(g_SpatialHooks, SpatialHooks, volumeToolsTakeACPCStep),
        CXZN_HOOK(g_SliceViewHooks, SliceViewHooks, fmrFileForAlignment),
        CXZN_HOOK(g_SliceViewHooks, SliceViewHooks, updateVolumeTools),
        CXZN_HOOK(g_SliceViewHooks, SliceViewHooks, growRegion),
        CXZN_HOOK(g_VolumeToolsAccess, VolumeToolsAccess, document),
        CXZN_HOOK(g_VolumeToolsAccess, VolumeToolsAccess, fmrSourceName),
        CXZN_HOOK(g_VolumeToolsAccess, VolumeToolsAccess, setFMRSourceName),
        CXZN_HOOK(g_VolumeToolsAccess, VolumeToolsAccess, usePositionInfoDlg),
        CXZN_HOOK(g_VolumeToolsAccess, VolumeToolsAccess, showTargetVMR),
        CXZN_HOOK(g_VolumeToolsAccess, VolumeToolsAccess, showTransformedVMR),
        CXZN_HOOK(g_VolumeToolsAccess, VolumeToolsAccess, checkFMRVMRAlignmentMode),
    };
}

// A third separate list, also without overlap with the others.
// SliceViewHooks.selectFibersFromVoxel belongs here although the fiber tracking hooks of the same
// table are in startUpHooks.
std::vector<ProgramHook> surfaceViewHooks()
{
    return {
        CXZN_HOOK(g_SliceViewHooks, SliceViewHooks, selectFibersFromVoxel),
        ProgramHook{"setSceneOfViewLookup", [] { return sceneOfViewLookupInstalled(); }},
    };
}

#undef CXZN_HOOK
#undef CXZN_ACCESS

// Returns names only, without tests, so these hooks can be empty without being reported. A name
// has to be spelled as the lists would spell it, type and member joined by a dot or the bare
// setter name, or a comparison by text misses it. The compiler does not check these strings: after
// a member is renamed, its entry here must be changed by hand.
QStringList notListedHooks()
{
    return {
        // Replacements of built-in paths, for tests.
        QStringLiteral("TimeCoursePlotHooks.readEventRelatedAveragingFile"),
        QStringLiteral("TimeCoursePlotHooks.averageEvents"),
        QStringLiteral("TimeCoursePlotHooks.regionTimeCourseOfRun"),
        QStringLiteral("SliceViewHooks.sendSeedToBESA"),
        QStringLiteral("ProjectCreationHooks.createProject"),
        QStringLiteral("ProjectCreationHooks.createFirstVolumeProject"),
        // Filled by the properties windows before they open.
        QStringLiteral("ProjectPropertiesHooks.runPositioningInfoDlg"),
        // While the protocol editor or the FMR properties window is open.
        QStringLiteral("setProtocolEditorRefreshHook"),
        QStringLiteral("setProtocolInfoRefreshHook"),
    };
}

// Keeps the order of the given list, so the report follows the grouping by table. For three hooks
// of which just the second is empty, the result holds that one name; an empty result means that
// each hook passed, or that the list itself was empty.
QStringList emptyProgramHooks(const std::vector<ProgramHook>& hooks)
{
    QStringList empty;
    // Each test runs here and reads the live tables. A hook filled after this loop still appears
    // in the result, so the check has to be repeated to see the change.
    for (const ProgramHook& h : hooks)
        if (!h.filled())
            empty << QString::fromLatin1(h.name);
    return empty;
}

// Calls the installers that need no window or document passed in. It returns nothing and does not
// look at the outcome; passing startUpHooks to emptyProgramHooks afterwards shows what is still
// empty.
void installProgramServices()
{
    installAnalyzeExportReaders();
    installMapHooks();
    installRegistrationEngine();
    // morphingInputsOfScene is handed over without being called, so the engine is given the means
    // to obtain its inputs and no scene is read at this point.
    installMorphingEngine(morphingInputsOfScene);
    installMapGuiHooks();
    installGLMOptionsHooks();
}
