// The document's 16-bit volume read from and written to V16 files.
#include "document/cerebrix_zn_doc.h"

#include "document/v16_file.h"
#include "foundation/counted_order.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <QFileInfo>


bool CerebrixZnDoc::writeV16(const QString& fileName, const std::uint16_t* data, int dimX, int dimY, int dimZ)
{
    const bool ownVolume = !data;
    if (!data) {
        data = V16Data.data();
        const qint64 own = qint64(ResolutionX) * ResolutionY * DimZ;
        if (V16Data.empty() || qint64(V16Data.size()) < own) {
            showWarningMessageBox(QStringLiteral("ERROR: No 16 bit data to save !"));
            return false;
        }
    }
    QString why;
    if (!writeV16File(fileName, data, dimX == -1 ? ResolutionX : dimX, dimY == -1 ? ResolutionY : dimY,
                      dimZ == -1 ? DimZ : dimZ, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open specified file \"%1\"for saving !").arg(fileName));
        appendLogLine(QStringLiteral("// ") + why);
        return false;
    }
    // The volume written to its own file is saved.
    if (ownVolume && dimX == -1 && dimY == -1 && dimZ == -1
        && QFileInfo(fileName).absoluteFilePath() == QFileInfo(v16FileName()).absoluteFilePath())
        V16Modified = false;
    return true;
}

bool CerebrixZnDoc::readV16(const QString& fileName)
{
    GrowingVolume<std::uint16_t> voxels;
    std::vector<std::uint64_t> counts;
    int dx = 0, dy = 0, dz = 0;
    QString why;
    if (!readV16File(fileName, voxels, dx, dy, dz, why, &counts)) {
        showWarningMessageBox(why);
        return false;
    }
    if (dx != ResolutionX || dy != ResolutionY || dz != DimZ) {
        showWarningMessageBox(QStringLiteral("ERROR: Dimensions of .v16 file do not match to .vmr data set!"));
        return false;   // the document keeps the 16-bit volume it had
    }
    // The central statistics, from the counts of the read. The VMR's
    // reference values stay those its file holds.
    const CountedOrder order =
        countedOrder(counts, centralV16Box(dx, dy, dz).medianIndex()).value_or(CountedOrder{});
    v16Min = order.min;
    v16Median = order.atIndex;
    v16Max = order.max;
    V16Data.swap(voxels);
    V16Modified = false;   // the volume is its file's again
    return true;
}

QString CerebrixZnDoc::v16FileName() const
{
    return removeExtension(FileName) + QStringLiteral(".v16");
}

bool CerebrixZnDoc::saveModifiedV16()
{
    if (!V16Modified || V16Data.empty()) {
        V16Modified = false;
        return true;
    }
    if (!writeV16(v16FileName()))
        return false;   // reported by the writer; the mark stays
    V16Modified = false;
    return true;
}

QString CerebrixZnDoc::modifiedDataText() const
{
    if (!V16Modified || V16Data.empty())
        return {};
    return QStringLiteral("16-bit volume \"%1\"").arg(getFileNameFromFullFileName(v16FileName()));
}
