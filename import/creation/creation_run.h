#pragma once
// What one project creation works with besides the document's settings: the
// ordered source files, the user format read from its ".uff" file, the start
// values worked out once, the progress dialog and the image loader. Builders
// record every file they write so that a failed or cancelled run can take
// them away again.
//
//   CreationRun run;
//   run.loader = &documentLoader;            // tests: a fake that fills ImportBuffer
//   if (!discoverSourceFiles(settings, run)) return false;

#include "import/loaders/foreign_pixel_type.h"
#include "import/loaders/pixel_scale.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class CerebrixZnDoc;
class ProgressDialogHandle;

// Layout of a raw format the user described in a ".uff" file.
struct UserFormatValues {
    int fileVersion = 1;
    int uffFileHeaderBytes = 0;
    int uffDataType = UffPixelType::UInt8;
    bool uffIsDicom = false;
    bool uffBigEndian = false;
    int uffMultiImage = 0;      // 0: one image per file
    int uffImageHeaderBytes = 0;
    int uffImageOrder = 0;      // 1 to 4
    bool uffInterleaved = false;
};

// One image read: which loader and its arguments.
struct ImageLoad {
    enum class Kind { Dicom, Ima, Foreign, MosaicDicom, MosaicIma, MosaicDicomMemory };
    Kind kind = Kind::Dicom;
    QString file;
    int frameIndex = -1;        // DICOM
    // The stage the run reads the image's header at (the document's
    // scanPosReadMode): 0 none, 1 the first slice's, 2 the last slice's.
    int headerStage = 0;
    int rows = 0, columns = 0;  // Foreign
    int fileHeaderBytes = 0;
    int imageHeaderBytes = 0;
    int dataType = ForeignPixelType::Int16;
    bool bigEndian = false;
    int imageIndex = 0;
    int interleave = 0;
    std::optional<ForeignVolumeTurn> volumeTurn;   // Foreign: image imageIndex of the turned volume
    // Mosaic tiles.
    int tileRows = 0, tileColumns = 0;
    int mosaicColumns = 0;      // IMA: width of the whole image
    int volumesPerSide = 1;
    int volumeInImage = 0;
    int tileIndex = 0;
    int memoryIndex = -1;       // preloaded file (MosaicDicomMemory)
    const std::vector<QByteArray>* preloaded = nullptr;
    // The image's own scale where the series' table gives it (PAR/REC);
    // DICOM images carry theirs in their header.
    bool hasOwnScale = false;
    double rescaleSlope = 1.0, rescaleIntercept = 0.0;

    bool operator==(const ImageLoad&) const = default;
};

// The rescale values at the start of a DICOM file (its first 64 KiB, or the
// whole of a smaller file) as readDicomRescale reads them in the byte order
// and value representation named, kept by a pass over the series' headers
// so that the series' scale is planned without reading the file again.
struct DicomHeadRescale {
    qint32 dataByteOrder = 0;
    bool explicitVR = false;
    bool read = false;   // false: the start gives none
    float intercept = 0.0f, slope = 1.0f;
    // The whole file where its start was all of it (a small image): its load
    // parses these bytes instead of reading the file again. Empty otherwise.
    QByteArray file;
};
using DicomHeadRescales = QHash<QString, DicomHeadRescale>;   // by file path

// Reads one image into the document's ImportBuffer, ResolutionX/Y, statistics
// and (on position stages 1 and 2) scan geometry; reports its own failure.
// A series tells it, before each load, the image the load after that one
// will ask for: it may load that one meanwhile.
//
//   loader.expectNext(images[k + 1].load);   // when there is one
//   if (!loader.load(doc, images[k].load)) fail();
//   ...
//   loader.endRun();                          // every run, however it ends
class CreationImageLoader {
public:
    virtual ~CreationImageLoader() = default;
    [[nodiscard]] virtual bool load(CerebrixZnDoc& doc, const ImageLoad& image) = 0;
    // The image the load after the next one asks for (a hint, used by the next load only).
    virtual void expectNext(const ImageLoad& next) { (void)next; }
    // Before the first load: every image the run loads, in the order it
    // loads them (a hint for the run; planSeriesScale gives it too). While
    // the run asks for them in that order, images further on may be loaded
    // meanwhile (each at its headerStage, which the run then sets as the
    // document's scanPosReadMode); loads before the first are off the
    // series, a load out of its order after that ends the hint.
    virtual void expectSeries(const std::vector<ImageLoad>& images) { (void)images; }
    // Before the first load: every image of the run, so that each is put on
    // the series' one scale (seriesPixelScale); false with the message when
    // no scale holds them all. `known`: what the run read of files' starts.
    [[nodiscard]] virtual bool planSeriesScale(const std::vector<ImageLoad>& images, const DicomHeadRescales& known,
                                               QString& why)
    {
        (void)images;
        (void)known;
        (void)why;
        return true;
    }
    [[nodiscard]] bool planSeriesScale(const std::vector<ImageLoad>& images, QString& why)
    {
        return planSeriesScale(images, DicomHeadRescales(), why);
    }
    // Waits for anything still loaded ahead and lets it go.
    virtual void endRun() {}
};

class ImageLoadAhead;

// The document's own scanner loaders. In a series of DICOM images of
// 256 x 256 pixels and more, the image expected next is loaded on a helper
// thread (where a processor is free for it when the run asks first; else
// every image is loaded as the document alone loads it) while the current
// one is loaded here, and taken when it was loaded
// from what the document holds when it is asked for and its file is still
// the file loaded; else it is loaded here, as without the hint (so every
// result and message is the same).
class DocumentImageLoader final : public CreationImageLoader {
public:
    DocumentImageLoader();
    ~DocumentImageLoader() override;
    DocumentImageLoader(const DocumentImageLoader&) = delete;
    DocumentImageLoader& operator=(const DocumentImageLoader&) = delete;

    [[nodiscard]] bool load(CerebrixZnDoc& doc, const ImageLoad& image) override;
    void expectNext(const ImageLoad& next) override;
    void endRun() override;
    // Reads the scale of each DICOM image, DICOM mosaic and PAR/REC image
    // (from `known` where it holds the file's start in the series' order).
    using CreationImageLoader::planSeriesScale;
    [[nodiscard]] bool planSeriesScale(const std::vector<ImageLoad>& images, const DicomHeadRescales& known,
                                       QString& why) override;
    void expectSeries(const std::vector<ImageLoad>& images) override;
    // The scale every DICOM, DICOM mosaic or PAR/REC image of the run is put
    // on: the planned one, else the first image's; null before either.
    const PixelScale* seriesScale() const { return m_hasScale ? &m_scale : nullptr; }
    // A run that read its first image itself gives its scale here.
    void setSeriesScale(const PixelScale& scale)
    {
        m_scale = scale;
        m_hasScale = true;
    }

private:
    [[nodiscard]] bool loadAsStored(CerebrixZnDoc& doc, const ImageLoad& image);
    [[nodiscard]] bool putOnSeriesScale(CerebrixZnDoc& doc, const ImageLoad& image);
    // The image's place in the expected series (advancing it), -1 off it.
    int seriesPosition(const ImageLoad& image);
    // The load the helper did of the series' image at `at`, when it holds.
    [[nodiscard]] bool takeLoadedAhead(CerebrixZnDoc& doc, const ImageLoad& image, int at);
    // Asks the helper for the series' images after `at` that are its turn
    // (`taken`: the image at `at` came from the helper).
    void loadAheadOf(CerebrixZnDoc& doc, int at, bool taken);
    void dropLoadsAhead();

    PixelScale m_scale;
    bool m_hasScale = false;
    DicomHeadRescales m_known;   // what the run read of its files (planSeriesScale)
    ImageLoad m_next;
    bool m_hasNext = false;
    std::unique_ptr<ImageLoadAhead> m_ahead;
    std::vector<std::uint16_t> m_room;   // the pixels of this thread's next load
    // The expected series: each image's DICOM file (empty for other kinds)
    // and header stage, whether its first file is large enough for loads
    // ahead, the place of the next load, the places asked of the helper
    // (oldest first), the last place looked at for it and which places are
    // its (even or odd; -1 before the first).
    QStringList m_series;
    std::vector<int> m_seriesStage;
    bool m_seriesLarge = false;
    int m_seriesAt = 0;
    std::deque<int> m_aheadAt;
    int m_aheadLookedAt = -1;
    int m_aheadParity = -1;
};

struct CreationRun {
    bool showProgress = false;
    ProgressDialogHandle* progress = nullptr;   // may be null
    CreationImageLoader* loader = nullptr;

    int firstSliceNumber = 0;    // createFirstFileNumber
    int firstVolumeNumber = 0;   // createFirstVolumeNumber + skipped volumes
    int volumeEnd = 0;           // volumes of the whole series (T)
    int namingScheme = 4;        // g_CreateNamingScheme of the run
    int threads = 1;             // worker threads of the run (NrOfWorkerThreads when it began)

    bool isUserFormat = false;
    UserFormatValues uff;
    QStringList sourceFileList;  // reading order; bare names (GE_I in folders: full paths)
    int firstFileIndex = -1;
    QString listFolder;          // folder the bare names of sourceFileList lie in

    // PAR/REC: REC image of slice s of volume v at philipsRecIndex[v x philipsRecSlices + s];
    // empty when no PAR image table was read.
    std::vector<int> philipsRecIndex;
    int philipsRecSlices = 0;
    // The rescale slope and intercept of those images, in the same places.
    std::vector<float> philipsRecSlope, philipsRecIntercept;

    // The rescale values the ordering of a DICOM stack read from each file's start.
    DicomHeadRescales dicomHeadRescales;

    // ANALYZE volumes the export turned into ANALYZE's own axes: each image
    // cut from its volume turned back (the one-file-per-volume series).
    std::optional<ForeignVolumeTurn> analyzeTurn;

    // The first volume's slice images were made from the sources in memory
    // while the slice data were written.
    bool firstVolumeImagesMade = false;

    QStringList createdFiles;    // written by this run; removed when it fails
    QStringList readSources;     // source files read, first read first; deleted after success when asked
    QSet<QString> readSourceSet;

    // Records a source file read (once).
    void noteSource(const QString& file)
    {
        if (!readSourceSet.contains(file)) {
            readSourceSet.insert(file);
            readSources.append(file);
        }
    }

    // Sets the progress value and lets events run (when the run shows its
    // progress); false when the user cancelled or the stop flag is set
    // (Stop Running Script, an end signal), shown or not.
    [[nodiscard]] bool progressStep(int value) const;
    // Full path of a source name (bare names lie in listFolder).
    QString sourcePath(const QString& name) const;
};

// Ends a failed run: the message (when any) in a warning box, progress at 100.
// Always false.
bool failCreationRun(const CreationRun& run, const QString& message);

// Progress value of unit index (from 0) of count: (int)((index + 1) / count x 99).
int creationProgressValue(int index, int count);
