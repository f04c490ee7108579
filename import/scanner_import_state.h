#pragma once
// What a document holds for the scanner image loaders between calls: the
// header records of the series, the position stage, the field of view, the
// mosaic tile size, the statistics of the loaded image and the value range
// of 32-bit raw data. The loaded image itself is SliceData::ImportBuffer and
// the seventeen scan-position values are ScanPositionParams (named in
// import/loaders/scanner_image.h).

#include <QtGlobal>

#include "import/headers/dicom_header.h"
#include "import/headers/ima_ge_headers.h"

struct ScannerImportState {
    dcmhdr dicomHeader;             // Columns -1: none read in this creation run
    multi_dcm_info multiDicomInfo;
    gehdr geHeader;                 // Columns -1: none read in this creation run

    int scanPosReadMode = 0;        // 0 pixels only, 1 first slice, 2 last slice
    int posCoordinateSystem = 0;
    float FoVRows = 0.0f;           // mm
    float FoVCols = 0.0f;
    int mosaicSliceColumns = 0;
    int mosaicSliceRows = 0;
    char geFirstSliceRASLetter = 0;
    bool philipsOffcentresPermuted = false;

    // Statistics of the loaded image.
    qint16 intensityMin = -1;
    qint16 intensityMax = 0;
    float intensityMean = 0.0f;
    float intensityStdDev = 0.0f;
    float intensitySumSq = 0.0f;
    // scanPosInfoRead and the value range of 32-bit raw data (foreignRange...)
    // are creation values of ProjectCreationSettings.
};
