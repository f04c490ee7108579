// AMR slice images of a document: reading them as the document's slice
// images (an AMR project, or the AMR linked to a functional project), into a
// volume, and writing them. The file is read whole into new images first;
// the document changes only when every slice was read.

#include "document/amr_document.h"
#include "document/document_kind.h"
#include "foundation/regular_file.h"
#include "document/amr_file.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "views/slice/intensity_tables.h"
#include "views/slice/marker_tables.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// True for FMR and DMR projects, where the AMR lies under functional slices. An AMR project gives
// false, so loadAMR neither compares slice counts nor limits its pixel values.
bool isSliceProject(const QString& typeExtension)
{
    const QString ext = typeExtension.toLower();
    return isDocumentKind(ext, DocumentKind::FMR) || isDocumentKind(ext, DocumentKind::DMR);
}

QString cannotOpenMessage(const QString& name)
{
    return QStringLiteral("ERROR: Can not open .AMR file \"%1\"for reading !").arg(name);
}

}   // namespace

// Copies the global tables, so that a caller can update the copy slice by slice and write it back
// once with storeAmrColourTables.
AmrColourTables currentAmrColourTables()
{
    AmrColourTables t;
    std::copy_n(g_intensity_lut_r.begin(), 216, t.intensityR.begin());
    std::copy_n(g_intensity_lut_g.begin(), 216, t.intensityG.begin());
    std::copy_n(g_intensity_lut_b.begin(), 216, t.intensityB.begin());
    std::copy_n(g_lut_r.begin(), 20, t.markerR.begin());
    std::copy_n(g_lut_g.begin(), 20, t.markerG.begin());
    std::copy_n(g_lut_b.begin(), 20, t.markerB.begin());
    return t;
}

void storeAmrColourTables(const AmrColourTables& t)
{
    std::copy_n(t.intensityR.begin(), 216, g_intensity_lut_r.begin());
    std::copy_n(t.intensityG.begin(), 216, g_intensity_lut_g.begin());
    std::copy_n(t.intensityB.begin(), 216, g_intensity_lut_b.begin());
    std::copy_n(t.markerR.begin(), 20, g_lut_r.begin());
    std::copy_n(t.markerG.begin(), 20, g_lut_g.begin());
    std::copy_n(t.markerB.begin(), 20, g_lut_b.begin());
}

QString resolveInProjectFolder(const QString& name, const QString& projectFolder)
{
    if (name.isEmpty() || !QFileInfo(name).isRelative() || projectFolder.isEmpty())
        return name;
    const QString inFolder = combinePathAndFileName(projectFolder, name);
    // The project folder wins when the file is there, and also when it is in neither place, so a
    // new file is saved into the project. The name is used relative to the working directory only
    // if it exists there and not in the folder.
    return QFileInfo::exists(inFolder) || !QFileInfo::exists(name) ? inFolder : name;
}

bool CerebrixZnDoc::loadAMR(const QString& fileName, bool computeLayout)
{
    const QString path = resolveInProjectFolder(fileName, ProjectFolder);
    AmrFileContents amr;
    QString why;
    if (!readAmrFile(path, amr, why)) {
        // An existing file that cannot be read is reported with the reader's reason, a missing one
        // as not openable; both messages show the name as given, not the resolved path.
        showWarningMessageBox(QFile::exists(path)
                                  ? QStringLiteral("ERROR: Can not read .AMR file \"%1\": %2 !").arg(fileName, why)
                                  : cannotOpenMessage(fileName));
        return false;
    }
    const int n = int(amr.slices.size());
    const bool functional = isSliceProject(TypeExtension);
    // Surplus slices only cause a warning and are loaded too; too few are an error, since some
    // functional slices would have no image.
    if (functional && n > NrOfSlices)
        showWarningMessageBox(QStringLiteral("WARNING: Greater number of .AMR slices than .FMR volume size !"));
    if (functional && n < NrOfSlices) {
        showWarningMessageBox(QStringLiteral("ERROR: Too few slices in .AMR file"));
        LoadAMRFile.clear();
        return false;
    }

    // The slices update this local copy, and the global tables are not written until all slices
    // are converted.
    AmrColourTables tables = currentAmrColourTables();
    std::vector<QImage> images;
    images.reserve(size_t(n));
    for (QImage& slice : amr.slices) {
        updateAmrColourTables(slice, tables);
        // Marker colours are not shown under functional slices.
        if (functional && slice.format() == QImage::Format_Indexed8) {
            for (int y = 0; y < slice.height(); ++y) {
                uchar* row = slice.scanLine(y);
                for (int x = 0; x < slice.width(); ++x)
                    row[x] = std::min<uchar>(row[x], 225);
            }
        }
        images.push_back(slice.convertToFormat(QImage::Format_RGB32));
    }
    storeAmrColourTables(tables);
    // The swap leaves the previous images in the local vector, which frees them on return.
    SlicePixmaps.swap(images);

    // Only an AMR project takes its image count and resolution from the file, the resolution from
    // the first slice. Other projects keep their own, and computeLayout has no effect there.
    if (isDocumentKind(TypeExtension, DocumentKind::AMR)) {
        NrOfImages = n;
        ResolutionX = SlicePixmaps.front().width();
        ResolutionY = SlicePixmaps.front().height();
        if (computeLayout)
            computeDefaultLayout(n);
    }
    return true;
}

bool CerebrixZnDoc::linkAMRFile(const QString& fileName)
{
    // An empty name is refused before any loading. The name and display settings are set only
    // after loadAMR succeeds, so they refer to images the document holds.
    const QString name = currentPathFileName(fileName);
    if (name.isEmpty() || !loadAMR(name, true))
        return false;   // the link stays as it was
    LoadAMRFile = name;
    ShowAMRFile = true;
    AMRImageIndex = 0;
    return true;
}

// Returns 1 on success and 0 after a message. The buffer must hold width * height * nrOfSlices
// bytes; the document's own slice images are not changed, but the global colour tables are.
int CerebrixZnDoc::loadAMRAsVolume(const QString& fileName, unsigned char* buffer, int width, int height,
                                   int nrOfSlices)
{
    AmrFileContents amr;
    QString why;
    const QString path = resolveInProjectFolder(fileName, ProjectFolder);
    if (!readAmrFile(path, amr, why)) {
        showWarningMessageBox(QFile::exists(path)
                                  ? QStringLiteral("ERROR: Can not read .AMR file \"%1\": %2 !").arg(fileName, why)
                                  : cannotOpenMessage(fileName));
        return 0;
    }
    // Every slice is checked before the buffer is touched.
    const bool fits = buffer != nullptr && int(amr.slices.size()) == nrOfSlices
                      && std::all_of(amr.slices.begin(), amr.slices.end(), [&](const QImage& s) {
                             return s.width() == width && s.height() == height;
                         });
    if (!fits) {
        showWarningMessageBox(QStringLiteral("ERROR - Unexpected dimensions in AMR file"));
        return 0;
    }
    AmrColourTables tables = currentAmrColourTables();
    const QList<QRgb> table = amrColourTable(tables);
    const qint64 plane = qint64(width) * height;
    for (int s = 0; s < nrOfSlices; ++s) {
        const QImage& read = amr.slices[size_t(s)];
        updateAmrColourTables(read, tables);
        // Indexed slices keep their pixel values. Other formats are matched to the entries of
        // `table`, because the buffer takes one index per pixel, not a colour.
        const QImage slice = read.format() == QImage::Format_Indexed8
                                 ? read
                                 : read.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, table);
        for (int y = 0; y < height; ++y) {
            const uchar* row = slice.constScanLine(y);
            // The buffer is packed while QImage pads its rows to multiples of four bytes, so rows
            // are copied one by one. At 256 x 256, slice 2, row 3 starts at 2 * 65536 + 3 * 256 =
            // 131840.
            unsigned char* out = buffer + s * plane + qint64(y) * width;
            for (int x = 0; x < width; ++x)
                out[x] = std::min<uchar>(row[x], 225);
        }
    }
    storeAmrColourTables(tables);
    return 1;
}

bool CerebrixZnDoc::getAMRDims(const QString& fileName, int& width, int& height, int& nrOfSlices)
{
    QString why;
    const QString path = resolveInProjectFolder(fileName, ProjectFolder);
    int w = 0, h = 0, n = 0;
    if (!readAmrDimensions(path, w, h, n, why)) {
        showWarningMessageBox(QFile::exists(path)
                                  ? QStringLiteral("ERROR: Can not read .AMR file \"%1\": %2 !").arg(fileName, why)
                                  : cannotOpenMessage(fileName));
        return false;
    }
    // The results go through locals, so the caller's values stay unchanged when reading fails.
    width = w;
    height = h;
    nrOfSlices = n;
    return true;
}

bool CerebrixZnDoc::saveAMR(const QString& fileName, int nrOfSlices)
{
    // -1 asks for all images: NrOfImages in an AMR project, otherwise as many as are held.
    if (nrOfSlices == -1)
        nrOfSlices = isDocumentKind(TypeExtension, DocumentKind::AMR) ? NrOfImages : int(SlicePixmaps.size());
    // The count is limited to the images held: asking for 30 with 25 present writes 25, and a
    // negative count other than -1 writes none.
    const size_t count = size_t(std::clamp<qint64>(nrOfSlices, 0, qint64(SlicePixmaps.size())));
    const std::vector<QImage> slices(SlicePixmaps.begin(), SlicePixmaps.begin() + qsizetype(count));
    QByteArray bytes;
    QString why;
    // The whole file is encoded in memory first, so an encoding failure never touches the file on
    // disk.
    if (!encodeAmrFile(slices, amrColourTable(currentAmrColourTables()), bytes, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not save bitmaps (BMP's) for creating AMR file"));
        return false;
    }
    const QString path = resolveInProjectFolder(fileName, ProjectFolder);
    if (!saveBytesSafely(path, bytes, why)) {
        showWarningMessageBox(withOpenReason(QStringLiteral("ERROR: Can not open .AMR file for saving !"), path, why));
        return false;
    }
    return true;
}

bool CerebrixZnDoc::saveLinkedAMR()
{
    // Without a linked AMR there is nothing to write, which counts as success, so false means that
    // saving itself failed.
    if (LoadAMRFile.isEmpty() || LoadAMRFile == QLatin1String("<none>"))
        return true;
    return saveAMR(LoadAMRFile, NrOfSlices);
}
