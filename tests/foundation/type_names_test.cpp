// No two program sources define a type of one name at namespace scope: the
// linker takes one definition of each inline member (a copy constructor, a
// vector's copy) for every file, so two different layouts under one name
// break whichever file gets the other's. (What the scan sees is held by
// source_scan_test.cpp.)
#include "tests/support/source_scan.h"

#include <gtest/gtest.h>

TEST(TypeNames, NoTwoSourcesDefineOneNamespaceScopeType)
{
    int scanned = 0;
    const std::map<QString, QStringList> types = namespaceScopeTypeDefinitions(scanned);
    EXPECT_GT(scanned, 500);
    for (const auto& [name, files] : types)
        EXPECT_EQ(files.size(), 1) << name.toStdString() << " is defined in " << files.join(QStringLiteral(", ")).toStdString();
}
