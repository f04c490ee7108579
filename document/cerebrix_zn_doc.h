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
#include "maps/cluster_tables.h"
#include "maps/map_store.h"
#include "preprocessing/motion_correction_state.h"
#include "preprocessing/slice_data.h"
#include "protocols/protocol_state.h"
#include "spatial/corresponding_points.h"
#include "spatial/transformation_state.h"
#include "spatial/vtc_creation_box.h"
#include "views/slice/display_tables.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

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
                      public HRFParameters {
    Q_OBJECT

public:
    CerebrixZnDoc();
    ~CerebrixZnDoc() override;
    CerebrixZnDoc(const CerebrixZnDoc&) = delete;
    CerebrixZnDoc& operator=(const CerebrixZnDoc&) = delete;

    // Core operations.
    QObject* getCerebrixView() const { return View.data(); }
    bool isModified() const { return ModifiedFlag; }
    void setModifiedFlag(bool modified) { ModifiedFlag = modified; }
    void newDoc() {}
    void setTitle(const QString& title);
    int computeDefaultLayout(int nrOfSlices);
    void roundMatrixValuesToZeroAndOne();
    void setMatrixValuesToZeroAndOne();
    void setSmallPosValuesToZero();
    void detachVTC();
    void deleteProtocol(bool forgetProtocolFile);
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
                                         int interleave);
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

    // Rigid fit of the first nrOfPairs point pairs (-1: the corresponding-points count).
    bool alignSpecifiedPoints(int nrOfPairs = -1);
    void ICP(int iterations, float unused, bool logMatrix, bool logPoints);
    // ---- end of spatial transformations ----

    CorrespondingPointsTable CorrespondingPoints;   // pairs marked in the slice view
    // ---- Saving under the own or a new name (document/document_save.cpp) ----
    // False when the writer failed (it reported why); the document keeps its
    // names and its modified mark then.
    [[nodiscard]] bool save();
    [[nodiscard]] bool saveAs(const QString& newFileName, bool saveCopy);

    // ---- 16-bit volume files (document/v16_document.cpp) ----
    // A null buffer and -1 dimensions stand for V16Data and the document's own.
    bool writeV16(const QString& fileName, const std::uint16_t* data = nullptr, int dimX = -1, int dimY = -1,
                  int dimZ = -1);
    bool readV16(const QString& fileName);

public slots:
    // ---- Orientation checks of anatomical volumes (document/orientation_document.cpp) ----
    void checkRadiologicalConvention();
    bool checkToSAG(bool scripted);
    bool checkToSAG() { return checkToSAG(false); }
    void checkVMRStandardsAfterCreation();

public:

signals:
    void documentChanged();
    void volumeMapsChanged();

};
