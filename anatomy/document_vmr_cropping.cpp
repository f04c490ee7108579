// Cropping the anatomical volume of a document to the box of its data.
#include "anatomy/vmr_cropping.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_hooks.h"
#include "foundation/feedback.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// Finds the box of voxels in the range low to high, with the margin, and cuts the document's
// volumes down to it. Grid size, offsets, map box and cross then follow, so that they all describe
// the same smaller grid.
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
    // Both ends of the box are inclusive: xFrom 40 and xTo 215 give nx = 176.
    const int nx = box.xTo - box.xFrom + 1, ny = box.yTo - box.yFrom + 1, nz = box.zTo - box.zFrom + 1;
    const size_t voxels = size_t(dimX) * size_t(dimY) * size_t(dimZ);
    // Every volume on this grid is cropped with the same box; all copies are
    // made before anything changes.
    auto crop = [&](const auto& source) {
        std::decay_t<decltype(source)> out(size_t(nx) * size_t(ny) * size_t(nz));
        // Voxels lie contiguously along x, so each row is one memcpy. With dimX = dimY = 256 and a
        // box starting at x 40, y 30, z 20, the first row is read from index (20 * 256 + 30) * 256
        // + 40 = 1318440.
        for (int z = 0; z < nz; ++z)
            for (int y = 0; y < ny; ++y)
                std::memcpy(out.data() + (size_t(z) * ny + y) * nx,
                            source.data() + (size_t(z + box.zFrom) * dimY + size_t(y + box.yFrom)) * dimX + box.xFrom,
                            size_t(nx) * sizeof(source[0]));
        return out;
    };
    // A volume of any other size is on a different grid, where this box would address the wrong
    // voxels; it is left as it is.
    const bool hasV16 = V16Data.size() == voxels;
    const bool hasSecondary = SecondaryDimZ == dimZ && SecondaryVMRData.size() == voxels;
    const bool hasThird = GradientVolume.size() == voxels;
    std::vector<unsigned char> cropped, secondary, third;
    GrowingVolume<std::uint16_t> v16;
    try {
        cropped = crop(VMRData);
        if (hasV16)
            v16 = crop(V16Data);
        if (hasSecondary)
            secondary = crop(SecondaryVMRData);
        if (hasThird)
            third = crop(GradientVolume);
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR - Insufficient memory!"));
        return;
    }
    VMRData = std::move(cropped);
    ModifiedFlag = true;
    if (hasV16) {
        V16Data = std::move(v16);
        V16Modified = true;
    }
    if (hasSecondary)
        SecondaryVMRData = std::move(secondary);
    if (hasThird)
        GradientVolume = std::move(third);
    // Saved slices and the pyramid belong to the old grid.
    for (auto* saved : {&SavedTra, &SavedSag, &SavedCor})
        std::vector<unsigned char>().swap(*saved);
    SavedTraDim = SavedSagDim = SavedCorDim = 0;
    for (auto& level : PyramidLevels)
        std::vector<unsigned char>().swap(level);
    NrOfPyramidLevels = 0;
    // The maps at anatomical resolution keep their values; their box moves with the grid.
    if (vmpNrOfMaps > 0) {
        // A map starting at x 57 with xFrom 40 now starts at 17. One that started at 30 gets -10,
        // since map data outside the crop is kept.
        vmpXStart -= box.xFrom;
        vmpXEnd -= box.xFrom;
        vmpYStart -= box.yFrom;
        vmpYEnd -= box.yFrom;
        vmpZStart -= box.zFrom;
        vmpZEnd -= box.zFrom;
    }
    // The comma operators put all three assignments under the condition; a value of -1 is left
    // standing.
    if (vmpFileVMRDimX != -1)
        vmpFileVMRDimX = nx, vmpFileVMRDimY = ny, vmpFileVMRDimZ = nz;
    ResolutionX = nx;
    ResolutionY = ny;
    DimZ = nz;
    if (hasSecondary)
        SecondaryDimZ = nz;
    // Offsets add up over repeated crops: cutting 40 and later 5 voxels at the low x side raises
    // OffsetX by 45.
    OffsetX += box.xFrom;
    OffsetY += box.yFrom;
    OffsetZ += box.zFrom;
    // The old cross could lie outside the smaller grid, so it goes to the middle: nx = 175 gives
    // 87.
    CrossX = float(nx / 2);
    CrossY = float(ny / 2);
    CrossZ = float(nz / 2);
    // The hook and the signal come last, so that whoever reads the document in response finds
    // volumes and dimensions in agreement.
    if (g_DocumentHooks.refreshVolumeTools)
        g_DocumentHooks.refreshVolumeTools(this);
    emit documentChanged();
}
