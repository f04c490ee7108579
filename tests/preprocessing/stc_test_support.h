#pragma once
// Slice data fixtures: the pattern of data/stc_golden.py (R 3, C 4, S 2, V 5,
// signed values), golden files written by that independent numpy writer once
// per suite, and its checker for files we write.

#include "foundation/recording_feedback.h"
#include "preprocessing/stc_files.h"
#include "tests/support/functional_project.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

inline constexpr StcGeometry kStcGeometry{3, 4, 2, 5};

inline std::int16_t stcPattern(int v, int s, int r, int c)
{
    return std::int16_t((v * 7 + s * 131 + r * 17 + c * 3) % 2000 - 1000);
}

inline QString stcGoldenScript()
{
    QFile script(testDataPath(QStringLiteral("stc_golden.py")));
    return script.open(QIODevice::ReadOnly) ? QString::fromUtf8(script.readAll()) : QString();
}

inline QStringList geometryArgs(const StcGeometry& g)
{
    return {QString::number(g.rows), QString::number(g.columns), QString::number(g.slices),
            QString::number(g.volumes)};
}

// Runs the numpy checker on files of `format` named base<n>.ext or base.ext.
inline bool numpyHoldsPattern(int format, const QString& base, const QString& ext, QString& out)
{
    QStringList args{QStringLiteral("check"), QString::number(format), base, ext};
    args += geometryArgs(kStcGeometry);
    return runPython(stcGoldenScript(), out, args) && out.trimmed() == QLatin1String("ok");
}

// The pattern as a data set in `layout`.
inline FunctionalDataSet patternDataSet(int layout)
{
    return sampledDataSet(kStcGeometry, stcPattern, layout);
}

// Golden files g1_<n>.stc, g2.stc, g3.stc, g4.stc in a fresh folder per test.
class GoldenStcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::make_unique<QTemporaryDir>();
        QString out;
        QStringList args{QStringLiteral("write"), dir->path()};
        args += geometryArgs(kStcGeometry);
        SKIP_WITHOUT_PYTHON("numpy");
        ASSERT_TRUE(runPython(stcGoldenScript(), out, args)) << out.toStdString();
    }
    StcLocation golden(int format) const
    {
        static const char* prefixes[] = {"", "g1_", "g2", "g3", "g4"};
        return {dir->path(), QString::fromLatin1(prefixes[format]), QStringLiteral("stc"), format};
    }
    QString path(const QString& name) const { return dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> dir;
    RecordingFeedback rec;
};
