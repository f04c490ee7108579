// AVA files of an independent Python writer for every design code: read field
// by field, written back byte for byte; names in Latin-1, cut and replaced;
// every refusal names its cause and hands back nothing.

#include "ancova/ancova_design.h"
#include "ancova/ava_file.h"
#include "tests/ancova/ancova_test_support.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstring>

namespace {

QStringList strings(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& x : v.toArray())
        out << x.toString();
    return out;
}

// Each test gets its own folder with newly written files, and `files` keeps one JSON object per
// file with its path and the values the reader must find. A failed ASSERT in SetUp keeps the test
// body from running, so the bodies may index `files` without checking.
class AvaFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON();
        ASSERT_TRUE(dir.isValid());
        QString out;
        ASSERT_TRUE(writeAvaFixtures(dir.path(), out)) << out.toStdString();
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
            files.push_back(QJsonDocument::fromJson(line.toUtf8()).object());
        // The refusal test picks files by position (0, 1 and 9), so both the number of files and
        // their order in the writer's output matter.
        ASSERT_EQ(files.size(), 11u);
    }
    QTemporaryDir dir;
    std::vector<QJsonObject> files;
};

TEST_F(AvaFiles, EveryDesignCodeReadsFieldByFieldAndWritesTheSameBytes)
{
    for (const QJsonObject& f : files) {
        const QString path = f["path"].toString();
        SCOPED_TRACE(path.toStdString());
        const int type = f["dataType"].toInt();
        // The block stands for the state before the read. Two request fields are set in it so that
        // the end of the loop can check that they reach `s`, although the file does not supply
        // them.
        ANCOVAState block;
        block.ancovaTestName = "kept";
        block.ancovaInputSource = 2;
        ANCOVAState s;
        QString why;
        // The 3 is the vertex count of the current mesh. It fits the surface files of the writer;
        // the refusal test passes 4 for one of them to get a mismatch.
        ASSERT_EQ(readAvaFile(path, type, 3, block, s, why), AvaReadStatus::Read) << why.toStdString();
        EXPECT_EQ(s.ancovaFileVersion, 2);
        EXPECT_EQ(s.ancovaDesignType, f["code"].toInt());
        EXPECT_EQ(s.ancovaNrOfLevels[0], f["a"].toInt());
        EXPECT_EQ(s.ancovaNrOfLevels[1], f["b"].toInt());
        EXPECT_EQ(s.ancovaNrOfLevels[2], f["c"].toInt());
        EXPECT_EQ(s.ancovaNrOfGroups[0], f["G"].toInt());
        EXPECT_EQ(s.ancovaNrOfCovariates, f["C"].toInt());
        EXPECT_EQ(s.ancovaNrOfSubjects, f["n"].toInt());
        EXPECT_EQ(s.ancovaNrOfConditions, f["V"].toInt());
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(s.ancovaFactorFlags[size_t(k)], f["flags"].toArray()[k].toInt()) << "flag " << k;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(s.ancovaWithinFactorNames[size_t(k)], f["within"].toArray()[k].toString());
            EXPECT_EQ(s.ancovaLevelNames[size_t(k)], strings(f["levels"].toArray()[k]));
        }
        EXPECT_EQ(s.ancovaBetweenFactorNames[0], f["between"].toString());
        EXPECT_EQ(s.ancovaGroupNames[0], strings(f["groups"]));
        EXPECT_EQ(s.ancovaCovariateNames, strings(f["covariates"]));
        EXPECT_EQ(s.ancovaContrastName, f["contrast"].toString());
        EXPECT_EQ(s.ancovaGLMFileName, f["glm"].toString());
        EXPECT_EQ(s.ancovaStudyFiles, strings(f["studies"]));
        EXPECT_EQ(s.ancovaResolution, f["resolution"].toInt());
        if (type == 2) {
            const QJsonArray box = f["box"].toArray();
            EXPECT_EQ((std::vector<int>{s.ancovaXStart, s.ancovaXEnd, s.ancovaYStart, s.ancovaYEnd, s.ancovaZStart,
                                        s.ancovaZEnd}),
                      (std::vector<int>{box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt(),
                                        box[4].toInt(), box[5].toInt()}));
        }
        // The sizes are asserted before the loops index into the vectors. The values are compared
        // exactly: the JSON double is narrowed to float first, which gives back the float the file
        // holds.
        const QJsonArray maps = f["maps"].toArray();
        ASSERT_EQ(s.ancovaMaps.size(), size_t(maps.size()));
        for (int i = 0; i < maps.size(); ++i)
            EXPECT_EQ(s.ancovaMaps[size_t(i)], float(maps[i].toDouble()));
        const QJsonArray inv = f["inverse"].toArray();
        ASSERT_EQ(s.ancovaInverseXtX.size(), size_t(inv.size()));
        for (int i = 0; i < inv.size(); ++i)
            for (int j = 0; j < inv[i].toArray().size(); ++j)
                EXPECT_EQ(s.ancovaInverseXtX[size_t(i)][size_t(j)], float(inv[i].toArray()[j].toDouble()));
        const QJsonArray gm = f["groupMeans"].toArray();
        ASSERT_EQ(s.ancovaCovariateGroupMeans.size(), size_t(gm.size()));
        for (int k = 0; k < gm.size(); ++k)
            for (int g = 0; g < gm[k].toArray().size(); ++g)
                EXPECT_EQ(s.ancovaCovariateGroupMeans[size_t(k)][size_t(g)], float(gm[k].toArray()[g].toDouble()));
        EXPECT_EQ(s.ancovaFileName, path);
        EXPECT_EQ(s.ancovaTestName, "kept");   // an emptying keeps the request
        EXPECT_EQ(s.ancovaInputSource, 2);

        if (path.endsWith("b.ava"))   // written with backslashes: read with slashes, so other bytes
            continue;
        // Writing the state back and comparing whole files also covers bytes that no field check
        // above looks at, such as the order and the padding of the fields. The same name is
        // reused, so each write replaces the file of the previous round.
        const QString again = dir.filePath("again.ava");
        ASSERT_TRUE(writeAvaFile(again, s, type, 3, why)) << why.toStdString();
        EXPECT_EQ(fileBytes(again), fileBytes(path));
    }
}

TEST_F(AvaFiles, RefusalsNameTheirCauseAndHandBackNothing)
{
    const QString one = files[0]["path"].toString();   // design 1, volume
    const QByteArray good = fileBytes(one);
    QByteArray v1two = fileBytes(files[1]["path"].toString());
    // The version starts at byte 0, so changing this one byte turns a valid version 2 file into
    // one of version 1. Version 1 is refused here because the design has two within factors.
    v1two[0] = 1;
    QByteArray zeroRes = good;
    // The maps end the file with four bytes per value, and the resolution starts 14 bytes before
    // them. Counting from the end avoids having to know how long the names in between are.
    const int resAt = good.size() - 4 * int(files[0]["maps"].toArray().size()) - 14;
    zeroRes[resAt] = 0;
    QByteArray hugeLevels = good;
    const qint32 huge = 0x7fffffff;
    // The first level count follows 10 bytes of header. Set to 2147483647, it must be refused by
    // comparing it with the bytes that are left, not by first making room for that many names. The
    // non-const data() detaches the copy, so `good` keeps its bytes.
    std::memcpy(hugeLevels.data() + 10, &huge, 4);
    QByteArray v3 = good;
    v3[0] = 3;
    const QString surface = files[9]["path"].toString();
    struct Refusal {
        const char* name;
        QByteArray bytes;
        int type;
        std::int64_t vertices;
        AvaReadStatus status;
        const char* message;
    };
    const char* damaged = "ERROR: The ANCOVA file is damaged or truncated!";
    // Three bytes less leave the last float incomplete, while four bytes more would make a whole
    // extra value, so the reader has to check the length in both directions. Apart from the
    // surface file with 4 vertices, the vertex count is 3 and plays no part in the expected
    // status.
    const Refusal cases[] = {
        {"volume file in a surface window", good, 3, 3, AvaReadStatus::WrongType,
         "ERROR - ANCOVA type does not fit to current document type!\n\nThe file contains a VMR-VTC ANCOVA, but the "
         "document expects a SRF-MTC ANCOVA."},
        {"version 1 of two within factors", v1two, 2, 3, AvaReadStatus::OldTwoWithin,
         "INFO - The structure of two-within factor designs has changed and is no longer compatible!\n\nPlease "
         "recalculate AVA file."},
        {"other mesh", fileBytes(surface), 3, 4, AvaReadStatus::VertexMismatch,
         "ERROR: Number of vertices in ANCOVA file does not fit with number of vertices of current mesh !"},
        {"truncated maps", good.left(good.size() - 3), 2, 3, AvaReadStatus::Damaged, damaged},
        {"longer than its maps", good + QByteArray(4, 0), 2, 3, AvaReadStatus::Damaged, damaged},
        {"truncated names", good.left(40), 2, 3, AvaReadStatus::Damaged, damaged},
        {"resolution 0", zeroRes, 2, 3, AvaReadStatus::Damaged, damaged},
        {"huge level count", hugeLevels, 2, 3, AvaReadStatus::Damaged, damaged},
        {"unknown version", v3, 2, 3, AvaReadStatus::Damaged, damaged},
        {"empty", QByteArray(), 2, 3, AvaReadStatus::Damaged, damaged},
    };
    for (const Refusal& r : cases) {
        SCOPED_TRACE(r.name);
        ANCOVAState block, out;
        QString why;
        EXPECT_EQ(readAvaBytes(r.bytes, r.type, r.vertices, block, out, why), r.status);
        EXPECT_EQ(why.toStdString(), r.message);
        EXPECT_TRUE(out.ancovaMaps.empty());
    }
    ANCOVAState block, out;
    QString why;
    EXPECT_EQ(readAvaFile(dir.filePath("missing.ava"), 2, 3, block, out, why), AvaReadStatus::CannotOpen);
    EXPECT_EQ(why, "ERROR: Unable to open ANCOVA file for reading!");
    // A folder exists as a path but cannot be opened as a file, so it counts as unopenable and not
    // as damaged.
    EXPECT_EQ(readAvaFile(dir.path(), 2, 3, block, out, why), AvaReadStatus::CannotOpen);
}

TEST_F(AvaFiles, NamesAreWrittenInLatin1CutAndReplacedAndAFailedWriteKeepsTheOldFile)
{
    ANCOVAState s;
    QString why;
    ASSERT_EQ(readAvaFile(files[0]["path"].toString(), 2, 3, ANCOVAState{}, s, why), AvaReadStatus::Read);
    // Only the character outside Latin-1 becomes a question mark; the ä has a Latin-1 code and
    // must come back unchanged, which gives "Zeit?ä".
    s.ancovaWithinFactorNames[0] = QString("Zeit") + QChar(0x4e2d) + QString("ä");   // not Latin-1
    s.ancovaLevelNames[0][0] = QString(300, 'x');
    // The zero character is added as a QChar because a plain literal would end at it. It has to
    // come back as a visible replacement and not cut the name to "a".
    s.ancovaLevelNames[0][1] = QString("a") + QChar(0) + "b";
    const QString path = dir.filePath("names.ava");
    ASSERT_TRUE(writeAvaFile(path, s, 2, 3, why));
    ANCOVAState back;
    ASSERT_EQ(readAvaFile(path, 2, 3, ANCOVAState{}, back, why), AvaReadStatus::Read) << why.toStdString();
    EXPECT_EQ(back.ancovaWithinFactorNames[0], QString("Zeit?ä"));
    EXPECT_EQ(back.ancovaLevelNames[0], (QStringList{QString(kAvaMaxNameLength, 'x'), "a?b"}));
    // The maps lie behind the names in the file, so equal maps show that the cut and replaced
    // names did not shift what follows them.
    EXPECT_EQ(back.ancovaMaps, s.ancovaMaps);

    const QByteArray before = fileBytes(path);
    s.ancovaMaps.pop_back();   // no longer fits its design: refused, old file kept
    EXPECT_FALSE(writeAvaFile(path, s, 2, 3, why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(fileBytes(path), before);
    // `back` still fits its design, so this write fails because of the missing folder alone.
    EXPECT_FALSE(writeAvaFile(dir.filePath("no/such/folder/x.ava"), back, 2, 3, why));
    EXPECT_EQ(why, "ERROR: Unable to open ANCOVA file for writing!");
}

} // namespace
