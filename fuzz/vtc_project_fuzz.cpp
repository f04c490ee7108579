// A VTC linked to an anatomical document together with its protocol: the
// input holds the VTC and the protocol (separated by kProjectSeparator) as
// data.vtc and run1.prt. The VTC is linked with and without its data, and the
// same bytes are loaded as a VDW. The protocol name in the VTC header, mutated,
// may reach pipes, /dev/zero or folders.

#include "document/cerebrix_zn_doc.h"
#include "fuzz/fuzz_support.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".bin", std::size_t(16) << 20);
    const QString folder = input.writeProject({QStringLiteral("data.vtc"), QStringLiteral("run1.prt")});
    QFile::copy(QDir(folder).filePath("data.vtc"), QDir(folder).filePath("data.vdw"));
    // Loading a protocol moves into the project's folder; the next input starts where this one did.
    const QString cwd = QDir::currentPath();
    for (bool loadData : {false, true}) {
        CerebrixZnDoc doc;
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.ProjectFolder = folder;
        doc.FileName = QDir(folder).filePath("anatomy.vmr");
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
        input.beginOperation();
        input.requireMessage(doc.linkVTCFileChecked(QDir(folder).filePath("data.vtc"), loadData, 0), "linkVTCFileChecked");
        input.beginOperation();
        doc.LinkedVDWFile = QDir(folder).filePath("data.vdw");
        doc.VTCLinked = !loadData;
        input.requireMessage(doc.readLinkedVDWFile(!loadData), "readLinkedVDWFile");
    }
    QDir::setCurrent(cwd);
    return 0;
}
