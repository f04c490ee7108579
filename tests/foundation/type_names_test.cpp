// No two program sources define a type of one name at namespace scope: the
// linker takes one definition of each inline member (a copy constructor, a
// vector's copy) for every file, so two different layouts under one name
// break whichever file gets the other's.
#include "tests/support/source_scan.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(TypeNames, NoTwoSourcesDefineOneNamespaceScopeType)
{
    int scanned = 0;
    const std::map<QString, QStringList> types = namespaceScopeTypeDefinitions(scanned);
    EXPECT_GT(scanned, 500);
    // The scan sees what it must: a type of a header, one in a named
    // namespace, none of an unnamed namespace or of a function.
    ASSERT_TRUE(types.count(QStringLiteral("ImageLoadAhead")));
    EXPECT_EQ(types.at(QStringLiteral("ImageLoadAhead")), QStringList{QStringLiteral("import/creation/image_load_ahead.h")});
    EXPECT_TRUE(std::any_of(types.begin(), types.end(), [](const auto& t) { return t.first.contains(QStringLiteral("::")); }));
    EXPECT_FALSE(types.count(QStringLiteral("Identity")));   // in image_load_ahead.cpp's unnamed namespace
    for (const auto& [name, files] : types)
        EXPECT_EQ(files.size(), 1) << name.toStdString() << " is defined in " << files.join(QStringLiteral(", ")).toStdString();
}
