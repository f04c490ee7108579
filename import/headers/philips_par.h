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
};

void initPhilipsHeader(philipshdr* hdr);

// Pure reader over the text of a PAR file.
void readPhilipsHeaderText(const QByteArray& text, philipshdr& hdr);

// The PAR file beside a REC file (or the REC beside a PAR), found in any
// letter case; empty when there is none.
QString philipsCompanionFile(const QString& fileName);

// False, with the warning, only when the file can not be opened.
[[nodiscard]] bool readPhilipsHeader(const QString& fileName, philipshdr* hdr);
