#include "import/creation/file_read_ahead.h"

#include "foundation/regular_file.h"

#include <QFile>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Waiting is sleeping on the condition variables: a thread that spins for
// the other was measured to slow the other's read.
struct FileReadAhead::State {
    std::mutex mutex;
    std::condition_variable wake;   // the helper: a read to do, or the end
    std::condition_variable done;   // the caller: the read is done
    std::thread thread;
    bool posted = false;    // a read asked for, not yet begun
    bool ready = false;     // the read asked for last is done
    bool quit = false;
    bool pending = false;   // the caller's own: a read asked for and not yet taken
    QString path;
    qint64 maxBytes = 0;
    bool ok = false;
    Identity read;
    Room rooms[2];
    int current = 0;        // the room taken last; reads go into the other

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return posted || quit; });
            if (quit)
                return;
            posted = false;
            const QString name = path;
            const qint64 bound = maxBytes;
            Room& room = rooms[1 - current];
            lock.unlock();
            Identity got;
            bool readAll = false;
            try {
                readAll = readInto(name, bound, room, got);
            } catch (...) {
                readAll = false;   // the caller reads it again
            }
            lock.lock();
            ok = readAll;
            read = got;
            ready = true;
            done.notify_one();
        }
    }

    // The caller waits for the read it asked for.
    void waitForRead(std::unique_lock<std::mutex>& lock)
    {
        if (pending)
            done.wait(lock, [&] { return ready; });
    }
};

FileReadAhead::FileReadAhead() : m(std::make_unique<State>()) {}

FileReadAhead::~FileReadAhead()
{
    finish();
}   // the rooms with it

void FileReadAhead::start(const QString& path, qint64 maxBytes)
{
    std::unique_lock lock(m->mutex);
    m->waitForRead(lock);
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
    m->path = path;
    m->maxBytes = maxBytes;
    m->ok = false;
    m->ready = false;
    m->posted = true;
    m->pending = true;
    lock.unlock();
    m->wake.notify_one();
}

const QByteArray* FileReadAhead::take(const QString& path)
{
    std::unique_lock lock(m->mutex);
    m->waitForRead(lock);
    if (!m->pending)
        return nullptr;
    m->pending = false;
    if (!m->ok || m->path != path)
        return nullptr;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !sameFile(identityOf(st), m->read))
        return nullptr;
    m->current = 1 - m->current;
    return &m->rooms[m->current].bytes;
}

void FileReadAhead::wait()
{
    std::unique_lock lock(m->mutex);
    m->waitForRead(lock);
}

void FileReadAhead::finish()
{
    std::unique_lock lock(m->mutex);
    m->waitForRead(lock);
    m->pending = false;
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
