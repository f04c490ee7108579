// A project file whose integer field holds a number past the int range once
// converted it out of range (found by fuzzing; the fixture is the fuzzer's
// input). Such a value reads as malformed, like any other bad number.

#include "document/project_file.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

TEST(ProjectHugeInteger, NumberPastTheIntRangeIsRefusedWithAReason)
{
    ProjectFileRecord rec;
    ProjectReadError error = ProjectReadError::None;
    QString why;
    EXPECT_FALSE(readFmrFile(testDataPath(QStringLiteral("project_huge_integer.fmr")), rec, error, why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_NE(error, ProjectReadError::None);
    EXPECT_NE(error, ProjectReadError::CannotOpen);
}
