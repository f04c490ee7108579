// Project creation from scanner files: the input holds a header and its image
// data (separated by kProjectSeparator), written as a PAR/REC pair and as an
// ANALYZE pair. The creation settings are taken from the header as the
// creation dialog takes them; a functional project, a diffusion project and an
// anatomical project are made, each into a fresh target folder.

#include "document/cerebrix_zn_doc.h"
#include "fuzz/fuzz_support.h"
#include "import/headers/analyze_header.h"
#include "import/headers/philips_par.h"
#include "import/import_globals.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

struct Sizes {
    int columns = 0, rows = 0, slices = 0, volumes = 0, bytes = 2;
};

void create(FuzzInput& input, const QString& folder, const QString& format, const QString& first,
            const Sizes& s)
{
    // Sizes the dialog would refuse are not tried: its own checks come first.
    if (s.columns < 1 || s.rows < 1 || s.slices < 1 || s.volumes < 1 || s.columns > 512 || s.rows > 512 ||
        s.slices > 256 || s.volumes > 64 || qint64(s.columns) * s.rows * s.slices * s.volumes > 4 * input.bytes().size() + 4096)
        return;
    for (int kind = 0; kind < 3; ++kind) {
        const QString target = QDir(folder).filePath(QStringLiteral("out"));
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        resetImportGlobals();
        CerebrixZnDoc doc;
        doc.createFMR = kind == 0;
        doc.createDMR = kind == 1;
        doc.createVMR = kind == 2;
        doc.DataStorageFormat = 2;
        doc.createSourceFormat = format;
        doc.createSourceFolder = folder;
        doc.createFirstSourceFile = first;
        doc.createTargetFolder = target;
        doc.createNrOfSlices = s.slices;
        doc.createNrOfVolumes = s.volumes;
        doc.createImageColumns = s.columns;
        doc.createImageRows = s.rows;
        doc.createBytesPerPixel = s.bytes;
        doc.createDataPrefix = QStringLiteral("run");
        doc.createDataExtension = kind == 1 ? QStringLiteral("dwi") : QStringLiteral("stc");
        const QString cwd = QDir::currentPath();
        input.beginOperation();
        const bool ok = doc.createProject(false);
        QDir::setCurrent(cwd);
        input.requireMessage(ok, "createProject");
    }
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".bin", std::size_t(64) << 20);
    const QString folder = input.writeProject({QStringLiteral("src.PAR"), QStringLiteral("src.REC")});
    QFile::copy(QDir(folder).filePath("src.PAR"), QDir(folder).filePath("src.hdr"));
    QFile::copy(QDir(folder).filePath("src.REC"), QDir(folder).filePath("src.img"));

    philipshdr par;
    initPhilipsHeader(&par);
    if (readPhilipsHeader(QDir(folder).filePath("src.PAR"), &par))
        create(input, folder, QStringLiteral("PHILIPS_REC"), QDir(folder).filePath("src.REC"),
               {par.ReconResolutionX, par.ReconResolutionY, par.NrOfSlices, par.NrOfDynamics,
                std::max(1, par.ImagePixelSize / 8)});

    dsr hdr;
    QString order;
    input.beginOperation();
    if (readAnalyzeHeader(QDir(folder).filePath("src.hdr"), order, &hdr))
        create(input, folder, QStringLiteral("ANALYZE"), QDir(folder).filePath("src.hdr"),
               {hdr.dime.dim[1], hdr.dime.dim[2], hdr.dime.dim[3], std::max<int>(1, hdr.dime.dim[4]),
                std::max(1, hdr.dime.bitpix / 8)});
    return 0;
}
