#pragma once

// The FMR (functional) and DMR (diffusion) project files: keyword text with
// the header of a slice project, its links, the scanner position block, the
// past spatial transformations and, for a DMR, the gradient table. One record
// serves both; the reader takes FMR versions 1 to 5 and DMR versions 1 and 2,
// the writers write FMR version 5 and DMR version 2.
//
//   ProjectFileRecord rec;
//   ProjectReadError error;
//   QString why;
//   if (!readFmrFile(path, rec, error, why)) { report(error, why); return false; }

#include "diffusion/diffusion_state.h"
#include "document/position_block.h"

#include <QString>
#include <QStringList>

#include <vector>

struct ProjectFileRecord {
    bool diffusion = false;   // DMR layout
    int version = 5;          // as read; the writers write 5 (FMR) and 2 (DMR)

    int NrOfVolumes = 0;
    int NrOfSlices = 0;
    int NrOfSkippedVolumes = 0;
    int Version1Value1 = 0;   // the two lines after "NrOfSlices:" of a version-1 FMR
    int Version1Value2 = 0;
    QString Prefix;           // "<none>" in the file is an empty prefix here
    int DataStorageFormat = 1;
    float TR = 3000.0f;
    float InterSliceTime = 100.0f;
    bool TimeResolutionVerified = false;
    float TE = 0.0f;
    int SliceAcquisitionOrder = 0;
    bool SliceAcquisitionOrderVerified = false;
    int ResolutionX = 0;
    int ResolutionY = 0;
    QString LoadAMRFile;      // empty for "<none>"
    bool ShowAMRFile = false;
    int ImageIndex = 0;
    int LayoutNColumns = 1;
    int LayoutNRows = 1;
    int LayoutZoomLevel = 1;
    int SegmentSize = 10;
    int SegmentOffset = 0;
    bool hasSegmentOffset = true;   // older files may lack the line

    int DisplayVolume = 0;          // DMR version 2

    // Protocol links. An FMR of version 5 lists NrOfLinkedProtocols names; a
    // DMR and an older FMR hold at most one. An older FMR may carry the
    // keyword of an embedded protocol instead.
    int NrOfLinkedProtocols = 1;
    QStringList ProtocolFiles;      // as written, "<none>" included
    bool embeddedProtocolKeyword = false;

    bool hasVoxelBlock = true;      // version 2 and above
    float InplaneResolutionX = 3.0f;
    float InplaneResolutionY = 3.0f;
    float SliceThickness = 5.0f;
    float SliceGap = 0.0f;
    bool VoxelResolutionVerified = false;

    bool hasPositionBlock = true;   // version 3 and above
    PositionBlock position;
    QStringList transformationNames;
    std::vector<int> transformationTypes;
    QStringList appliedToFileNames;
    std::vector<int> transformationValueCounts;
    std::vector<float> transformationValues;   // the values of all entries in order
    bool RadiologicalConvention = true;

    bool hasFirstDataSource = true; // version 4 and above
    QString FirstDataSourceFile;    // written as its file part

    // DMR gradient part.
    bool GradientDirectionsVerified = false;
    int GradientXDirInterpretation = 1;
    int GradientYDirInterpretation = 3;
    int GradientZDirInterpretation = 5;
    bool hasGradientTable = false;
    std::vector<GradientDirection> gradientDirections;   // NrOfVolumes entries when present
    std::vector<float> bValues;
};

enum class ProjectReadError {
    None,
    CannotOpen,
    UnsupportedVersion,
    UnexpectedTokens,   // a keyword out of place, or the text ends early
    InvalidValue,       // a count or size outside what the file can hold, or a gradient value that is no number
};

// Largest slice, volume and in-plane counts accepted from a project file.
inline constexpr int kMaxProjectSlices = 4096;
inline constexpr int kMaxProjectVolumes = 1 << 20;
inline constexpr int kMaxProjectImageSide = 1 << 14;

// Read the file; on failure `why` holds a short reason (for InvalidValue the
// keyword and value) and `out` may be partly filled.
[[nodiscard]] bool readFmrFile(const QString& path, ProjectFileRecord& out, ProjectReadError& error, QString& why);
[[nodiscard]] bool readDmrFile(const QString& path, ProjectFileRecord& out, ProjectReadError& error, QString& why);

// The text of a version-5 FMR or version-2 DMR for the record.
QByteArray fmrFileText(const ProjectFileRecord& record);
QByteArray dmrFileText(const ProjectFileRecord& record);

// Write through a safe save (the old file stays when the write fails).
[[nodiscard]] bool writeFmrFile(const QString& path, const ProjectFileRecord& record, QString& why);
[[nodiscard]] bool writeDmrFile(const QString& path, const ProjectFileRecord& record, QString& why);

// A time in ms as the project files write it: a whole value as an integer,
// any other value with its decimals (shortest form that reads back the same).
QString projectTimeText(float ms);
