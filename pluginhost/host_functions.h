#pragma once

#include "pluginhost/cxzn_plugin_abi.h"

#include "maps/map_store.h"

#include <QByteArray>

#include <type_traits>

// The table of host functions handed to every launched plug-in.
const CxznHostFunctions& hostFunctionTable();

// Copies `text` with its terminating zero into `buffer` of `capacity` bytes.
// `cut` true: a longer text is cut to fit; false: it leaves an empty buffer
// and returns false.
bool copyTextToPluginBuffer(const QByteArray& text, char* buffer, int capacity, bool cut);

class CerebrixZnDoc;
class ProtocolReplace;
struct PositionBlock;
// The scanner-position record and the document's block, both ways.
void positionRecordFromBlock(const PositionBlock& block, PluginScannerPositionHeader& record);
void positionBlockFromRecord(const PluginScannerPositionHeader& record, PositionBlock& block);

// Colours as plug-ins see them: 0x00RRGGBB.
int packMapColor(MapColor c);
MapColor unpackMapColor(int packed);
int packedColor(int red, int green, int blue);

// Takes the map and surface-map names a plug-in wrote into its buffers back
// into the documents; called when a run ends.
void takeBackPluginMapNames();
void takeBackPluginSurfaceMapNames();

// Before a plug-in changes the protocol of `doc` or replaces its time course:
// the question the document's close asks about a changed protocol, asked at
// the first such call of a run; its answer holds for the rest of the run, so
// after Cancel none of the plug-in's changes reach the protocol kept.
[[nodiscard]] bool pluginMayChangeProtocol(CerebrixZnDoc* doc);
// The leave to clear or read anew the protocol of `doc` by that answer.
ProtocolReplace pluginProtocolReplace(CerebrixZnDoc* doc);
// Forgets the answers; called when a run starts.
void forgetPluginProtocolAnswers();
// The same for the question before a plug-in drops a store's volume maps
// (znDeleteARVMPsOfCurrentVMR, znDeleteNRVMPsOfCurrentVMR): after Cancel the
// run's later changes to that store are refused.
void forgetPluginMapAnswers();
// The same for the stores of a mesh (its surface maps, time course and
// sphere-to-sphere mapping): every host function that replaces or drops one
// asks first, once per run and store.
void forgetPluginMeshAnswers();

extern "C" {
CXZN_PLUGIN_EXPORT int znGetDlgStringParameter(int index, char* buffer, int capacity);
CXZN_PLUGIN_EXPORT int znGetDlgIntegerParameter(int index);
CXZN_PLUGIN_EXPORT float znGetDlgFloatParameter(int index);
CXZN_PLUGIN_EXPORT void znSetDlgStringOutputParameter(int index, const char* text);
CXZN_PLUGIN_EXPORT void znSetDlgIntegerOutputParameter(int index, int value);
CXZN_PLUGIN_EXPORT void znSetDlgFloatOutputParameter(int index, float value);
CXZN_PLUGIN_EXPORT void znGetVersionOfCerebrixZn(int* major, int* minor, int* build);
CXZN_PLUGIN_EXPORT int znGetCerebrixZnPath(char* buffer, int capacity);
CXZN_PLUGIN_EXPORT int znGetPluginsPath(char* buffer, int capacity);
CXZN_PLUGIN_EXPORT int znGetNumberOfDocsInWorkspace(void);
CXZN_PLUGIN_EXPORT int znGetIDOfCurrentDocument(void);
CXZN_PLUGIN_EXPORT int znGetDocumentType(int index);
CXZN_PLUGIN_EXPORT const char* znGetDocumentTypeName(int index);
CXZN_PLUGIN_EXPORT void znSetAsCurrentDocument(int index);
CXZN_PLUGIN_EXPORT void znShowLogTab(void);
CXZN_PLUGIN_EXPORT void znLogText(const char* text);
CXZN_PLUGIN_EXPORT void znMessageBox(const char* text);
CXZN_PLUGIN_EXPORT int znYesNoMessageBox(const char* text);
CXZN_PLUGIN_EXPORT int znGetIntegerInput(const char* label, int value, int minValue, int maxValue);
CXZN_PLUGIN_EXPORT float znGetFloatInput(const char* label, float value, float minValue, float maxValue);
CXZN_PLUGIN_EXPORT int znGetTextInput(const char* label, const char* defaultText, char* buffer, int capacity);
CXZN_PLUGIN_EXPORT int znGetOpenFileName(const char* caption, const char* startPath, const char* filter, char* buffer,
                                         int capacity);
CXZN_PLUGIN_EXPORT int znGetSaveFileName(const char* caption, const char* startPath, const char* filter, char* buffer,
                                         int capacity);
CXZN_PLUGIN_EXPORT void znShowBusyCursor(void);
CXZN_PLUGIN_EXPORT void znStopBusyCursor(void);
CXZN_PLUGIN_EXPORT void znUpdateActiveWindow(void);
CXZN_PLUGIN_EXPORT void znLaunchICADialog(void);
CXZN_PLUGIN_EXPORT int znGetHeaderOfCurrentFMR(PluginFmrHeader* header);
CXZN_PLUGIN_EXPORT int znSetHeaderOfCurrentFMR(PluginFmrHeader* header);
CXZN_PLUGIN_EXPORT int16_t* znGetSTCDataOfCurrentFMR(void);
CXZN_PLUGIN_EXPORT int znSaveFMR(const char* fileName);
CXZN_PLUGIN_EXPORT int znSaveFMRAndSTC(const char* fileName, const char* prefix);
CXZN_PLUGIN_EXPORT int znGetScannerPositionHeaderOfCurrentFMR(PluginScannerPositionHeader* header);
CXZN_PLUGIN_EXPORT int znSetScannerPositionHeaderOfCurrentFMR(PluginScannerPositionHeader* header);
CXZN_PLUGIN_EXPORT int znGetHeaderOfCurrentDMR(PluginDmrHeader* header);
CXZN_PLUGIN_EXPORT int znSetHeaderOfCurrentDMR(PluginDmrHeader* header);
CXZN_PLUGIN_EXPORT int16_t* znGetDWIDataOfCurrentDMR(void);
CXZN_PLUGIN_EXPORT int znConvertDWIFormatOfCurrentDMR(int format, int inMemoryOnly);
CXZN_PLUGIN_EXPORT int znSaveDMR(const char* fileName);
CXZN_PLUGIN_EXPORT int znSaveDMRAndDWI(const char* fileName, const char* prefix);
CXZN_PLUGIN_EXPORT unsigned char* znGetCurrentVMR(int* dimX, int* dimY, int* dimZ);
CXZN_PLUGIN_EXPORT int znGetMainHeaderOfCurrentVMR(PluginVmrMainHeader* header);
CXZN_PLUGIN_EXPORT int znSetMainHeaderOfCurrentVMR(PluginVmrMainHeader* header);
CXZN_PLUGIN_EXPORT int znGetScannerPositionHeaderOfCurrentVMR(PluginScannerPositionHeader* header);
CXZN_PLUGIN_EXPORT int znSetScannerPositionHeaderOfCurrentVMR(PluginScannerPositionHeader* header);
CXZN_PLUGIN_EXPORT int znGetPastTransformationsHeaderOfCurrentVMR(PluginPastTransformationsHeader* header);
CXZN_PLUGIN_EXPORT int znSetPastTransformationsHeaderOfCurrentVMR(PluginPastTransformationsHeader* header);
CXZN_PLUGIN_EXPORT int znReframeCurrentVMR(int newDimX, int newDimY, int newDimZ);
CXZN_PLUGIN_EXPORT int znGetCrossPositionOfCurrentVMR(int* x, int* y, int* z);
CXZN_PLUGIN_EXPORT int znLoadMaskToCurrentVMR(const char* fileName);
CXZN_PLUGIN_EXPORT unsigned char* znGetMaskOfCurrentVMR(void);
CXZN_PLUGIN_EXPORT int znCalculateIAMatrix(const PluginScannerPositionHeader* source,
                                           const PluginScannerPositionHeader* target,
                                           const PluginPastTransformationsHeader* pastTransformations,
                                           float* iaMatrix, float* pastMatrix, float* translationX,
                                           float* translationY, float* translationZ, float* rotationX,
                                           float* rotationY, float* rotationZ);
}

// The members of the later groups, declared by their table types.
#define CXZN_HOST_DECLARE(name, type) CXZN_PLUGIN_EXPORT std::remove_pointer_t<type> name;
extern "C" {
CXZN_HOST_DECLARE(znGetNRVMPsOfCurrentVMR, CxznGetNRVMPsFn)
CXZN_HOST_DECLARE(znGetNRVMPOfCurrentVMR, CxznGetNRVMPFn)
CXZN_HOST_DECLARE(znSetNRVMPParametersOfCurrentVMR, CxznSetNRVMPParametersFn)
CXZN_HOST_DECLARE(znLoadNRVMPsToCurrentVMR, CxznLoadFileFn)
CXZN_HOST_DECLARE(znSaveNRVMPsOfCurrentVMR, CxznSaveFileFn)
CXZN_HOST_DECLARE(znCreateNRVMPsForCurrentVMR, CxznCreateNRVMPsFn)
CXZN_HOST_DECLARE(znDeleteNRVMPsOfCurrentVMR, CxznVoidFn)
CXZN_HOST_DECLARE(znSetNRVMPsParamsDisplayRange, CxznNRVMPsDisplayRangeFn)
CXZN_HOST_DECLARE(znGetARVMPsOfCurrentVMR, CxznGetARVMPsFn)
CXZN_HOST_DECLARE(znGetARVMPOfCurrentVMR, CxznGetARVMPFn)
CXZN_HOST_DECLARE(znSetARVMPParametersOfCurrentVMR, CxznSetARVMPParametersFn)
CXZN_HOST_DECLARE(znLoadARVMPsToCurrentVMR, CxznLoadFileFn)
CXZN_HOST_DECLARE(znSaveARVMPsOfCurrentVMR, CxznSaveFileFn)
CXZN_HOST_DECLARE(znCreateARVMPsForCurrentVMR, CxznCreateARVMPsFn)
CXZN_HOST_DECLARE(znDeleteARVMPsOfCurrentVMR, CxznVoidFn)
CXZN_HOST_DECLARE(znLinkVTCToCurrentVMR, CxznLinkFileFn)
CXZN_HOST_DECLARE(znGetVTCOfCurrentVMR, CxznGetVTCFn)
CXZN_HOST_DECLARE(znSetVTCParametersOfCurrentVMR, CxznSetVTCParametersFn)
CXZN_HOST_DECLARE(znCreateVTCForCurrentVMR, CxznCreateVTCFn)
CXZN_HOST_DECLARE(znSaveVTCOfCurrentVMR, CxznSaveFileFn)
CXZN_HOST_DECLARE(znClearMultiVTCAnalysis, CxznIntFn)
CXZN_HOST_DECLARE(znAddVTCRefForMultiVTCAnalysis, CxznLoadFileFn)
CXZN_HOST_DECLARE(znGetVoxelTimeCourseOfVTC, CxznVoxelTimeCourseOfVTCFn)
CXZN_HOST_DECLARE(znGetVoxelTimeCourseOfVTCs, CxznVoxelTimeCourseOfVTCsFn)
CXZN_HOST_DECLARE(znGetVoxelCoordsTimeCourseOfVTC, CxznVoxelCoordsTimeCourseOfVTCFn)
CXZN_HOST_DECLARE(znGetVoxelCoordsTimeCourseOfVTCs, CxznVoxelCoordsTimeCourseOfVTCsFn)
CXZN_HOST_DECLARE(znGetGLMOfCurrentVMR, CxznGetGLMFn)
CXZN_HOST_DECLARE(znGetScene, CxznGetSceneFn)
CXZN_HOST_DECLARE(znGetCurrentSRF, CxznGetCurrentSRFFn)
CXZN_HOST_DECLARE(znReleaseSRFAccess, CxznReleaseSRFAccessFn)
CXZN_HOST_DECLARE(znSaveCurrentSRF, CxznSaveFileFn)
CXZN_HOST_DECLARE(znSetCurrentSRF, CxznIndexFn)
CXZN_HOST_DECLARE(znGetSMPsOfCurrentSRF, CxznGetSMPsFn)
CXZN_HOST_DECLARE(znGetSMPOfCurrentSRF, CxznGetSMPFn)
CXZN_HOST_DECLARE(znSetSMPParametersOfCurrentSRF, CxznSetSMPParametersFn)
CXZN_HOST_DECLARE(znLoadSMPsToCurrentSRF, CxznLoadFileFn)
CXZN_HOST_DECLARE(znSaveSMPsOfCurrentSRF, CxznSaveFileFn)
CXZN_HOST_DECLARE(znCreateSMPForCurrentSRF, CxznIntFn)
CXZN_HOST_DECLARE(znDeleteSMPsOfCurrentSRF, CxznVoidFn)
CXZN_HOST_DECLARE(znOverlaySMPsOnSRF, CxznVoidFn)
CXZN_HOST_DECLARE(znLinkMTCToCurrentSRF, CxznLinkFileFn)
CXZN_HOST_DECLARE(znGetMTCOfCurrentSRF, CxznGetMTCFn)
CXZN_HOST_DECLARE(znSetMTCParametersOfCurrentSRF, CxznSetMTCParametersFn)
CXZN_HOST_DECLARE(znCreateMTCForCurrentSRF, CxznIndexFn)
CXZN_HOST_DECLARE(znSaveMTCOfCurrentSRF, CxznSaveFileFn)
CXZN_HOST_DECLARE(znClearMultiMTCRefsOfCurrentSRF, CxznIntFn)
CXZN_HOST_DECLARE(znAddMultiMTCRefToCurrentSRF, CxznLoadFileFn)
CXZN_HOST_DECLARE(znGetVertexTimeCourseOfMTC, CxznVertexTimeCourseOfMTCFn)
CXZN_HOST_DECLARE(znGetVertexTimeCourseOfAllMTCs, CxznVertexTimeCourseOfMTCsFn)
CXZN_HOST_DECLARE(znGetSSMOfCurrentSRF, CxznGetSSMFn)
CXZN_HOST_DECLARE(znLoadSSMToCurrentSRF, CxznLoadFileFn)
CXZN_HOST_DECLARE(znSaveSSMOfCurrentSRF, CxznSaveFileFn)
CXZN_HOST_DECLARE(znCreateSSMForCurrentSRF, CxznIntFn)
CXZN_HOST_DECLARE(znDeleteSSMOfCurrentSRF, CxznVoidFn)
CXZN_HOST_DECLARE(znClearProtocol, CxznVoidFn)
CXZN_HOST_DECLARE(znLoadProtocol, CxznLoadFileFn)
CXZN_HOST_DECLARE(znSaveProtocol, CxznLoadFileFn)
CXZN_HOST_DECLARE(znGetProtocol, CxznProtocolInfoFn)
CXZN_HOST_DECLARE(znSetProtocol, CxznSetProtocolFn)
CXZN_HOST_DECLARE(znGetProtocolCondition, CxznGetProtocolConditionFn)
CXZN_HOST_DECLARE(znAddProtocolCondition, CxznAddProtocolConditionFn)
CXZN_HOST_DECLARE(znAddProtocolConditionInterval, CxznAddProtocolConditionIntervalFn)
CXZN_HOST_DECLARE(znClearDesignMatrix, CxznIntFn)
CXZN_HOST_DECLARE(znAddPredictor, CxznNameFn)
CXZN_HOST_DECLARE(znSetPredictorValuesFromCondition, CxznPredictorFromConditionFn)
CXZN_HOST_DECLARE(znSetPredictorValuesFromConditionName, CxznPredictorFromConditionNameFn)
CXZN_HOST_DECLARE(znApplyTwoGammaHRFToPredictor, CxznIndexFn)
CXZN_HOST_DECLARE(znApplyTwoGammaHRFToPredictorWithName, CxznNameFn)
CXZN_HOST_DECLARE(znApplyBoyntonHRFToPredictor, CxznIndexFn)
CXZN_HOST_DECLARE(znApplyBoyntonHRFToPredictorWithName, CxznNameFn)
CXZN_HOST_DECLARE(znGetPredictor, CxznGetPredictorFn)
CXZN_HOST_DECLARE(znGetPredictorByName, CxznGetPredictorByNameFn)
CXZN_HOST_DECLARE(znLoadSingleStudyGLMDesignMatrix, CxznLoadFileFn)
CXZN_HOST_DECLARE(znSaveSingleStudyGLMDesignMatrix, CxznLoadFileFn)
CXZN_HOST_DECLARE(znGetVOIs, CxznGetVOIsFn)
CXZN_HOST_DECLARE(znGetVOI, CxznGetVOIFn)
CXZN_HOST_DECLARE(znGetPOIs, CxznGetPOIsFn)
CXZN_HOST_DECLARE(znGetPOI, CxznGetPOIFn)
}
#undef CXZN_HOST_DECLARE
