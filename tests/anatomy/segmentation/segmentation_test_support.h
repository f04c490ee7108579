#pragma once
// Shared fixtures of the segmentation tests: seeded volumes of blobs and noise,
// and the exchange of raw byte volumes with python reference scripts (numpy
// axes z, y, x).

#include "anatomy/volume_view.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

struct TestVolume {
    int dimX = 0, dimY = 0, dimZ = 0;
    std::vector<unsigned char> data;
    VolumeU8 view() { return {data.data(), dimX, dimY, dimZ}; }
    size_t at(int x, int y, int z) const { return (size_t(z) * dimY + y) * dimX + x; }
};

// Overlapping balls of value inside on a background of noise below 100, so
// thresholds at 100 see blobs of varied shape, some touching, some alone.
inline TestVolume blobVolume(int dimX, int dimY, int dimZ, unsigned seed, int blobs, int inside = 240)
{
    TestVolume v{dimX, dimY, dimZ, std::vector<unsigned char>(size_t(dimX) * dimY * dimZ)};
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (auto& b : v.data)
        b = (unsigned char)(next() % 90);
    for (int k = 0; k < blobs; ++k) {
        const int cx = int(next() % unsigned(dimX)), cy = int(next() % unsigned(dimY)), cz = int(next() % unsigned(dimZ));
        const double r = 1.0 + double(next() % 40) / 10.0;
        for (int z = 0; z < dimZ; ++z)
            for (int y = 0; y < dimY; ++y)
                for (int x = 0; x < dimX; ++x)
                    if (std::hypot(x - cx, y - cy, z - cz) <= r)
                        v.data[v.at(x, y, z)] = (unsigned char)inside;
    }
    return v;
}

// Writes the volume's bytes to name; false (and a test failure) when it cannot.
inline bool writeVolume(const TestVolume& v, const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(reinterpret_cast<const char*>(v.data.data()), qint64(v.data.size())) != qint64(v.data.size())) {
        ADD_FAILURE() << "cannot write " << name.toStdString();
        return false;
    }
    return true;
}

// Numbers printed by a script run as (raw volume, dimX, dimY, dimZ, args...).
inline std::vector<double> pythonNumbers(const TestVolume& v, const QString& script, const QStringList& args = {})
{
    QTemporaryDir dir;
    const QString name = dir.filePath("v.raw");
    if (!writeVolume(v, name))
        return {};
    return referenceNumbers(script, QStringList{name, QString::number(v.dimX), QString::number(v.dimY),
                                                QString::number(v.dimZ)} + args);
}

// Gives the document the volume as its anatomical volume.
template <typename Doc>
void setAnatomicalVolume(Doc& doc, const TestVolume& v)
{
    doc.ResolutionX = v.dimX;
    doc.ResolutionY = v.dimY;
    doc.DimZ = v.dimZ;
    doc.VMRData = v.data;
}

// Writes the volume to in.raw, runs the script with (in.raw, out.raw, args...)
// and returns out.raw's bytes; empty (and a test failure) when the script fails.
inline std::vector<unsigned char> pythonVolume(const TestVolume& v, const QString& script,
                                               const QStringList& args = {})
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.raw"), out = dir.filePath("out.raw");
    if (!writeVolume(v, in))
        return {};
    QString text;
    QStringList all{in, out, QString::number(v.dimX), QString::number(v.dimY), QString::number(v.dimZ)};
    all += args;
    if (!runPython(script, text, all)) {
        ADD_FAILURE() << text.toStdString();
        return {};
    }
    QFile r(out);
    if (!r.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no reference output";
        return {};
    }
    const QByteArray b = r.readAll();
    return std::vector<unsigned char>(b.begin(), b.end());
}

// The prologue of every reference script: vol (z, y, x) and save(array).
inline const char* const kPythonPrologue = R"(
import sys, numpy as np
from scipy import ndimage
src, dst = sys.argv[1], sys.argv[2]
nx, ny, nz = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
args = [int(a) for a in sys.argv[6:]]
vol = np.fromfile(src, dtype=np.uint8).reshape(nz, ny, nx)
def save(a):
    np.ascontiguousarray(a, dtype=np.uint8).tofile(dst)
def ball(r):
    d = np.arange(-r, r + 1)
    z, y, x = np.meshgrid(d, d, d, indexing='ij')
    return np.sqrt((x * x + y * y + z * z).astype(np.float32)) <= np.float32(r)
)";

inline size_t countDifferences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}
