/*
 * Tests the ordering of names whose last fields, split off by a delimiter, are compared as if
 * padded with zeros to equal width. Fixed tables show the intended order, and referenceCompare
 * spells the rule out with real padded strings. Random names then compare compare_delim with that
 * reference, and random lists compare hpsort_delimiter_strings with a plain heap sort written in
 * the test. The sort is held to the exact order of names with equal keys, not just to being
 * sorted.
 */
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
    // For scan-2 and scan-10 the last fields become 02 and 10, so 2 comes first. x-01 and x-1 get
    // the same key, so neither is before the other. In a-2-b and a-10-a the middle field decides
    // before the last one is looked at.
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
    // Both the series and the image numbers are out of order, so the last two fields have to be
    // compared as numbers together.
    for (int s : {3, 1, 2})
        for (int i : {12, 1, 7})
            series << QStringLiteral("img-%1-%2").arg(s).arg(i);
    hpsort_delimiter_strings(series.size(), '-', series);
    EXPECT_EQ(series, QStringList({"img-1-1", "img-1-7", "img-1-12", "img-2-1", "img-2-7", "img-2-12", "img-3-1",
                                   "img-3-7", "img-3-12"}));

    // only the first n entries move
    QStringList partial = {"a-3", "a-1", "a-2", "a-0"};
    // a-0 would come first in a full sort; it stays at the end because the count leaves it out.
    hpsort_delimiter_strings(3, '-', partial);
    EXPECT_EQ(partial, QStringList({"a-1", "a-2", "a-3", "a-0"}));

    QStringList one = {"z-9"};
    hpsort_delimiter_strings(1, '-', one);
    EXPECT_EQ(one, QStringList({"z-9"}));
    // Out of order on purpose: a count of 0 must not touch it, while the count of 10 below sorts
    // both entries.
    QStringList none = {"b-2", "a-1"};
    hpsort_delimiter_strings(0, '-', none);
    EXPECT_EQ(none, QStringList({"b-2", "a-1"}));
    // a count beyond the list is cut to its size
    hpsort_delimiter_strings(10, '-', none);
    EXPECT_EQ(none, QStringList({"a-1", "b-2"}));
}

namespace {

// The comparison spelled out with the padded keys built as strings.
bool referenceCompare(QString a, QString b, QChar d)
{
    auto pad = [](QString& x, QString& y) {
        // The shorter field gets zeros on its left up to the longer one's width: 2 and 10 become
        // 02 and 10.
        const qsizetype w = std::max(x.size(), y.size());
        x = x.rightJustified(w, QLatin1Char('0'));
        y = y.rightJustified(w, QLatin1Char('0'));
    };
    const qsizetype pa = a.lastIndexOf(d), pb = b.lastIndexOf(d);
    // If either name has no delimiter, the two are compared as plain strings without padding.
    if (pa < 0 || pb < 0)
        return a < b;
    QString ta = a.mid(pa + 1), tb = b.mid(pb + 1);
    pad(ta, tb);
    a.truncate(pa);
    b.truncate(pb);
    const qsizetype ma = a.lastIndexOf(d), mb = b.lastIndexOf(d);
    // The second field from the end is padded just when both names have one; otherwise what stands
    // before the last delimiter is compared unchanged.
    if (ma >= 0 && mb >= 0) {
        QString xa = a.mid(ma + 1), xb = b.mid(mb + 1);
        pad(xa, xb);
        a.truncate(ma);
        b.truncate(mb);
        // For s-1-10 and s-2-3 this compares s-1-10 with s-2-03, so the middle field settles it.
        return (a + d + xa + d + ta) < (b + d + xb + d + tb);
    }
    return (a + d + ta) < (b + d + tb);
}

}  // namespace

TEST(DelimitedSort, ComparisonEqualsThePaddedKeysForRandomNames)
{
    // Short names over a small alphabet hit every branch: no delimiter, one,
    // two, empty fields, heads that are prefixes of each other.
    const QString alphabet = QStringLiteral("0159a-x.");
    // The fixed seed makes a failure repeatable. The unsigned product wraps at 32 bits, and the
    // shift drops the low bits, which repeat after short periods in such a generator.
    quint32 seed = 12345;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    auto name = [&] {
        QString s;
        // Lengths from 0 to 6, so empty names occur as well.
        const int n = int(next() % 7);
        for (int i = 0; i < n; ++i)
            s += alphabet.at(qsizetype(next() % alphabet.size()));
        return s;
    };
    for (int k = 0; k < 20000; ++k) {
        const QString a = name(), b = name();
        ASSERT_EQ(compare_delim(a, b, QLatin1Char('-')), referenceCompare(a, b, QLatin1Char('-')))
            << a.toStdString() << " " << b.toStdString();
    }
}

TEST(DelimitedSort, HeapSortMovesNamesAsTheTextbookHeapSortOfThePaddedKeys)
{
    // Lists with ties ("x-01" and "x-1" have one key) and every kind of name:
    // the heap sort is not stable, so equal keys end where a heap sort of the
    // names by the padded keys (1-based heap, larger child, sift down) puts them.
    const QString alphabet = QStringLiteral("0159a-x.");
    quint32 seed = 777;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int round = 0; round < 300; ++round) {
        QStringList names;
        // Up to 39 names; for 0 or 1 the loops of the reference sort do nothing.
        const int count = int(next() % 40);
        for (int k = 0; k < count; ++k) {
            QString s;
            for (int i = 0, n = int(next() % 7); i < n; ++i)
                s += alphabet.at(qsizetype(next() % alphabet.size()));
            names << s;
        }
        QStringList expected = names;
        const QChar d('-');
        // Turns a 1-based heap position into a list index, so that the children of p are 2p and 2p
        // + 1.
        auto at = [&](qsizetype p) -> QString& { return expected[p - 1]; };
        auto sift = [&](qsizetype top, qsizetype end) {
            while (2 * top <= end) {
                qsizetype child = 2 * top;
                // The right child is taken only if it is strictly larger, so a tie stays with the
                // left one. This choice, like the stop on equal keys below, decides where equal
                // names end up.
                if (child < end && referenceCompare(at(child), at(child + 1), d))
                    ++child;
                if (!referenceCompare(at(top), at(child), d))
                    break;
                std::swap(at(top), at(child));
                top = child;
            }
        };
        const qsizetype n = expected.size();
        // Builds the heap from the last position that has a child back to the top.
        for (qsizetype p = n / 2; p >= 1; --p)
            sift(p, n);
        for (qsizetype end = n; end > 1; --end) {
            // The largest remaining name goes to the end of the range, and the heap in front of it
            // is repaired without it.
            std::swap(at(1), at(end));
            sift(1, end - 1);
        }
        QStringList sorted = names;
        hpsort_delimiter_strings(sorted.size(), d, sorted);
        // Compares the names themselves, so x-01 and x-1 in exchanged places count as a failure.
        ASSERT_EQ(sorted, expected) << names.join(' ').toStdString();
        // Checks the order independently of the reference sort: no name may belong before the one
        // in front of it, while equal keys are allowed.
        for (qsizetype k = 0; k + 1 < sorted.size(); ++k)
            ASSERT_FALSE(referenceCompare(sorted[k + 1], sorted[k], d)) << sorted.join(' ').toStdString();
    }
}
