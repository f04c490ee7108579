#pragma once
// The slice order of an anatomical stack of single-image DICOM files. The
// sorted list gives the files in name order, which is the slice order only
// where the names follow the images (as the renaming command names them);
// stores name files by their instance UIDs, and some exports number images
// across series. The headers decide instead: the images of the first file's
// series, by instance number where that runs along the slice normal, else by
// their place along it, evenly spaced.
//
//   QString why;
//   if (!orderDicomStack(settings, run, why)) fail(why);   // run.sourceFileList now in slice order

#include "import/creation/creation_run.h"

#include <QString>
#include <QStringList>

#include <vector>

struct ProjectCreationSettings;

// What the order is decided from, of one file.
struct DicomStackImage {
    QString file;
    QString seriesUid;             // empty when the file names none
    int instance = -1;             // -1 when the file names none
    bool hasPosition = false;      // position and orientation read
    double position[3] = {};       // Image Position (Patient)
    double orientation[6] = {};    // Image Orientation (Patient)
};

// Whether the first n images, in the order given, make the stack: one
// series, and where every one gives its position, evenly along the slice
// normal in either direction. `why` receives a refusal that no other order
// mends (an uneven stack of one series in order); empty otherwise.
bool givenDicomStackOrderHolds(const std::vector<DicomStackImage>& images, int n, QString& why);

// The images of `images` (images[0] the first source file) that make the
// stack of n slices, in slice order, as indexes into `images`: the first n in
// the order given when they are of one series and run evenly along the
// slice normal (or give no positions); else the images of images[0]'s series
// by instance number where that order runs along the normal, else by their
// place along it. Empty, with the reason, when they make no evenly spaced
// stack of n slices.
std::vector<int> dicomStackOrder(const std::vector<DicomStackImage>& images, int n, QString& why);

// For an anatomical project of single-image DICOM files from the sorted
// list: reads the headers and puts run.sourceFileList (from firstFileIndex)
// into slice order. False, with the reason, when the files make no evenly
// spaced stack; true and the list as it was for other projects and where a
// header can not be read (the load then says why).
[[nodiscard]] bool orderDicomStack(const ProjectCreationSettings& s, CreationRun& run, QString& why);
