#pragma once
// Where the voxels of an ANALYZE or NIfTI-1 pair lie, as other readers place
// them: the orientation file beside the pair ("<base>.mat", MATLAB level 4
// or 5, as SPM-style tools and nibabel write it), a NIfTI-1 pair's sform or
// qform, or, without either, the header's orient field over ANALYZE's own
// axes (left, anterior, superior) about the volume's centre.
//
//   AnalyzePairPlace place;
//   QString why;
//   if (!analyzePairPlace(hdrOrImg, place, why)) refuse(why);
//   log(place.convention);

#include "import/headers/analyze_header.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// Rows of the 3 x 4 matrix taking a voxel index (from 0) to RAS millimetres.
using AnalyzeAffine = std::array<double, 12>;

// A real numeric matrix of a MATLAB file: its name, its sizes and its values
// column after column (as doubles, whatever type the file stores).
struct MatlabMatrix {
    QByteArray name;
    std::vector<qint64> dims;
    std::vector<double> values;
    bool complex = false;
};
// Files larger than this are no orientation file.
inline constexpr qint64 kMaxOrientationFileSize = qint64(16) << 20;
// The numeric matrices of a MATLAB level 4 or level 5 file (level 5 also
// compressed); text, cell and structure entries are passed over. False with
// the reason where the file ends inside an entry or its layout is broken.
[[nodiscard]] bool readMatlabMatrices(const QByteArray& bytes, std::vector<MatlabMatrix>& out, QString& why);

// The voxel-to-millimetre matrix an orientation file's bytes hold: its
// "mat" (else "M", which leaves out ANALYZE's flip of the first axis, as
// nibabel reads it) of 4 x 4 (the first of a 4 x 4 x N stack), for voxel
// indices from 0, and the program's own "source_mat" where the export put
// one. False with the reason where there is no such matrix or it holds a
// value that is no finite number or makes no volume.
[[nodiscard]] bool spmOrientationFromBytes(const QByteArray& bytes, AnalyzeAffine& affine,
                                           std::optional<AnalyzeAffine>& source, QString& why);

// The orientation file beside the pair of `pairFile` (its ".hdr" or ".img"):
// the grid of its voxels and, where the program's export turned them, the
// grid they came from.
struct AnalyzeOrientation {
    AnalyzeAffine stored{};
    std::optional<AnalyzeAffine> source;
};
// None, `why` empty, where no such file lies there; none with `why` naming
// the file and the reason where one lies there that cannot be used.
std::optional<AnalyzeOrientation> analyzeOrientationBeside(const QString& pairFile, QString& why);

// ANALYZE's own axes for a grid of `dims` voxels of `sizes` mm, turned by
// the header's orient field (0 transverse, 1 coronal, 2 sagittal, 3 to 5 the
// same flipped), its centre at the origin; nibabel's default for orient 0.
AnalyzeAffine analyzeHeaderAxesAffine(const std::array<int, 3>& dims, const std::array<double, 3>& sizes, int orient);
// The affine a NIfTI-1 header (magic "ni1" of a pair) gives, as nibabel
// reads it: its sform where the sform code is set, else its qform where
// that code is, else none. `form` is "sform" or "qform".
std::optional<AnalyzeAffine> niftiHeaderAffine(const QByteArray& header348, QString& form, QString& why);
bool isNiftiPairHeader(const QByteArray& header348);

// How a one-file pair is placed; AsStored: read as stored, as before (an
// older export of the program, or a pair whose header cannot be read, which
// the creation reports as it always has).
enum class AnalyzePlacedBy { OrientationFile, NiftiForm, HeaderAxes, AsStored };
struct AnalyzePairPlace {
    AnalyzePlacedBy by = AnalyzePlacedBy::HeaderAxes;
    AnalyzeAffine affine{};                 // of the stored grid (not when read as stored)
    std::optional<AnalyzeAffine> source;    // the grid the program's export turned the voxels from
    QString convention;                     // one line for the log
};
// An older export of the program (before pairs were stored in ANALYZE's own
// axes): its header says it made the pair and holds values in funused1..3,
// which the export wrote then (a box start and the repetition time).
bool isOlderProgramExport(const dsr& hdr);
// The placement of the pair of `pairFile`: false with the message where an
// orientation file beside it or its NIfTI form cannot be used.
[[nodiscard]] bool analyzePairPlace(const QString& pairFile, AnalyzePairPlace& place, QString& why);
