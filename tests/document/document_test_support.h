#pragma once
// Shared pieces of the document tests: file bytes, a fixture that resets the
// process-wide document state, and one that writes the golden VMR files with
// the independent numpy writer data/vmr_golden.py once per test suite.

#include "document/document_globals.h"
#include "document/document_hooks.h"
#include "foundation/recording_feedback.h"
#include "tests/support/golden_files_test.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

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

inline constexpr char kVmrGoldenScript[] = "vmr_golden.py";
using GoldenVmrTest = GoldenFilesTest<kVmrGoldenScript>;
