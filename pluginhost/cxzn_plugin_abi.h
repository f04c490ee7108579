/* Interface between the main program and its plug-in libraries (version 2).
 * Shared, unchanged, by the host and by every plug-in; plain C so that any
 * compiler can build a plug-in, with the plug-in class under C++. */
#ifndef CXZN_PLUGIN_ABI_H
#define CXZN_PLUGIN_ABI_H

#include <stddef.h>
#include <stdint.h>

#define CXZN_PLUGIN_ABI_VERSION 2

#if defined(__GNUC__)
#define CXZN_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define CXZN_PLUGIN_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Records of the anatomical volume; fields and text sizes as the host
 * function family fixes them. */
typedef struct PluginVmrMainHeader {
    char FileName[304]; /* at most 300 characters */
    int32_t DimX, DimY, DimZ;
    int32_t OffsetX, OffsetY, OffsetZ;
    int32_t FramingCube;
    float VoxelSizeX, VoxelSizeY, VoxelSizeZ;
    int32_t VoxelResolutionVerified;
    int32_t VoxelResolutionInTALmm;
    int32_t LeftRightConvention; /* 1 radiological, 0 neurological */
    int32_t V16MinIntensity, V16MedianIntensity, V16MaxIntensity;
} PluginVmrMainHeader;

#define CXZN_MAX_PAST_TRANSFORMATIONS 10
#define CXZN_MAX_TRANSFORMATION_VALUES 100
typedef struct PluginPastTransformationsHeader {
    int32_t NrOfPastSpatialTransformations;
    char NameOfSpatialTransformation[10][101];
    char reserved1[2];
    int32_t TypeOfSpatialTransformation[10];
    char AppliedToFileName[10][501];
    char reserved2[2];
    int32_t NrOfTransformationValues[10];
    float TransformationValues[10][100];
} PluginPastTransformationsHeader;

/* Host functions. Every text buffer a host function fills comes with its
 * capacity in bytes (terminating zero included); the host never writes
 * past it. A path that does not fit gives an empty buffer and 0. */
typedef int (*CxznGetDlgStringParameterFn)(int index, char* buffer, int capacity);
typedef int (*CxznGetDlgIntegerParameterFn)(int index);
typedef float (*CxznGetDlgFloatParameterFn)(int index);
typedef void (*CxznSetDlgStringOutputParameterFn)(int index, const char* text);
typedef void (*CxznSetDlgIntegerOutputParameterFn)(int index, int value);
typedef void (*CxznSetDlgFloatOutputParameterFn)(int index, float value);

typedef void (*CxznGetVersionOfCerebrixZnFn)(int* major, int* minor, int* build);
typedef int (*CxznGetPathFn)(char* buffer, int capacity);
typedef int (*CxznGetNumberOfDocsInWorkspaceFn)(void);
typedef int (*CxznGetIDOfCurrentDocumentFn)(void);
typedef int (*CxznGetDocumentTypeFn)(int index);
typedef const char* (*CxznGetDocumentTypeNameFn)(int index);
typedef void (*CxznSetAsCurrentDocumentFn)(int index);

typedef void (*CxznShowLogTabFn)(void);
typedef void (*CxznLogTextFn)(const char* text);
typedef void (*CxznMessageBoxFn)(const char* text);
typedef int (*CxznYesNoMessageBoxFn)(const char* text);

typedef unsigned char* (*CxznGetCurrentVMRFn)(int* dimX, int* dimY, int* dimZ);
typedef int (*CxznVmrMainHeaderFn)(PluginVmrMainHeader* header);
typedef int (*CxznPastTransformationsFn)(PluginPastTransformationsHeader* header);
typedef int (*CxznReframeCurrentVMRFn)(int newDimX, int newDimY, int newDimZ);
typedef int (*CxznGetCrossPositionOfCurrentVMRFn)(int* x, int* y, int* z);
typedef int (*CxznLoadMaskToCurrentVMRFn)(const char* fileName);
typedef unsigned char* (*CxznGetMaskOfCurrentVMRFn)(void);

/* The table the host hands to a plug-in before each launch. The pointers
 * follow the order of the host function family; groups not yet provided by
 * this host are absent (a shorter `size`) and a plug-in that needs them is
 * refused by its binding. */
typedef struct CxznHostFunctions {
    int32_t version; /* CXZN_PLUGIN_ABI_VERSION */
    int32_t size;    /* sizeof(CxznHostFunctions) of the host */
    /* dialog parameter block */
    CxznGetDlgStringParameterFn znGetDlgStringParameter;
    CxznGetDlgIntegerParameterFn znGetDlgIntegerParameter;
    CxznGetDlgFloatParameterFn znGetDlgFloatParameter;
    CxznSetDlgStringOutputParameterFn znSetDlgStringOutputParameter;
    CxznSetDlgIntegerOutputParameterFn znSetDlgIntegerOutputParameter;
    CxznSetDlgFloatOutputParameterFn znSetDlgFloatOutputParameter;
    /* version, folders and document identity */
    CxznGetVersionOfCerebrixZnFn znGetVersionOfCerebrixZn;
    CxznGetPathFn znGetCerebrixZnPath;
    CxznGetPathFn znGetPluginsPath;
    CxznGetNumberOfDocsInWorkspaceFn znGetNumberOfDocsInWorkspace;
    CxznGetIDOfCurrentDocumentFn znGetIDOfCurrentDocument;
    CxznGetDocumentTypeFn znGetDocumentType;
    CxznGetDocumentTypeNameFn znGetDocumentTypeName;
    CxznSetAsCurrentDocumentFn znSetAsCurrentDocument;
    /* log and message boxes */
    CxznShowLogTabFn znShowLogTab;
    CxznLogTextFn znLogText;
    CxznMessageBoxFn znMessageBox;
    CxznYesNoMessageBoxFn znYesNoMessageBox;
    /* anatomical volumes and masks */
    CxznGetCurrentVMRFn znGetCurrentVMR;
    CxznVmrMainHeaderFn znGetMainHeaderOfCurrentVMR;
    CxznVmrMainHeaderFn znSetMainHeaderOfCurrentVMR;
    CxznPastTransformationsFn znGetPastTransformationsHeaderOfCurrentVMR;
    CxznPastTransformationsFn znSetPastTransformationsHeaderOfCurrentVMR;
    CxznReframeCurrentVMRFn znReframeCurrentVMR;
    CxznGetCrossPositionOfCurrentVMRFn znGetCrossPositionOfCurrentVMR;
    CxznLoadMaskToCurrentVMRFn znLoadMaskToCurrentVMR;
    CxznGetMaskOfCurrentVMRFn znGetMaskOfCurrentVMR;
} CxznHostFunctions;

#ifdef __cplusplus
static_assert(sizeof(void*) == 8, "64-bit platforms only");
static_assert(offsetof(CxznHostFunctions, version) == 0);
static_assert(offsetof(CxznHostFunctions, size) == 4);
static_assert(offsetof(CxznHostFunctions, znGetDlgStringParameter) == 8);
static_assert(offsetof(CxznHostFunctions, znGetVersionOfCerebrixZn) == 56);
static_assert(offsetof(CxznHostFunctions, znShowLogTab) == 120);
static_assert(offsetof(CxznHostFunctions, znYesNoMessageBox) == 144);
static_assert(offsetof(CxznHostFunctions, znGetCurrentVMR) == 152);
static_assert(offsetof(CxznHostFunctions, znGetMaskOfCurrentVMR) == 216);
static_assert(sizeof(CxznHostFunctions) == 224);
static_assert(offsetof(PluginVmrMainHeader, DimX) == 304);
static_assert(offsetof(PluginVmrMainHeader, FramingCube) == 328);
static_assert(offsetof(PluginVmrMainHeader, VoxelSizeX) == 332);
static_assert(offsetof(PluginVmrMainHeader, VoxelResolutionVerified) == 344);
static_assert(offsetof(PluginVmrMainHeader, V16MinIntensity) == 356);
static_assert(sizeof(PluginVmrMainHeader) == 368);
static_assert(offsetof(PluginPastTransformationsHeader, NameOfSpatialTransformation) == 4);
static_assert(offsetof(PluginPastTransformationsHeader, reserved1) == 1014);
static_assert(offsetof(PluginPastTransformationsHeader, TypeOfSpatialTransformation) == 1016);
static_assert(offsetof(PluginPastTransformationsHeader, AppliedToFileName) == 1056);
static_assert(offsetof(PluginPastTransformationsHeader, reserved2) == 6066);
static_assert(offsetof(PluginPastTransformationsHeader, NrOfTransformationValues) == 6068);
static_assert(offsetof(PluginPastTransformationsHeader, TransformationValues) == 6108);
static_assert(sizeof(PluginPastTransformationsHeader) == 10108);
#endif

/* Entry points of a plug-in library, looked up by name; none takes an
 * argument except cxznPluginSetHost. Texts are owned by the library. */
typedef void* (*CxznCreatePluginFn)(void);
typedef const char* (*CxznPluginTextFn)(void);
typedef int (*CxznPluginAbiVersionFn)(void);
typedef void (*CxznPluginSetHostFn)(const CxznHostFunctions* table);

#ifdef __cplusplus
}

/* Base class of every plug-in object; no data members. */
class CXZNPluginInterface
{
public:
    virtual int execute() = 0;
    virtual bool isAvailable() const = 0;
    virtual ~CXZNPluginInterface() = default;
};
#endif

#endif
