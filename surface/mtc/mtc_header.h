#pragma once
// The header of a mesh time course (MTC) file: counts, linked files and the
// haemodynamic values; the vertex time courses follow at HeaderSize, vertex
// after vertex, all time points of a vertex together as 32-bit floats.
//
//   MtcHeader h; QString why;
//   if (!readMtcHeader(path, h, why)) showWarningMessageBox(why);

#include <QString>

#include <cstdint>

struct MtcHeader {
    int Version = 1;
    int NrOfVertices = 0;
    int NrOfTimePoints = 0;
    QString SourceVTCFile;
    QString LinkedProtocolFile;
    int HemoDelay = 0;
    float TR = 0.0f;        // ms
    float HemoDelta = 0.0f;
    float HemoTau = 0.0f;
    int SegmentSize = 0;
    int SegmentOffset = 0;
    int TailByte = 1;       // the header's last byte, kept and written back
    std::int64_t HeaderSize = 0;   // bytes before the time courses
};

// False with the reason for a file that cannot be opened, is of a newer
// version or is shorter than its counts promise (see surface/maps/mtc_file.h).
[[nodiscard]] bool readMtcHeader(const QString& path, MtcHeader& out, QString& why);
