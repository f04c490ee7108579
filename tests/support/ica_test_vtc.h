#pragma once
// A small VTC for ICA runs, written by python: three blobs with their own
// courses over noise.

#include "tests/support/python_reference.h"

#include <QString>

#include <gtest/gtest.h>

// A VTC of `volumes` volumes on a 10 x 10 x 10 grid (box `start` .. start + 30,
// resolution 3): three blobs with their own courses over noise.
inline bool writeIcaTestVtc(const QString& path, int volumes, int seed, int start = 60)
{
    QString out;
    const bool ok = runPython(QStringLiteral(R"(
import numpy as np, struct, sys
path, nv, seed, s = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rng = np.random.default_rng(seed)
g = np.mgrid[0:10, 0:10, 0:10]
def blob(c):
    return np.exp(-((g[0] - c[0]) ** 2 + (g[1] - c[1]) ** 2 + (g[2] - c[2]) ** 2) / 3.0)
t = np.arange(nv)
courses = [np.sin(t / 3.0), np.where((t // 5) % 2 == 0, 1.0, -1.0), rng.standard_normal(nv)]
data = 1000 + rng.standard_normal((10, 10, 10, nv)) * 3
for c, tc in zip([(2, 2, 2), (7, 7, 3), (3, 7, 7)], courses):
    data += 40 * blob(c)[..., None] * tc
head = struct.pack('<h', 2) + b'run.fmr\0' + b'<none>\0'
head += struct.pack('<8h', nv, 3, s, s + 30, s, s + 30, s, s + 30)
head += struct.pack('<hfffhh', 1, 2000.0, 2.5, 1.25, 10, 0)
open(path, 'wb').write(head + np.round(data).astype('<u2').tobytes())
)"),
                                    out, {path, QString::number(volumes), QString::number(seed), QString::number(start)});
    EXPECT_TRUE(ok) << out.toStdString();
    return ok;
}

