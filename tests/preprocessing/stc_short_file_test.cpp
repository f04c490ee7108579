// Slice data whose header promises more than its files hold is refused with the
// size message before the data set is allocated (found by fuzzing: the reader
// allocated the whole promised data set first). The fixture is the fuzzer's
// input: five bytes picking format and geometry, then the file's bytes.

#include "preprocessing/functional_data.h"
#include "preprocessing/stc_files.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(StcShortFile, PromisedDataSetLargerThanItsFilesIsRefusedForEveryFormat)
{
    QFile fixture(testDataPath(QStringLiteral("stc_selectors_short_file.bin")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray input = fixture.readAll();
    ASSERT_GE(input.size(), 5);
    const auto byteAt = [&input](int i) { return int(static_cast<unsigned char>(input[i])); };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // The fixture's own geometry, and one near the largest data set accepted.
    const StcGeometry geometries[] = {
        {1 + byteAt(1) % 64, 1 + byteAt(2) % 64, 1 + byteAt(3) % 16, 1 + byteAt(4) % 64},
        {64, 64, 16, int(kMaxStcSamples / (64 * 64 * 16))},
    };
    for (int format = 1; format <= 4; ++format) {
        for (const StcGeometry& g : geometries) {
            const StcLocation at{dir.path(), QStringLiteral("run"), QStringLiteral("stc"), format};
            for (const QString& name : stcFileNames(at, g.slices)) {
                QFile f(name);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(input.mid(5));
            }
            FunctionalDataSet data;
            QString why;
            EXPECT_FALSE(readStcDataSet(at, g, data, why)) << format;
            EXPECT_TRUE(why.contains(QStringLiteral("but the project header promises"))) << why.toStdString();
            EXPECT_TRUE(data.isEmpty());
            for (const QString& name : stcFileNames(at, g.slices))
                QFile::remove(name);
        }
    }
}
