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

/* Scanner position of a slice stack (functional, diffusion or anatomical). */
typedef struct PluginScannerPositionHeader {
    int32_t PosInfosVerified;
    int32_t CoordinateSystem;
    float Slice1CenterX, Slice1CenterY, Slice1CenterZ;
    float SliceNCenterX, SliceNCenterY, SliceNCenterZ;
    float RowDirX, RowDirY, RowDirZ;
    float ColDirX, ColDirY, ColDirZ;
    int32_t NRows;
    int32_t NCols;
    float FoVRows, FoVCols;
    float SliceThickness;
    float GapThickness;
} PluginScannerPositionHeader;

#define CXZN_PREFIX_CAPACITY 256
/* Header of a functional project. TE, TR and InterSliceTime are whole
 * milliseconds; the memory format is the layout of the data held (0 none,
 * 3 volume after volume, 4 voxel after voxel). */
typedef struct PluginFmrHeader {
    char FileName[304]; /* at most 300 characters */
    int32_t NrOfVolumes;
    int32_t ResolutionX, ResolutionY;
    int32_t NrOfSlices;
    float InplaneResolutionX, InplaneResolutionY;
    float SliceDistance; /* SliceThickness + SliceGap */
    float SliceThickness, SliceGap;
    int32_t VoxelResolutionVerified;
    int32_t TE, TR, InterSliceTime;
    int32_t DataStorageFormat;
    int32_t MemoryStorageFormat;
    char Prefix[CXZN_PREFIX_CAPACITY];
} PluginFmrHeader;

/* Header of a diffusion project. The two tables belong to the document and
 * are only read through these addresses: GradientDirections holds x, y, z of
 * each volume (3 x NrOfVolumes floats), BValues one value per volume; either
 * is null when the project has none. A setter ignores both addresses. */
typedef struct PluginDmrHeader {
    char FileName[304]; /* at most 300 characters */
    int32_t NrOfVolumes;
    int32_t ResolutionX, ResolutionY;
    int32_t NrOfSlices;
    float InplaneResolutionX, InplaneResolutionY;
    float SliceDistance;
    float SliceThickness, SliceGap;
    int32_t VoxelResolutionVerified;
    const float* GradientDirections;
    int32_t GradientDirectionsVerified;
    char reserved1[264]; /* not written by the host */
    int32_t GradientXDirInterpretation, GradientYDirInterpretation, GradientZDirInterpretation;
    const float* BValues;
    int32_t reserved2[3]; /* not written by the host */
    int32_t TE, TR, InterSliceTime;
    int32_t DataStorageFormat;
    int32_t MemoryStorageFormat;
    char Prefix[CXZN_PREFIX_CAPACITY];
} PluginDmrHeader;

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
typedef int (*CxznGetIntegerInputFn)(const char* label, int value, int minValue, int maxValue);
typedef float (*CxznGetFloatInputFn)(const char* label, float value, float minValue, float maxValue);
typedef int (*CxznGetTextInputFn)(const char* label, const char* defaultText, char* buffer, int capacity);
typedef int (*CxznGetFileNameFn)(const char* caption, const char* startPath, const char* filter, char* buffer,
                                 int capacity);
typedef void (*CxznVoidFn)(void);

typedef int (*CxznFmrHeaderFn)(PluginFmrHeader* header);
typedef int (*CxznDmrHeaderFn)(PluginDmrHeader* header);
typedef int (*CxznScannerPositionFn)(PluginScannerPositionHeader* header);
typedef int16_t* (*CxznGetSliceDataFn)(void);
typedef int (*CxznSaveProjectFn)(const char* fileName);
typedef int (*CxznSaveProjectAndDataFn)(const char* fileName, const char* prefix);
typedef int (*CxznConvertDWIFormatFn)(int format, int inMemoryOnly);

typedef unsigned char* (*CxznGetCurrentVMRFn)(int* dimX, int* dimY, int* dimZ);
typedef int (*CxznVmrMainHeaderFn)(PluginVmrMainHeader* header);
typedef int (*CxznPastTransformationsFn)(PluginPastTransformationsHeader* header);
typedef int (*CxznReframeCurrentVMRFn)(int newDimX, int newDimY, int newDimZ);
typedef int (*CxznGetCrossPositionOfCurrentVMRFn)(int* x, int* y, int* z);
typedef int (*CxznLoadMaskToCurrentVMRFn)(const char* fileName);
typedef unsigned char* (*CxznGetMaskOfCurrentVMRFn)(void);
typedef int (*CxznCalculateIAMatrixFn)(const PluginScannerPositionHeader* source,
                                       const PluginScannerPositionHeader* target,
                                       const PluginPastTransformationsHeader* pastTransformations, float* iaMatrix,
                                       float* pastMatrix, float* translationX, float* translationY,
                                       float* translationZ, float* rotationX, float* rotationY, float* rotationZ);

/* A member this host does not provide yet: always null. */
typedef void (*CxznAbsentFn)(void);

/* The table the host hands to a plug-in before each launch: all 130 members
 * of the host function family in their order. A member this host does not
 * provide is null; the binding refuses to run a plug-in when a member it
 * uses is null. */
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
    /* log, message boxes, input and file dialogs */
    CxznShowLogTabFn znShowLogTab;
    CxznLogTextFn znLogText;
    CxznMessageBoxFn znMessageBox;
    CxznYesNoMessageBoxFn znYesNoMessageBox;
    CxznGetIntegerInputFn znGetIntegerInput;
    CxznGetFloatInputFn znGetFloatInput;
    CxznGetTextInputFn znGetTextInput;
    CxznGetFileNameFn znGetOpenFileName;
    CxznGetFileNameFn znGetSaveFileName;
    CxznVoidFn znShowBusyCursor;
    CxznVoidFn znStopBusyCursor;
    CxznVoidFn znUpdateActiveWindow;
    CxznVoidFn znLaunchICADialog;
    /* functional and diffusion projects */
    CxznFmrHeaderFn znGetHeaderOfCurrentFMR;
    CxznFmrHeaderFn znSetHeaderOfCurrentFMR;
    CxznGetSliceDataFn znGetSTCDataOfCurrentFMR;
    CxznSaveProjectFn znSaveFMR;
    CxznSaveProjectAndDataFn znSaveFMRAndSTC;
    CxznScannerPositionFn znGetScannerPositionHeaderOfCurrentFMR;
    CxznScannerPositionFn znSetScannerPositionHeaderOfCurrentFMR;
    CxznDmrHeaderFn znGetHeaderOfCurrentDMR;
    CxznDmrHeaderFn znSetHeaderOfCurrentDMR;
    CxznGetSliceDataFn znGetDWIDataOfCurrentDMR;
    CxznConvertDWIFormatFn znConvertDWIFormatOfCurrentDMR;
    CxznSaveProjectFn znSaveDMR;
    CxznSaveProjectAndDataFn znSaveDMRAndDWI;
    /* anatomical volumes, masks and the initial alignment */
    CxznGetCurrentVMRFn znGetCurrentVMR;
    CxznVmrMainHeaderFn znGetMainHeaderOfCurrentVMR;
    CxznVmrMainHeaderFn znSetMainHeaderOfCurrentVMR;
    CxznScannerPositionFn znGetScannerPositionHeaderOfCurrentVMR;
    CxznScannerPositionFn znSetScannerPositionHeaderOfCurrentVMR;
    CxznPastTransformationsFn znGetPastTransformationsHeaderOfCurrentVMR;
    CxznPastTransformationsFn znSetPastTransformationsHeaderOfCurrentVMR;
    CxznReframeCurrentVMRFn znReframeCurrentVMR;
    CxznGetCrossPositionOfCurrentVMRFn znGetCrossPositionOfCurrentVMR;
    CxznLoadMaskToCurrentVMRFn znLoadMaskToCurrentVMR;
    CxznGetMaskOfCurrentVMRFn znGetMaskOfCurrentVMR;
    CxznCalculateIAMatrixFn znCalculateIAMatrix;
    /* maps (not provided yet) */
    CxznAbsentFn znGetNRVMPsOfCurrentVMR;
    CxznAbsentFn znGetNRVMPOfCurrentVMR;
    CxznAbsentFn znSetNRVMPParametersOfCurrentVMR;
    CxznAbsentFn znLoadNRVMPsToCurrentVMR;
    CxznAbsentFn znSaveNRVMPsOfCurrentVMR;
    CxznAbsentFn znCreateNRVMPsForCurrentVMR;
    CxznAbsentFn znDeleteNRVMPsOfCurrentVMR;
    CxznAbsentFn znSetNRVMPsParamsDisplayRange;
    CxznAbsentFn znGetARVMPsOfCurrentVMR;
    CxznAbsentFn znGetARVMPOfCurrentVMR;
    CxznAbsentFn znSetARVMPParametersOfCurrentVMR;
    CxznAbsentFn znLoadARVMPsToCurrentVMR;
    CxznAbsentFn znSaveARVMPsOfCurrentVMR;
    CxznAbsentFn znCreateARVMPsForCurrentVMR;
    CxznAbsentFn znDeleteARVMPsOfCurrentVMR;
    /* volume time courses and GLMs (not provided yet) */
    CxznAbsentFn znLinkVTCToCurrentVMR;
    CxznAbsentFn znGetVTCOfCurrentVMR;
    CxznAbsentFn znSetVTCParametersOfCurrentVMR;
    CxznAbsentFn znCreateVTCForCurrentVMR;
    CxznAbsentFn znSaveVTCOfCurrentVMR;
    CxznAbsentFn znClearMultiVTCAnalysis;
    CxznAbsentFn znAddVTCRefForMultiVTCAnalysis;
    CxznAbsentFn znGetVoxelTimeCourseOfVTC;
    CxznAbsentFn znGetVoxelTimeCourseOfVTCs;
    CxznAbsentFn znGetVoxelCoordsTimeCourseOfVTC;
    CxznAbsentFn znGetVoxelCoordsTimeCourseOfVTCs;
    CxznAbsentFn znGetGLMOfCurrentVMR;
    /* meshes and surface maps (not provided yet) */
    CxznAbsentFn znGetScene;
    CxznAbsentFn znGetCurrentSRF;
    CxznAbsentFn znReleaseSRFAccess;
    CxznAbsentFn znSaveCurrentSRF;
    CxznAbsentFn znSetCurrentSRF;
    CxznAbsentFn znGetSMPsOfCurrentSRF;
    CxznAbsentFn znGetSMPOfCurrentSRF;
    CxznAbsentFn znSetSMPParametersOfCurrentSRF;
    CxznAbsentFn znLoadSMPsToCurrentSRF;
    CxznAbsentFn znSaveSMPsOfCurrentSRF;
    CxznAbsentFn znCreateSMPForCurrentSRF;
    CxznAbsentFn znDeleteSMPsOfCurrentSRF;
    CxznAbsentFn znOverlaySMPsOnSRF;
    /* mesh time courses and sphere mappings (not provided yet) */
    CxznAbsentFn znLinkMTCToCurrentSRF;
    CxznAbsentFn znGetMTCOfCurrentSRF;
    CxznAbsentFn znSetMTCParametersOfCurrentSRF;
    CxznAbsentFn znCreateMTCForCurrentSRF;
    CxznAbsentFn znSaveMTCOfCurrentSRF;
    CxznAbsentFn znClearMultiMTCRefsOfCurrentSRF;
    CxznAbsentFn znAddMultiMTCRefToCurrentSRF;
    CxznAbsentFn znGetVertexTimeCourseOfMTC;
    CxznAbsentFn znGetVertexTimeCourseOfAllMTCs;
    CxznAbsentFn znGetSSMOfCurrentSRF;
    CxznAbsentFn znLoadSSMToCurrentSRF;
    CxznAbsentFn znSaveSSMOfCurrentSRF;
    CxznAbsentFn znCreateSSMForCurrentSRF;
    CxznAbsentFn znDeleteSSMOfCurrentSRF;
    /* protocols, designs, VOIs and POIs (not provided yet) */
    CxznAbsentFn znClearProtocol;
    CxznAbsentFn znLoadProtocol;
    CxznAbsentFn znSaveProtocol;
    CxznAbsentFn znGetProtocol;
    CxznAbsentFn znSetProtocol;
    CxznAbsentFn znGetProtocolCondition;
    CxznAbsentFn znAddProtocolCondition;
    CxznAbsentFn znAddProtocolConditionInterval;
    CxznAbsentFn znClearDesignMatrix;
    CxznAbsentFn znAddPredictor;
    CxznAbsentFn znSetPredictorValuesFromCondition;
    CxznAbsentFn znSetPredictorValuesFromConditionName;
    CxznAbsentFn znApplyTwoGammaHRFToPredictor;
    CxznAbsentFn znApplyTwoGammaHRFToPredictorWithName;
    CxznAbsentFn znApplyBoyntonHRFToPredictor;
    CxznAbsentFn znApplyBoyntonHRFToPredictorWithName;
    CxznAbsentFn znGetPredictor;
    CxznAbsentFn znGetPredictorByName;
    CxznAbsentFn znLoadSingleStudyGLMDesignMatrix;
    CxznAbsentFn znSaveSingleStudyGLMDesignMatrix;
    CxznAbsentFn znGetVOIs;
    CxznAbsentFn znGetVOI;
    CxznAbsentFn znGetPOIs;
    CxznAbsentFn znGetPOI;
} CxznHostFunctions;

#ifdef __cplusplus
static_assert(sizeof(void*) == 8, "64-bit platforms only");
static_assert(offsetof(CxznHostFunctions, version) == 0);
static_assert(offsetof(CxznHostFunctions, size) == 4);
static_assert(offsetof(CxznHostFunctions, znGetDlgStringParameter) == 8);
static_assert(offsetof(CxznHostFunctions, znGetVersionOfCerebrixZn) == 56);
static_assert(offsetof(CxznHostFunctions, znShowLogTab) == 120);
static_assert(offsetof(CxznHostFunctions, znLaunchICADialog) == 216);
static_assert(offsetof(CxznHostFunctions, znGetHeaderOfCurrentFMR) == 224);
static_assert(offsetof(CxznHostFunctions, znGetCurrentVMR) == 328);
static_assert(offsetof(CxznHostFunctions, znCalculateIAMatrix) == 416);
static_assert(offsetof(CxznHostFunctions, znGetPOI) == 8 + 129 * 8);
static_assert(sizeof(CxznHostFunctions) == 8 + 130 * 8);
static_assert(sizeof(PluginScannerPositionHeader) == 80);
static_assert(offsetof(PluginScannerPositionHeader, NRows) == 56);
static_assert(offsetof(PluginScannerPositionHeader, GapThickness) == 76);
static_assert(offsetof(PluginFmrHeader, NrOfVolumes) == 304);
static_assert(offsetof(PluginFmrHeader, SliceDistance) == 328);
static_assert(offsetof(PluginFmrHeader, TE) == 344);
static_assert(offsetof(PluginFmrHeader, MemoryStorageFormat) == 360);
static_assert(offsetof(PluginFmrHeader, Prefix) == 364);
static_assert(sizeof(PluginFmrHeader) == 620);
static_assert(offsetof(PluginDmrHeader, GradientDirections) == 344);
static_assert(offsetof(PluginDmrHeader, GradientDirectionsVerified) == 352);
static_assert(offsetof(PluginDmrHeader, GradientXDirInterpretation) == 620);
static_assert(offsetof(PluginDmrHeader, BValues) == 632);
static_assert(offsetof(PluginDmrHeader, TE) == 652);
static_assert(offsetof(PluginDmrHeader, Prefix) == 672);
static_assert(sizeof(PluginDmrHeader) == 928);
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
