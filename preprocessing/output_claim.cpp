#include "preprocessing/output_claim.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QTimer>

#include <utime.h>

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
        if (lock->tryLock(0)) {
            m_locks.push_back(std::move(lock));
            m_files << claimFileName(name);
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
    m_held.clear();
}
