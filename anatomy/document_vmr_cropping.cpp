// Cropping the anatomical volume of a document to the box of its data.
#include "anatomy/vmr_cropping.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"

#include <cstring>
#include <new>

void CerebrixZnDoc::minimizeVMRDims(int low, int high, int margin)
{
    const int dimX = ResolutionX, dimY = ResolutionY, dimZ = DimZ;
    if (qint64(VMRData.size()) < qint64(dimX) * dimY * dimZ)
        return;
    VolumeBoxRange box;
    if (!getMinDims(VMRData.data(), low, high, dimX, dimY, dimZ, margin, box)) {
        showInfoMessageBox(QStringLiteral("INFO - No values in specified range found, dimension minimization cancelled"));
        return;
    }
    const int nx = box.xTo - box.xFrom + 1, ny = box.yTo - box.yFrom + 1, nz = box.zTo - box.zFrom + 1;
    std::vector<unsigned char> cropped;
    try {
        cropped.resize(size_t(qint64(nx) * ny * nz));
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR - Insufficient memory!"));
        return;
    }
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            std::memcpy(cropped.data() + (qint64(z) * ny + y) * nx,
                        VMRData.data() + (qint64(z + box.zFrom) * dimY + (y + box.yFrom)) * dimX + box.xFrom,
                        size_t(nx));
    VMRData = std::move(cropped);
    ModifiedFlag = true;
    ResolutionX = nx;
    ResolutionY = ny;
    DimZ = nz;
    OffsetX += box.xFrom;
    OffsetY += box.yFrom;
    OffsetZ += box.zFrom;
    CrossX = float(nx / 2);
    CrossY = float(ny / 2);
    CrossZ = float(nz / 2);
    emit documentChanged();
}
