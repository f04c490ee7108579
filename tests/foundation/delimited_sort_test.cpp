#include "foundation/delimited_sort.h"

#include <gtest/gtest.h>

TEST(DelimitedSort, Comparison)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool before;
    };
    const QChar d('-');
    const Case cases[] = {
        {"scan-2", "scan-10", true},  {"scan-10", "scan-2", false}, {"scan-10", "scan-9", false},
        {"s-1-10", "s-2-3", true},    {"s-2-3", "s-1-10", false},   {"abc", "abc-1", true},
        {"abc-1", "abc", false},      {"x-01", "x-1", false},       {"x-1", "x-01", false},
        {"b-1", "a-2", false},        {"a-2-b", "a-10-a", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compare_delim(c.a, c.b, d), c.before) << c.a << " < " << c.b;
}

TEST(DelimitedSort, HeapSortOfNameLists)
{
    QStringList names = {"run-10.dcm", "run-2.dcm", "run-1.dcm", "run-100.dcm", "run-9.dcm", "run-20.dcm"};
    hpsort_delimiter_strings(names.size(), '-', names);
    EXPECT_EQ(names, QStringList({"run-1.dcm", "run-2.dcm", "run-9.dcm", "run-10.dcm", "run-20.dcm", "run-100.dcm"}));

    QStringList series;
    for (int s : {3, 1, 2})
        for (int i : {12, 1, 7})
            series << QStringLiteral("img-%1-%2").arg(s).arg(i);
    hpsort_delimiter_strings(series.size(), '-', series);
    EXPECT_EQ(series, QStringList({"img-1-1", "img-1-7", "img-1-12", "img-2-1", "img-2-7", "img-2-12", "img-3-1",
                                   "img-3-7", "img-3-12"}));

    // only the first n entries move
    QStringList partial = {"a-3", "a-1", "a-2", "a-0"};
    hpsort_delimiter_strings(3, '-', partial);
    EXPECT_EQ(partial, QStringList({"a-1", "a-2", "a-3", "a-0"}));

    QStringList one = {"z-9"};
    hpsort_delimiter_strings(1, '-', one);
    EXPECT_EQ(one, QStringList({"z-9"}));
    QStringList none = {"b-2", "a-1"};
    hpsort_delimiter_strings(0, '-', none);
    EXPECT_EQ(none, QStringList({"b-2", "a-1"}));
    // a count beyond the list is cut to its size
    hpsort_delimiter_strings(10, '-', none);
    EXPECT_EQ(none, QStringList({"a-1", "b-2"}));
}
