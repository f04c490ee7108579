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
    }
    return false;
}
