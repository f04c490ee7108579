/*
 * Builds test volumes in memory, moves raw arrays to and from disk, and has a Python script parse
 * files so that their contents can be checked by a second, independent reader. The fixture ties
 * this together: its tests need numpy, the spatial hooks are reset before and after the test body,
 * and file names resolve inside a temporary directory that is removed with the fixture.
 */
#pragma once
// Shared pieces of the spatial document tests: an anatomical document made in
// memory, the independent file readers of data/spatial_files.py and raw files.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "spatial/spatial_hooks.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstring>
#include <random>
#include <vector>

// An anatomical document with a random volume (values 0..225) of the given size.
inline void makeVolume(CerebrixZnDoc& doc, int dx, int dy, int dz, unsigned seed = 1)
{
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.FileName = QStringLiteral("/data/subject one/anat.vmr");
    doc.ResolutionX = dx;
    doc.ResolutionY = dy;
    doc.DimZ = dz;
    // Each factor is widened before the product, because int would overflow on large volumes: 2048
    // cubed is 8589934592.
    doc.VMRData.resize(size_t(dx) * size_t(dy) * size_t(dz));
    std::mt19937 gen(seed);
    // The standard fixes the output sequence of mt19937, so one seed gives the same volume with
    // each compiler.
    for (auto& b : doc.VMRData)
        b = static_cast<unsigned char>(gen() % 226);
}

template <typename T>
std::vector<T> readRaw(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    // The division drops a trailing partial element: 10 bytes read as 4-byte values give 2
    // elements, and the last 2 bytes are ignored.
    std::vector<T> v(size_t(b.size()) / sizeof(T));
    std::memcpy(v.data(), b.constData(), v.size() * sizeof(T));
    return v;
}

template <typename T, typename A>
bool writeRawFile(const QString& path, const std::vector<T, A>& v)
{
    QFile f(path);
    const qint64 n = qint64(v.size() * sizeof(T));
    return f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char*>(v.data()), n) == n;
}

class SpatialDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON("numpy");
        resetSpatialHooks();
    }
    // The hooks live outside the fixture, so a hook replaced by one test would otherwise still be
    // in place for the next.
    void TearDown() override { resetSpatialHooks(); }

    // The header the independent reader finds; its data go to rawOut when given.
    QJsonObject parse(const char* kind, const QString& path, const QString& rawOut = QString())
    {
        QFile script(testDataPath(QStringLiteral("spatial_files.py")));
        if (!script.open(QIODevice::ReadOnly))
            return {};
        QString out;
        QStringList args{QString::fromLatin1(kind), path};
        if (!rawOut.isEmpty())
            args << rawOut;
        // The script's text is passed, not its path. On failure the captured output becomes the
        // test's failure message.
        if (!runPython(QString::fromUtf8(script.readAll()), out, args)) {
            ADD_FAILURE() << out.toStdString();
            return {};
        }
        return QJsonDocument::fromJson(out.toUtf8()).object();
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    RecordingFeedback rec;
};

// A missing key or a non-array gives an empty vector. An element that is not a whole number
// becomes 0, so 2.5 reads as 0 and not as 2.
inline std::vector<int> ints(const QJsonValue& v)
{
    std::vector<int> out;
    for (const QJsonValue& x : v.toArray())
        out.push_back(x.toInt());
    return out;
}

inline std::vector<double> doubles(const QJsonValue& v)
{
    std::vector<double> out;
    for (const QJsonValue& x : v.toArray())
        out.push_back(x.toDouble());
    return out;
}
