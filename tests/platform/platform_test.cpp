#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Platform, FindsCompanionFilesIgnoringCase)
{
    QTemporaryDir dir;
    for (const char* name : {"scan.HDR", "Exact.img", "exact.img"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(platform::findFileCaseInsensitive(dir.path(), QStringLiteral("scan.hdr")),
              dir.filePath(QStringLiteral("scan.HDR")));
    EXPECT_EQ(platform::findFileCaseInsensitive(dir.path(), QStringLiteral("exact.img")),
              dir.filePath(QStringLiteral("exact.img")));
    EXPECT_EQ(platform::findPathCaseInsensitive(dir.filePath(QStringLiteral("SCAN.hdr"))),
              dir.filePath(QStringLiteral("scan.HDR")));
    EXPECT_TRUE(platform::findFileCaseInsensitive(dir.path(), QStringLiteral("none.hdr")).isEmpty());
}

TEST(Platform, ReportsMachineFacts)
{
    EXPECT_GE(platform::processorCount(), 1);
    EXPECT_EQ(platform::pluginSuffix(), QStringLiteral(".so"));
    EXPECT_TRUE(platform::documentsFolder().endsWith(QStringLiteral("/Documents")));
    EXPECT_FALSE(platform::applicationFolder().isEmpty());
}
