#include "maps/dialogs/data_set_average.h"

#include "app/settings_globals.h"
#include "document/vmr_file.h"
#include "preprocessing/worker_pool.h"
#include "spatial/vtc_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace {

// Adds values into sums, split over the worker threads.
template <class T>
void addInto(std::vector<std::int32_t>& sums, const T* values, WorkerPool& pool)
{
    const qint64 n = qint64(sums.size());
    const int pieces = int(std::min<qint64>(n, 4096));
    pool.run(pieces, [&](int first, int end) {
        const qint64 from = n * first / pieces;
        const qint64 to = n * end / pieces;
        for (qint64 i = from; i < to; ++i)
            sums[size_t(i)] += std::int32_t(values[i]);
    });
}

template <class T>
void takeMeans(const std::vector<std::int32_t>& sums, int k, T* out)
{
    const float count = float(k);
    for (size_t i = 0; i < sums.size(); ++i)
        out[i] = T(std::floor(float(sums[i]) / count + 0.5f));
}

QString cannotRead(const QString& file, const QString& why)
{
    return QStringLiteral("ERROR: Can not read \"%1\" for averaging (%2).").arg(file, why);
}

}  // namespace

bool averageVmrFileList(const QStringList& files, const QString& outFile, QString& why)
{
    if (files.isEmpty()) {
        why = QStringLiteral("ERROR: No VMR files to average.");
        return false;
    }
    int dims[3] = {0, 0, 0};
    for (int i = 0; i < files.size(); ++i) {
        VmrFileRecord head;
        VmrReadOptions options;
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
    const size_t n = size_t(dims[0]) * size_t(dims[1]) * size_t(dims[2]);
    std::vector<unsigned char> voxels;
    std::vector<std::int32_t> sums;
    try {
        voxels.resize(n);
        sums.assign(n, 0);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR - Could not allocate memory for avaraging VMR's!");
        return false;
    }
    WorkerPool pool(std::max(1, NrOfWorkerThreads));
    for (const QString& file : files) {
        VmrFileRecord record;
        VmrReadOptions options;
        options.scope = VmrReadScope::Voxels;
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
    takeMeans(sums, int(files.size()), voxels.data());
    QString reason;
    if (!writeVmrFileVersion1(outFile, dims[0], dims[1], dims[2], voxels.data(), reason)) {
        why = reason;
        return false;
    }
    return true;
}

bool averageVtcFileList(const QStringList& files, const QString& outFile, QString& why)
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
    WorkerPool pool(std::max(1, NrOfWorkerThreads));
    VtcFileRecord run;
    for (const QString& file : files) {
        QString reason;
        if (!readVtcFile(file, false, true, run, reason)) {
            why = cannotRead(file, reason);
            return false;
        }
        if (run.nrOfSamples() != qint64(sums.size())) {   // the file changed since its header was read
            why = QStringLiteral("ERROR - Unequal dimensions of VTC's not supported.");
            return false;
        }
        addInto(sums, reinterpret_cast<const std::int16_t*>(run.Data.data()), pool);
    }
    run.SourceFile = QStringLiteral("Averaged");
    takeMeans(sums, int(files.size()), reinterpret_cast<std::int16_t*>(run.Data.data()));
    QString reason;
    if (!writeVtcFile(outFile, run, reason)) {
        why = reason;
        return false;
    }
    return true;
}
