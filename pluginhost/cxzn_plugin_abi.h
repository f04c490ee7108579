/* Interface between the main program and its plug-in libraries (version 2).
 * Shared, unchanged, by the host and by every plug-in; plain C so that any
 * compiler can build a plug-in, with the plug-in class under C++. */
#ifndef CXZN_PLUGIN_ABI_H
#define CXZN_PLUGIN_ABI_H

#include <stddef.h>
#include <stdint.h>

/* Stands in the version field of the function table. Host and plug-in read each other's records by
   fixed offsets, so a change to a record, to a member's type or to the table's order needs a new
   number here. */
#define CXZN_PLUGIN_ABI_VERSION 2

#if defined(__GNUC__)
/* Keeps an entry point visible to the lookup by name even when the library is built with hidden
   symbols by default; with other compilers the macro adds nothing. */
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
    /* 300 characters and the terminating zero need 301 bytes; 304 is the next multiple of 4, so
       DimX follows without a hidden gap. Sixteen four-byte fields after it bring the record to 368
       bytes. */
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

/* The arrays of the next record spell out 10 and 100 themselves, so changing these two names does
   not resize them; both places and the asserted offsets have to move together. */
#define CXZN_MAX_PAST_TRANSFORMATIONS 10
#define CXZN_MAX_TRANSFORMATION_VALUES 100
typedef struct PluginPastTransformationsHeader {
    /* The five arrays below have ten rows each and share one row index, so a count above 10 would
       lead past their ends. */
    int32_t NrOfPastSpatialTransformations;
    char NameOfSpatialTransformation[10][101];
    /* 4 + 10 * 101 = 1014; these two bytes bring the next array to 1016, a multiple of 4, with the
       padding named rather than left to the compiler. */
    char reserved1[2];
    int32_t TypeOfSpatialTransformation[10];
    char AppliedToFileName[10][501];
    /* Same purpose: 1056 + 10 * 501 = 6066, and two more bytes give 6068. */
    char reserved2[2];
    int32_t NrOfTransformationValues[10];
    /* Each row has room for 100 values whatever its count says, so value j of row i is float 100 *
       i + j of the block. */
    float TransformationValues[10][100];
} PluginPastTransformationsHeader;

/* Scanner position of a slice stack (functional, diffusion or anatomical). */
typedef struct PluginScannerPositionHeader {
    /* Twenty four-byte fields, 80 bytes in all. One record type serves the functional and the
       anatomical getters and setters of the table, and both the source and the target of
       znCalculateIAMatrix. */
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

/* Part of the sizes of the FMR and DMR records: 364 + 256 = 620 and 672 + 256 = 928, so another
   value breaks their size asserts. */
#define CXZN_PREFIX_CAPACITY 256
/* Reaches the records only through pointers, so no assert notices a change; host and plug-in must
   be built with the same value, or a plug-in could write past the buffer. */
#define CXZN_REFERENCE_TEXT_CAPACITY 4096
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
    /* Tells how to walk the data: with 3, neighbouring samples are voxels of one volume, with 4
       they are volumes of one voxel. The data pointer has the same type in both cases, so test
       this first. */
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
    /* The fields before it match PluginFmrHeader and end at 344, a multiple of 8, so the pointer
       needs no padding. Counting from 0, volume 2 has its x, y, z at floats 6, 7 and 8. */
    const float* GradientDirections;
    int32_t GradientDirectionsVerified;
    /* Fills 356 to 620; with the three ints after it, BValues lands on 632, again a multiple of 8.
       Its contents are whatever the caller's record held before. */
    char reserved1[264]; /* not written by the host */
    int32_t GradientXDirInterpretation, GradientYDirInterpretation, GradientZDirInterpretation;
    const float* BValues;
    int32_t reserved2[3]; /* not written by the host */
    int32_t TE, TR, InterSliceTime;
    int32_t DataStorageFormat;
    int32_t MemoryStorageFormat;
    char Prefix[CXZN_PREFIX_CAPACITY];
} PluginDmrHeader;

/* Volume maps. A map's name is a 101-byte buffer and a component-parameter
 * name a 51-byte buffer held by the host beside the document's store; a
 * plug-in may write a zero-terminated text of at most 100 (50) characters
 * into them. Colours are packed 0x00RRGGBB. */
typedef struct PluginVolumeMapSet {
    int32_t NrOfMaps;
    char FileName[304];
    int32_t NrOfTimePoints;
    int32_t NrOfComponentParams;
    /* Ends at 332; the pointers below start at 336, so four bytes of compiler padding lie between. */
    int32_t ComponentParamsDisplayRange[4];
    char* ReferenceTexts[3]; /* VTC, protocol and VOI file names of the set: buffers of
                                CXZN_REFERENCE_TEXT_CAPACITY bytes a plug-in may write into */
    int32_t XStart, XEnd, YStart, YEnd, ZStart, ZEnd;
    int32_t Resolution;
    char** ComponentParamNames; /* NrOfComponentParams buffers of 51 bytes */
} PluginVolumeMapSet;

/* Every field aligns to 4 bytes, so the record has no padding: 4 + 304 + 6 * 4 + 4 = 336. Unlike
   PluginVolumeMapSet it carries no pointers. */
typedef struct PluginArVolumeMapSet {
    int32_t NrOfMaps;
    char FileName[304];
    int32_t XStart, XEnd, YStart, YEnd, ZStart, ZEnd;
    int32_t Resolution;
} PluginArVolumeMapSet;

/* Both map records start with these fields, from Name at 0 to TransparentColorFactor at 84, so a
   field added here shifts both. Comments inside must be of the closed kind and stand before the
   backslash, as a line comment would swallow the joined lines after it. */
#define CXZN_VOLUME_MAP_COMMON                                                                  \
    char* Name; /* 101-byte buffer */                                                           \
    int32_t MapType;                                                                            \
    float ThreshMin, ThreshMax;                                                                 \
    int32_t IncludeValuesGreaterThreshMax;                                                      \
    int32_t ClusterSize;                                                                        \
    int32_t EnableClusterCheck;                                                                 \
    int32_t DF1, DF2;                                                                           \
    int32_t ShowPosNegValues;                                                                   \
    int32_t NrOfVoxelsForFDR;                                                                   \
    int32_t NrOfLags, MinLag, MaxLag, ShowSignificance; /* correlation maps with lags (type 3) */ \
    int32_t ColorPosMin, ColorPosMax, ColorNegMin, ColorNegMax;                                 \
    int32_t UseColorOfMap;                                                                      \
    float TransparentColorFactor;

typedef struct PluginVolumeMap {
    /* The shared fields end at 88; ShowMap takes four bytes and four more pad the record to 96,
       because the Name pointer makes its alignment 8. */
    CXZN_VOLUME_MAP_COMMON
    int32_t ShowMap;
} PluginVolumeMap;

typedef struct PluginNrVolumeMap {
    CXZN_VOLUME_MAP_COMMON
    float* TimeCourse;      /* NrOfTimePoints floats, or null */
    /* The record carries the length of neither array: the counts are in the PluginVolumeMapSet
       that znGetNRVMPsOfCurrentVMR takes, so that call belongs before any walk through them. */
    float* ComponentParams; /* NrOfComponentParams floats, or null */
    /* At 104, not at 88 as in PluginVolumeMap, so a pointer to one kind of map record must not be
       passed off as the other. */
    int32_t ShowMap;
} PluginNrVolumeMap;
#undef CXZN_VOLUME_MAP_COMMON

/* Volume time course linked to an anatomical volume; 16-bit values, all
 * volumes of a voxel together, voxels x fastest. */
typedef struct PluginVtcInfo {
    int32_t DataOffset; /* -1: no VTC */
    /* Stride of the data: volume t of voxel v is value v * NrOfVolumes + t, so with 200 volumes,
       volume 5 of voxel 10 is value 2005. */
    int32_t NrOfVolumes;
    int32_t DataInMemory;
    int32_t InDefaultBox;
    int32_t TR;
    int32_t XStart, XEnd, YStart, YEnd, ZStart, ZEnd;
    /* Voxels along an axis are (End - Start) / Resolution, as VtcGrid counts them: 60 to 120 at 3
       gives 20. The voxel index is then (z * dimY + y) * dimX + x. */
    int32_t Resolution;
    /* Text has no alignment need, so the three 261-byte arrays follow one another at 48, 309 and
       570; they end at 831 and one byte pads the record to 832. */
    char FileName[261];
    char ProtocolFileName[261];
    char SourceFileName[261];
} PluginVtcInfo;

typedef struct PluginGlmInfo {
    int32_t DataType;
    int32_t MultiStudy;
    int32_t NrOfSubjects;          /* -1 for a single study */
    int32_t NrOfSubjectPredictors; /* -1 for a single study */
    /* Keeps whatever the caller's record held, so its value means nothing to a plug-in; it has to
       stay because it holds XStart at 20. */
    int32_t reserved;              /* not written */
    int32_t XStart, XEnd, YStart, YEnd, ZStart, ZEnd;
    int32_t Resolution;
    int32_t NrOfTimePoints;
    int32_t NrOfPredictors;
    int32_t NrOfStudies;
    int32_t NrOfConfounds;
    int32_t SeparatePredictors;
    int32_t NrOfMaskVoxels;
    int32_t MaskUsed;
    int32_t IntensityThreshold;
    char MaskFileName[260];
    float MeanAR1Before;
    float MeanAR1After;
} PluginGlmInfo;

/* Meshes of the 3D view of the current document. */
typedef struct PluginSceneInfo {
    int32_t NrOfMeshes;
    int32_t CurrentMesh; /* -1: none */
} PluginSceneInfo;

typedef struct PluginSurfaceMesh {
    int32_t NrOfVertices;
    int32_t NrOfTriangles;
    /* Coordinates lie in separate arrays, not as triples: vertex i is VertexX[i], VertexY[i],
       VertexZ[i], and the same index serves the normals. */
    float *VertexX, *VertexY, *VertexZ;
    float *NormalX, *NormalY, *NormalZ;
    int32_t* VertexColors;
    int32_t Shown;
    int32_t RenderMode;
    float ConvexR, ConvexG, ConvexB;
    float ConcaveR, ConcaveG, ConcaveB;
    float CenterX, CenterY, CenterZ;
    float Extra[3];
    /* Triangle t has its corners at entries 3 * t to 3 * t + 2, so the array holds 3 *
       NrOfTriangles indices. */
    int32_t* Triangles;      /* three vertex indices a triangle */
    int32_t* NeighborCounts; /* one a vertex */
    /* The rows have no end mark; NeighborCounts gives their lengths. The release call takes this
       same record, so leave the address in it unchanged until then. */
    int32_t** Neighbors;     /* made for the caller; give back with znReleaseSRFAccess */
    int32_t TriangleStripsAvailable;
    int32_t NrOfTriangleStrips;
    int32_t* TriangleStrips;
    /* Const, unlike the Name buffers of the map records: a plug-in reads this text and does not
       write into it. */
    const char* FileName;
} PluginSurfaceMesh;

typedef struct PluginSurfaceMapSet {
    int32_t NrOfMaps;
    int32_t NrOfVertices;
    char FileName[304];
} PluginSurfaceMapSet;

/* Cannot use the shared volume-map fields: ClusterSize comes before the thresholds, there is a DF3
   and there are no lag fields, so the offsets after MapType differ. */
typedef struct PluginSurfaceMap {
    char* Name; /* 101-byte buffer */
    int32_t MapType;
    int32_t ClusterSize;
    int32_t EnableClusterCheck;
    float ThreshMin, ThreshMax;
    int32_t DF1, DF2, DF3;
    int32_t ColorPosMin, ColorPosMax, ColorNegMin, ColorNegMax;
    int32_t UseColorOfMap;
    float TransparentColorFactor;
    int32_t NrOfVerticesForFDR;
    int32_t ShowMap;
} PluginSurfaceMap;

typedef struct PluginMtcInfo {
    int32_t DataOffset; /* -1: no MTC */
    int32_t NrOfTimePoints;
    int32_t NrOfVertices;
    int32_t HeaderByte;
    int32_t DataInMemory;
    int32_t TR;
    char FileName[261];
    char ProtocolFileName[261];
    char SourceFileName[261];
} PluginMtcInfo;

/* Protocols, VOIs and POIs. */
typedef struct PluginProtocolInfo {
    int32_t NrOfConditions;
    char FileName[261];
    /* Its 303 bytes close the gap: 4 + 261 + 303 = 568, so the ints after it start on a multiple
       of 4 without padding. */
    char Experiment[303];
    int32_t ResolutionOfTime; /* 1 volumes, else milliseconds */
    int32_t BackgroundColor, TextColor, TimeCourseColor;
    int32_t TimeCourseThick;
    int32_t ReferenceFuncColor;
    int32_t ReferenceFuncThick;
} PluginProtocolInfo;

typedef struct PluginProtocolCondition {
    char Name[256];
    /* Length of both From and To; interval i runs from From[i] to To[i] in the unit given by
       ResolutionOfTime. Four bytes of padding follow, since the pointers start at 264. */
    int32_t NrOfIntervals;
    int32_t* From; /* owned by the document */
    int32_t* To;
    int32_t Color;
} PluginProtocolCondition;

typedef struct PluginVoiSetInfo {
    int32_t NrOfVOIs;
    int32_t NrOfVOIVTCs;
    /* Two ints and 264 bytes end at 272, which keeps the next int aligned; PluginPoiSetInfo has
       261 bytes here and three padding bytes at its end instead. */
    char FileName[264];
    int32_t TalairachCoords;
    int32_t SubjectVOINamingConvention; /* 1 "<VOI>_<SUBJ>", 2 "<SUBJ>_<VOI>" */
} PluginVoiSetInfo;

typedef struct PluginVoiInfo {
    int32_t NrOfVoxels;
    char Name[256];
    int32_t Color;
} PluginVoiInfo;

typedef struct PluginPoiSetInfo {
    int32_t NrOfPOIs;
    int32_t NrOfPOIMTCs;
    char FileName[261];
} PluginPoiSetInfo;

/* Same layout and size as PluginVoiInfo, so the size asserts cannot tell the two apart; only the
   separate types keep a vertex count from being taken for a voxel count. */
typedef struct PluginPoiInfo {
    int32_t NrOfVertices;
    char Name[256];
    int32_t Color;
} PluginPoiInfo;

/* Host functions. Every text buffer a host function fills comes with its
 * capacity in bytes (terminating zero included); the host never writes
 * past it. A path that does not fit gives an empty buffer and 0. */
typedef int (*CxznGetDlgStringParameterFn)(int index, char* buffer, int capacity);
/* The value itself is the result, so the call has no separate way to report a failure, unlike the
   text getter with its buffer and int result. */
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
/* Gives nothing back, so a plug-in cannot tell from the call whether it worked; CxznIntFn is the
   form with a result. */
typedef void (*CxznVoidFn)(void);

/* Serves the getter and the setter, so the pointer is not const even where the record is input.
   The same holds for the types of the DMR, scanner position, VMR and past-transformation headers. */
typedef int (*CxznFmrHeaderFn)(PluginFmrHeader* header);
typedef int (*CxznDmrHeaderFn)(PluginDmrHeader* header);
typedef int (*CxznScannerPositionFn)(PluginScannerPositionHeader* header);
/* No length comes with the address; the dimensions and the layout have to be taken from the header
   record of the same project. */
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
/* The two matrices are bare float addresses without a capacity, so the caller must provide room
   for the whole of each. */
typedef int (*CxznCalculateIAMatrixFn)(const PluginScannerPositionHeader* source,
                                       const PluginScannerPositionHeader* target,
                                       const PluginPastTransformationsHeader* pastTransformations, float* iaMatrix,
                                       float* pastMatrix, float* translationX, float* translationY,
                                       float* translationZ, float* rotationX, float* rotationY, float* rotationZ);

/* A list of map addresses whose length is the NrOfMaps of the set; the single-map call below
   returns one address together with that map's parameters. */
typedef float** (*CxznGetNRVMPsFn)(PluginVolumeMapSet* set);
typedef float* (*CxznGetNRVMPFn)(int index, PluginNrVolumeMap* map);
typedef int (*CxznSetNRVMPParametersFn)(int index, const PluginNrVolumeMap* map);
typedef int (*CxznLoadFileFn)(const char* fileName);
typedef void (*CxznSaveFileFn)(const char* fileName);
typedef int (*CxznCreateNRVMPsFn)(int nrOfMaps, int nrOfTimePoints, int nrOfComponentParams,
                                  const PluginVolumeMapSet* set);
typedef int (*CxznNRVMPsDisplayRangeFn)(const PluginVolumeMapSet* set);
typedef float** (*CxznGetARVMPsFn)(PluginArVolumeMapSet* set);
typedef float* (*CxznGetARVMPFn)(int index, PluginVolumeMap* map);
typedef int (*CxznSetARVMPParametersFn)(int index, const PluginVolumeMap* map);
typedef int (*CxznCreateARVMPsFn)(int nrOfMaps, const PluginArVolumeMapSet* set);

typedef int (*CxznLinkFileFn)(const char* fileName, int mode);
typedef int16_t* (*CxznGetVTCFn)(PluginVtcInfo* vtc);
/* Not const, unlike in CxznSetMTCParametersFn, so the signature leaves the host free to write into
   the record. */
typedef int (*CxznSetVTCParametersFn)(PluginVtcInfo* vtc);
typedef int (*CxznCreateVTCFn)(int nrOfVolumes, PluginVtcInfo* vtc);
typedef int (*CxznIntFn)(void);
/* Time-course reads fill at most `capacity` values; too small a buffer gives 0. */
typedef int (*CxznVoxelTimeCourseOfVTCFn)(int vtcIndex, int voxelIndex, int16_t* values, int capacity);
typedef int (*CxznVoxelTimeCourseOfVTCsFn)(int voxelIndex, int16_t* values, int capacity);
typedef int (*CxznVoxelCoordsTimeCourseOfVTCFn)(int vtcIndex, int x, int y, int z, int16_t* values, int capacity);
typedef int (*CxznVoxelCoordsTimeCourseOfVTCsFn)(int x, int y, int z, int16_t* values, int capacity);
typedef float* (*CxznGetGLMFn)(PluginGlmInfo* glm);

typedef int (*CxznGetSceneFn)(PluginSceneInfo* scene);
typedef int (*CxznGetCurrentSRFFn)(PluginSurfaceMesh* mesh);
/* Must get the record that znGetCurrentSRF filled, because the neighbour table to be given back is
   found through it. */
typedef void (*CxznReleaseSRFAccessFn)(PluginSurfaceMesh* mesh);
typedef int (*CxznIndexFn)(int index);
typedef int (*CxznGetSMPsFn)(PluginSurfaceMapSet* set);
typedef float* (*CxznGetSMPFn)(int index, PluginSurfaceMap* map);
typedef int (*CxznSetSMPParametersFn)(int index, const PluginSurfaceMap* map);
/* Float samples behind a list of addresses, whereas a VTC is one flat block of 16-bit values, so
   code that walks one does not fit the other. */
typedef float** (*CxznGetMTCFn)(PluginMtcInfo* info);
typedef int (*CxznSetMTCParametersFn)(const PluginMtcInfo* info);
typedef int (*CxznVertexTimeCourseOfMTCFn)(int mtcIndex, int vertex, float* values, int capacity);
typedef int (*CxznVertexTimeCourseOfMTCsFn)(int vertex, float* values, int capacity);
/* Vertex counts of both meshes and the mapping's file name. */
typedef int32_t* (*CxznGetSSMFn)(int32_t* nrOfVertices1, int32_t* nrOfVertices2, const char** fileName);

typedef int (*CxznProtocolInfoFn)(PluginProtocolInfo* info);
typedef int (*CxznSetProtocolFn)(const PluginProtocolInfo* info);
typedef int (*CxznGetProtocolConditionFn)(int index, PluginProtocolCondition* condition);
typedef int (*CxznAddProtocolConditionFn)(const PluginProtocolCondition* condition);
typedef int (*CxznAddProtocolConditionIntervalFn)(int index, int from, int to);
typedef int (*CxznNameFn)(const char* name);
typedef int (*CxznPredictorFromConditionFn)(const char* predictorName, int conditionIndex, float value);
typedef int (*CxznPredictorFromConditionNameFn)(const char* predictorName, const char* conditionName, float value);
typedef float* (*CxznGetPredictorFn)(int index);
typedef float* (*CxznGetPredictorByNameFn)(const char* name);
typedef int (*CxznGetVOIsFn)(PluginVoiSetInfo* set);
typedef int32_t* (*CxznGetVOIFn)(int index, PluginVoiInfo* voi);
typedef int (*CxznGetPOIsFn)(PluginPoiSetInfo* set);
typedef int32_t* (*CxznGetPOIFn)(int index, PluginPoiInfo* poi);

/* The table the host hands to a plug-in before each launch: all 130 members
 * of the host function family in their order. A member this host does not
 * provide is null; the binding refuses to run a plug-in when a member it
 * uses is null. Records of mesh members are those of the current mesh of the
 * current document's 3D view. */
typedef struct CxznHostFunctions {
    /* The two ints come first and take 8 bytes, so a plug-in can read them before it relies on
       anything after them, and the first function address is at offset 8. */
    int32_t version; /* CXZN_PLUGIN_ABI_VERSION */
    int32_t size;    /* sizeof(CxznHostFunctions) of the host */
    /* dialog parameter block */
    CxznGetDlgStringParameterFn znGetDlgStringParameter;
    /* Function k, counted from 0, is at 8 + 8 * k: this one is number 1, at offset 16. */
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
    /* Has the type of the getter above it, so neither the compiler nor the offset asserts notice
       if the host fills the two the wrong way round; the same goes for other neighbours of equal
       type. */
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
    /* maps */
    CxznGetNRVMPsFn znGetNRVMPsOfCurrentVMR;
    CxznGetNRVMPFn znGetNRVMPOfCurrentVMR;
    CxznSetNRVMPParametersFn znSetNRVMPParametersOfCurrentVMR;
    CxznLoadFileFn znLoadNRVMPsToCurrentVMR;
    CxznSaveFileFn znSaveNRVMPsOfCurrentVMR;
    CxznCreateNRVMPsFn znCreateNRVMPsForCurrentVMR;
    CxznVoidFn znDeleteNRVMPsOfCurrentVMR;
    CxznNRVMPsDisplayRangeFn znSetNRVMPsParamsDisplayRange;
    CxznGetARVMPsFn znGetARVMPsOfCurrentVMR;
    CxznGetARVMPFn znGetARVMPOfCurrentVMR;
    CxznSetARVMPParametersFn znSetARVMPParametersOfCurrentVMR;
    CxznLoadFileFn znLoadARVMPsToCurrentVMR;
    CxznSaveFileFn znSaveARVMPsOfCurrentVMR;
    CxznCreateARVMPsFn znCreateARVMPsForCurrentVMR;
    CxznVoidFn znDeleteARVMPsOfCurrentVMR;
    /* volume time courses and GLMs */
    CxznLinkFileFn znLinkVTCToCurrentVMR;
    CxznGetVTCFn znGetVTCOfCurrentVMR;
    CxznSetVTCParametersFn znSetVTCParametersOfCurrentVMR;
    CxznCreateVTCFn znCreateVTCForCurrentVMR;
    CxznSaveFileFn znSaveVTCOfCurrentVMR;
    CxznIntFn znClearMultiVTCAnalysis;
    CxznLoadFileFn znAddVTCRefForMultiVTCAnalysis;
    CxznVoxelTimeCourseOfVTCFn znGetVoxelTimeCourseOfVTC;
    CxznVoxelTimeCourseOfVTCsFn znGetVoxelTimeCourseOfVTCs;
    CxznVoxelCoordsTimeCourseOfVTCFn znGetVoxelCoordsTimeCourseOfVTC;
    CxznVoxelCoordsTimeCourseOfVTCsFn znGetVoxelCoordsTimeCourseOfVTCs;
    CxznGetGLMFn znGetGLMOfCurrentVMR;
    /* meshes and surface maps */
    CxznGetSceneFn znGetScene;
    CxznGetCurrentSRFFn znGetCurrentSRF;
    CxznReleaseSRFAccessFn znReleaseSRFAccess;
    CxznSaveFileFn znSaveCurrentSRF;
    CxznIndexFn znSetCurrentSRF;
    CxznGetSMPsFn znGetSMPsOfCurrentSRF;
    CxznGetSMPFn znGetSMPOfCurrentSRF;
    CxznSetSMPParametersFn znSetSMPParametersOfCurrentSRF;
    CxznLoadFileFn znLoadSMPsToCurrentSRF;
    CxznSaveFileFn znSaveSMPsOfCurrentSRF;
    CxznIntFn znCreateSMPForCurrentSRF;
    CxznVoidFn znDeleteSMPsOfCurrentSRF;
    CxznVoidFn znOverlaySMPsOnSRF;
    /* mesh time courses and sphere mappings */
    CxznLinkFileFn znLinkMTCToCurrentSRF;
    CxznGetMTCFn znGetMTCOfCurrentSRF;
    CxznSetMTCParametersFn znSetMTCParametersOfCurrentSRF;
    CxznIndexFn znCreateMTCForCurrentSRF;
    CxznSaveFileFn znSaveMTCOfCurrentSRF;
    CxznIntFn znClearMultiMTCRefsOfCurrentSRF;
    CxznLoadFileFn znAddMultiMTCRefToCurrentSRF;
    CxznVertexTimeCourseOfMTCFn znGetVertexTimeCourseOfMTC;
    CxznVertexTimeCourseOfMTCsFn znGetVertexTimeCourseOfAllMTCs;
    CxznGetSSMFn znGetSSMOfCurrentSRF;
    CxznLoadFileFn znLoadSSMToCurrentSRF;
    CxznSaveFileFn znSaveSSMOfCurrentSRF;
    CxznIntFn znCreateSSMForCurrentSRF;
    CxznVoidFn znDeleteSSMOfCurrentSRF;
    /* protocols, designs, VOIs and POIs */
    CxznVoidFn znClearProtocol;
    CxznLoadFileFn znLoadProtocol;
    /* Uses the load type although it saves: the type stands for the shape, a path in and an int
       out. The savers of type CxznSaveFileFn return nothing. */
    CxznLoadFileFn znSaveProtocol;
    CxznProtocolInfoFn znGetProtocol;
    CxznSetProtocolFn znSetProtocol;
    CxznGetProtocolConditionFn znGetProtocolCondition;
    CxznAddProtocolConditionFn znAddProtocolCondition;
    CxznAddProtocolConditionIntervalFn znAddProtocolConditionInterval;
    CxznIntFn znClearDesignMatrix;
    CxznNameFn znAddPredictor;
    CxznPredictorFromConditionFn znSetPredictorValuesFromCondition;
    CxznPredictorFromConditionNameFn znSetPredictorValuesFromConditionName;
    CxznIndexFn znApplyTwoGammaHRFToPredictor;
    CxznNameFn znApplyTwoGammaHRFToPredictorWithName;
    CxznIndexFn znApplyBoyntonHRFToPredictor;
    CxznNameFn znApplyBoyntonHRFToPredictorWithName;
    CxznGetPredictorFn znGetPredictor;
    CxznGetPredictorByNameFn znGetPredictorByName;
    CxznLoadFileFn znLoadSingleStudyGLMDesignMatrix;
    CxznLoadFileFn znSaveSingleStudyGLMDesignMatrix;
    CxznGetVOIsFn znGetVOIs;
    CxznGetVOIFn znGetVOI;
    CxznGetPOIsFn znGetPOIs;
    /* Last of the 130. A new member added after it leaves the existing offsets alone, while one
       put between others shifts all behind it and breaks plug-ins built before. */
    CxznGetPOIFn znGetPOI;
} CxznHostFunctions;

#ifdef __cplusplus
/* The checks run only where C++ compiles the header; a C compiler skips them. The offsets below
   count 8 bytes for a pointer, so a 32-bit build stops here. */
static_assert(sizeof(void*) == 8, "64-bit platforms only");
static_assert(offsetof(CxznHostFunctions, version) == 0);
static_assert(offsetof(CxznHostFunctions, size) == 4);
static_assert(offsetof(CxznHostFunctions, znGetDlgStringParameter) == 8);
/* The first member of several groups is pinned, so that a member lost or added before it shows:
   (56 - 8) / 8 = 6 dialog functions precede this one. */
static_assert(offsetof(CxznHostFunctions, znGetVersionOfCerebrixZn) == 56);
static_assert(offsetof(CxznHostFunctions, znShowLogTab) == 120);
static_assert(offsetof(CxznHostFunctions, znLaunchICADialog) == 216);
static_assert(offsetof(CxznHostFunctions, znGetHeaderOfCurrentFMR) == 224);
static_assert(offsetof(CxznHostFunctions, znGetCurrentVMR) == 328);
static_assert(offsetof(CxznHostFunctions, znCalculateIAMatrix) == 416);
/* Number 129 counted from 0, at offset 1040; the table ends 8 bytes later at 1048. An appended
   member changes the size below but not this offset. */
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
static_assert(sizeof(PluginVolumeMapSet) == 400);
static_assert(offsetof(PluginVolumeMapSet, ReferenceTexts) == 336);
static_assert(offsetof(PluginVolumeMapSet, XStart) == 360);
static_assert(offsetof(PluginVolumeMapSet, ComponentParamNames) == 392);
static_assert(sizeof(PluginArVolumeMapSet) == 336);
static_assert(sizeof(PluginVolumeMap) == 96);
static_assert(offsetof(PluginVolumeMap, ShowMap) == 88);
static_assert(sizeof(PluginNrVolumeMap) == 112);
static_assert(offsetof(PluginNrVolumeMap, TimeCourse) == 88);
static_assert(offsetof(PluginNrVolumeMap, ShowMap) == 104);
static_assert(offsetof(PluginNrVolumeMap, TransparentColorFactor) == 84);
static_assert(sizeof(PluginVtcInfo) == 832);
static_assert(offsetof(PluginVtcInfo, FileName) == 48);
static_assert(offsetof(PluginVtcInfo, ProtocolFileName) == 309);
static_assert(offsetof(PluginVtcInfo, SourceFileName) == 570);
static_assert(sizeof(PluginGlmInfo) == 348);
static_assert(offsetof(PluginGlmInfo, MaskFileName) == 80);
static_assert(offsetof(PluginGlmInfo, MeanAR1After) == 344);
static_assert(sizeof(PluginSurfaceMesh) == 168);
static_assert(offsetof(PluginSurfaceMesh, Triangles) == 120);
static_assert(offsetof(PluginSurfaceMesh, Neighbors) == 136);
static_assert(offsetof(PluginSurfaceMesh, FileName) == 160);
static_assert(sizeof(PluginSurfaceMapSet) == 312);
static_assert(sizeof(PluginSurfaceMap) == 72);
static_assert(offsetof(PluginSurfaceMap, ShowMap) == 68);
static_assert(sizeof(PluginMtcInfo) == 808);
static_assert(offsetof(PluginMtcInfo, SourceFileName) == 546);
static_assert(sizeof(PluginProtocolInfo) == 596);
static_assert(offsetof(PluginProtocolInfo, ResolutionOfTime) == 568);
static_assert(offsetof(PluginProtocolInfo, ReferenceFuncThick) == 592);
static_assert(sizeof(PluginProtocolCondition) == 288);
static_assert(offsetof(PluginProtocolCondition, From) == 264);
static_assert(offsetof(PluginProtocolCondition, Color) == 280);
static_assert(sizeof(PluginVoiSetInfo) == 280);
static_assert(offsetof(PluginVoiSetInfo, TalairachCoords) == 272);
static_assert(sizeof(PluginVoiInfo) == 264);
static_assert(sizeof(PluginPoiSetInfo) == 272);
static_assert(sizeof(PluginPoiInfo) == 264);
#endif

/* Entry points of a plug-in library, looked up by name; none takes an
 * argument except cxznPluginSetHost. Texts are owned by the library. */
typedef void* (*CxznCreatePluginFn)(void);
/* The caller gets only an address, so the text has to outlive the call: a literal or a static
   buffer fits, a local array does not. */
typedef const char* (*CxznPluginTextFn)(void);
typedef int (*CxznPluginAbiVersionFn)(void);
/* Const, so a plug-in reads the table and does not change it. Host calls go through this table, so
   it has to arrive before execute() makes any. */
typedef void (*CxznPluginSetHostFn)(const CxznHostFunctions* table);

#ifdef __cplusplus
}

/* Base class of every plug-in object; no data members. */
class CXZNPluginInterface
{
public:
    /* Calls from the host go through the virtual table, where position counts: reordering these
       functions or putting one between them breaks plug-ins already built. */
    virtual int execute() = 0;
    virtual bool isAvailable() const = 0;
    /* Virtual, so that deleting through this base type runs the plug-in's own destructor. */
    virtual ~CXZNPluginInterface() = default;
};
#endif

#endif
