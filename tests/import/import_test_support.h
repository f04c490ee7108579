#pragma once
// Shared pieces of the import tests: fixtures written once per suite by a
// python script from data/ (pydicom, nibabel, dcmtk), its JSON reference
// values, raw pixel files, and the reset of the process-wide values.

#include "app/settings_globals.h"
#include "app/shell_globals.h"
#include "foundation/recording_feedback.h"
#include "import/import_globals.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

inline std::vector<std::uint16_t> rawU16(const QString& path)
{
    const QByteArray b = fileBytes(path);
    std::vector<std::uint16_t> v(size_t(b.size()) / 2);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = std::uint16_t(quint8(b[qsizetype(2 * i)]) | (quint8(b[qsizetype(2 * i + 1)]) << 8));
    return v;
}

inline void resetImportState()
{
    resetImportGlobals();
    resetSettingsGlobals();
    MachineEndianType = 1;
}

// Runs data/<script> once for the suite with the temporary folder as its
// first argument; its printed JSON becomes `reference`.
template <typename Tag>
class PythonFixtureTest : public ::testing::Test {
protected:
    static void runFixtureScript(const char* script, const QStringList& extraArgs = {})
    {
        runFixtureScriptAt(testDataPath(QString()) + QLatin1String(script), extraArgs);
    }
    // The same for another folder's script (`path` from testSourcePath).
    static void runFixtureScriptAt(const QString& path, const QStringList& extraArgs = {})
    {
        dir = std::make_unique<QTemporaryDir>();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString out;
        generated = runPython(QString::fromUtf8(file.readAll()), out, QStringList{dir->path()} + extraArgs);
        ASSERT_TRUE(generated) << out.toStdString();
        reference = QJsonDocument::fromJson(out.toUtf8()).object();
    }
    static void TearDownTestSuite() { dir.reset(); }
    void SetUp() override
    {
        resetImportState();
        if (!generated)
            GTEST_SKIP() << "python3 with numpy, pydicom and nibabel is needed";
    }
    void TearDown() override { resetImportState(); }
    static QString fixture(const QString& name) { return dir->filePath(name); }

    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline bool generated = false;
    static inline QJsonObject reference;
    RecordingFeedback rec;
};

// The outside series of tests/import/creation/data/scanner_cases.py that every
// creation route must stack in the order of their places with the values
// pydicom reads: `expected` holds their 64 x 64 images as a project keeps
// them (slice after slice, volumes inside); `distance` is the slices' distance
// along the normal that their positions give.
struct OutsideSeries {
    const char* series;
    const char* first;   // empty: the fixture's reference names the first file of the folder
    int slices, volumes;
    const char* expected;
    double distance;
};
inline constexpr OutsideSeries kOutsideSeries[] = {
    {"unsigned_vmr", "u-1.dcm", 4, 1, "unsigned_vmr/expected.u16", 5.0},
    {"highbit_vmr", "u-1.dcm", 4, 1, "highbit_vmr/expected.u16", 5.0},
    {"uid_named", "", 24, 1, "uid_named.expected.u16", 2.0},
    {"cross_numbered", "img-1.dcm", 12, 1, "cross_numbered.expected.u16", 3.0},
    {"uid_functional", "", 3, 2, "uid_functional/expected.u16", 3.0},
    // Spacing Between Slices 0.5 where the slices lie 1.5 mm apart.
    {"rules_spacing_disagrees", "", 6, 1, "rules_spacing_disagrees/expected.u16", 1.5},
    {"rules_spacing_disagrees_fmr", "", 3, 2, "rules_spacing_disagrees_fmr/expected.u16", 1.5}};

inline const OutsideSeries& outsideSeries(const char* name)
{
    for (const OutsideSeries& row : kOutsideSeries)
        if (QLatin1String(row.series) == QLatin1String(name))
            return row;
    ADD_FAILURE() << "no outside series " << name;
    return kOutsideSeries[0];
}

// The first file's name of a row, by the fixture's JSON where the folder names its files by UID.
inline QString outsideSeriesFirst(const OutsideSeries& row, const QJsonObject& reference)
{
    return *row.first ? QString::fromLatin1(row.first) : reference[row.series].toObject()["first"].toString();
}

// A copy of the row's series in `to` (created): a creation writes beside its
// sources. `bare`: the names without ".dcm", as a store names files by their UIDs.
inline bool copyOutsideSeries(const OutsideSeries& row, const QString& fixtures, const QString& to, bool bare = false)
{
    const QDir from(QDir(fixtures).filePath(QLatin1String(row.series)));
    bool ok = QDir().mkpath(to);
    for (const QString& file : from.entryList({QStringLiteral("*.dcm")}, QDir::Files))
        ok = ok && QFile::copy(from.filePath(file), QDir(to).filePath(bare ? file.chopped(4) : file));
    return ok;
}

// Images of `got` not equal to the row's expected ones (of the volume
// `onlyVolume` alone where one is given); -1 when the sizes differ.
inline long wrongOutsideImages(const OutsideSeries& row, const QString& fixtures, const std::vector<std::uint16_t>& got,
                               int onlyVolume = -1)
{
    constexpr size_t kImage = 64 * 64;
    const std::vector<std::uint16_t> all = rawU16(QDir(fixtures).filePath(QLatin1String(row.expected)));
    if (all.size() != kImage * size_t(row.slices) * size_t(row.volumes))
        return -1;
    std::vector<std::uint16_t> want;
    for (size_t k = 0; k < all.size(); k += kImage)
        if (onlyVolume < 0 || int(k / kImage) % row.volumes == onlyVolume)
            want.insert(want.end(), all.begin() + std::ptrdiff_t(k), all.begin() + std::ptrdiff_t(k + kImage));
    if (got.size() != want.size())
        return -1;
    long wrong = 0;
    for (size_t k = 0; k < want.size(); k += kImage)
        wrong += std::equal(want.begin() + std::ptrdiff_t(k), want.begin() + std::ptrdiff_t(k + kImage),
                            got.begin() + std::ptrdiff_t(k))
                     ? 0
                     : 1;
    return wrong;
}
