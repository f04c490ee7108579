#include "import/creation/creation_run.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/creation/file_read_ahead.h"
#include "import/loaders/scanner_loaders.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

bool CreationRun::progressStep(int value) const
{
    if (progress)
        progress->setValue(value);
    processPendingEvents();
    return !(progress && progress->wasCanceled());
}

QString CreationRun::sourcePath(const QString& name) const
{
    if (name.isEmpty() || QFileInfo(name).isAbsolute())
        return name;
    const QString folder = listFolder.isEmpty() ? QDir::currentPath() : listFolder;
    return combinePathAndFileName(addPathSlash(folder), name);
}

int creationProgressValue(int index, int count)
{
    return count > 0 ? int(float(index + 1) / float(count) * 99.0f) : 0;
}

namespace {

// Larger files (multi-frame ones, which are their own series) are read when
// they are loaded: the rooms of the read-ahead stay small.
constexpr qint64 kLargestFileReadAhead = qint64(16) << 20;
constexpr size_t kSmallestImageReadAhead = size_t(1) << 19;   // pixels

}  // namespace

DocumentImageLoader::DocumentImageLoader() = default;

DocumentImageLoader::~DocumentImageLoader() = default;   // the read ahead waited for

void DocumentImageLoader::expectNext(const ImageLoad& next)
{
    m_next = next;
    m_hasNext = true;
}

void DocumentImageLoader::endRun()
{
    m_hasNext = false;
    if (m_ahead)
        m_ahead->finish();
}

bool DocumentImageLoader::load(CerebrixZnDoc& doc, const ImageLoad& im)
{
    const bool hasNext = std::exchange(m_hasNext, false);
    // A read ahead of another file is dropped: one at most is pending.
    const QByteArray* bytes = m_ahead ? m_ahead->take(im.kind == ImageLoad::Kind::Dicom ? im.file : QString())
                                      : nullptr;
    // A series of images smaller than mosaics (as the image before shows)
    // is read file by file: for them, the hand-over and the copy out of the
    // bytes read ahead were measured to cost more than the read they hide.
    const bool worthReading = doc.ImportBuffer.size() >= kSmallestImageReadAhead;
    if (hasNext && worthReading && m_next.kind == ImageLoad::Kind::Dicom && im.kind == ImageLoad::Kind::Dicom &&
        m_next.file != im.file && !m_next.file.isEmpty()) {
        if (!m_ahead)
            m_ahead = std::make_unique<FileReadAhead>();
        m_ahead->start(m_next.file, kLargestFileReadAhead);
    }
    switch (im.kind) {
    case ImageLoad::Kind::Dicom:
        return bytes ? loadDicomFormatFromBytes(doc, im.file, im.frameIndex, *bytes)
                     : doc.loadDicomFormat(im.file, im.frameIndex);
    case ImageLoad::Kind::Ima:
        return doc.loadIMA(im.file);
    case ImageLoad::Kind::Foreign:
        return doc.loadForeignFormat(im.file, im.rows, im.columns, im.fileHeaderBytes, im.imageHeaderBytes,
                                     im.dataType, im.bigEndian, im.imageIndex, im.interleave);
    case ImageLoad::Kind::MosaicDicom:
        return doc.loadMosaicDicomFormat(im.file, im.bigEndian, im.tileRows, im.tileColumns, im.volumesPerSide,
                                         im.volumeInImage, im.tileIndex);
    case ImageLoad::Kind::MosaicIma:
        return doc.loadMosaicIMA(im.file, im.tileRows, im.tileColumns, im.mosaicColumns, im.tileIndex);
    case ImageLoad::Kind::MosaicDicomMemory:
        if (!im.preloaded || im.memoryIndex < 0 || im.memoryIndex >= int(im.preloaded->size()))
            return false;
        return doc.loadMosaicDicomFormatFromMem(*im.preloaded, im.memoryIndex,
                                                int((*im.preloaded)[size_t(im.memoryIndex)].size()), im.bigEndian,
                                                im.tileRows, im.tileColumns, im.volumesPerSide, im.volumeInImage,
                                                im.tileIndex);
    }
    return false;
}

bool failCreationRun(const CreationRun& run, const QString& message)
{
    if (!message.isEmpty())
        showWarningMessageBox(message);
    if (run.showProgress && run.progress)
        run.progress->setValue(100);
    return false;
}
