#include "import/creation/creation_run.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <QDir>
#include <QFileInfo>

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

bool DocumentImageLoader::load(CerebrixZnDoc& doc, const ImageLoad& im)
{
    switch (im.kind) {
    case ImageLoad::Kind::Dicom:
        return doc.loadDicomFormat(im.file, im.frameIndex);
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
