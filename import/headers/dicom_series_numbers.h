#pragma once
// The small header walker behind DICOM renaming: from the first bytes of a
// file it takes the series, acquisition (volume) and instance (image)
// numbers and the patient's name, and stops as soon as it has them. It walks
// the elements with the shared DicomWalker but reads no other value.
//
//   int series, volume, image; QString patient;
//   if (getDICOMSeriesVolumeImageNumbers(path, series, volume, image, patient, 200000))
//       newName = dicomSeriesFileName(patient, series, volume, image);

#include <QByteArray>
#include <QString>

struct DicomSeriesNumbers {
    int series = -1;
    int volume = -1;
    int image = -1;
    QString patientName;
    int byteOrder = 0;       // 1 little-endian, 2 big-endian; 0 when no pixel-data tag was met
    bool complete = false;   // the three numbers were found in groups up to 0028
    QString logLine;         // the reason of a failure, for the log; empty when there is none
    QString warning;         // a failure shown in a warning box
};

// Walks the bytes of a file's first part (a block of at most the caller's limit).
DicomSeriesNumbers readDicomSeriesNumbers(const QByteArray& block, const QString& fileName);

// Reads at most maxBytes (and never past the end) of the regular file at
// path and walks them, touching nothing else (safe on any thread); the log
// lines name the file as fileName.
DicomSeriesNumbers readDicomSeriesNumbersOfFile(const QString& path, const QString& fileName, int maxBytes);
// Stores the byte order in RawDataEndianType, appends the log line and shows the warning box.
void reportDicomSeriesNumbers(const DicomSeriesNumbers& numbers);

// The file version: reads at most maxBytes (and never past the file's end)
// of a regular file, stores the byte order in RawDataEndianType, appends the
// reason of a failure to the log and shows the warning box. True when the
// three numbers were found; a file of 0 bytes gives false silently.
bool getDICOMSeriesVolumeImageNumbers(const QString& fileName, int& series, int& volume, int& image,
                                      QString& patientName, int maxBytes);

// The patient's name as a part of a file name: padding cut, and "/", "\",
// ".." and control characters each turned into "_".
QString sanitizedPatientName(const QString& patientName);

// "DOE^JANE-0007-0012-00003.dcm": series and volume padded to 4 digits,
// image to 5, longer numbers kept whole.
QString dicomSeriesFileName(const QString& patientName, int series, int volume, int image);
