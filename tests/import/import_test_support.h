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

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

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
        dir = std::make_unique<QTemporaryDir>();
        QFile file(testDataPath(QString()) + QLatin1String(script));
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
