#pragma once
// Philips PAR header (version 3 without a version line, V4, V4.1, V4.2):
// the general information block, the column layout of the image
// information definition, and from the image lines the matrix, spacing,
// orientation, image order, first and last off-centres and the diffusion
// gradient table.
//
//   philipshdr par;
//   if (readPhilipsHeader(name, &par)) use(par.NrOfSlices, par.GradientTable);

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

// Keys of one image line (0 where the PAR has no such column); recIndex is
// the image's place in the REC file ("index in REC file", else the line's).
struct PhilipsImageLine {
    qint32 slice = 0;
    qint32 echo = 0;
    qint32 dynamic = 0;
    qint32 phase = 0;
    qint32 type = 0;
    qint32 sequence = 0;
    qint32 bNumber = 0;
    qint32 gradient = 0;
    qint32 label = 0;
    qint32 recIndex = 0;
    qint32 orientation = 0;          // slice orientation: 1 transversal, 2 sagittal, 3 coronal
    float rescaleIntercept = 0.0f;   // displayed value = stored value x slope + intercept
    float rescaleSlope = 1.0f;
};

struct philipshdr {
    qint32 Version = 4;
    qint32 ReconResolutionX = 0;
    qint32 ReconResolutionY = 0;
    std::array<char, 32> FOVText{};
    float FoVX = 0.0f;
    float FoVY = 0.0f;
    float PixelSpacingX = 0.0f;
    float PixelSpacingY = 0.0f;
    float SliceThickness = 0.0f;
    float SliceGap = 0.0f;
    float ScanDuration = 0.0f;
    qint32 TR = 0;
    qint32 NrOfSlices = 0;
    qint32 NrOfDynamics = 1;
    qint32 ImageOrder = 1;
    float FirstSliceOffcentreAP = 0.0f, FirstSliceOffcentreFH = 0.0f, FirstSliceOffcentreRL = 0.0f;
    float LastSliceOffcentreAP = 0.0f, LastSliceOffcentreFH = 0.0f, LastSliceOffcentreRL = 0.0f;
    qint32 SliceOrientation = 0;
    qint32 ImagePixelSize = 16;
    std::array<char, 51> PatientName{};
    std::array<char, 51> ExaminationName{};
    std::array<char, 51> ExaminationDateTime{};
    std::array<char, 51> ProtocolName{};
    std::array<char, 51> AngulationMidslice{};
    std::array<char, 51> OffCentreMidslice{};
    qint32 AcquisitionNr = 0;
    qint32 DynamicScan = 0;
    qint32 Diffusion = 0;
    qint32 NrOfGradientOrients = 0;
    // Rows of four values: gradient x, y, z and the b-factor; empty when absent.
    std::vector<float> GradientTable;
    // The image table: one entry per image line, in the order of the lines.
    std::vector<PhilipsImageLine> Images;
};

// Where each slice of each volume lies in the REC file, as the image table
// gives it: recIndex[volume x slices + slice]. Volumes are the dynamics,
// cardiac phases, diffusion directions and labels in the order the table
// first lists them; of several echoes the first is taken, of several image
// types the magnitude images.
struct PhilipsRecLayout {
    int slices = 0;
    int volumes = 0;
    std::vector<int> recIndex;
    // The rescale slope and intercept of each of those images, in the same places.
    std::vector<float> rescaleSlope, rescaleIntercept;
};
// False, with the reason (what the file holds), when the table does not give
// one image for every slice of every volume, or when its slices change
// orientation (a survey of transversal, sagittal and coronal slices).
[[nodiscard]] bool philipsRecLayout(const philipshdr& par, PhilipsRecLayout& layout, QString& why);

void initPhilipsHeader(philipshdr* hdr);

// Pure reader over the text of a PAR file.
void readPhilipsHeaderText(const QByteArray& text, philipshdr& hdr);

// The PAR file beside a REC file (or the REC beside a PAR), found in any
// letter case; empty when there is none.
QString philipsCompanionFile(const QString& fileName);

// False, with the warning, only when the file can not be opened.
[[nodiscard]] bool readPhilipsHeader(const QString& fileName, philipshdr* hdr);
