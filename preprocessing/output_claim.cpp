#include "preprocessing/output_claim.h"

#include <QLockFile>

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
        // A claim lasts as long as the run that made it, however long the
        // step takes; a dead program's claim is taken over.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_locks.push_back(std::move(lock));
            continue;
        }
        if (lock->error() == QLockFile::LockFailedError) {
            release();
            m_held = name;
            return false;
        }
    }
    return true;
}

void OutputClaim::release()
{
    m_locks.clear(); // each unlocks and removes its file
    m_held.clear();
}
