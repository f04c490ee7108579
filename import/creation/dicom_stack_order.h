#pragma once
// The slice order of a stack (or of the volumes of a series) of
// single-image DICOM files. The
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
    bool instanceOutOfRange = false;   // its Instance Number lies past 32 bits
    bool hasPosition = false;      // position and orientation read
    QString noPlace;               // without a position: why ("gives no ...")
    double position[3] = {};       // Image Position (Patient)
    double orientation[6] = {};    // Image Orientation (Patient)
};

// The file's series, instance number and place; false, with the reader's
// message in `failure` when given, when its header can not be read.
// `rescale`, when given, receives the rescale values of the file's start in
// its own byte order (read false where that start was not the one the
// header came from).
[[nodiscard]] bool readDicomStackImage(const QString& path, DicomStackImage& image,
                                       DicomHeadRescale* rescale = nullptr, QString* failure = nullptr);

// Whether the first n x volumes images, in the order given, make the
// stack: one series, and where every one gives its position, each volume's
// n slices evenly along the slice normal in either direction, every volume
// where the first lies. `why` receives a refusal that no other order
// mends (an uneven stack of one series in order, an image of it that can
// not be placed while others can, an instance number past its range);
// empty otherwise.
bool givenDicomStackOrderHolds(const std::vector<DicomStackImage>& images, int n, int volumes, QString& why);

// The images of `images` (images[0] the first source file) that make
// `volumes` stacks of n slices, volume after volume in slice order, as
// indexes into `images`: the first ones in the order given where that order
// holds; else the images of images[0]'s series by instance number (volumes
// follow each other in it), each volume's slices by place where the
// numbers do not run along the normal. Empty, with the reason, when they
// make no such stacks.
std::vector<int> dicomStackOrder(const std::vector<DicomStackImage>& images, int n, int volumes, QString& why);

// For an anatomical, functional or diffusion project of single-image DICOM
// files from the sorted list (no mosaics): reads the header of every file
// the run takes (and of the rest of the folder where they are out of
// order) and puts run.sourceFileList (from firstFileIndex) into volume and
// slice order. False, with the reason, when the files make no evenly
// spaced stack or one of them can not be read; true and the list as it was
// for other projects.
[[nodiscard]] bool orderDicomStack(const ProjectCreationSettings& s, CreationRun& run, QString& why);
