#pragma once
// Signed 16-bit samples of a volume time course, from the document's memory
// or from its file (mapped when it can be), for every reader of VTC values.
//
//   VtcSamples src;
//   if (!src.openFile(path, headerSize, why)) report(why);
//   const char* block = src.rows(firstVoxel, nrOfVoxels, nrOfVolumes, why);

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

// 16-bit samples of a volume time course, voxel after voxel with all time
// points of a voxel together, read as the signed values the format holds
// whether they come from memory or from the file.
class VtcSamples
{
public:
    // Samples held by the document (not copied; must outlive the reads).
    void useMemory(const std::uint16_t* data, size_t count);
    // Opens the file for this request; false with the message when it does not open.
    [[nodiscard]] bool openFile(const QString& path, qint64 headerSize, QString& why);
    // Reads the n samples of functional voxel `index` into out; false with
    // the reason when the data end before them.
    [[nodiscard]] bool read(qint64 index, int n, std::int16_t* out, QString& why);
    // The same added into 64-bit sums.
    [[nodiscard]] bool addTo(qint64 index, int n, std::int64_t* sums, QString& why);
    // The n samples of voxel `index` as stored (little-endian in a file, host
    // order in memory), at any alignment; null with the reason past the data.
    [[nodiscard]] const char* rowBytes(qint64 index, int n, QString& why);
    bool inMemory() const { return m_memory != nullptr; }
    // count consecutive voxels from `first` read from the file in one go.
    [[nodiscard]] const char* fileRows(qint64 first, qint64 count, int n, QString& why);
    // The same from memory or the file (little-endian samples on either on
    // little-endian hosts); valid until the next read.
    [[nodiscard]] const char* rows(qint64 first, qint64 count, int n, QString& why);
    ~VtcSamples();

private:
    const std::uint16_t* m_memory = nullptr;
    size_t m_count = 0;
    QFile m_file;
    uchar* m_mapped = nullptr;
    qint64 m_size = 0;
    qint64 m_headerSize = 0;
    std::vector<char> m_row;
    [[nodiscard]] const char* fileRow(qint64 index, int n);
};
