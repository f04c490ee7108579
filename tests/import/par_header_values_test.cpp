// A PAR file whose repetition time lies past the int range once converted it
// out of range (found by fuzzing; the fixture is the fuzzer's input). Such a
// value reads as no repetition time; an ordinary one still rounds.

#include "import/headers/philips_par.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>

TEST(ParHeaderValues, RepetitionTimePastTheIntRangeReadsAsNone)
{
    QFile fixture(testDataPath(QStringLiteral("par_huge_repetition_time.PAR")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray text = fixture.readAll();
    ASSERT_TRUE(text.contains("Repetition time [ms]"));
    philipshdr hdr;
    initPhilipsHeader(&hdr);
    readPhilipsHeaderText(text, hdr);
    EXPECT_EQ(hdr.TR, 0);

    philipshdr plain;
    initPhilipsHeader(&plain);
    readPhilipsHeaderText(".    Repetition time [ms]          :   1999.6\n", plain);
    EXPECT_EQ(plain.TR, 2000);
}
