#include "foundation/delimited_sort.h"

#include <algorithm>

namespace {

// Pads the shorter of a and b with leading "0"s to the other's length.
void padToCommonWidth(QString& a, QString& b)
{
    const qsizetype width = std::max(a.size(), b.size());
    a = a.rightJustified(width, QLatin1Char('0'));
    b = b.rightJustified(width, QLatin1Char('0'));
}

}  // namespace

bool compare_delim(QString a, QString b, QChar delim)
{
    const qsizetype pa = a.lastIndexOf(delim);
    const qsizetype pb = b.lastIndexOf(delim);
    if (pa < 0 || pb < 0)
        return a < b;
    QString tailA = a.mid(pa + 1);
    QString tailB = b.mid(pb + 1);
    padToCommonWidth(tailA, tailB);
    a.truncate(pa);
    b.truncate(pb);

    const qsizetype ma = a.lastIndexOf(delim);
    const qsizetype mb = b.lastIndexOf(delim);
    if (ma >= 0 && mb >= 0) {
        QString midA = a.mid(ma + 1);
        QString midB = b.mid(mb + 1);
        padToCommonWidth(midA, midB);
        a.truncate(ma);
        b.truncate(mb);
        return (a + delim + midA + delim + tailA) < (b + delim + midB + delim + tailB);
    }
    return (a + delim + tailA) < (b + delim + tailB);
}

void hpsort_delimiter_strings_range(qsizetype first, qsizetype n, QChar delim, QStringList& list)
{
    first = std::clamp<qsizetype>(first, 0, list.size());
    n = std::min(n, list.size() - first);
    if (n < 2)
        return;
    // 1-based heap positions: position p is list[first + p - 1].
    auto at = [&](qsizetype p) -> QString& { return list[first + p - 1]; };
    auto siftDown = [&](qsizetype top, qsizetype end) {
        QString value = at(top);
        qsizetype parent = top;
        qsizetype child = 2 * top;
        while (child <= end) {
            if (child < end && compare_delim(at(child), at(child + 1), delim))
                ++child;
            if (!compare_delim(value, at(child), delim))
                break;
            at(parent) = at(child);
            parent = child;
            child = 2 * child;
        }
        at(parent) = value;
    };
    for (qsizetype p = n / 2; p >= 1; --p)
        siftDown(p, n);
    for (qsizetype end = n; end > 1; --end) {
        std::swap(at(1), at(end));
        siftDown(1, end - 1);
    }
}

void hpsort_delimiter_strings(qsizetype n, QChar delim, QStringList& list)
{
    hpsort_delimiter_strings_range(0, n, delim, list);
}

void ReadMatFile(const QString& /*name*/) {}
