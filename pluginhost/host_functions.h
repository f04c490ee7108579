#pragma once

#include "pluginhost/cxzn_plugin_abi.h"

#include <QByteArray>

// The table of host functions handed to every launched plug-in.
const CxznHostFunctions& hostFunctionTable();

// Copies `text` with its terminating zero into `buffer` of `capacity` bytes.
// `cut` true: a longer text is cut to fit; false: it leaves an empty buffer
// and returns false.
bool copyTextToPluginBuffer(const QByteArray& text, char* buffer, int capacity, bool cut);

struct PositionBlock;
// The scanner-position record and the document's block, both ways.
void positionRecordFromBlock(const PositionBlock& block, PluginScannerPositionHeader& record);
void positionBlockFromRecord(const PluginScannerPositionHeader& record, PositionBlock& block);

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
