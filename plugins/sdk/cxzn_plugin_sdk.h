/*
 * Declares one pointer per host function, plus the helpers that fill and test these pointers. A
 * single list of name and type pairs drives the declarations here and the definitions, the binding
 * and the gap check in the source file, so a new function is added in one place; its name must
 * also be a member of CxznHostFunctions. The host's table has to be set first, then startPluginRun
 * binds it, and only after that returns true may plug-in code call through the pointers.
 * CXZN_PLUGIN_ENTRY_POINTS allocates a new object per createPlugin call and converts it to
 * CXZNPluginInterface* before void*, so the receiver must cast back to that type.
 */
#pragma once

// Plug-in side of the host interface: the host functions as named pointers,
// bound at the start of every run.
#include "pluginhost/cxzn_plugin_abi.h"

// Keeps a symbol out of the library's dynamic symbol table, while all source files linked into the
// same library can still use it. Plug-ins built with this binding define the same names, such as
// znLogText and InitZNAccess. With default visibility on an ELF platform, the dynamic linker could
// resolve one library's use of such a name to the copy in another, and a binding done by one
// plug-in would then overwrite or stand in for that of the other. Hidden, each library keeps its
// own set. The attribute syntax is that of GCC and Clang.
#define CXZN_SDK_HIDDEN __attribute__((visibility("hidden")))

// name and type of every host function the binding fills, in table order
#define CXZN_SDK_HOST_FUNCTIONS(X)                                         \
    X(znGetDlgStringParameter, CxznGetDlgStringParameterFn)                \
    X(znGetDlgIntegerParameter, CxznGetDlgIntegerParameterFn)              \
    X(znGetDlgFloatParameter, CxznGetDlgFloatParameterFn)                  \
    X(znSetDlgStringOutputParameter, CxznSetDlgStringOutputParameterFn)    \
    X(znSetDlgIntegerOutputParameter, CxznSetDlgIntegerOutputParameterFn)  \
    X(znSetDlgFloatOutputParameter, CxznSetDlgFloatOutputParameterFn)      \
    X(znGetVersionOfCerebrixZn, CxznGetVersionOfCerebrixZnFn)              \
    X(znGetCerebrixZnPath, CxznGetPathFn)                                  \
    X(znGetPluginsPath, CxznGetPathFn)                                     \
    X(znGetNumberOfDocsInWorkspace, CxznGetNumberOfDocsInWorkspaceFn)      \
    X(znGetIDOfCurrentDocument, CxznGetIDOfCurrentDocumentFn)              \
    X(znGetDocumentType, CxznGetDocumentTypeFn)                            \
    X(znGetDocumentTypeName, CxznGetDocumentTypeNameFn)                    \
    X(znSetAsCurrentDocument, CxznSetAsCurrentDocumentFn)                  \
    X(znShowLogTab, CxznShowLogTabFn)                                      \
    X(znLogText, CxznLogTextFn)                                            \
    X(znMessageBox, CxznMessageBoxFn)                                      \
    X(znYesNoMessageBox, CxznYesNoMessageBoxFn)                            \
    X(znGetIntegerInput, CxznGetIntegerInputFn)                            \
    X(znGetFloatInput, CxznGetFloatInputFn)                                \
    X(znGetTextInput, CxznGetTextInputFn)                                  \
    X(znGetOpenFileName, CxznGetFileNameFn)                                \
    X(znGetSaveFileName, CxznGetFileNameFn)                                \
    X(znShowBusyCursor, CxznVoidFn)                                        \
    X(znStopBusyCursor, CxznVoidFn)                                        \
    X(znUpdateActiveWindow, CxznVoidFn)                                    \
    X(znLaunchICADialog, CxznVoidFn)                                       \
    X(znGetHeaderOfCurrentFMR, CxznFmrHeaderFn)                            \
    X(znSetHeaderOfCurrentFMR, CxznFmrHeaderFn)                            \
    X(znGetSTCDataOfCurrentFMR, CxznGetSliceDataFn)                        \
    X(znSaveFMR, CxznSaveProjectFn)                                        \
    X(znSaveFMRAndSTC, CxznSaveProjectAndDataFn)                           \
    X(znGetScannerPositionHeaderOfCurrentFMR, CxznScannerPositionFn)       \
    X(znSetScannerPositionHeaderOfCurrentFMR, CxznScannerPositionFn)       \
    X(znGetHeaderOfCurrentDMR, CxznDmrHeaderFn)                            \
    X(znSetHeaderOfCurrentDMR, CxznDmrHeaderFn)                            \
    X(znGetDWIDataOfCurrentDMR, CxznGetSliceDataFn)                        \
    X(znConvertDWIFormatOfCurrentDMR, CxznConvertDWIFormatFn)              \
    X(znSaveDMR, CxznSaveProjectFn)                                        \
    X(znSaveDMRAndDWI, CxznSaveProjectAndDataFn)                           \
    X(znGetCurrentVMR, CxznGetCurrentVMRFn)                                \
    X(znGetMainHeaderOfCurrentVMR, CxznVmrMainHeaderFn)                    \
    X(znSetMainHeaderOfCurrentVMR, CxznVmrMainHeaderFn)                    \
    X(znGetScannerPositionHeaderOfCurrentVMR, CxznScannerPositionFn)       \
    X(znSetScannerPositionHeaderOfCurrentVMR, CxznScannerPositionFn)       \
    X(znGetPastTransformationsHeaderOfCurrentVMR, CxznPastTransformationsFn) \
    X(znSetPastTransformationsHeaderOfCurrentVMR, CxznPastTransformationsFn) \
    X(znReframeCurrentVMR, CxznReframeCurrentVMRFn)                        \
    X(znGetCrossPositionOfCurrentVMR, CxznGetCrossPositionOfCurrentVMRFn)  \
    X(znLoadMaskToCurrentVMR, CxznLoadMaskToCurrentVMRFn)                  \
    X(znGetMaskOfCurrentVMR, CxznGetMaskOfCurrentVMRFn)                    \
    X(znCalculateIAMatrix, CxznCalculateIAMatrixFn)                        \
    X(znGetNRVMPsOfCurrentVMR, CxznGetNRVMPsFn) \
    X(znGetNRVMPOfCurrentVMR, CxznGetNRVMPFn) \
    X(znSetNRVMPParametersOfCurrentVMR, CxznSetNRVMPParametersFn) \
    X(znLoadNRVMPsToCurrentVMR, CxznLoadFileFn) \
    X(znSaveNRVMPsOfCurrentVMR, CxznSaveFileFn) \
    X(znCreateNRVMPsForCurrentVMR, CxznCreateNRVMPsFn) \
    X(znDeleteNRVMPsOfCurrentVMR, CxznVoidFn) \
    X(znSetNRVMPsParamsDisplayRange, CxznNRVMPsDisplayRangeFn) \
    X(znGetARVMPsOfCurrentVMR, CxznGetARVMPsFn) \
    X(znGetARVMPOfCurrentVMR, CxznGetARVMPFn) \
    X(znSetARVMPParametersOfCurrentVMR, CxznSetARVMPParametersFn) \
    X(znLoadARVMPsToCurrentVMR, CxznLoadFileFn) \
    X(znSaveARVMPsOfCurrentVMR, CxznSaveFileFn) \
    X(znCreateARVMPsForCurrentVMR, CxznCreateARVMPsFn) \
    X(znDeleteARVMPsOfCurrentVMR, CxznVoidFn) \
    X(znLinkVTCToCurrentVMR, CxznLinkFileFn) \
    X(znGetVTCOfCurrentVMR, CxznGetVTCFn) \
    X(znSetVTCParametersOfCurrentVMR, CxznSetVTCParametersFn) \
    X(znCreateVTCForCurrentVMR, CxznCreateVTCFn) \
    X(znSaveVTCOfCurrentVMR, CxznSaveFileFn) \
    X(znClearMultiVTCAnalysis, CxznIntFn) \
    X(znAddVTCRefForMultiVTCAnalysis, CxznLoadFileFn) \
    X(znGetVoxelTimeCourseOfVTC, CxznVoxelTimeCourseOfVTCFn) \
    X(znGetVoxelTimeCourseOfVTCs, CxznVoxelTimeCourseOfVTCsFn) \
    X(znGetVoxelCoordsTimeCourseOfVTC, CxznVoxelCoordsTimeCourseOfVTCFn) \
    X(znGetVoxelCoordsTimeCourseOfVTCs, CxznVoxelCoordsTimeCourseOfVTCsFn) \
    X(znGetGLMOfCurrentVMR, CxznGetGLMFn) \
    X(znGetScene, CxznGetSceneFn) \
    X(znGetCurrentSRF, CxznGetCurrentSRFFn) \
    X(znReleaseSRFAccess, CxznReleaseSRFAccessFn) \
    X(znSaveCurrentSRF, CxznSaveFileFn) \
    X(znSetCurrentSRF, CxznIndexFn) \
    X(znGetSMPsOfCurrentSRF, CxznGetSMPsFn) \
    X(znGetSMPOfCurrentSRF, CxznGetSMPFn) \
    X(znSetSMPParametersOfCurrentSRF, CxznSetSMPParametersFn) \
    X(znLoadSMPsToCurrentSRF, CxznLoadFileFn) \
    X(znSaveSMPsOfCurrentSRF, CxznSaveFileFn) \
    X(znCreateSMPForCurrentSRF, CxznIntFn) \
    X(znDeleteSMPsOfCurrentSRF, CxznVoidFn) \
    X(znOverlaySMPsOnSRF, CxznVoidFn) \
    X(znLinkMTCToCurrentSRF, CxznLinkFileFn) \
    X(znGetMTCOfCurrentSRF, CxznGetMTCFn) \
    X(znSetMTCParametersOfCurrentSRF, CxznSetMTCParametersFn) \
    X(znCreateMTCForCurrentSRF, CxznIndexFn) \
    X(znSaveMTCOfCurrentSRF, CxznSaveFileFn) \
    X(znClearMultiMTCRefsOfCurrentSRF, CxznIntFn) \
    X(znAddMultiMTCRefToCurrentSRF, CxznLoadFileFn) \
    X(znGetVertexTimeCourseOfMTC, CxznVertexTimeCourseOfMTCFn) \
    X(znGetVertexTimeCourseOfAllMTCs, CxznVertexTimeCourseOfMTCsFn) \
    X(znGetSSMOfCurrentSRF, CxznGetSSMFn) \
    X(znLoadSSMToCurrentSRF, CxznLoadFileFn) \
    X(znSaveSSMOfCurrentSRF, CxznSaveFileFn) \
    X(znCreateSSMForCurrentSRF, CxznIntFn) \
    X(znDeleteSSMOfCurrentSRF, CxznVoidFn) \
    X(znClearProtocol, CxznVoidFn) \
    X(znLoadProtocol, CxznLoadFileFn) \
    X(znSaveProtocol, CxznLoadFileFn) \
    X(znGetProtocol, CxznProtocolInfoFn) \
    X(znSetProtocol, CxznSetProtocolFn) \
    X(znGetProtocolCondition, CxznGetProtocolConditionFn) \
    X(znAddProtocolCondition, CxznAddProtocolConditionFn) \
    X(znAddProtocolConditionInterval, CxznAddProtocolConditionIntervalFn) \
    X(znClearDesignMatrix, CxznIntFn) \
    X(znAddPredictor, CxznNameFn) \
    X(znSetPredictorValuesFromCondition, CxznPredictorFromConditionFn) \
    X(znSetPredictorValuesFromConditionName, CxznPredictorFromConditionNameFn) \
    X(znApplyTwoGammaHRFToPredictor, CxznIndexFn) \
    X(znApplyTwoGammaHRFToPredictorWithName, CxznNameFn) \
    X(znApplyBoyntonHRFToPredictor, CxznIndexFn) \
    X(znApplyBoyntonHRFToPredictorWithName, CxznNameFn) \
    X(znGetPredictor, CxznGetPredictorFn) \
    X(znGetPredictorByName, CxznGetPredictorByNameFn) \
    X(znLoadSingleStudyGLMDesignMatrix, CxznLoadFileFn) \
    X(znSaveSingleStudyGLMDesignMatrix, CxznLoadFileFn) \
    X(znGetVOIs, CxznGetVOIsFn) \
    X(znGetVOI, CxznGetVOIFn) \
    X(znGetPOIs, CxznGetPOIsFn) \
    X(znGetPOI, CxznGetPOIFn)

extern "C" {
// Expands to one extern declaration per list entry; the matching definitions, initialised to null,
// come from the same list in the source file. A pointer may be called only after startPluginRun
// has returned true in the current run, because that is what proves all of them non-null;
// InitZNAccess alone returns true as soon as znGetVersionOfCerebrixZn is bound, even if others are
// still null. Every entry is therefore mandatory: adding one makes startPluginRun refuse a host
// whose table ends before it. Binding goes by member offset, so the list's order matters only for
// which missing name is reported first.
#define CXZN_SDK_DECLARE(name, type) extern CXZN_SDK_HIDDEN type name;
CXZN_SDK_HOST_FUNCTIONS(CXZN_SDK_DECLARE)
#undef CXZN_SDK_DECLARE

// Entry points every plug-in exports through the binding.
CXZN_PLUGIN_EXPORT int cxznPluginAbiVersion(void);
// Stores the address and binds nothing: the named pointers keep their old values until the next
// InitZNAccess, which startPluginRun calls first. The table isn't copied, so it must stay valid
// for as long as runs may start, and entries changed in it later are picked up at the next
// binding. Passing null makes that next binding clear all the pointers, and startPluginRun then
// returns false without a message, since no message box is bound either. The version and size
// members of the table are read at binding time, not here.
CXZN_PLUGIN_EXPORT void cxznPluginSetHost(const CxznHostFunctions* table);
}

// Fills the named pointers from the host's table; true when the version
// function is bound.
CXZN_SDK_HIDDEN bool InitZNAccess();

// The first host function left unbound, or null.
CXZN_SDK_HIDDEN const char* firstUnboundHostFunction();

// True when version (major, minor, build) is at least the required one.
CXZN_SDK_HIDDEN bool checkVersionGreaterEqualVersion(int major, int minor, int build, int requiredMajor,
                                                     int requiredMinor, int requiredBuild);

// The start of every execute(): binds, refuses an incomplete binding naming
// the missing function, and refuses a host older than the minimum with
// `refusalText`. False: execute() returns 0 at once.
CXZN_SDK_HIDDEN bool startPluginRun(int minMajor, int minMinor, int minBuild, const char* refusalText);

// The entry points of a delivered plug-in library: its object and its texts
// (no help file). A library adds any further entry point itself.
#define CXZN_PLUGIN_ENTRY_POINTS(Class, name, description, author)                  \
    extern "C" {                                                                    \
    CXZN_PLUGIN_EXPORT void* createPlugin(void)                                     \
    {                                                                               \
        return static_cast<CXZNPluginInterface*>(new Class);                        \
    }                                                                               \
    CXZN_PLUGIN_EXPORT const char* getPluginName(void) { return name; }             \
    CXZN_PLUGIN_EXPORT const char* getPluginDescription(void) { return description; } \
    CXZN_PLUGIN_EXPORT const char* getAuthor(void) { return author; }               \
    CXZN_PLUGIN_EXPORT const char* getHelpFile(void) { return ""; }                 \
    }
