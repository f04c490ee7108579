#pragma once
// The Siemens ASCII protocol ("key = value" lines) embedded in DICOM files:
// the values the project-creation dialog and wizard take from the first file
// of a series, and the slice centres, timing and slice order of a mosaic
// series. Both read the file as lines of at most 254 characters.
//
//   SiemensProtocolValues v;                     // all 0: not given
//   readSiemensProtocolValues(bytes, v);

#include <QByteArray>
#include <QString>

struct ScanGeometry;

struct SiemensProtocolValues {
    int nrOfSlices = 0;
    int baseResolution = 0;
    int phaseEncodingLines = 0;
    int nrOfVolumes = 0;
    int sliceOrder = 0;
    int repetitionTime = 0;   // ms
    int echoTime = 0;         // ms
};

// Each value is written only when its key is found.
void readSiemensProtocolValues(const QByteArray& bytes, SiemensProtocolValues& values);

// Slice centres of the first and last slice, TR, inter-slice time, TE and
// slice order of a mosaic file; the six centre values start at 0.
void readMosaicProtocolPositions(const QByteArray& bytes, int nrOfSlices, ScanGeometry& geometry);

// File version: false, with the warning, only when the file can not be opened.
[[nodiscard]] bool getSiemensDicomInfo(const QString& fileName, int* nrOfSlices, int* baseResolution,
                                       int* phaseEncodingLines, int* nrOfVolumes, int* sliceOrder,
                                       int* repetitionTime, int* echoTime);
