#include "import/creation/file_read_ahead.h"

#include "foundation/regular_file.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// A file's bytes, half a page past a page boundary as whole-file reads place
// them; the room is kept for a later file.
struct Room {
    std::unique_ptr<char[]> storage;
    qint64 capacity = -1;
    char* at = nullptr;
    QByteArray bytes;   // over `at`

    char* reserve(qint64 n)
    {
        bytes = QByteArray();
        if (n > capacity) {
            storage.reset();
            capacity = -1;
            storage.reset(new char[size_t(n + kFilePage)]);
            at = storage.get() + bytesToHalfPage(storage.get());
            capacity = n;
        }
        return at;
    }
};

// The whole of a regular file of at most maxBytes into room, and what it was
// when opened; false on any failure (the caller's own read says why).
bool readInto(const QString& path, qint64 maxBytes, Room& room, Identity& read)
{
    qint64 size = 0;
    QString why;
    const int fd = openRegularFileDescriptor(path, size, why, maxBytes);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && qint64(st.st_size) == size;
    char* d = nullptr;
    if (ok) {
        try {
            d = room.reserve(size);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    qint64 got = 0;
    while (ok && got < size) {
        const ssize_t n = ::read(fd, d + got, std::size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            got += qint64(n);
    }
    ::close(fd);
    if (!ok)
        return false;
    read = identityOf(st);
    room.bytes = QByteArray::fromRawData(d, qsizetype(size));
    return true;
}

// Spins until `done` answers true or about a quarter of a millisecond has
// passed: a hand-over between the two threads then costs no sleep and wake.
// The processor is offered to the other thread now and then, should both
// have been put on the same one.
template <typename Done>
bool spinFor(Done done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(250);
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done())
                return true;
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
        }
        if (std::chrono::steady_clock::now() > until)
            return done();
        std::this_thread::yield();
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

struct FileReadAhead::State {
    std::mutex mutex;
    std::condition_variable wake;   // the helper: a read to do, or the end
    std::condition_variable done;   // the caller: the read is done
    std::thread thread;
    std::atomic<bool> posted{false};   // a read asked for, not yet begun
    std::atomic<bool> ready{false};    // the read asked for last is done
    std::atomic<bool> quit{false};
    bool helperSleeps = false;   // under mutex
    bool callerSleeps = false;   // under mutex
    bool pending = false;        // the caller's: a read asked for and not yet taken
    QString path;                // under mutex
    qint64 maxBytes = 0;
    bool ok = false;
    Identity read;
    static constexpr int kRooms = 4;
    Room rooms[kRooms];
    int current = 0;             // the room taken last; reads go into the next

    void run()
    {
        for (;;) {
            spinFor([&] { return posted.load(std::memory_order_acquire) || quit.load(std::memory_order_acquire); });
            QString name;
            qint64 bound = 0;
            Room* room = nullptr;
            {
                std::unique_lock lock(mutex);
                while (!posted.load() && !quit.load()) {
                    helperSleeps = true;
                    wake.wait(lock);
                    helperSleeps = false;
                }
                if (quit.load())
                    return;
                posted.store(false);
                name = path;
                bound = maxBytes;
                room = &rooms[(current + 1) % kRooms];
            }
            Identity got;
            bool readAll = false;
            try {
                readAll = readInto(name, bound, *room, got);
            } catch (...) {
                readAll = false;   // the caller reads it again
            }
            std::lock_guard lock(mutex);
            ok = readAll;
            read = got;
            ready.store(true, std::memory_order_release);
            if (callerSleeps)
                done.notify_one();
        }
    }

    // The caller waits for the read it asked for.
    void waitForRead()
    {
        if (!pending || spinFor([&] { return ready.load(std::memory_order_acquire); }))
            return;
        std::unique_lock lock(mutex);
        while (!ready.load()) {
            callerSleeps = true;
            done.wait(lock);
            callerSleeps = false;
        }
    }
};

FileReadAhead::FileReadAhead() : m(std::make_unique<State>()) {}

FileReadAhead::~FileReadAhead()
{
    finish();
}   // the rooms with it

void FileReadAhead::start(const QString& path, qint64 maxBytes)
{
    m->waitForRead();
    m->pending = false;
    if (!m->thread.joinable()) {
        // With one processor the helper would only take turns with the caller.
        if (usableProcessors() < 2)
            return;
        try {
            m->thread = std::thread([s = m.get()] { s->run(); });
        } catch (const std::system_error&) {
            return;   // no thread: every file is read when it is loaded
        }
    }
    bool wakeHelper = false;
    {
        std::lock_guard lock(m->mutex);
        m->path = path;
        m->maxBytes = maxBytes;
        m->ok = false;
        m->ready.store(false);
        m->posted.store(true, std::memory_order_release);
        wakeHelper = m->helperSleeps;
    }
    m->pending = true;
    if (wakeHelper)
        m->wake.notify_one();
}

const QByteArray* FileReadAhead::take(const QString& path)
{
    m->waitForRead();
    if (!m->pending)
        return nullptr;
    m->pending = false;
    std::lock_guard lock(m->mutex);
    if (!m->ok || m->path != path)
        return nullptr;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !sameFile(identityOf(st), m->read))
        return nullptr;
    m->current = (m->current + 1) % State::kRooms;
    return &m->rooms[m->current].bytes;
}

void FileReadAhead::wait()
{
    m->waitForRead();
}

void FileReadAhead::finish()
{
    m->waitForRead();
    m->pending = false;
    if (m->thread.joinable()) {
        {
            std::lock_guard lock(m->mutex);
            m->quit.store(true);
        }
        m->wake.notify_one();
        m->thread.join();
        m->thread = std::thread();
        m->quit.store(false);
    }
}
