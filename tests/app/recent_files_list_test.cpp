/*
 * Checks the helpers behind the recent-file lists on plain in-memory string lists: a path gets its
 * type from its extension, or -1 when none matches, and a list keeps one copy of a path with the
 * newest last. Adding and removing edit the caller's list in place, so later expectations build on
 * earlier calls.
 */
#include "app/recent_files.h"

#include <gtest/gtest.h>

TEST(RecentFileType, IsTheLowerCasedTextAfterTheLastDotOfTheFilePart)
{
    struct Case
    {
        const char* name;
        int type;
    };
    // Only the last dot counts: "scan.vmr.bak" gives "bak", hence -1, although "vmr" stands before
    // it.
    const Case cases[] = {
        {"/data/run1.fmr", RecentFMR},
        {"/data/dti.DMR", RecentDMR},
        {"/data/scan.VMR", RecentVMR},
        {"/data/slices.amr", RecentAMR},
        {"/data/brain.srf", RecentSRF},
        {"/data/run1_3DMC.vtc", RecentVTC},
        {"/data/scan.vmr.bak", -1},
        {"/data/scan.nii", -1},
        {"/data.vmr/scan", -1},     // a dot in a folder name is no extension
        {"/data/vmr", -1},
        {"/data/scan.", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recentFileTypeOf(QString::fromUtf8(c.name)), c.type) << c.name;
    EXPECT_EQ(recentFileTypeTag(RecentSRF), QStringLiteral("SRF"));
}

TEST(RecentFileList, ReopeningMovesTheFileToTheNewestPlaceAndKeepsOneCopy)
{
    QStringList vmrs;
    addRecentFile(vmrs, QStringLiteral("/d/A.vmr"));
    addRecentFile(vmrs, QStringLiteral("/d/B.vmr"));
    // The list is A, B here; the old A goes and A is appended, leaving B, A.
    addRecentFile(vmrs, QStringLiteral("/d/A.vmr"));
    EXPECT_EQ(vmrs, QStringList({QStringLiteral("/d/B.vmr"), QStringLiteral("/d/A.vmr")}));

    // A list read from an edited store may hold a name twice: every copy goes.
    QStringList twice = {QStringLiteral("/d/A.vmr"), QStringLiteral("/d/B.vmr"), QStringLiteral("/d/A.vmr")};
    addRecentFile(twice, QStringLiteral("/d/A.vmr"));
    EXPECT_EQ(twice, QStringList({QStringLiteral("/d/B.vmr"), QStringLiteral("/d/A.vmr")}));
}

TEST(RecentFileList, RemovingDropsEveryCopyAndIgnoresUnknownNames)
{
    QStringList list = {QStringLiteral("/d/A.fmr"), QStringLiteral("/d/B.fmr"), QStringLiteral("/d/A.fmr")};
    // True because copies were found and dropped; C below matches nothing, giving false and an
    // unchanged list.
    EXPECT_TRUE(removeRecentFile(list, QStringLiteral("/d/A.fmr")));
    EXPECT_EQ(list, QStringList({QStringLiteral("/d/B.fmr")}));
    EXPECT_FALSE(removeRecentFile(list, QStringLiteral("/d/C.fmr")));
    EXPECT_EQ(list, QStringList({QStringLiteral("/d/B.fmr")}));
}
