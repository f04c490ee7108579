#include "import/creation/staged_files.h"

#include "foundation/safe_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#if defined(__linux__)
#include <fcntl.h>
#endif

StagedFiles::~StagedFiles()
{
    discardAll();
}

QIODevice* StagedFiles::begin(const QString& namedPath, QString& why)
{
    QString ignored;
    if (m_current && !finish(ignored))
        return nullptr;
    // The rename replaces the name it is given: a link's own end takes the new file.
    QString finalPath;
    if (!replaceableTarget(namedPath, finalPath, why)) {
        why = QStringLiteral("ERROR: Can not write in target folder: %1 !").arg(why);
        return nullptr;
    }
    // Tagged with this program: a run that takes over the claim of a dead one finds its files.
    QString tempPath;
    if (!createReplacementFile(finalPath, tempPath, ignored)) {
        why = QStringLiteral("ERROR: Can not write in target folder !");
        return nullptr;
    }
    m_entries.push_back({finalPath, tempPath});
    m_current = std::make_unique<QFile>(tempPath);
    if (!m_current->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        why = QStringLiteral("ERROR: Can not write in target folder !");
        m_current.reset();
        return nullptr;
    }
    return m_current.get();
}

void StagedFiles::reserve(long long bytes)
{
#if defined(__linux__) && defined(FALLOC_FL_KEEP_SIZE)
    if (m_current && bytes > 0)
        (void)::fallocate(m_current->handle(), FALLOC_FL_KEEP_SIZE, 0, off_t(bytes));
#else
    (void)bytes;
#endif
}

bool StagedFiles::add(const QString& finalPath, const QByteArray& bytes, QString& why)
{
    QIODevice* d = begin(finalPath, why);
    if (!d)
        return false;
    if (d->write(bytes) != bytes.size()) {
        why = QStringLiteral("ERROR: Can not write in target folder !");
        return false;
    }
    return finish(why);
}

bool StagedFiles::finish(QString& why)
{
    if (!m_current)
        return true;
    const bool ok = m_current->error() == QFileDevice::NoError && m_current->flush();
    m_current->close();
    const bool closedOk = ok && m_current->error() == QFileDevice::NoError;
    m_current.reset();
    if (!closedOk)
        why = QStringLiteral("ERROR: Can not write in target folder !");
    return closedOk;
}

bool StagedFiles::commitAll(QString& why)
{
    if (!finish(why))
        return false;
    for (const Entry& e : m_entries) {
        giveReplacementFileMode(e.tempPath, e.finalPath);
        // One step: a failed rename keeps the old file, and a target that became
        // a pipe or a folder since begin() is refused.
        QString renameWhy;
        if (!renameOverSafely(e.tempPath, e.finalPath, renameWhy)) {
            why = QStringLiteral("ERROR: Can not write \"%1\" !").arg(e.finalPath);
            return false;
        }
        m_committed.push_back(e.finalPath);
    }
    m_entries.clear();
    return true;
}

void StagedFiles::discardAll()
{
    if (m_current) {
        m_current->close();
        m_current.reset();
    }
    for (const Entry& e : m_entries)
        QFile::remove(e.tempPath);
    m_entries.clear();
}
