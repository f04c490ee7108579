/*
 * Averages files element by element in three stages: check every header against the first file,
 * add the files one after another into 32-bit sums, then turn the sums into rounded means and
 * write them. The VMR path reads each file into one byte buffer and adds it before the next. The
 * VTC path alternates two buffers, so that one file loads while the one before it is added. Both
 * share the worker pool helpers, and the output file is not touched until the means are complete.
 */
#include "maps/dialogs/data_set_average.h"

#include "foundation/regular_file.h"
#include "document/vmr_file.h"
#include "preprocessing/worker_pool.h"
#include "spatial/vtc_file.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <new>
#include <vector>

namespace {

// Splits [0, n) over the pool in pieces of contiguous indices.
template <class Work>
void forPieces(qint64 n, WorkerPool& pool, const Work& work)
{
    // At most 64 pieces, whose bounds are computed in 64 bits. With n = 100, piece 1 runs from 100
    // * 1 / 64 = 1 to 100 * 2 / 64 = 3, so it holds indices 1 and 2. A piece starts where its
    // predecessor ends, so no index is lost or taken twice.
    const int pieces = int(std::min<qint64>(n, 64));
    // With zero pieces the bounds formula would divide by zero.
    if (pieces == 0)
        return;
    pool.run(pieces, [&](int first, int end) { work(n * first / pieces, n * end / pieces); });
}

// Adds values into sums.
template <class T>
void addInto(std::vector<std::int32_t>& sums, const T* values, WorkerPool& pool)
{
    // The workers share this array without a lock, which works because their index ranges are
    // disjoint. Up to 65536 files of 16-bit values fit: 65536 * -32768 is exactly the lowest
    // 32-bit integer.
    std::int32_t* sum = sums.data();
    forPieces(qint64(sums.size()), pool, [&](qint64 from, qint64 to) {
        for (qint64 i = from; i < to; ++i)
            sum[i] += std::int32_t(values[i]);
    });
}

// Turns the sums of k files into means, halves rounded up. A mean of T values stays within T's
// range, so the final narrowing loses nothing.
template <class T>
void takeMeans(const std::vector<std::int32_t>& sums, int k, T* out, WorkerPool& pool)
{
    const float count = float(k);
    const std::int32_t* sum = sums.data();
    forPieces(qint64(sums.size()), pool, [&](qint64 from, qint64 to) {
        for (qint64 i = from; i < to; ++i) {
            // floor() by truncation and a step down, which vectorises.
            const float x = float(sum[i]) / count + 0.5f;
            // Truncation goes toward zero, so only negative fractions need the step down. Sum -7
            // over 4 files gives x = -1.25 and t = -1, which is above x, so the result is -2; sum
            // 5 over 2 gives x = 3 and stays 3.
            const std::int32_t t = std::int32_t(x);
            out[i] = T(t - (float(t) > x ? 1 : 0));
        }
    });
}

QString cannotRead(const QString& file, const QString& why)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside a file name is left
    // alone.
    return QStringLiteral("ERROR: Can not read \"%1\" for averaging (%2).").arg(file, why);
}

// Reads the data block of a VTC whose header says it holds samples.size()
// values (checked again here: the file may have changed since).
bool readVtcSamples(const QString& path, std::vector<std::int16_t>& samples, QString& why)
{
    // The header is read again for HeaderSize, the offset at which the samples start.
    VtcFileRecord head;
    if (!readVtcFile(path, false, false, head, why))
        return false;
    if (head.nrOfSamples() != qint64(samples.size())) {
        why = QStringLiteral("ERROR - Unequal dimensions of VTC's not supported.");
        return false;
    }
    QFile file(path);
    if (!openRegularFile(file, why))
        return false;
    // Two bytes per sample. A file that ends early returns fewer bytes than asked for and counts
    // as a failure, so no half-filled buffer reaches the sums.
    const qint64 bytes = qint64(samples.size()) * 2;
    if (!file.seek(head.HeaderSize) || file.read(reinterpret_cast<char*>(samples.data()), bytes) != bytes) {
        why = QStringLiteral("ERROR: Can not read the data of \"%1\".").arg(path);
        return false;
    }
    // The samples are stored little-endian; on a little-endian host this loop leaves them
    // unchanged.
    for (auto& v : samples)
        v = qFromLittleEndian(v);
    return true;
}

}  // namespace

bool averageVmrFileList(const QStringList& files, const QString& outFile, QString& why, int threads)
{
    if (files.isEmpty()) {
        why = QStringLiteral("ERROR: No VMR files to average.");
        return false;
    }
    int dims[3] = {0, 0, 0};
    for (int i = 0; i < files.size(); ++i) {
        VmrFileRecord head;
        VmrReadOptions options;
        // The first pass asks for dimensions, so a mismatch in the last file is found before the
        // big buffers are allocated.
        options.scope = VmrReadScope::Dimensions;
        QString reason;
        if (!readVmrFile(files[i], head, reason, options)) {
            why = cannotRead(files[i], reason);
            return false;
        }
        if (i == 0) {
            dims[0] = head.dimX;
            dims[1] = head.dimY;
            dims[2] = head.dimZ;
        } else if (head.dimX != dims[0] || head.dimY != dims[1] || head.dimZ != dims[2]) {
            why = QStringLiteral("ERROR - Unequal dimensions of VMR's not supported.");
            return false;
        }
    }
    // Each factor is widened before multiplying, since the product of three ints can exceed an
    // int.
    const size_t n = size_t(dims[0]) * size_t(dims[1]) * size_t(dims[2]);
    std::vector<unsigned char> voxels;
    std::vector<std::int32_t> sums;
    // One byte buffer serves every file in turn and the sums take four times its size: 256 * 256 *
    // 256 voxels need 16 MiB plus 64 MiB.
    try {
        voxels.resize(n);
        sums.assign(n, 0);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR - Could not allocate memory for avaraging VMR's!");
        return false;
    }
    WorkerPool pool(std::max(1, threads));
    for (const QString& file : files) {
        VmrFileRecord record;
        VmrReadOptions options;
        options.scope = VmrReadScope::Voxels;
        // The reader fills the shared buffer directly. Its size and the dimensions of the first
        // pass go along, as the file may have changed in between.
        options.voxelTarget = voxels.data();
        options.voxelTargetSize = std::int64_t(n);
        options.expectDimX = dims[0];
        options.expectDimY = dims[1];
        options.expectDimZ = dims[2];
        QString reason;
        if (!readVmrFile(file, record, reason, options)) {
            why = cannotRead(file, reason);
            return false;
        }
        addInto(sums, voxels.data(), pool);
    }
    // The last file is already in the sums, so its buffer can be reused for the means.
    takeMeans(sums, int(files.size()), voxels.data(), pool);
    QString reason;
    if (!writeVmrFileVersion1(outFile, dims[0], dims[1], dims[2], voxels.data(), reason)) {
        why = reason;
        return false;
    }
    return true;
}

bool averageVtcFileList(const QStringList& files, const QString& outFile, QString& why, int threads)
{
    if (files.isEmpty()) {
        why = QStringLiteral("ERROR: No VTC files to average.");
        return false;
    }
    VtcFileRecord first;
    for (int i = 0; i < files.size(); ++i) {
        VtcFileRecord head;
        QString reason;
        if (!readVtcFile(files[i], false, false, head, reason)) {
            why = cannotRead(files[i], reason);
            return false;
        }
        // Equal volume count, resolution and bounding box mean an equal number of samples, so the
        // sums and buffers sized from the first file fit the others.
        if (i == 0) {
            first = head;
        } else if (head.NrOfVolumes != first.NrOfVolumes || head.Resolution != first.Resolution ||
                   head.XStart != first.XStart || head.XEnd != first.XEnd || head.YStart != first.YStart ||
                   head.YEnd != first.YEnd || head.ZStart != first.ZStart || head.ZEnd != first.ZEnd) {
            why = QStringLiteral("ERROR - Unequal dimensions of VTC's not supported.");
            return false;
        }
    }
    std::vector<std::int32_t> sums;
    try {
        sums.assign(size_t(first.nrOfSamples()), 0);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR - Insufficient memory for averaging VTC's!");
        return false;
    }
    WorkerPool pool(std::max(1, threads));
    // Two buffers: the next file is read into one while the other is added.
    std::vector<std::int16_t> buffers[2];
    // Both buffers get their final size before a loader starts; the loader reads samples.size() as
    // the expected count and does not resize.
    try {
        buffers[0].resize(sums.size());
        buffers[1].resize(sums.size());
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR - Insufficient memory for averaging VTC's!");
        return false;
    }
    // An empty string means success; the text of cannotRead is not empty. The references stay
    // valid on an early return too, because the future is declared after the buffers and its
    // destructor waits for a running load.
    auto load = [&](int i) {
        QString reason;
        return readVtcSamples(files[i], buffers[i % 2], reason) ? QString() : cannotRead(files[i], reason);
    };
    std::future<QString> next = std::async(std::launch::async, load, 0);
    for (int i = 0; i < files.size(); ++i) {
        // Waits until file i is completely in its buffer; the future must be assigned again before
        // the next get().
        const QString failed = next.get();
        if (!failed.isEmpty()) {
            why = failed;
            return false;
        }
        // With three files, file 1 loads into buffer 1 while file 0 is added from buffer 0. File 2
        // then reuses buffer 0, which is free because addInto for file 0 has returned.
        if (i + 1 < files.size())
            next = std::async(std::launch::async, load, i + 1);
        addInto(sums, buffers[i % 2].data(), pool);
    }
    VtcFileRecord result = first;
    result.SourceFile = QStringLiteral("Averaged");
    result.Data.resize(sums.size());
    takeMeans(sums, int(files.size()), reinterpret_cast<std::int16_t*>(result.Data.data()), pool);
    QString reason;
    if (!writeVtcFile(outFile, result, reason, false)) {
        why = reason;
        return false;
    }
    return true;
}
