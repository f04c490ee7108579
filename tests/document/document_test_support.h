#pragma once
// Shared pieces of the document tests: file bytes, a fixture that resets the
// process-wide document state, and one that writes the golden VMR files with
// the independent numpy writer data/vmr_golden.py once per test suite.

#include "document/document_globals.h"
#include "document/document_hooks.h"
#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// The whole file, or nothing when it can not be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test starts and ends with the default document globals and hooks.
class DocumentStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetDocumentGlobals();
        resetDocumentHooks();
    }
    void TearDown() override
    {
        resetDocumentGlobals();
        resetDocumentHooks();
    }
};

// Golden files written once per test suite by an independent writer in
// data/ (run with the suite's temporary folder as its argument); every test
// is skipped when python3 could not write them.
template <const char* Script>
class GoldenFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = std::make_unique<QTemporaryDir>();
        QFile script(QStringLiteral(CXZN_TEST_DATA_DIR "/") + QLatin1String(Script));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QString out;
        generated = runPython(QString::fromUtf8(script.readAll()), out, {dir->path()});
        ASSERT_TRUE(generated) << out.toStdString();
    }
    static void TearDownTestSuite() { dir.reset(); }
    void SetUp() override
    {
        if (!generated)
            GTEST_SKIP() << "python3 with numpy is needed";
    }
    static QString golden(const char* name) { return dir->filePath(QString::fromLatin1(name)); }
    static QString golden(const QString& name) { return dir->filePath(name); }

    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline bool generated = false;
    RecordingFeedback rec;
};

inline constexpr char kVmrGoldenScript[] = "vmr_golden.py";
using GoldenVmrTest = GoldenFilesTest<kVmrGoldenScript>;
