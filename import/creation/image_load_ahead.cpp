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
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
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
           sameBits(a.InstanceNumberOutOfRange, b.InstanceNumberOutOfRange) &&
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

    // `headerStage`: the stage the header is read at, where not the document's own (-1).
    static Inputs of(const CerebrixZnDoc& doc, int headerStage = -1)
    {
        Inputs in{documentLoaderSettings(doc), doc.dicomHeader, documentScanGeometry(doc)};
        if (headerStage >= 0)
            in.settings.scanPosReadMode = headerStage;
        return in;
    }
    bool sameAs(const Inputs& o) const
    {
        return sameSettings(settings, o.settings) && sameHeader(header, o.header) && sameGeometry(geometry, o.geometry);
    }
};

// Larger files are loaded by the caller: the rooms stay small.
constexpr off_t kLargestFile = off_t(16) << 20;

// A wait within this is the hand-over's own (a take is then on time).
constexpr auto kHandOverWait = std::chrono::microseconds(100);

// How long either side keeps looking, awake, before it sleeps: the caller
// for a load the helper is at, the helper for the next load asked of it.
// A thread woken from sleep is often put on its waker's processor, and the
// two then take turns on one for milliseconds while the other processor
// stands idle; a series' next load is asked for (and done) well within this.
constexpr auto kAwakeWait = std::chrono::milliseconds(20);
constexpr auto kIdleHelperWait = std::chrono::milliseconds(2);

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
// processors the answer is measured over the time since the question
// before). A helper that then comes late ends as any other.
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

// Waits awake for `flag` (or `orFlag`) up to `wait`, without the lock; true
// when it was seen set.
bool brieflyAwait(const std::atomic<bool>& flag, std::chrono::nanoseconds wait,
                  const std::atomic<bool>* orFlag = nullptr)
{
    const auto until = std::chrono::steady_clock::now() + wait;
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

}  // namespace

// How many loads may be asked of the helper and not yet taken.
constexpr size_t kLoadsAhead = 2;

// One load asked of the helper: its file and inputs, what the path named
// before it, its result. Only the helper touches the result until `done`.
struct AheadLoad {
    QString path;
    int headerStage = -1;   // as Inputs::of
    Inputs inputs;
    std::chrono::steady_clock::time_point askedAt;
    bool begun = false;     // under the mutex: the file is being read
    bool parsing = false;   // under the mutex: its inputs are used, they stay as they are
    // Set under the mutex; read without it only to wait awake.
    std::atomic<bool> inputsKnown = true;   // false: the file only read until refresh() gives them
    std::atomic<bool> cancelled = false;    // dropped before its inputs were given
    std::atomic<bool> done = false;
    Identity before;
    bool ok = false;
    bool roomFresh = false;   // the load filled a room the helper had not filled before
    dcmhdr header;
    ScanGeometry geometry;
    LoadedImage image;
    int detected = 0;
};

struct ImageLoadAhead::State {
    LoadAheadStart when = LoadAheadStart::WhereAProcessorIsFree;
    std::mutex mutex;
    std::condition_variable wake;   // the helper: a load to do, or the end
    std::condition_variable done;   // the caller: a load is done
    std::thread thread;
    // Set under the mutex; read without it only to wait awake.
    std::atomic<bool> posted = false;   // a load asked for and not yet begun
    std::atomic<bool> quit = false;
    // The loads asked for, oldest first (at most kLoadsAhead); the helper
    // works through them in turn.
    std::deque<std::unique_ptr<AheadLoad>> loads;
    bool declined = false;  // the caller's own: no thread for this run (until finish)
    // The caller's own: whether its own load since the last take filled a
    // room it had not filled before, the loads taken in this run and their score.
    bool ownRoomFresh = false;
    int takes = 0;
    int lateScore = 0;
    // Rooms the helper's loads fill (under the mutex); the one given back
    // last is filled first.
    std::vector<std::vector<std::uint16_t>> rooms;

    AheadLoad* nextToBegin()
    {
        for (auto& l : loads)
            if (!l->begun)
                return l.get();
        return nullptr;
    }
    void noteState() { posted = nextToBegin() != nullptr; }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (!posted && !quit) {
                lock.unlock();
                brieflyAwait(posted, kIdleHelperWait, &quit);
                lock.lock();
            }
            wake.wait(lock, [&] { return nextToBegin() != nullptr || quit; });
            if (quit)
                return;
            AheadLoad& l = *nextToBegin();
            l.begun = true;
            noteState();
            std::vector<std::uint16_t> room;
            if (!rooms.empty()) {
                room.swap(rooms.back());
                rooms.pop_back();
            }
            lock.unlock();
            // Only this thread touches the load's result until `done`. The
            // file is read first: that needs none of its inputs, which may
            // come later (the header they hold is still being read).
            const std::uint16_t* roomBefore = room.data();
            DicomFileInPlace read;
            try {
                l.ok = !l.cancelled && identityNow(l.path, l.before) && l.before.size <= kLargestFile &&
                       readDicomFileInPlace(l.path, room, read);
            } catch (...) {
                l.ok = false;   // the caller loads it itself
            }
            lock.lock();
            if (l.ok && !l.inputsKnown && !l.cancelled) {
                lock.unlock();
                brieflyAwait(l.inputsKnown, kIdleHelperWait, &l.cancelled);
                lock.lock();
                wake.wait(lock, [&] { return l.inputsKnown || l.cancelled || quit; });
            }
            l.ok = l.ok && l.inputsKnown && !l.cancelled;
            l.parsing = true;
            lock.unlock();
            if (l.ok) {
                try {
                    l.header = l.inputs.header;
                    l.geometry = l.inputs.geometry;
                    l.detected = 0;
                    l.ok = parseDicomFileInPlace(read, l.path, l.inputs.settings, l.header, l.geometry, l.image,
                                                 &l.detected, room);
                } catch (...) {
                    l.ok = false;
                }
            }
            l.roomFresh = !l.ok || l.image.pixels.data() != roomBefore;
            lock.lock();
            if (room.capacity() > 0)
                rooms.push_back(std::move(room));
            l.done = true;
            noteState();
            done.notify_one();
        }
    }

    // The caller waits for a load asked for (only the caller drops loads:
    // `l` stays while it waits).
    // A load still waiting for its inputs is cancelled: none come.
    void waitFor(AheadLoad& l, std::unique_lock<std::mutex>& lock)
    {
        if (!l.inputsKnown && !l.parsing) {
            l.cancelled = true;
            wake.notify_all();
        }
        if (!l.done) {
            lock.unlock();
            brieflyAwait(l.done, kAwakeWait);
            lock.lock();
        }
        done.wait(lock, [&] { return l.done.load(); });
    }
    // The caller waits for the oldest load asked for, if any, and drops it.
    void dropOldest(std::unique_lock<std::mutex>& lock)
    {
        if (loads.empty())
            return;
        waitFor(*loads.front(), lock);
        giveBackRoom(*loads.front());
        loads.pop_front();
        noteState();
    }
    void dropAll(std::unique_lock<std::mutex>& lock)
    {
        while (!loads.empty())
            dropOldest(lock);
    }
    void giveBackRoom(AheadLoad& l)
    {
        if (l.image.pixels.capacity() > 0 && rooms.size() < kLoadsAhead + 2)
            rooms.push_back(std::move(l.image.pixels));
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

bool ImageLoadAhead::ensureHelper(std::unique_lock<std::mutex>& lock)
{
    if (m->thread.joinable() && m->when == LoadAheadStart::WhereAProcessorIsFree && m->lateScore >= kLateScoreToStop) {
        // The processors are taken by others after all: the caller keeps
        // waiting for the helper.
        g_runsWithoutHelper.store(kRunsWithoutHelper, std::memory_order_relaxed);
        g_answeredAt.store(0, std::memory_order_relaxed);
        lock.unlock();
        finish();
        lock.lock();
        m->declined = true;
        return false;
    }
    if (m->thread.joinable())
        return true;
    // With one processor, or none standing idle, the helper would only
    // take turns with the caller. Asked once a run, unless a run just
    // before showed it: the question costs a read of the system's counts.
    if (m->declined)
        return false;
    m->declined = true;
    if (platform::usableProcessorCount() < 2 ||
        (m->when == LoadAheadStart::WhereAProcessorIsFree && (!processorFreeForHelper() || runWithoutHelper())))
        return false;
    try {
        m->thread = std::thread([s = m.get()] { s->run(); });
    } catch (const std::system_error&) {
        return false;   // no thread: every image is loaded by the caller
    }
    m->declined = false;
    return true;
}

void ImageLoadAhead::post(std::unique_lock<std::mutex>& lock, const CerebrixZnDoc& doc, const QString& path,
                          int headerStage, AheadInputs inputs)
{
    auto l = std::make_unique<AheadLoad>();
    l->path = path;
    l->headerStage = headerStage;
    l->inputs = Inputs::of(doc, headerStage);
    l->inputsKnown = inputs == AheadInputs::Now;
    l->askedAt = std::chrono::steady_clock::now();
    m->loads.push_back(std::move(l));
    m->noteState();
    lock.unlock();
    m->wake.notify_one();
}

void ImageLoadAhead::start(const CerebrixZnDoc& doc, const QString& path)
{
    std::unique_lock lock(m->mutex);
    m->dropAll(lock);
    if (ensureHelper(lock))
        post(lock, doc, path, -1, AheadInputs::Now);
}

void ImageLoadAhead::prepare()
{
    std::unique_lock lock(m->mutex);
    (void)ensureHelper(lock);
}

bool ImageLoadAhead::queue(const CerebrixZnDoc& doc, const QString& path, int headerStage, AheadInputs inputs)
{
    std::unique_lock lock(m->mutex);
    if (m->loads.size() >= kLoadsAhead || !ensureHelper(lock))
        return false;
    post(lock, doc, path, headerStage, inputs);
    return true;
}

int ImageLoadAhead::pending() const
{
    std::lock_guard lock(m->mutex);
    return int(m->loads.size());
}

bool ImageLoadAhead::takeInto(CerebrixZnDoc& doc, const QString& path, std::vector<std::uint16_t>& former)
{
    std::unique_lock lock(m->mutex);
    if (m->loads.empty())
        return false;
    // A load taken late: the caller came for it after loading one of its own
    // (and whatever it did since), then waited more than half that long.
    // Loads that filled fresh rooms (their pages faulted in) are not judged,
    // nor is the first (the thread started meanwhile).
    const auto arrived = std::chrono::steady_clock::now();
    m->waitFor(*m->loads.front(), lock);
    const auto waited = std::chrono::steady_clock::now() - arrived;
    std::unique_ptr<AheadLoad> l = std::move(m->loads.front());
    m->loads.pop_front();
    m->noteState();
    if (l->cancelled) {
        m->giveBackRoom(*l);
        return false;
    }
    // A wait within the hand-over's own look is the hand-over's: a helper
    // whose processor others took waits for a time slice, milliseconds.
    if (++m->takes > 1 && !l->roomFresh && !m->ownRoomFresh)
        m->lateScore = nextLateScore(m->lateScore, arrived - l->askedAt,
                                     waited < kHandOverWait ? std::chrono::steady_clock::duration::zero() : waited);
    m->ownRoomFresh = false;
    Identity now;
    if (!l->ok || l->path != path || !l->inputs.sameAs(Inputs::of(doc)) || !identityNow(path, now) ||
        !sameFile(now, l->before)) {
        m->giveBackRoom(*l);
        return false;
    }
    storeDicomLoad(doc, l->header, l->geometry, l->image, l->detected);
    former.swap(l->image.pixels);
    m->giveBackRoom(*l);   // the room `former` held
    return true;
}

void ImageLoadAhead::dropOldest()
{
    std::unique_lock lock(m->mutex);
    m->dropOldest(lock);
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
    if (!m->thread.joinable())
        return;
    // Best the rooms it filled, whose bytes are still near it; the oldest
    // spare comes back for the caller's next load.
    if (pixels.capacity() > 0)
        m->rooms.push_back(std::move(pixels));
    pixels = {};
    if (m->rooms.size() > 1) {
        pixels.swap(m->rooms.front());
        m->rooms.erase(m->rooms.begin());
    }
}

void ImageLoadAhead::refresh(const CerebrixZnDoc& doc)
{
    std::unique_lock lock(m->mutex);
    bool given = false;
    for (auto& l : m->loads) {
        if (l->parsing || l->cancelled)
            continue;
        l->inputs = Inputs::of(doc, l->headerStage);
        given = given || !l->inputsKnown;
        l->inputsKnown = true;
    }
    lock.unlock();
    if (given)
        m->wake.notify_all();
}

void ImageLoadAhead::wait()
{
    std::unique_lock lock(m->mutex);
    // In turn: one still waiting for its values is dropped, not waited on
    // (the helper, held up by it, would never reach those after it). Only
    // this thread changes the list.
    for (auto& l : m->loads)
        m->waitFor(*l, lock);
}

void ImageLoadAhead::finish()
{
    std::unique_lock lock(m->mutex);
    m->dropAll(lock);
    // A helper asked for where a processor was free, that ends the run with
    // its loads taken on time, kept up.
    if (m->thread.joinable() && m->when == LoadAheadStart::WhereAProcessorIsFree && m->takes > 1 &&
        m->lateScore == 0)
        noteAnswer(true);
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
