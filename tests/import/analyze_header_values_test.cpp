// ANALYZE header values that once converted floats past the integer range
// (found by fuzzing): the header page shows such a value as it is, and an
// image offset past the end of the file refuses the image with the size
// message. Both run under the sanitizer build, which fails on the conversion.

#include "import/headers/analyze_header.h"
#include "import/headers/header_pages.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

TEST(AnalyzeHeaderValues, HeaderPageShowsHugeWholeNumberFieldsAsTheyAre)
{
    QFile fixture(testDataPath(QStringLiteral("analyze_huge_compressed.hdr")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    dsr hdr;
    QString order;
    ASSERT_TRUE(readAnalyzeHeaderBytes(fixture.readAll(), order, hdr));
    ASSERT_FALSE(std::fabs(hdr.dime.compressed) < 9.0e18f);
    const QString page = makeAnalyzeHeaderHTML(fixture.fileName(), order, &hdr);
    EXPECT_TRUE(page.contains(QString::number(double(hdr.dime.compressed)))) << page.toStdString();
}

TEST(AnalyzeHeaderValues, ImageOffsetPastTheFileIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    dsr hdr;
    hdr.dime.dim = {3, 4, 4, 2, 1, 0, 0, 0};
    hdr.dime.datatype = 4;
    hdr.dime.bitpix = 16;
    const QString header = dir.filePath(QStringLiteral("a.hdr"));
    QFile image(dir.filePath(QStringLiteral("a.img")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write(QByteArray(4 * 4 * 2 * 2, '\1'));
    image.close();

    QString why;
    EXPECT_TRUE(checkAnalyzeImageFile(header, hdr, why)) << why.toStdString();
    hdr.dime.vox_offset = std::nanf("");   // read as no offset
    EXPECT_TRUE(checkAnalyzeImageFile(header, hdr, why)) << why.toStdString();
    const float offsets[] = {1.0e30f, std::numeric_limits<float>::infinity(), 1.0f};
    for (float offset : offsets) {
        hdr.dime.vox_offset = offset;
        why.clear();
        EXPECT_FALSE(checkAnalyzeImageFile(header, hdr, why)) << offset;
        EXPECT_TRUE(why.contains(QStringLiteral("the header promises"))) << why.toStdString();
    }
}
