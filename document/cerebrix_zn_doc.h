#pragma once

// CerebrixZnDoc: the object behind every open 2D data set (VMR, FMR, DMR or
// AMR). A façade: its fields live in the group structs it derives from (so
// they read by their file keyword names, doc.TR, doc.VMRData), and its
// methods are defined per subsystem and forward to free functions.
//
//   CerebrixZnDoc doc;
//   if (doc.load("/data/brain.vmr"))
//       use(doc.VMRData, doc.ResolutionX, doc.ResolutionY, doc.DimZ);

#include "ancova/ancova_state.h"
#include "diffusion/diffusion_state.h"
#include "document/anatomical_header.h"
#include "document/anatomical_volumes.h"
#include "document/document_core.h"
#include "document/functional_header.h"
#include "document/linked_time_course.h"
#include "glm/glm_state.h"
#include "glm/hrf_parameters.h"
#include "import/project_creation_settings.h"
#include "import/scanner_import_state.h"
#include "document/msk_file.h"
#include "maps/cluster_tables.h"
#include "maps/vtc_mask_state.h"
#include "maps/map_store.h"
#include "plots/time_course_document_fields.h"
#include "preprocessing/motion_correction_state.h"
#include "preprocessing/slice_data.h"
#include "protocols/protocol_state.h"
#include "spatial/corresponding_points.h"
#include "spatial/transformation_state.h"
#include "spatial/vtc_creation_box.h"
#include "views/slice/display_tables.h"
#include "views/slice/slice_region_fields.h"
#include "views/slice/volume_render.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct ForeignVolumeTurn;
struct SurfaceMesh;
struct TimeCourseRegionRecord;

class CurvePlot;
class CerebrixZnDoc : public QObject,
                      public DocumentCore,
                      public SliceData,
                      public LinkedTimeCourse,
                      public VTCCreationBox,
                      public AnatomicalVolumes,
                      public MapStoreAR,
                      public MotionCorrectionState,
                      public FunctionalHeader,
                      public DiffusionState,
                      public GLMState,
                      public ProtocolState,
                      public ProjectCreationSettings,
                      public ScannerImportState,
                      public AnatomicalHeader,
                      public TransformationState,
                      public ClusterTables,
                      public DisplayTables,
                      public ANCOVAState,
                      public MapStoreNR,
                      public HRFParameters,
                      public MapDisplayFields,
                      public VolumeRenderState,
                      public TimeCoursePlotFiles,
                      public SliceRegionFields,
                      public VTCMaskState {
    Q_OBJECT

public:
    CerebrixZnDoc();
    ~CerebrixZnDoc() override;
    CerebrixZnDoc(const CerebrixZnDoc&) = delete;
    CerebrixZnDoc& operator=(const CerebrixZnDoc&) = delete;

    // Core operations.
    QObject* getCerebrixView() const { return View.data(); }
    // True when the modified mark is set or the anatomical volume differs
    // from the one last read or saved (segmentation steps write it in place).
    bool isModified() const;
    // Clearing the mark also takes the volume as it is now as saved.
    void setModifiedFlag(bool modified);
    // The content stamp of VMRData.
    std::size_t vmrDataStamp() const;
    // An edit of the 16-bit volume: the document is modified and Save writes the volume too.
    void setV16Modified() { V16Modified = ModifiedFlag = true; }
    // What a modified document would lose beyond its own file, for the save
    // questions: "16-bit volume \"scan.v16\"", or empty.
    QString modifiedDataText() const;
    void newDoc() {}
    void setTitle(const QString& title);
    int computeDefaultLayout(int nrOfSlices);
    void roundMatrixValuesToZeroAndOne();
    void setMatrixValuesToZeroAndOne();
    void setSmallPosValuesToZero();
    void detachVTC();
    void removeAllClusters();
    void closeAllTimeCourseWindows(bool clearDocumentPointers);
    void renameLinkedPosFileVMR(const QString& newProjectFileName);
    [[nodiscard]] bool allocDWIDescriptionData(bool sizeFromProbe);
    void freeDWIDescriptionData(bool sizeFromProbe);

    // DimX and DimY of a VMR are held in ResolutionX and ResolutionY.
    int dimX() const { return ResolutionX; }
    int dimY() const { return ResolutionY; }

    // Reads fileName with the reader of TypeExtension (set by the opener).
    [[nodiscard]] bool load(const QString& fileName);

    // ---- Surface meshes (surface/scene/document_mesh.cpp) ----
    // Saves the current mesh of the linked 3D view of an anatomical document;
    // false when there is none or the file could not be written.
    bool saveMesh(const QString& fileName);
    // Every vertex of the current mesh takes the packed colour (no redraw).
    void setMeshColor(int r, int g, int b);
    // The current mesh is drawn transparent with the given opacity (no redraw).
    void renderMeshTransparent(float opacity);
    // Morphing runs of the current mesh; false without a 3D view or engine.
    bool morphMesh(int iterations, int updatePeriod, float smoothingForce, float surfaceFindingForce,
                   int findIntensity, bool smoothingMode, bool showProgress);
    bool morphSurfaceToFindVMRValue(int findIntensity, int iterations1, int iterations2);

    // ---- Slice projects: FMR, DMR and AMR files, saving, links, slice edits ----
    // Defined in document/amr_document.cpp, project_document.cpp, document_save.cpp,
    // document_protocol.cpp, document_vtc.cpp and slice_edits.cpp. Each reports its
    // own failures; a failed one leaves the document and its files as they were.

    // AMR slice images. fileName without folder is taken from ProjectFolder.
    [[nodiscard]] bool loadAMR(const QString& fileName, bool computeLayout);
    bool linkAMRFile(const QString& fileName);
    int loadAMRAsVolume(const QString& fileName, unsigned char* buffer, int width, int height, int nrOfSlices);
    bool getAMRDims(const QString& fileName, int& width, int& height, int& nrOfSlices);
    bool saveAMR(const QString& fileName, int nrOfSlices = -1);   // -1: the document's slice count
    bool saveLinkedAMR();

    // FMR and DMR project files; the readers read FileName (the argument is not used).
    [[nodiscard]] bool readFMR(const QString& fileName);
    [[nodiscard]] bool readDMR(const QString& fileName);
    int saveFMRFile();   // 1 on success, 0 on failure
    int saveDMRFile();
    bool changeDWIPrefix(const QString& newPrefix);

    // The stimulation protocol is cleared and read anew only through a
    // ProtocolReplace (document/unsaved_document_results.h), which asks first.
    bool saveStimulationProtocol();

    // Saving under the document's name or a new one.
    [[nodiscard]] bool save();
    [[nodiscard]] bool saveAs(const QString& newFileName, bool saveCopy = false);
    // The full file name saveAs gives the project for `newFileName` (its
    // type's extension added when missing, a bare name in the current folder).
    QString saveAsFileName(const QString& newFileName) const;
    // Why the last save() failed (the system's reason where there is one);
    // empty after one that worked.
    QString SaveFailureReason;
    bool renameLinkedFileNames(const QString& newFileName);

    // The VTC or VDW linked to an anatomical document. Report mode: 1 log, 2 box, else silent.
    [[nodiscard]] bool readLinkedVTCFile(int reportMode);
    // Finds a referenced VTC (also after a move) and links it; the link changes only on success.
    bool switchToVTC(const QString& name, bool loadData, int reportMode);
    bool linkVTCFile(const QString& fileName, int loadIntoMemory);
    // Links fileName, data in memory (loadData) or held by reference; the old link stays on failure.
    bool linkVTCFileChecked(const QString& fileName, bool loadData, int reportMode);
    bool readOnlyDataOfLinkedVTC();
    [[nodiscard]] bool readLinkedVDWFile(bool headerOnly);
    bool readOnlyDataOfLinkedVDW();
    bool saveVTCFile(const QString& fileName, const std::uint16_t* data = nullptr);   // null: VTCData
    bool saveVDWFile(const QString& fileName, const std::uint16_t* data = nullptr);
    // The file of name below folder, in the sub folders named like name's trailing folders; empty if none.
    QString checkReadingFromSubFolder(const QString& name, const QString& folder);

    // Slice order and orientation edits: the slice data files are rewritten
    // (storage formats 1 and 2), then the slice images and the linked AMR.
    bool changeSTCPrefix(const QString& newPrefix);
    bool reverseFMRSliceOrder();
    bool uninterleaveFMRSliceOrder();
    bool flipSTCSlices(bool leftRight);
    bool rotateSTCSlices(int angle);   // 90, 180 or 270
    bool shiftSTCSlices(int count, bool horizontal, bool wrap);
    bool flipAMRBmps(bool leftRight);
    bool rotateAMRBmps(int angle);
    bool shiftAMRBmps(int count, bool horizontal, bool wrap);
    bool flipLeftRightVMR();   // in memory
    bool flipXAxisVTC();       // in memory
    // Crops the anatomical volume to the box of values low..high widened by
    // margin (anatomy/document_vmr_cropping.cpp); a message and no change when
    // no voxel qualifies.
    void minimizeVMRDims(int low, int high, int margin);
    // What depends on the anatomical grid: the GLM results, the volume maps at
    // anatomical and at native resolution (glm/, maps/).
    void removeGLM(bool freeData, bool clearStudies);
    // Drop every map of a store, after the question a close asks about maps no
    // file holds (mayReplaceDocumentMaps); false, with nothing dropped, when the
    // user kept them. The only way the document's maps go.
    [[nodiscard]] bool freeVMPMemory();
    [[nodiscard]] bool freeCMPsMemory();

    // ---- end of slice projects ----

    // ---- Volume maps (maps/document_*.cpp over maps/) ----
    // The two map stores, their VMP files and the ANALYZE import; each file
    // is read whole and checked before the store changes, and every failure
    // is reported once. Readers return 1 read, 0 failure, 2 the other store's file.
    // A store filled anew: maps it still holds go first as the free methods
    // drop them (false: kept).
    [[nodiscard]] bool allocateVMPMemory1(int n);
    void allocateVMPMemory2(int n);
    void reallocateVMPMemory(int k);   // the caller raises vmpNrOfMaps
    [[nodiscard]] bool allocateCMPsMemory1(int n, int nrOfTimePoints, int nrOfParams);
    void allocateCMPsMemory2();
    void reallocateCMPMemory(int k);   // raises cmpNrOfMaps itself
    void deleteCMP(int m);
    void emitVolumeMapsChangedSignal();
    void saveVMPs(const QString& path);
    int loadVMPs(const QString& path);
    int addVMPs(const QString& path);
    void saveCMPs(const QString& path);
    int loadCMPs(const QString& path, bool componentMaps);
    int addCMPs(const QString& path, bool componentMaps);
    bool loadICAOld(const QString& path);
    int loadAnalyzeMaps(const QString& headerPath);
    // Statistic and p of one voxel (false: outside the map or its box), p of a
    // statistic, FDR thresholds and the threshold clamps.
    bool getStatAndPValueVMP(int x, int y, int z, int map, float& stat, float& p);
    bool getStatAndPValueFMR(int x, int y, int slice, float& stat, float& p);
    bool getPForStatVal(float stat, int type, int df1, int df2, float& p, QString& label);
    float getThresholdFromFDR(float q);
    bool computeFDRThresholdTableCMP(int map);
    void checkStatValueThreshMinMaxArVMP(int map);
    void checkStatValueThreshMinMaxNrVMP(int map);
    void checkConfThreshMinMax();
    // Slice maps of functional and diffusion projects (".map").
    void saveFMRMaps(const QString& fileName);
    bool loadFMRMaps(const QString& fileName);
    // The slice maps hold values no map file holds (a new GLM's, or changed since read or saved).
    bool hasUnsavedSliceMaps() const;
    // Overlay colour table (".olt"): into the current table and the global
    // copy, or into the second (per-map) table.
    void loadOverlayLUT(const QString& fileName, bool intoMapTable);
    void saveOverlayLUT(const QString& fileName);
    // Resampling onto the anatomical grid (source 1 VTC, 2 GLM, 3 native
    // store, 4 ANCOVA, 5 tensor box), smoothing, in-slice clusters of slice
    // maps with the thresholds, numbered 3D clusters and the mask from them.
    void upmixFuncResMapToVMP(const float* values, bool trilinear, bool averageLags, const QString& name, int mapType,
                              int source, bool append);
    void showSelectedComponents(bool trilinear);
    void smoothGaussianNrVMP(int map, float fwhm, int lagMode, bool smoothLagsOnly, bool keepBorders,
                             bool onlyAboveThreshold);
    void smoothGaussianVMP(int map, int fwhm, int lagMode, bool smoothLagsOnly, bool keepBorders,
                           bool onlyAboveThreshold);
    void overlayPMap(float threshMin, float threshMax);
    bool createMapOfAllSignificant3DClusters(int map, std::uint16_t* labels);
    // Room for n cluster voxels (maps/cluster_tables.h growClusterTables); fatal when memory runs out.
    void getClusterMemory(int n, int mode);
    bool createMaskFromVMP(int resolution, int& nrOfMaskVoxels, bool useMapBox, MskFileRecord& mask);
    // Asks for a file, writes the mask of the shown map's clusters (at the
    // linked VTC's or the GLM's resolution when there is one) and previews it
    // as the secondary volume.
    bool createMaskFromMap(int resolution, bool unused = false);
    // Reads glmMaskFile into the document's mask; check 1 (VTC) or 2 (VDW)
    // wants the linked data's grid, any other value takes the file's.
    bool loadCortexBasedMaskFile(int check);
    // Asks for a file and writes the mask of the view's meshes (maps/cortex_mask.h),
    // with restrictToVTC only where the linked VTC's first volume shows brain.
    void createCortexBasedMask(QObject* view, int resolution, bool restrictToVTC);
    // The secondary volume, just filled with a mask, is named, shown and redrawn.
    void showMaskPreview(const QString& name);
    // ---- end of volume maps ----

    // ---- Cortical thickness (anatomy/thickness/document_laplace_thickness.cpp) ----
    // The five Laplace maps of the grey/white segmentation in the anatomical
    // volume (left unchanged) replace the native-resolution maps; false, with
    // the old maps kept, after a message, a cancel or when nothing was measured.
    bool createCortexThicknessVMPUsingLaplaceApproach(bool trilinear);

    // ---- Segmentation (anatomy/segmentation/document_*.cpp) ----
    // Operations on the anatomical volume (0 empty, 1..225 intensities,
    // 226..255 labels). Boxes are inclusive (x from, x to, y from, ...); each
    // operation clamps them to its margin. None redraws or marks the document
    // modified except the cropping. A failed allocation is reported and leaves
    // the volume unchanged; counts are then -1.
    int countMarkedVoxels(int low, int high);
    void markVoxelsInIntensityRange(int value, int low, int high, int xFrom, int xTo, int yFrom, int yTo, int zFrom,
                                    int zTo);
    void markVoxelsInBoundingBox(int value, int xFrom, int xTo, int yFrom, int yTo, int zFrom, int zTo);
    // volume: 1 anatomical, 2 secondary, 3 third volume.
    void getEnclosingBoundingBox(int threshold, int& xFrom, int& xTo, int& yFrom, int& yTo, int& zFrom, int& zTo,
                                 int volume);
    int markComponent(int label, int value, unsigned char* volume, int* labels, int dimX, int dimY, int dimZ,
                      bool invert);
    void invertSecondaryVMRIntensity();
    void closeIntervalTo(int condition, int end);
    void closeInterval(int condition, int length);
    // Grows from the cross voxel; -1 when the stack cannot be had or the cross
    // lies outside the volume. The last argument is not read.
    int growRegion(int value, int low, int high, int xFrom, int xTo, int yFrom, int yTo, int zFrom, int zTo,
                   unsigned char* mask, int maskThreshold, int unused = 225);
    void expandSegmentation(int value, int low, int high, int xFrom, int xTo, int yFrom, int yTo, int zFrom, int zTo);
    void dilateVMR(unsigned char* volume, int value, int threshold, int dimX, int dimY, int dimZ, int radius);
    void erodeVMR(unsigned char* volume, int value, int threshold, int dimX, int dimY, int dimZ, int radius);
    void erodeVMRAndMarkIn2ndVMR(unsigned char* volume, int value, int threshold, unsigned char* marks, int mark,
                                 int dimX, int dimY, int dimZ, int radius);
    void undoErosionForSegment(unsigned char* volume, int value, unsigned char* marks, int mark, int dimX, int dimY,
                               int dimZ);
    void removeMaxDilatedVMR(int threshold, int xFrom, int xTo, int yFrom, int yTo, int zFrom, int zTo);
    // labels: 0 where the volume does not hold value, components 1, 2, ...
    int labelComponents(unsigned char* volume, int* labels, int value, int dimX, int dimY, int dimZ);
    int labelLargestComponentInVMR(unsigned char* volume, int value, int dimX, int dimY, int dimZ);
    void loadMaskVMR(const QString& fileName);
    void mergeWithMask(const QString& fileName, int low, int high);
    void intersectWithMask(const QString& fileName, int low, int high);
    void skeletonizeSegmentedVolume(int value, int newValue);
    void erodeByOneStepSkinning(int value, int newValue);
    int getNrOfBackgroundComponents(int* flags);
    bool checkPlanesSimple(unsigned char* volume, int x, int y, int z, int dimX, int dimY, int dimZ, int dx, int dy,
                           int dz, int value);
    void fillHolesInSegmentedVMR(int value);
    // A new volume of the given dimensions holding source centred; null when
    // it cannot be had. The caller frees it with delete[].
    unsigned char* frameVMRInDims(unsigned char* source, int sourceDimX, int sourceDimY, int sourceDimZ, int dimX,
                                  int dimY, int dimZ);
    // Border operations. highlightBorder and prepareBorderReconstruction work
    // on the shown secondary volume when it is shown alone, else on the
    // anatomical volume; the third argument of both is not read.
    void highlightBorder(int value, int threshold, int unused, int xFrom, int xTo, int yFrom, int yTo, int zFrom,
                         int zTo);
    void prepareBorderReconstruction(int value, int threshold, int unused, int xFrom, int xTo, int yFrom, int yTo,
                                     int zFrom, int zTo);
    void reconstructBoundary(int vertexCapacity);
    void dilateBorder(int value, int threshold, int xFrom, int xTo, int yFrom, int yTo, int zFrom, int zTo);
    void dilateBorderAndCheckIntensity(int threshold, int low, int value, unsigned char* intensity, int intensityLow,
                                       int intensityHigh, unsigned char* marks, bool exact, bool labelsInside,
                                       int listCapacity);
    void dilateFromWMToCSFUsingGradientMag(int threshold, int value, int low, unsigned char* gradientMagnitude,
                                           int maxGradient, int passes, int xTo, int yTo, int zTo);
    void smoothBorder(int borderValue, int threshold, int insideValue, float distance, int xFrom, int xTo, int yFrom,
                      int yTo, int zFrom, int zTo);
    void smoothBorder2(int borderValue, int threshold, int insideValue, int xFrom, int xTo, int yFrom, int yTo,
                       int zFrom, int zTo);
    // Reads the three gradient maps of the anatomical-resolution store; nothing
    // happens unless it holds exactly three maps of the volume's size.
    void labelInsideFromGradients(int edgeValue, int insideValue, int outsideValue, int passes, unsigned char* volume,
                                  int dimX, int dimY, int dimZ);
    int getAvgIntensityFromMarkedNeighborVoxels(int x, int y, int z, int radius, int low, int high,
                                                unsigned char* labels, unsigned char* intensity, int dimX, int dimY,
                                                int dimZ);
    // The file holds the intensities of the marked volume; a file that cannot
    // be read (or has other dimensions) leaves the volume as it was.
    void reloadMarkedSegment(const QString& fileName, int value);
    void reloadNonMarkedSegment(const QString& fileName, int value);
    void addMarkedSegment(const QString& fileName, int low, int high);

    // Intensity histograms (anatomy/segmentation/document_histograms.cpp).
    // Histogram of the voxels holding label (negative: the volume tools'
    // value) with the intensities of the VMR file; nothing is written when the
    // file cannot be read or fewer than 100 voxels count. The volume stays.
    void computeIntensityHistogramm(int label, const QString& fileName, int* raw, int* smoothed, bool showPlot);
    std::shared_ptr<CurvePlot> showHistogram(int bins, const int* histogram, const QString& title);
    void computeIntensityHistogrammInCubes(int edge, int histograms, int binsToClear, int** set);
    void computeIntensityHistogrammInAxialSlices();
    // False (after a message, statistics unchanged) without planes 54..170 and the landmark box.
    bool computeIntensityHistogrammInAxialTALSlices();
    void findGreyAndWhiteMatterPeaksInSetOfHistograms(int bins, int histograms, int** set, int* whitePeaks,
                                                      int* greyPeaks);
    // Tissue segmentation (anatomy/segmentation/document_tissue_segmentation.cpp).
    // Brain peeling and adaptive white-matter segmentation; a head without
    // two-peak cubes, peak or seed leaves everything unchanged after a message.
    void peelBrain(int erosions, float fraction, int averagedDisplay, int medianDisplay);
    void segmentAdaptiveUsingHistos(float globalCut, float localCut);
    // Growth from the cross with references that follow the local peaks; the
    // references reached are written to GMVol.vmr, WMVol.vmr and ThreshVol.vmr
    // in the current folder. Voxels labelled, or -1.
    int growRegionHistoAdaptive(int label, int grey, int white, int threshold, int highest, int unused, int xFrom,
                                int xTo, int yFrom, int yTo, int zFrom, int zTo);
    // 1, or -1 after a memory failure; the third volume serves as markers and is gone afterwards.
    int expandRegionHistoAdaptive(int label, int grey, int white, int threshold, int highest, int radius,
                                  float fraction, unsigned char* intensities, unsigned char* mask, int maskThreshold,
                                  int unused, int xFrom, int xTo, int yFrom, int yTo, int zFrom, int zTo);
    // ---- end of segmentation ----

    // ---- Anatomical volume files ----
    // VMR and MSK reading and writing and the secondary volume; defined in
    // document/vmr_*.cpp and document/msk_*.cpp.
    [[nodiscard]] bool readVMR(const QString& fileName, bool reload = false, bool setNames = false);
    // An empty buffer is allocated to the file's size; a filled one is read into
    // in place and must be large enough. A dimension passed in as -1 must equal
    // the document's. False (out-parameters untouched) on failure.
    bool readVMR(const QString& fileName, std::vector<unsigned char>& buffer, int& dimX, int& dimY, int& dimZ,
                 int& offsetX, int& offsetY, int& offsetZ);
    int saveVMRFile();   // 1 on success, 0 on failure
    void loadSecondaryVMR(const QString& fileName, bool fitSecondaryToPrimary, bool fitPrimaryToSecondary);
    void saveSecondaryVMR(const QString& fileName);
    void loadMaskAsSecondaryVMR(const QString& fileName);
    void resliceImage(const QImage& source, QImage& target, float tx, float ty, float rot);
    void alignHistologicalSlices();

    // ---- end of anatomical volume files ----

    // ---- Scanner image loaders ----
    // Each replaces ImportBuffer (ResolutionY rows of ResolutionX values) and
    // its statistics; on stages 1 and 2 (scanPosReadMode) they take the slice
    // geometry into ScanPositionParams and the header fields. A failure is
    // reported once and leaves the document as it was. Defined in
    // import/loaders/document_loaders.cpp.
    [[nodiscard]] bool loadDicomFormat(const QString& fileName, int frameIndex);
    [[nodiscard]] bool loadIMA(const QString& fileName);
    [[nodiscard]] bool loadForeignFormat(const QString& fileName, int rows, int columns, int fileHeaderBytes,
                                         int imageHeaderBytes, int dataType, bool bigEndian, int imageIndex,
                                         int interleave, const ForeignVolumeTurn* volumeTurn = nullptr);
    [[nodiscard]] bool loadMosaicIMA(const QString& fileName, int tileRows, int tileColumns, int mosaicColumns,
                                     int tileIndex);
    [[nodiscard]] bool loadMosaicDicomFormat(const QString& fileName, bool bigEndian, int tileRows, int tileColumns,
                                             int volumesPerSide, int volumeInImage, int tileIndex);
    // fileBuffers[fileIndex] holds byteCount bytes of one whole DICOM file.
    [[nodiscard]] bool loadMosaicDicomFormatFromMem(const std::vector<QByteArray>& fileBuffers, int fileIndex,
                                                    int byteCount, bool bigEndian, int tileRows, int tileColumns,
                                                    int volumesPerSide, int volumeInImage, int tileIndex);
    [[nodiscard]] bool setScanPositionParamsFromMosaicDicomHeader(const QString& fileName, int tileRows,
                                                                  int tileColumns);
    bool readMosaicSiemensDicomPosInfo(const QString& fileName);
    // ---- end of scanner image loaders ----

    // ---- Slice data of functional and diffusion projects ----
    // Defined in preprocessing/document_slice_data.cpp, document_probe.cpp and
    // document_functional_images.cpp. The operations report their own failures
    // (critical box) and return false; a failed one leaves the document as it was.

    // Where and how this project's data lie (ProjectFolder, Prefix, DataFileExtension,
    // DataStorageFormat; ResolutionY, ResolutionX, NrOfSlices, NrOfVolumes).
    StcLocation stcLocation() const;
    StcGeometry stcGeometry() const;

    // Time course of one slice (from 1) into sliceTimeCourse; sets loadedSTCSlice.
    [[nodiscard]] bool loadTimeCourseSTC(int slice);
    // Writes sliceTimeCourse as the format-1 file prefix + (slice + 1) + ".stc" (slice from 0;
    // the prefix holds its folder).
    [[nodiscard]] bool saveSliceTimeCourse(int slice, const QString& prefix);
    // Appends sliceTimeCourse to a format-2 file; slice 0 starts it anew.
    [[nodiscard]] bool saveSliceTimeCourseFormat2Append(int slice, const QString& fileName);
    // One volume (from 0) of any project into buffer (S x R x C samples, sized by the
    // caller) or, with a null buffer, into stcVolume (resized). format -1: DataStorageFormat.
    [[nodiscard]] bool loadSTCorDWIVolumeFromSliceFiles(int volume, const QString& path, const QString& prefix,
                                                        const QString& extension, int nrOfVolumes, int nrOfSlices,
                                                        int rows, int columns, int format,
                                                        std::int16_t* buffer = nullptr);
    // The whole data set into volumeTimeCourses (layout 4 for format 4, else 3).
    [[nodiscard]] bool loadFullSTCDWIAsVolumeTC();
    // Writes volumeTimeCourses as format 3 or 4 (after its layout) to the project's
    // data file; DataStorageFormat follows.
    [[nodiscard]] bool saveDWISTCFromFullMemTC();
    // Writes volumeTimeCourses under a new prefix (empty: newSTCPrefix) in the
    // project folder in format 1 to 4 (-1: DataStorageFormat).
    [[nodiscard]] bool saveDWISTCFromMemFormat3(int format = -1, const QString& prefix = QString());
    // Converts the project's data files to format 3 or 4 and rewrites the project file.
    [[nodiscard]] bool convertAndSaveSTCDWIToStorageFormat(int format);
    // Writes the project file (FMR or DMR) after its data changed format or prefix;
    // nothing to write for a document without FileName.
    [[nodiscard]] bool saveProjectHeaderOfSliceData(QString& why);
    // Sets Prefix and DataStorageFormat to target and writes the project file; on
    // failure they are set back to source.
    [[nodiscard]] bool commitSliceDataLocation(const StcLocation& source, const StcLocation& target, QString& why);

    // Functional data in memory.
    [[nodiscard]] bool createVolumeTimeCourseMem(int format);   // <= 0: DataStorageFormat
    void freeVolumeTimeCourseMem();
    [[nodiscard]] bool createMemForSTCVolume(int nrOfSlices, int rows, int columns);
    void freeSTCVolumeMemory();
    [[nodiscard]] bool convertSTCDWIToStorageFormatInMemOnly(int layout);
    [[nodiscard]] bool averageVolumesFMR();

    // Header probe of another FMR or DMR into headerProbe (and probeNrOfVolumes). True when
    // the probed file names a linked protocol; false too on failure (reported as a warning).
    bool getInfosFromFMRDMR(const QString& fileName);
    [[nodiscard]] bool loadSTCVolumeFromSecondaryFMR(int volume);
    [[nodiscard]] bool loadSTCVolumeFromSecondaryFMREx(int volume, std::int16_t* buffer);

    // Functional slices as images (SlicePixmaps). volume null: stcVolume.
    void getMinMaxOfSTCVolume(int& low, int& high, int nrOfSlices, int rows, int columns,
                              const std::int16_t* volume = nullptr);
    void convertImageToPixmap(const std::int16_t* image, QImage& pixmap, int low, int high, int rows, int columns);
    void convertImageToPixmapWithDifferentResolution(const std::int16_t* image, QImage& pixmap, int low, int high,
                                                     int rows, int columns, int newRows, int newColumns,
                                                     bool bilinear, bool invertIntensities, bool invertBackground,
                                                     float backgroundThreshold);
    void adjustContrastBrightness(int contrast, int brightness, std::int16_t* output, int newRows = -1,
                                  int newColumns = -1);
    void prepareSTCVolumeFromAMR(int nrOfSlices, int rows, int columns);
    void convertPreparedSTCVolumeToAMR(int low, int high, bool fromTimeCourses, int volume);
    [[nodiscard]] bool convertFuncVolumeToAMR(const QString& amrFileName, const std::int16_t* volume, int newRows,
                                              int newColumns, bool bilinear, bool invertIntensities,
                                              bool invertBackground, float backgroundThreshold);
    [[nodiscard]] bool convertAveragedVolumeToAMR(const QString& amrFileName, int newRows, int newColumns,
                                                  bool bilinear, bool invertIntensities, bool invertBackground,
                                                  float backgroundThreshold);
    [[nodiscard]] bool convertFuncToAMR(const QString& amrFileName, int newRows, int newColumns, bool bilinear,
                                        bool invertIntensities, bool invertBackground, float backgroundThreshold,
                                        int volume);
    [[nodiscard]] bool convertFuncImagesToAMR();

    // Reads a run's PRT file into the temporary protocol; an anatomical document
    // also looks beside the run's data file when the referenced path fails.
    [[nodiscard]] bool loadStimulationProtocolTemp(const QString& dataFileName, const QString& protocolFileName);
    void deleteProtocolTemp();
    // Protocol imports (protocols/protocol_imports.h): the protocol, and TR for
    // TDAT, change only when the whole file was read. Each asks first about a
    // changed protocol (mayReplaceDocumentProtocol); false when it was kept.
    [[nodiscard]] bool importPRTFromTDATFile(const QString& fileName);
    [[nodiscard]] bool importPRTFromRTPFile(const QString& fileName);
    [[nodiscard]] bool importVantrelSessionFile(const QString& fileName);
    [[nodiscard]] bool importREFFile(const QString& fileName);

    // ---- end of slice data ----
    // ---- Preprocessing steps (preprocessing/document_*.cpp) ----
    // Each step reads the data of Prefix, writes its result under newSTCPrefix
    // (the FMR steps) or changes the linked VTC in memory (the VTC steps), with
    // its options in the document's fields. True when done (and saved); false
    // when cancelled, refused or failed, reported once, with nothing written.
    bool adjustVolumeMeanIntensity();
    bool adjustSliceMeanIntensity();
    void adjustVolToVolMeanIntensity(std::int16_t* volume, const std::int16_t* reference, int columns, int rows,
                                     int slices);
    void resliceSTCVolume(const std::int16_t* source, std::int16_t* destination, float tx, float ty, float tz,
                          float rx, float ry, float rz, bool final);
    void resliceSTCVolAndGradientsLevMrq(std::int16_t* target, std::int16_t* source, std::int16_t* destination,
                                         float tx, float ty, float tz, float rx, float ry, float rz);
    // volume from 0, or -1 for the T1-saturated first volume already in mcSourceVolume.
    bool correctMotion3DVolumeSTC(int volume, bool first, std::int16_t* target);
    bool correctMotion3D(bool showProgress);
    void createMotionCorrectionParametersPlot();
    bool checkForT1SaturatedFMRCoreg();
    bool save3DMCParamsAsRTC();
    bool create3DTempMem();
    void free3DTempMem();
    bool correctSliceScanTiming();
    bool smoothSpatiallyWithGaussKernel();
    bool smoothVTCSpatiallyWithGaussKernel();
    bool smoothSpatiallyWithFFT();
    bool smoothVTCSpatiallyWithFFT();
    bool removeLinearTrend();
    bool removeLinearTrendVTC();
    bool filterTimeCoursesWithFFT();
    bool filterTimeCoursesWithFFTVTC();
    bool smoothTemporallyWithGaussKernel();
    bool smoothTemporallyWithGaussKernelVTC();
    bool filterTimeCoursesWithGLMFourier();
    bool filterTimeCoursesWithGLMDCT();
    // Script entries: one step on this functional project, saved as a new FMR
    // project beside it (names computed unless both are given); the document
    // keeps its own data prefix. True only when the new project was written.
    // Defined in preprocessing/document_preprocessing_entries.cpp.
    bool correctMotion3DFMR(QString newFMRFileName, QString newSTCPrefix, int interpolation, int reducedData,
                            int maxNrOfIterations, int createMovies, int extendedLogFile, bool targetInOtherRun);
    bool smoothGaussianSpatial(float fwhm, QString unit, int spaceDomain, int threeD, QString newFMRFileName,
                               QString newSTCPrefix);
    bool removeLinearTrend(QString newFMRFileName, QString newSTCPrefix);
    bool filterTemporalHighPass(float value, QString unit, QString newFMRFileName, QString newSTCPrefix);
    bool correctSliceTiming(int tr, int interSliceTime, int sliceOrder, int interpolation, QString newFMRFileName,
                            QString newSTCPrefix);
    bool smoothGaussianTemporal(float fwhm, QString unit, int timeDomain, QString newFMRFileName,
                                QString newSTCPrefix);
    // ---- end of preprocessing steps ----
    // ---- Region time courses (protocols/document_region_time_courses.cpp) ----
    // Each extraction replaces RegionTimeCourse (one mean per volume) or, on
    // failure, reports it and leaves it as it was; the region pixel list is roiPixels.
    void getROIPixels(const TimeCourseRegionRecord& plot);
    void getROIPixelsFromMap(const TimeCourseRegionRecord& plot);
    // Mean over roiPixels of another run's slice data; its header goes to headerProbe.
    [[nodiscard]] bool getROITimeCourseOfFMR(const QString& fileName);
    [[nodiscard]] bool loadSliceTimeCourseFromSecondaryFMR(int slice);
    // VTC header into vtcInfo and VTCInfoHeaderSize.
    [[nodiscard]] bool getInfosFromVTC(const QString& fileName);
    [[nodiscard]] bool getROITimeCourseOfVTC(const QString& fileName, const TimeCourseRegionRecord& plot);
    // Through the hook the regions-of-interest subsystem installs.
    [[nodiscard]] bool getVOITimeCourseOfVTC(const QString& fileName, int voiIndex);
    [[nodiscard]] bool getTimeCourseOfDAT(const QString& fileName);
    // The design file the region GLM dialog set last (kept when a plot window
    // restores its design after the dialog).
    QString roiGLMDesignFile;
    // One slice (from 1) of the run prefix (with path) + format into volumeImages,
    // entries firstVolume .. firstVolume + nrOfVolumes - 1 (the multi-study GLM's table).
    [[nodiscard]] bool loadTimeCourseSTCforGLM(const QString& prefix, int format, int slice, int firstVolume,
                                               int nrOfVolumes,
                                               std::vector<std::vector<std::int16_t>>& volumeImages);
    // ---- end of region time courses ----
    // ---- GLM design, contrasts, design files, study list, GLM file (glm/document_glm*.cpp) ----
    // Free functions of glm/design_model.h and the file modules do the work;
    // failures are reported with their messages and leave the document as it was.
    int getNrOfVolumes() const;   // FMR volumes, linked VTC volumes of a VMR, else 0
    float getPredTCValue(int p, int t) const;
    void setPredTCValue(int p, int t, float v);
    int getPredictorNameIndex(const QString& name) const;
    int getContrastNameIndex(const QString& name) const;
    int getNrOfConfounds() const;
    void clearDesignMatrix();
    void addPredictor(const QString& name);
    void setPredictorValues(const QString& name, int from, int to, float v);
    void scalePredictorValues(const QString& name, float scale, bool skipIfNegative);
    void scalePredictorValuesIndex(int p, float scale, bool skipIfNegative);
    int removeZeroPredictors(int nrOfPredictors, int nrOfTimePoints);
    void removeDeletedPredictorNames();
    void removeDeletedPredictorColors();
    void removeZeroPredictorNamesTemp();
    void addContrast();
    void addContrast(const QString& name);
    void clearContrasts();
    void deleteAllContrasts() { clearContrasts(); }
    void setCurrentContrastIndex(int c);
    void setCurrentContrast(const QString& name);
    void setContrastValue(const QString& predictorName, int w);
    void setContrastValueAtIndex(int predictorNumber, int w);
    void setContrastString(const QString& weights);
    void updateContrastName(int c, bool withPredictorNames);
    void removeAllZeroContrasts();
    // Protocol-based predictors and their haemodynamic convolution.
    void setPredictorValuesFromCondition(const QString& predictorName, const QString& conditionName, float value);
    void setPredictorValuesFromConditionIndex(const QString& predictorName, int condition, float value);
    void applyTwoGammaHRFToPredictor(const QString& name);
    void applyBoyntonHRFToPredictor(const QString& name);
    void applyTwoGammaHRFToPredictorIndex(int p) { applyHRFToPredictorIndex(p, true, false); }
    void applyBoyntonHRFToPredictorIndex(int p) { applyHRFToPredictorIndex(p, false, true); }
    // False (after a message) when the predictor cannot be convolved.
    bool applyHRFToPredictorIndex(int p, bool twoGamma, bool boynton);
    // Subjects and studies of a multi-study GLM.
    bool fillSubjectStudyList();
    void getSubjectToStudiesMapGLM();
    int getNrOfGLMSubjects();
    bool getPredictorSubjectAndCondition(int p, QString& subject, QString& condition) const;
    bool getPredictorStudyAndCondition(int p, QString& study, QString& condition) const
    {
        return getPredictorSubjectAndCondition(p, study, condition);
    }
    void setOtherSubjectsCondition(const QString& subject, const QString& condition, int contrast, int weight);
    void setOtherStudysCondition(const QString& study, const QString& condition, int contrast, int weight);
    // Design (SDM), reference (RTC) and contrast (CTR) files.
    bool saveSingleRunDesignMatrix(const QString& file);
    [[nodiscard]] bool readSingleRunDesignMatrix(const QString& file, int expectedTimePoints);
    QString readPredNamesFromSDM(const QString& file, bool onlyPredictorsOfInterest);
    bool getNrOfPredsAndTimePointsFromSingleRunDM(const QString& file, int& nrOfPredictorsOfInterest,
                                                  int& nrOfConfounds, int& nrOfTimePoints);
    bool saveFileRTC(const QString& file, int type);   // 2 correlation reference, else design matrix
    // Mode 1 all time courses become the design, 2 the first alone, 3 the first into buffer.
    bool readFileRTC(const QString& file, int mode, float* buffer, int expectedTimePoints);
    QString readPredNamesFromRTC(const QString& file);
    bool saveContrasts(const QString& file);
    bool loadContrasts(const QString& file);
    // The multi-study list, its MDM file and the probes of the listed files
    // (data type 1 FMR, 2 VTC, 3 MTC).
    void addStudyAndDesignMatrix(const QString& functionalFile, const QString& designFile);
    void clearStudiesGLM();
    bool saveMDM(const QString& file, int dataType);
    bool loadMDM(const QString& file, int dataType);
    // Finds every listed file (also moved, or named in another case); a
    // missing one is named (unless quiet) and the list kept.
    bool checkMSGLMStudies(int dataType, bool quiet);
    bool getNrOfVolsFromDAT(const QString& file, int& nrOfVolumes);
    bool getHeaderSizeOfVTC(const QString& file, int& headerSize, int& nrOfVolumes, int& resolution, int& xStart,
                            int& xEnd, int& yStart, int& yEnd, int& zStart, int& zEnd);
    bool getHeaderSizeOfMTC(const QString& file, int& headerSize, int& nrOfVolumes);
    void getSmallestBoxOfVTCsForMSGLM(int& xStart, int& xEnd, int& yStart, int& yEnd, int& zStart, int& zEnd,
                                      int& resolution);
    bool getSubjectPredictorNamesFromGLMStudies(int nrOfNames);
    // GLM results and the GLM file (data type 1 FMR-STC, 2 VMR-VTC, 3 SRF-MTC;
    // mesh gives the vertex count of mesh GLMs through the surface window).
    bool saveGLMFile(const QString& file, int dataType, SurfaceMesh* mesh);
    // The old GLM stays when the file is refused. With separate subject
    // predictors or random effects, FDR thresholds are switched on from
    // minSubjectsForRFXFDR subjects on.
    bool readGLMFile(const QString& file, int dataType, SurfaceMesh* mesh, int vtcSwitchMode,
                     int minSubjectsForRFXFDR = 10);
    void saveGLM(int dataType, SurfaceMesh* mesh);
    void loadGLM(int dataType, SurfaceMesh* mesh, int minSubjectsForRFXFDR = 10);
    bool checkOverlayGLMType(int dataType);
    // The single-study GLM (data type 1 FMR, 2 VTC, 3 MTC of mesh), the
    // correlation with the design's first predictor, the GLM across the
    // referenced VTCs and one contrast map (target 3 mesh, 2 native-resolution
    // store, else slice maps); glm/document_glm_compute.cpp over glm/glm_fit.h
    // and glm/glm_contrast_maps.h. Each refuses with a message and leaves the
    // previous GLM when it can not run.
    void computeSingleStudyGLM(int dataType, SurfaceMesh* mesh, bool keepResponsive);
    void computeLinearCorrelation(int dataType, SurfaceMesh* mesh);
    void computeSingleStudyCrossVTCGLM();
    void overlayGLM(int target, SurfaceMesh* mesh, bool ignoredFlag, bool showMap, bool useGivenName,
                    const QString& name, bool betaMap);
    // Multi-study GLMs of the study list (glm/document_glm_multi_study.cpp):
    // the stacked design (taken over only when every study was probed and
    // read), the fixed-effects fit over all studies, the random-effects
    // per-subject estimates, their contrast maps, maps for every contrast and
    // a group mesh GLM moved onto the current mesh's vertices.
    bool fillMultiStudyDesignMatrix(int dataType, SurfaceMesh* mesh, bool sizesOnly);
    bool computeMultiStudyGLM(bool showProgress, int dataType, SurfaceMesh* mesh);
    bool computeMultiStudyRFXGLM(bool showProgress, int dataType, SurfaceMesh* mesh, int minSubjectsForRFXFDR = 10);
    void overlayRFXGLM(int target, SurfaceMesh* mesh, bool ignoredFlag, bool showMap, bool useGivenName,
                       const QString& name, bool betaMap, int minSubjectsForRFXFDR = 10);
    void createMapsForAllContrasts(int target, SurfaceMesh* mesh, bool separateSubjects, bool betaMaps,
                                   bool showMaps);
    bool projectGroupGLMOnIndividualMesh(const QString& ssmFile);
    // Normalisation of one time course (the z variants log a standard
    // deviation below 0.01); the baseline variant reads the GLM design.
    void PSCTransformTimeCourse(float* tc, int n);
    void ZTransformTimeCourse(float* tc, int n);
    bool ZTransformTimeCourseBaselineOnly(float* tc, int n, const float* design, int nrOfPredictors);
    // ---- end of GLM design ----
    // ---- ANCOVA (ancova/document_ancova.cpp over ancova/) ----
    // The map-wise ANCOVA of the block: computed on all cores from the GLM or
    // the subject maps, kept in AVA files, shown as overlay maps. A computation
    // or a read replaces the block only when it succeeds.
    void removeANCOVA();
    bool computeANCOVA(bool saveFile, int dataType, SurfaceMesh* mesh);
    void saveANCOVAFile(const QString& fileName, int dataType, SurfaceMesh* mesh);
    // False (after a message) when the file was refused; the block then stays.
    bool readANCOVAFile(const QString& fileName, int dataType, SurfaceMesh* mesh);
    void loadANCOVA(int dataType, SurfaceMesh* mesh);
    void saveANCOVA(int dataType, SurfaceMesh* mesh);
    void overlayANCOVA(int dataType, SurfaceMesh* mesh, int minSubjectsForRFXFDR = 10);
    // ---- end of ANCOVA ----
    // ---- Protocol model (protocols/document_protocol_model.cpp, over protocols/protocol_model.h) ----
    int getConditionIndex(const QString& name);                  // appends the condition when new
    int getExistingConditionIndex(const QString& name) const;    // -1 when none
    void addIntervalAndAllocMem(int condition, int from, int to);
    void setConditionColor(int condition, int r, int g, int b);
    void parseConditionColors(const QString& text, int& r, int& g, int& b) const;
    void setProtocolConditionColors(const QString& text);
    // 0xFFrrggbb of the first condition contained in name; nothing when none matches.
    std::optional<std::uint32_t> getConditionColorFromLinkedProtocol(const QString& name) const;
    // ---- Spatial transformations ----
    // Transformation model, TRF and TAL files, resampling of volumes and maps,
    // rigid point fit; defined in spatial/document_*.cpp.
    void setTRFMatrixFromTranslRotScaleParams(bool direct, int transformationType, const QString& axes);
    void setTranslRotScaleParamsFromMatrix(const C3dMatrix& matrix, bool inverse, const QString& axes);
    void resetTransformation();
    static QString convertAxesOfRotationFromInternalToSystemString(const QString& order);
    static QString convertAxesOfRotationFromSystemToInternalString(const QString& order);
    bool saveTransformation(const QString& fileName, bool matrixFormat, bool unused = false);
    bool saveTransformationCheckFilename(const QString& fileName, bool nameIsFinal);
    bool loadTransformation(const QString& fileName, bool updateVolumeTools, bool unused = false);
    bool saveTalairachLandmarks(const QString& fileName);
    bool loadTalairachLandmarks(const QString& fileName);
    TalairachLandmarks& landmarks() { return *this; }
    const TalairachLandmarks& landmarks() const { return *this; }
    CorrespondingPointsTable& correspondingPoints() { return CorrespondingPoints; }

    bool applyTRFAndExportVMR(const QString& fileName, bool useCurrentMatrix, const QString& transformationName,
                              int cubeSize);
    void apply90DegreesTRFMatrix(const C3dMatrix& matrix, unsigned char* volume, int dimX, int dimY, int dimZ);
    bool applyTALAndExportVMR(const QString& fileName, bool withCurrentTransformation,
                              const QString& unused = QString(), int unusedCube = 256);
    bool applyUnTALAndExportVMR(const QString& fileName);
    // cubeSize: the cube of the VMR twin (negative: the source dimensions kept the same way).
    bool applyTRFAndExportV16(const QString& fileName, bool trilinear, int sinc, int sincKernelSize, bool inverse,
                              bool useCurrentMatrix, int cubeSize = 256);
    bool applyTALAndExportV16(const QString& fileName, bool trilinear, int sinc, int sincKernelSize);
    bool applyTRFAndExportVMP(const QString& fileName, bool useCurrentMatrix, const QString& transformationName,
                              int cubeSize);
    bool applyTALAndExportVMP(const QString& fileName, bool withCurrentTransformation,
                              const QString& unused = QString(), int cubeSize = 256);
    bool applyUnTALAndExportVMP(const QString& fileName);
    // Iso-voxel copy of the volume (and of its 16-bit volume when present) for the script call.
    bool transformToIsoVoxel(int interpolation, const QString& isoVMRFileName);
    // nrOfSlices parallel slices sliceDistance apart (orientation 1 axial, 2
    // coronal, 3 sagittal), painted as the view shows them, saved as an AMR;
    // the two trailing values are not used. The result of the save.
    bool createAMRFromReslicedVMR(const QString& fileName, int nrOfSlices, float sliceDistance, int orientation,
                                  int unusedX = 0, int unusedY = 0);

    // Rigid fit of the first nrOfPairs point pairs (-1: the corresponding-points count).
    bool alignSpecifiedPoints(int nrOfPairs = -1);
    void ICP(int iterations, float unused, bool logMatrix, bool logPoints);
    // ---- end of spatial transformations ----
    // ---- Functional data in anatomical space ----
    // VTC/VDW creation, its sampling, VTC volume display, source volumes,
    // header-based alignment and the DMR-VMR coregistration; defined in
    // spatial/document_vtc_creation.cpp, document_vtc_display.cpp,
    // document_source_volume.cpp and document_header_alignment.cpp.
    bool createVTC(bool scripted, bool vdw);
    bool transformFMRtoVMRforVTC();
    bool transformFMRtoVMRtoACPCtoTALforVTC();
    void showVolumeOfVTC(int volume, bool interpolate);
    bool createByteVolumeVTC(int volume, bool interpolate);
    void upmixVTCVolumeToByteVolume(const short* values, int low, int high, bool interpolate);
    bool makeVMRfromSTCVol(const QString& fmrFileName, bool useCurrentMatrix);
    bool makeVMRfromLinkedAMROfFMR(const QString& fmrFileName, bool useCurrentMatrix);
    bool alignVMR2VMR();
    bool alignFMROrDMRToVMRHeaderPosBased(bool usePositionDialog, bool isDMR);
    bool selectDMRAlignFile();
    bool createFMROrDMRVolumeAndAlignWithVMR(bool useInitialAlignment, bool isDMR);
    void alignDMRVMR();
    // ---- end of functional data in anatomical space ----

    CorrespondingPointsTable CorrespondingPoints;   // pairs marked in the slice view
    // ---- DICOM export into copies of the source files (import/export/document_dicom_export.cpp) ----
    // Writes slice z of the volume, as the slice view shows it, into a copy of
    // the z-th DICOM file from firstDicomFile on; reports its failures.
    bool createDicomOutputFromVMRAndOriginalFiles(const QString& firstDicomFile, const QString& outputSuffix);

    // ---- Project creation (import/creation/document_creation.cpp) ----
    // Builds the FMR, DMR or VMR project the create... settings describe; true
    // when the project is complete in the document. A failed or cancelled run
    // removes the files it wrote.
    [[nodiscard]] bool createProject(bool showProgress);
    [[nodiscard]] bool createProjectSkipVolsFMR(bool isDMR, QString sourceFormat, const QString& firstSourceFile,
                                                int nrOfVolumes, int nrOfSkippedVolumes, bool amrFromFirstVolume,
                                                int nrOfSlices, const QString& dataPrefix, int bigEndian,
                                                int imageColumns, int imageRows, int bytesPerPixel,
                                                const QString& targetFolder, bool mosaic, int volumesPerImageSide,
                                                int sliceColumns, int sliceRows);
    // Centres every image of the project's slice data in a square matrix
    // (ProjectFolder, DataStorageFormat 1 to 3); false after its message.
    [[nodiscard]] bool reframeFMRSlices(int rows, int columns, int nrOfSlices, int nrOfVolumes,
                                        const QString& dataPrefix, const QString& dataExtension);
    // Largest 32-bit float or integer of nrOfImages images of a raw file; -1 after a message.
    float getMaxFloatValue(const QString& file, int nrOfImages, int rows, int columns, int fileHeaderBytes,
                           int imageHeaderBytes, bool bigEndian);
    qint32 getMaxIntValue(const QString& file, int nrOfImages, int rows, int columns, int fileHeaderBytes,
                          int imageHeaderBytes, bool bigEndian);

    // ---- Small volume filters (anatomy/document_small_volume_filters.cpp) ----
    // Separable Gaussian of `fwhm` voxels over a byte volume of that size, in
    // place, results in 10..225; false when out of memory (after the message).
    bool smoothGaussian(unsigned char* volume, int fwhm, int dimX, int dimY, int dimZ);
    // ---- Intensity filters (anatomy/filters/document_intensity_filters.cpp) ----
    // Gaussian (inclusive box) or edge-preserving sigma filter (half-open box,
    // NrOfWorkerThreads z-slabs); a stop request leaves the volume unchanged.
    void smoothGaussianVMR(bool edgePreserving, int fwhm, int threshold, int x0, int x1, int y0, int y1, int z0,
                           int z1);
    void filterMedian(int windowSize, int x0, int x1, int y0, int y1, int z0, int z1);
    void subtractVMRs(const QString& fileA, const QString& fileB);
    // Three smoothed and halved levels, edge-filtered and laid out side by side
    // in the anatomical volume; 0 after a memory failure.
    int createGaussianPyramid();
    void applyCannyFilterToPyramid();
    void visualizePyramid();

    // ---- Edge images (anatomy/document_gradient_edges.cpp) ----
    // Edges of volume 1 (VMRData), 2 (SecondaryVMRData) or 3 (GradientVolume)
    // over the inclusive box; the gradient components replace the maps as
    // "Gradient X", "Gradient Y", "Gradient Z". Reports and changes nothing on failure.
    void applyCannyFilterVMR(int fwhm, bool suppress, int x0, int x1, int y0, int y1, int z0, int z1, int volume,
                             const unsigned char* mask);
    // GradientVolume becomes the edges of the secondary volume within the box
    // of its non-background voxels; none when that fails.
    void createCannyEdgesForAlignment();

    // ---- 16-bit anatomical volume (anatomy/document_v16_conversion.cpp) ----
    void computeV16MinMaxMedian();
    void convert16To8Bit(int contrast, int brightness, bool noOriginalRangeScaling, bool useV16Statistics,
                         bool directCopy);
    // Whole-volume statistics into v16WholeMin .. v16StdDev; the display
    // range mean -+ StdDevScale sd through low and high.
    void computeV16MinMaxMean(int& low, int& high);
    void invert16BitIntensities();
    // The mapping for the three planes through the cross only (a preview).
    void convert16To8BitTraSagCor(int contrast, int brightness, bool noOriginalRangeScaling, bool useV16Statistics,
                                  bool directCopy);
    // Keeps the three planes through the cross; the restore writes them back
    // where they were taken, also after the cross moved, and forgets them.
    void saveVMRTraSagCor();
    void restoreVMRTraSagCor();
    // Removes the bias field fitted at white-matter voxels (label 240) from the
    // 16-bit volume (anatomy/document_bias_field.cpp); with visualize the field
    // becomes the secondary volume. Refusals leave both volumes as they were.
    void fitBiasFieldLegPolyWM16(int order, bool multiplicative, bool visualize);

    // ---- 16-bit volume files (document/v16_document.cpp) ----
    // A null buffer and -1 dimensions stand for V16Data and the document's own.
    // The 16-bit volume's file: the document's file name with ".v16".
    QString v16FileName() const;
    // Writes a modified 16-bit volume to v16FileName(); true when nothing was to write.
    [[nodiscard]] bool saveModifiedV16();
    bool writeV16(const QString& fileName, const std::uint16_t* data = nullptr, int dimX = -1, int dimY = -1,
                  int dimZ = -1);
    bool readV16(const QString& fileName);

    // ---- Volume rendering (views/slice/document_volume_render.cpp) ----
    // Renders the volume into renderImage and renderTables; the flag and the
    // two integers after intensityMax are not used.
    void renderVolume(int samplingDepth, int hitCount, int averageCount, int averageMode, int intensityMin,
                      int intensityMax, bool unusedFlag, int unused1, int unused2, float lightX, float lightY,
                      float lightZ, int gradientSize, int ambient, float weight, bool functionalData,
                      int functionalDepth);

    // ---- Diffusion (diffusion/document_diffusion.cpp) ----
    // Reads a GRB file into the gradient table of a DMR (asks when its count
    // differs from the volumes); the old table stays on failure.
    [[nodiscard]] bool readGRBIntoDMR(const QString& fileName);
    // Scales the table's directions to unit length; false without a table.
    bool normalizeGradients();
    // VDW directions into the anatomical frame (sets gradientToAnatomyMatrix); false unless ".vmr".
    bool adjustGradientDirectionsToVMRSpace(std::vector<GradientDirection>& gradients);
    // Fits a new tensor volume; the old one stays unless the fit succeeds.
    bool estimateDiffusionTensorsUsingOLS(bool useMaskFile, int intensityThreshold);
    // DDT (kind after the document type) or TVL; false (reported) when nothing was written.
    bool saveDiffusionTensors(const QString& fileName, bool tvl);
    // Replaces the tensor volume from a DDT file; the old one stays on failure.
    [[nodiscard]] bool loadDiffusionTensors(const QString& fileName);
    float getFA(float l1, float l2, float l3) const;
    // Maps of the tensor volume (diffusion/document_diffusion_maps.cpp): DMR
    // slice maps or the native-resolution store of a VMR; no change without tensors.
    void computeMeanDiffusivityMap();
    void computeFractionalAnisotropyMap();
    void computeDirectionColorMap(int mode, bool weightWithFA);
    // Tracks from the cross point (voiIndex < 0) or the voxels of a VOI and
    // hands the fibres to the linked 3D view, in seed order; the mask (may be
    // null) keeps the fibres that pass through it. Nothing without tensors,
    // a 3D view or valid parameters; no redraw (diffusion/document_fiber_tracking.cpp).
    void trackFibers(float stepSize, float inertia, float faThreshold, float projectionThreshold,
                     float angleThreshold, float seedRange, float seedDensity, int interpolation, int voiIndex,
                     const unsigned char* targetMask, int maskDimX, int maskDimY, int maskDimZ);
    // ---- end of diffusion ----

public slots:
    // Diffusion: GRB into a DMR, estimation with DDT save, DDT load.
    void slotLoadGradientDirectionTable();
    void slotEstimateTensorsDMR();
    void slotLoadTensors();
    void slotComputeMeanDiffusivityMap();
    void slotComputeFractionalAnisotropyMap();
    // ---- Orientation checks of anatomical volumes (document/orientation_document.cpp) ----
    void checkRadiologicalConvention();
    bool checkToSAG(bool scripted);
    bool checkToSAG() { return checkToSAG(false); }
    void checkVMRStandardsAfterCreation();

public:

signals:
    void documentChanged();
    void volumeMapsChanged();

private:
    // The raw clear and read of the stimulation protocol: the leave that the
    // question makes is their only caller.
    friend class ProtocolReplace;
    void deleteProtocol(bool forgetProtocolFile);
    // The protocol named by protocolFileName; failures go to the log (toLog) or a box.
    bool loadStimulationProtocol(bool toLog);
};
