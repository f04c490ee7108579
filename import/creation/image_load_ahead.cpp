#include "import/creation/image_load_ahead.h"

#include "document/cerebrix_zn_doc.h"
#include "import/headers/dicom_header.h"
#include "import/loaders/scanner_loaders.h"
#include "platform/platform.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <sched.h>
#include <sys/stat.h>

namespace {

// What tells a file's contents as they were read from those of a file put
// in its place or written since.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
};

Identity identityOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sameFile(const Identity& a, const Identity& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && sameTime(a.modified, b.modified) &&
           sameTime(a.changed, b.changed);
}

// The file a path names now; false when it names no regular file.
bool identityNow(const QString& path, Identity& id)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    id = identityOf(st);
    return true;
}

// Values equal bit for bit: equal inputs give a load the same result.
template <typename T>
bool sameBits(const T& a, const T& b)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every field, so the bytes between them play no part. The sizes stop the
// build when a field is added and not compared here.
bool sameHeader(const dcmhdr& a, const dcmhdr& b)
{
    static_assert(sizeof(dcmhdr) == 924, "compare the new field of dcmhdr");
    return sameBits(a.ByteOrder, b.ByteOrder) && sameBits(a.DataByteOrder, b.DataByteOrder) &&
           sameBits(a.ExplicitVR, b.ExplicitVR) && sameBits(a.Columns, b.Columns) && sameBits(a.Rows, b.Rows) &&
           sameBits(a.ColumnSpacing, b.ColumnSpacing) && sameBits(a.RowSpacing, b.RowSpacing) &&
           sameBits(a.SliceThickness, b.SliceThickness) && sameBits(a.SpacingBetweenSlices, b.SpacingBetweenSlices) &&
           sameBits(a.HasSpacingBetweenSlices, b.HasSpacingBetweenSlices) &&
           sameBits(a.CheckedSliceSpacing, b.CheckedSliceSpacing) && sameBits(a.BitsAllocated, b.BitsAllocated) &&
           sameBits(a.RepetitionTime, b.RepetitionTime) && sameBits(a.ImageType, b.ImageType) &&
           sameBits(a.Modality, b.Modality) && sameBits(a.Manufacturer, b.Manufacturer) &&
           sameBits(a.ManufacturersModelName, b.ManufacturersModelName) &&
           sameBits(a.InstitutionName, b.InstitutionName) && sameBits(a.StudyDescription, b.StudyDescription) &&
           sameBits(a.SeriesDescription, b.SeriesDescription) && sameBits(a.PatientsName, b.PatientsName) &&
           sameBits(a.PatientPosition, b.PatientPosition) && sameBits(a.ImagePositionPatient, b.ImagePositionPatient) &&
           sameBits(a.ImageOrientationPatient, b.ImageOrientationPatient) &&
           sameBits(a.NrOfTemporalPositions, b.NrOfTemporalPositions) &&
           sameBits(a.MagneticFieldStrength, b.MagneticFieldStrength) && sameBits(a.SeriesNumber, b.SeriesNumber) &&
           sameBits(a.AcquisitionNumber, b.AcquisitionNumber) && sameBits(a.InstanceNumber, b.InstanceNumber) &&
           sameBits(a.SliceAcquisitionOrder, b.SliceAcquisitionOrder) && sameBits(a.TR, b.TR) && sameBits(a.TE, b.TE) &&
           sameBits(a.RescaleIntercept, b.RescaleIntercept) && sameBits(a.RescaleSlope, b.RescaleSlope) &&
           sameBits(a.BitsStored, b.BitsStored) && sameBits(a.HighBit, b.HighBit) &&
           sameBits(a.PixelRepresentation, b.PixelRepresentation) &&
           sameBits(a.SeriesInstanceUID, b.SeriesInstanceUID);
}

bool sameGeometry(const ScanGeometry& a, const ScanGeometry& b)
{
    static_assert(sizeof(ScanGeometry) == 192, "compare the new field of ScanGeometry");
    return sameBits(a.params, b.params) && sameBits(a.FoVRows, b.FoVRows) && sameBits(a.FoVCols, b.FoVCols) &&
           sameBits(a.InplaneResolutionX, b.InplaneResolutionX) &&
           sameBits(a.InplaneResolutionY, b.InplaneResolutionY) && sameBits(a.SliceThickness, b.SliceThickness) &&
           sameBits(a.SliceGap, b.SliceGap) && sameBits(a.scanPosInfoRead, b.scanPosInfoRead) &&
           sameBits(a.geFirstSliceRASLetter, b.geFirstSliceRASLetter) && sameBits(a.ResolutionX, b.ResolutionX) &&
           sameBits(a.ResolutionY, b.ResolutionY) && sameBits(a.TR, b.TR) &&
           sameBits(a.InterSliceTime, b.InterSliceTime) && sameBits(a.TE, b.TE) &&
           sameBits(a.SliceAcquisitionOrder, b.SliceAcquisitionOrder) &&
           sameBits(a.SliceAcquisitionOrderVerified, b.SliceAcquisitionOrderVerified);
}

bool sameSettings(const LoaderSettings& a, const LoaderSettings& b)
{
    static_assert(sizeof(LoaderSettings) == 56, "compare the new field of LoaderSettings");
    return a.scanPosReadMode == b.scanPosReadMode && a.createDicomLayout == b.createDicomLayout &&
           a.createSourceFormat == b.createSourceFormat && a.createInvertAnalyze == b.createInvertAnalyze &&
           a.createNrOfSlices == b.createNrOfSlices && a.setHighBitToZero == b.setHighBitToZero &&
           a.machineEndian == b.machineEndian && a.rawDataEndian == b.rawDataEndian &&
           a.autoThreshold == b.autoThreshold && a.blackThreshold == b.blackThreshold;
}

// What a DICOM load of the document starts from.
struct Inputs {
    LoaderSettings settings;
    dcmhdr header;
    ScanGeometry geometry;

    static Inputs of(const CerebrixZnDoc& doc)
    {
        return {documentLoaderSettings(doc), doc.dicomHeader, documentScanGeometry(doc)};
    }
    bool sameAs(const Inputs& o) const
    {
        return sameSettings(settings, o.settings) && sameHeader(header, o.header) && sameGeometry(geometry, o.geometry);
    }
};

// Larger files are loaded by the caller: the rooms stay small.
constexpr off_t kLargestFile = off_t(16) << 20;

// How long either side of a hand-over keeps looking before it sleeps: a
// sleeping processor can take longer to wake than a small image takes to
// load, while the next load of a series is usually asked for (and done)
// within this time.
constexpr auto kHandOverWait = std::chrono::microseconds(100);

// After a run's helper came late, this many runs start none.
constexpr int kRunsWithoutHelper = 8;

// Runs still to go without a helper after one whose helper came late.
std::atomic<int> g_runsWithoutHelper{0};

// True, counting it, when this run is one of those.
bool runWithoutHelper()
{
    int left = g_runsWithoutHelper.load(std::memory_order_relaxed);
    while (left > 0 && !g_runsWithoutHelper.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
    }
    return left > 0;
}

// Whether a processor stands idle for a helper holds for the runs that
// follow the question this closely, and so does a run's helper that kept
// up with it: they take that answer (where the process may use only some
// processors the question reads the state of every thread of the machine,
// which takes longer than a small series takes to load). A helper that then
// comes late ends as any other.
constexpr auto kAnswerHoldsFor = std::chrono::milliseconds(500);

// When the answer was last given or shown (steady clock, 0: none yet), and what it was.
std::atomic<std::chrono::steady_clock::rep> g_answeredAt{0};
std::atomic<bool> g_answerFree{false};

void noteAnswer(bool free)
{
    g_answerFree.store(free, std::memory_order_relaxed);
    g_answeredAt.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

bool processorFreeForHelper()
{
    const auto at = g_answeredAt.load(std::memory_order_relaxed);
    const auto since = std::chrono::steady_clock::now() -
                       std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(at));
    if (at != 0 && since >= std::chrono::steady_clock::duration::zero() && since < kAnswerHoldsFor)
        return g_answerFree.load(std::memory_order_relaxed);
    const bool free = platform::processorIsFree();
    noteAnswer(free);
    return free;
}

// Waits a short while for `flag` without the lock; true when it was seen set.
bool brieflyAwait(const std::atomic<bool>& flag, const std::atomic<bool>* orFlag = nullptr)
{
    const auto until = std::chrono::steady_clock::now() + kHandOverWait;
    for (int k = 0;; ++k) {
        if (flag.load(std::memory_order_acquire) || (orFlag && orFlag->load(std::memory_order_acquire)))
            return true;
        if ((k & 63) == 63 && std::chrono::steady_clock::now() >= until)
            return false;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

// Processors this thread may run on.
int usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return CPU_COUNT(&set);
}

}  // namespace

struct ImageLoadAhead::State {
    LoadAheadStart when = LoadAheadStart::WhereAProcessorIsFree;
    std::mutex mutex;
    std::condition_variable wake;   // the helper: a load to do, or the end
    std::condition_variable done;   // the caller: the load is done
    std::thread thread;
    // Set and cleared under the mutex; read without it only to wait briefly.
    std::atomic<bool> posted = false;   // a load asked for, not yet begun
    std::atomic<bool> ready = false;    // the load asked for last is done
    std::atomic<bool> quit = false;
    bool pending = false;   // the caller's own: a load asked for and not yet taken
    bool declined = false;  // the caller's own: no thread for this run (until finish)
    // The caller's own: when the pending load was asked for, whether its own
    // load after that filled a room it had not filled before, the loads
    // taken in this run and their score.
    std::chrono::steady_clock::time_point postedAt;
    bool ownRoomFresh = false;
    int takes = 0;
    int lateScore = 0;
    bool roomFresh = false;   // the load filled a room the helper had not filled before
    // The load: its file and inputs, what the path named before it, its result.
    QString path;
    Inputs inputs;
    Identity before;
    bool ok = false;
    dcmhdr header;
    ScanGeometry geometry;
    LoadedImage image;
    int detected = 0;
    std::vector<std::uint16_t> room;    // the pixels of the next load go here
    std::vector<std::uint16_t> spare;   // given back for a later load (under mutex)

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (!posted && !quit) {
                lock.unlock();
                brieflyAwait(posted, &quit);
                lock.lock();
            }
            wake.wait(lock, [&] { return posted || quit; });
            if (quit)
                return;
            posted = false;
            if (room.capacity() < spare.capacity())
                room.swap(spare);
            lock.unlock();
            // Only this thread touches the load's fields until `ready`.
            ok = false;
            const std::uint16_t* roomBefore = room.data();
            try {
                header = inputs.header;
                geometry = inputs.geometry;
                detected = 0;
                ok = identityNow(path, before) && before.size <= kLargestFile &&
                     loadDicomImageInPlace(path, inputs.settings, header, geometry, image, &detected, room);
            } catch (...) {
                ok = false;   // the caller loads it itself
            }
            roomFresh = !ok || image.pixels.data() != roomBefore;
            lock.lock();
            ready = true;
            done.notify_one();
        }
    }

    // The caller waits for the load it asked for.
    void waitForLoad(std::unique_lock<std::mutex>& lock)
    {
        if (!pending)
            return;
        if (!ready) {
            lock.unlock();
            brieflyAwait(ready);
            lock.lock();
        }
        done.wait(lock, [&] { return ready.load(); });
    }
};

int nextLateScore(int score, std::chrono::nanoseconds sinceAsked, std::chrono::nanoseconds waited)
{
    return waited > sinceAsked / 2 ? score + 1 : std::max(0, score - 1);
}

ImageLoadAhead::ImageLoadAhead(LoadAheadStart when) : m(std::make_unique<State>())
{
    m->when = when;
}

ImageLoadAhead::~ImageLoadAhead()
{
    finish();
}   // the rooms with it

void ImageLoadAhead::start(const CerebrixZnDoc& doc, const QString& path)
{
    std::unique_lock lock(m->mutex);
    m->waitForLoad(lock);
    m->pending = false;
    if (m->thread.joinable() && m->when == LoadAheadStart::WhereAProcessorIsFree && m->lateScore >= kLateScoreToStop) {
        // The processors are taken by others after all: the caller keeps
        // waiting for the helper.
        g_runsWithoutHelper.store(kRunsWithoutHelper, std::memory_order_relaxed);
        g_answeredAt.store(0, std::memory_order_relaxed);
        lock.unlock();
        finish();
        lock.lock();
        m->declined = true;
        return;
    }
    if (!m->thread.joinable()) {
        // With one processor, or none standing idle, the helper would only
        // take turns with the caller. Asked once a run, unless a run just
        // before showed it: the question costs a read of the system's counts.
        if (m->declined)
            return;
        m->declined = true;
        if (usableProcessors() < 2 ||
            (m->when == LoadAheadStart::WhereAProcessorIsFree &&
             (!processorFreeForHelper() || runWithoutHelper())))
            return;
        try {
            m->thread = std::thread([s = m.get()] { s->run(); });
        } catch (const std::system_error&) {
            return;   // no thread: every image is loaded by the caller
        }
        m->declined = false;
    }
    m->path = path;
    m->inputs = Inputs::of(doc);
    m->ready = false;
    m->posted = true;
    m->pending = true;
    m->postedAt = std::chrono::steady_clock::now();
    lock.unlock();
    m->wake.notify_one();
}

bool ImageLoadAhead::takeInto(CerebrixZnDoc& doc, const QString& path, std::vector<std::uint16_t>& former)
{
    std::unique_lock lock(m->mutex);
    if (!m->pending)
        return false;
    // A load taken late: the caller came for it after loading one of its own
    // (and whatever it did since), then waited more than half that long.
    // Loads that filled fresh rooms (their pages faulted in) are not judged,
    // nor is the first (the thread started meanwhile).
    const auto arrived = std::chrono::steady_clock::now();
    m->waitForLoad(lock);
    const auto waited = std::chrono::steady_clock::now() - arrived;
    // A wait within the hand-over's own look is the hand-over's: a helper
    // whose processor others took waits for a time slice, milliseconds.
    if (++m->takes > 1 && !m->roomFresh && !m->ownRoomFresh)
        m->lateScore = nextLateScore(m->lateScore, arrived - m->postedAt,
                                     waited < kHandOverWait ? std::chrono::steady_clock::duration::zero() : waited);
    m->ownRoomFresh = false;
    m->pending = false;
    Identity now;
    if (!m->ok || m->path != path || !m->inputs.sameAs(Inputs::of(doc)) || !identityNow(path, now) ||
        !sameFile(now, m->before))
        return false;
    storeDicomLoad(doc, m->header, m->geometry, m->image, m->detected);
    former.swap(m->image.pixels);
    return true;
}

bool ImageLoadAhead::loadsAhead() const
{
    std::lock_guard lock(m->mutex);
    return m->thread.joinable();
}

void ImageLoadAhead::tradeRoom(std::vector<std::uint16_t>& pixels, bool ownRoomFresh)
{
    std::lock_guard lock(m->mutex);
    m->ownRoomFresh = m->ownRoomFresh || ownRoomFresh;
    if (m->thread.joinable())
        m->spare.swap(pixels);
}

void ImageLoadAhead::wait()
{
    std::unique_lock lock(m->mutex);
    m->waitForLoad(lock);
}

void ImageLoadAhead::finish()
{
    std::unique_lock lock(m->mutex);
    m->waitForLoad(lock);
    // A helper asked for where a processor was free, that ends the run with
    // its loads taken on time, kept up.
    if (m->thread.joinable() && m->when == LoadAheadStart::WhereAProcessorIsFree && m->takes > 1 &&
        m->lateScore == 0)
        noteAnswer(true);
    m->pending = false;
    m->declined = false;
    m->takes = 0;
    m->lateScore = 0;
    m->ownRoomFresh = false;
    if (!m->thread.joinable())
        return;
    m->quit = true;
    lock.unlock();
    m->wake.notify_one();
    m->thread.join();
    lock.lock();
    m->thread = std::thread();
    m->quit = false;
}
