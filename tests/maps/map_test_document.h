#pragma once
// An anatomical test document (anatomy byte 100) with `maps` zeroed maps over
// the whole volume; map 0 alone shown.
#include "document/cerebrix_zn_doc.h"

#include <gtest/gtest.h>

inline void makeShownMapDocument(CerebrixZnDoc& doc, int nx, int ny, int nz, int maps = 1)
{
    doc.TypeExtension = ".vmr";
    doc.ResolutionX = nx, doc.ResolutionY = ny, doc.DimZ = nz;
    doc.VMRData.assign(std::size_t(nx) * ny * nz, 100);
    doc.vmpXStart = 0, doc.vmpXEnd = nx - 1, doc.vmpYStart = 0, doc.vmpYEnd = ny - 1, doc.vmpZStart = 0,
    doc.vmpZEnd = nz - 1;
    doc.vmpNrOfMaps = maps;
    EXPECT_TRUE(doc.allocateVMPMemory1(maps));
    doc.allocateVMPMemory2(maps);
    doc.vmpShownMaps = {0};
    doc.vmpNrOfShownMaps = 1;
}
