#include "preprocessing/output_claim.h"

#include "foundation/process_temporary_tag.h"
#include "foundation/replacement_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utime.h>

namespace {

// The tag of the run that holds `lock`, when that run is surely dead: on
// this machine its process is gone, from another its claim has not been
// renewed for kClaimStaleMinutes. Empty otherwise.
QString deadOwnerTag(const QLockFile& lock, const QString& lockFile)
{
    qint64 pid = 0;
    QString host, program;
    if (!lock.getLockInfo(&pid, &host, &program) || pid <= 0)
        return QString();
    if (host == QSysInfo::machineHostName()) {
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            return QString();
    } else if (QFileInfo(lockFile).lastModified().secsTo(QDateTime::currentDateTime()) <= kClaimStaleMinutes * 60) {
        return QString();
    }
    return processTemporaryTagOf(host, pid);
}

// Removes beside `name` the intermediate files a dead run tagged `tag`
// wrote for it: those of its name, of its slices ("<stem>-3.<ext>...") and
// of its own working prefix ("<stem><tag>_..."), by the one rule of
// temporary names.
void removeTemporariesOf(const QString& name, const QString& tag, bool withRecords = true)
{
    const QFileInfo info(name);
    const QString stem = info.completeBaseName();
    const std::string ownerTag = QFile::encodeName(tag).toStdString();
    QDir folder = info.absoluteDir();
    const QStringList candidates = folder.entryList({stem + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& file : candidates) {
        const std::string native = QFile::encodeName(file).toStdString();
        if (!isTaggedTemporaryName(native, ownerTag) || !QFileInfo::exists(folder.filePath(file)))
            continue;
        if (!isPlacementRecordName(native)) {
            folder.remove(file);
            continue;
        }
        if (!withRecords)
            continue;   // another record: taken over with its own claim
        // What the dead run had half placed goes with its record, and the
        // temporaries it had of those names (its project's save).
        const std::string record = QFile::encodeName(folder.filePath(file)).toStdString();
        for (const std::string& placed : placementRecordNames(record))
            removeTemporariesOf(folder.filePath(QFile::decodeName(QByteArray::fromStdString(placed))), tag, false);
        removePlacementRecord(record);
    }
}

}  // namespace

PlacementRecord::PlacementRecord(const QString& beside, const QStringList& outputs)
{
    if (beside.isEmpty())
        return;
    QByteArray names;
    for (const QString& output : outputs)
        if (!QFileInfo::exists(output))
            names += QFile::encodeName(QFileInfo(output).fileName()) + '\n';
    if (names.isEmpty())
        return;
    const QString record = taggedTemporaryName(beside, QStringLiteral("_placing"));
    const int fd = ::open(QFile::encodeName(record).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    // On the disk before any output is: a KILL after the first placement finds it.
    const bool written = ::write(fd, names.constData(), size_t(names.size())) == ssize_t(names.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    if (written)
        m_record = record;
    else
        QFile::remove(record);   // a record cut short would name too little
}

void PlacementRecord::removeOutputs()
{
    if (!m_record.isEmpty())
        removePlacementRecord(QFile::encodeName(m_record).toStdString());
    m_record.clear();
}

PlacementRecord::~PlacementRecord()
{
    if (!m_record.isEmpty())
        QFile::remove(m_record);
}

OutputClaim::OutputClaim() = default;

OutputClaim::~OutputClaim()
{
    release();
}

QString OutputClaim::claimFileName(const QString& name)
{
    return name + QStringLiteral(".claim");
}

bool OutputClaim::claim(const QStringList& names)
{
    release();
    QStringList distinct = names;
    distinct.removeDuplicates();
    for (const QString& name : std::as_const(distinct)) {
        auto lock = std::make_unique<QLockFile>(claimFileName(name));
        // A living run renews its claim, so only a dead one's grows old.
        lock->setStaleLockTime(kClaimStaleMinutes * 60 * 1000);
        const QString dead = deadOwnerTag(*lock, claimFileName(name));
        if (lock->tryLock(0)) {
            // Taken over from a dead run: what it left half-written goes.
            if (!dead.isEmpty())
                removeTemporariesOf(name, dead);
            m_locks.push_back(std::move(lock));
            m_files << claimFileName(name);
            m_names << name;
            continue;
        }
        if (lock->error() == QLockFile::LockFailedError) {
            release();
            m_held = name;
            return false;
        }
    }
    if (!m_locks.empty() && QCoreApplication::instance()) {
        m_renewal = std::make_unique<QTimer>();
        m_renewal->setInterval(60 * 1000);
        QObject::connect(m_renewal.get(), &QTimer::timeout, [this] { renew(); });
        m_renewal->start();
    }
    return true;
}

void OutputClaim::renew()
{
    for (const QString& file : std::as_const(m_files))
        ::utime(QFile::encodeName(file).constData(), nullptr);
}

void OutputClaim::release()
{
    m_renewal.reset();
    m_locks.clear(); // each unlocks and removes its file
    m_files.clear();
    m_names.clear();
    m_held.clear();
}
