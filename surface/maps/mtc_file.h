#pragma once
// Mesh time course (MTC) files, version 1, little-endian: int32 version,
// vertex and time-point counts, the source VTC and linked protocol names
// (zero-ended Latin-1), int32 haemodynamic delay, float32 TR (ms), delta and
// tau, int32 segment size and offset, one tail byte, then float32 values
// vertex after vertex (all time points of a vertex together). The value of
// vertex v at time point t lies at HeaderSize + (v x time points + t) x 4.
// Every reader of MTC files (mesh block, header probe, region means, further
// files of a mesh, GLM probe) goes through here.
//
//   MtcHeader h; QString why;
//   if (!readMtcFileHeader(path, h, why)) showWarningMessageBox(why);
//   std::vector<float> tc(h.NrOfTimePoints);
//   MtcReader r; if (r.open(path, h, why)) r.readVertex(12, tc.data(), why);

#include "surface/mtc/mtc_header.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

inline constexpr int kMtcFileVersion = 1;

// "ERROR: Found more recent file version ..." of every MTC reader.
QString mtcNewerVersionMessage();

// The byte count of a header with these names.
std::int64_t mtcHeaderSizeFor(const QString& vtcName, const QString& protocolName);

enum class MtcStatus { Ok, CannotOpen, NewerVersion, Damaged };

// Reads and checks a header: version 1 only, counts not negative, the file
// holding every value the counts promise, names kept whole. Anything but Ok
// comes with the reason; `out` is only written on success.
[[nodiscard]] MtcStatus readMtcFileHeader(const QString& path, MtcHeader& out, QString& why);

// The whole data block (vertices x time points values) of a checked header.
[[nodiscard]] bool readMtcData(const QString& path, const MtcHeader& header, std::vector<float>& out, QString& why);

// An open MTC file for reading single vertices or ranges of them.
class MtcReader
{
public:
    [[nodiscard]] bool open(const QString& path, const MtcHeader& header, QString& why);
    // The time points of vertex v (refused outside 0 .. vertices - 1).
    [[nodiscard]] bool readVertex(int v, float* out, QString& why);
    // count vertices from `first` on, vertex after vertex.
    [[nodiscard]] bool readVertices(int first, int count, float* out, QString& why);
    // Adds vertex v's time courses into sums.
    [[nodiscard]] bool addVertex(int v, double* sums, QString& why);
    const MtcHeader& header() const { return m_header; }
    ~MtcReader();

private:
    QFile m_file;
    const uchar* m_mapped = nullptr;   // the whole file when it can be mapped
    MtcHeader m_header;
    std::vector<float> m_row;
};

// Writes a version-1 file (temporary file, then rename); the old file stays
// when anything fails. `data` holds NrOfVertices x NrOfTimePoints values.
// HeaderSize of `header` is ignored; the written size is returned in it.
[[nodiscard]] bool writeMtcFile(const QString& path, MtcHeader& header, const float* data, QString& why);
