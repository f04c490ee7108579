#pragma once
// A fixture whose golden files are written once per test suite by an
// independent writer under the test folder's data/ (run with the suite's
// temporary folder as its argument); a writer that fails fails every test.
//   inline constexpr char kScript[] = "vmr_golden.py";
//   using GoldenVmrTest = GoldenFilesTest<kScript>;

#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

template <const char* Script>
class GoldenFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = std::make_unique<QTemporaryDir>();
        QFile script(testDataPath(QString()) + QLatin1String(Script));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QString out;
        generated = runPython(QString::fromUtf8(script.readAll()), out, {dir->path()});
        ASSERT_TRUE(generated) << out.toStdString();
    }
    static void TearDownTestSuite() { dir.reset(); }
    void SetUp() override
    {
        if (!generated)
            GTEST_FAIL() << "the reference files were not written";
    }
    static QString golden(const char* name) { return dir->filePath(QString::fromLatin1(name)); }
    static QString golden(const QString& name) { return dir->filePath(name); }

    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline bool generated = false;
    RecordingFeedback rec;
};
