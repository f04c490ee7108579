#pragma once
// The next DICOM image of a series loaded whole (read, parsed, its
// statistics computed) on a helper thread while the caller loads the one
// before it: each processor reads and works through files of its own, so no
// image's bytes pass from one processor's caches to the other's on the way.
//
// The load starts from the document's values as they are when it is asked
// for. Its result is taken only when the document still holds those very
// values (bit for bit) and the path still names the file loaded, unchanged
// since (device, inode, size, modification and change times): it is then
// what the document's own load gives. Else nothing is taken and the caller
// loads the image itself, which gives its own result and message. A change
// within the file system's time stamp resolution that keeps the size is not
// seen: the result is then that of a load at the moment it ran.
//
// At most two loads are pending, done in the order asked and taken oldest
// first; the thread is started by the first (where a processor is free for
// it: LoadAheadStart; a start declined stays so until finish()) and ended
// (after waiting for its loads) by finish() or the destructor. Where a
// processor was free only at first, the run goes on without it: when the
// caller keeps waiting for the helper's loads (more taken late than on
// time, by a margin), the thread ends until finish() and the next few runs
// start none. Both sides wait for each other awake before they sleep (the
// caller up to 20 ms for a load, the helper 2 ms for the next): a thread
// woken from sleep is often put on its waker's processor. The rooms of a
// few images are kept until the destructor.
//
// Told only the next image, the caller takes turns with the helper:
//
//   if (!ahead.takeInto(doc, file, room)) {
//       ahead.start(doc, nextFile);   // while this one is loaded here
//       if (!doc.loadDicomFormat(file, -1)) fail();
//   }
//
// Knowing the series, it keeps two of the images ahead asked for:
//
//   ahead.refresh(doc);   // loads not yet parsed start from the values now
//   const bool taken = helpers(file) && ahead.takeInto(doc, file, room);
//   while (ahead.queue(doc, nextOfTheHelpers())) {}   // till two are pending
//   if (!taken && !doc.loadDicomFormat(file, -1)) fail();
//
// While the caller loads an image whose header the next ones are parsed
// with, the next is asked for with AheadInputs::AtRefresh: its file is read
// meanwhile and parsed once refresh() gives the values that load left.

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CerebrixZnDoc;

// When the helper thread starts (at the first load asked for): only where a
// processor stands idle then (else it would only take turns with the caller
// and every image is loaded by the caller; within half a second of the
// last answer, or of a run whose helper kept up, that answer holds), or wherever
// the process may use two processors (for tests of what a load ahead stores).
enum class LoadAheadStart { WhereAProcessorIsFree, WithTwoProcessors };

// What a load asked for is parsed with: the document's values as they are
// when it is asked for (refresh() may renew them until it is parsed), or
// those the next refresh() gives (its file is read meanwhile; a load given
// none is dropped when it is waited for).
enum class AheadInputs { Now, AtRefresh };

// The score of a run's loads taken from the helper (WhereAProcessorIsFree),
// after one more: one up when the caller waited for it more than half as
// long as it had been since asking for it (its own load and what it did
// after), else one down to 0. Takes that waited less than the hand-over's
// own look (100 us) count as on time. At kLateScoreToStop the helper ends for the
// run. Takes of loads into fresh rooms, and the first, are not scored.
constexpr int kLateScoreToStop = 4;
[[nodiscard]] int nextLateScore(int score, std::chrono::nanoseconds sinceAsked, std::chrono::nanoseconds waited);

class ImageLoadAhead {
public:
    explicit ImageLoadAhead(LoadAheadStart when = LoadAheadStart::WhereAProcessorIsFree);
    ~ImageLoadAhead();   // finish()
    ImageLoadAhead(const ImageLoadAhead&) = delete;
    ImageLoadAhead& operator=(const ImageLoadAhead&) = delete;

    // Begins loading `path` as doc.loadDicomFormat(path, -1) would load it
    // now (single-frame files of at most 16 MB); a load still pending is
    // waited for and dropped first.
    void start(const CerebrixZnDoc& doc, const QString& path);
    // Starts the thread now where the first load asked for would start it
    // (that load then begins at once: a thread takes a while to start).
    void prepare();
    // Asks for a load of `path` as start() does, after those still pending
    // (their results kept): false, nothing asked, when two are pending or
    // no helper runs for the run. `headerStage` (0, 1, 2): the load reads
    // the header at that stage (scanPosReadMode) whatever the document's
    // is now; -1: at the document's own.
    [[nodiscard]] bool queue(const CerebrixZnDoc& doc, const QString& path, int headerStage = -1,
                             AheadInputs inputs = AheadInputs::Now);
    // The loads asked for and not yet taken.
    [[nodiscard]] int pending() const;
    // Waits for the oldest pending load and drops it.
    void dropOldest();
    // Loads asked for and not yet parsed start from doc's values as they are
    // now (at their own header stage).
    void refresh(const CerebrixZnDoc& doc);
    // Stores the oldest pending load into doc as loadDicomFormat(path, -1) stores
    // its own, when it was of `path`, succeeded and still holds (see above),
    // the document's former pixels into `former`; else false, doc unchanged.
    // Waits for the load, which is used up either way.
    [[nodiscard]] bool takeInto(CerebrixZnDoc& doc, const QString& path, std::vector<std::uint16_t>& former);
    // Pixels whose room a later load of the helper may fill (best those it
    // filled, whose bytes are still near it), traded for the oldest room it
    // keeps spare, if it keeps another; without a helper thread `pixels`
    // stay as they are.
    // `ownRoomFresh`: the caller's own load just done filled a room it had
    // not filled before (its pages faulted in; the pending load's take is
    // then not judged).
    void tradeRoom(std::vector<std::uint16_t>& pixels, bool ownRoomFresh = false);
    // True while the helper thread runs.
    [[nodiscard]] bool loadsAhead() const;
    // Waits for the pending loads (they stay pending; those still waiting
    // for their values are dropped).
    void wait();
    // Waits for the pending loads, drops them and ends the thread.
    void finish();

private:
    struct State;
    bool ensureHelper(std::unique_lock<std::mutex>& lock);
    void post(std::unique_lock<std::mutex>& lock, const CerebrixZnDoc& doc, const QString& path, int headerStage,
              AheadInputs inputs);
    std::unique_ptr<State> m;
};
