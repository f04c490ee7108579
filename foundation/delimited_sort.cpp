#include "foundation/delimited_sort.h"

#include <algorithm>
#include <vector>

namespace {

// A comparison key made of up to five pieces, each some leading "0"s and a
// text, read one character after the other without building the string.
struct KeyPiece {
    qsizetype zeros = 0;
    QStringView text;
};

class KeyCursor {
public:
    KeyCursor(const KeyPiece* pieces, int count) : m_pieces(pieces), m_count(count) {}
    // Next character, or false at the end.
    bool next(QChar& c)
    {
        while (m_piece < m_count) {
            const KeyPiece& p = m_pieces[m_piece];
            if (m_pos < p.zeros) {
                ++m_pos;
                c = QLatin1Char('0');
                return true;
            }
            if (m_pos - p.zeros < p.text.size()) {
                c = p.text.at(m_pos - p.zeros);
                ++m_pos;
                return true;
            }
            ++m_piece;
            m_pos = 0;
        }
        return false;
    }

private:
    const KeyPiece* m_pieces;
    int m_count;
    int m_piece = 0;
    qsizetype m_pos = 0;
};

// Text order of the two keys (16-bit character codes).
bool keyLess(const KeyPiece* a, int na, const KeyPiece* b, int nb)
{
    KeyCursor ca(a, na), cb(b, nb);
    for (;;) {
        QChar x, y;
        const bool hasX = ca.next(x);
        const bool hasY = cb.next(y);
        if (!hasX || !hasY)
            return !hasX && hasY;
        if (x != y)
            return x.unicode() < y.unicode();
    }
}

}  // namespace

namespace {

// Where a name's last delimiter and the one before it lie (-1: none), found
// once per name rather than at every comparison.
struct DelimitedName {
    QStringView text;
    qsizetype last = -1;     // the last delimiter
    qsizetype before = -1;   // the last delimiter before it
};

DelimitedName delimitedName(QStringView text, QChar delim)
{
    DelimitedName n{text, text.lastIndexOf(delim), -1};
    if (n.last >= 0)
        n.before = text.left(n.last).lastIndexOf(delim);
    return n;
}

// The last field of each name, and with a second delimiter the field before
// it, are padded with leading "0"s to the longer of the two before the names
// are compared as text.
bool delimitedLess(const DelimitedName& a, const DelimitedName& b, QChar delim)
{
    const qsizetype pa = a.last, pb = b.last;
    if (pa < 0 || pb < 0)
        return a.text < b.text;
    const QStringView tailA = a.text.mid(pa + 1), tailB = b.text.mid(pb + 1);
    const qsizetype tailWidth = std::max(tailA.size(), tailB.size());
    const QStringView headA = a.text.left(pa), headB = b.text.left(pb);
    const QStringView d(&delim, 1);
    const qsizetype ma = a.before, mb = b.before;
    if (ma >= 0 && mb >= 0) {
        const QStringView midA = headA.mid(ma + 1), midB = headB.mid(mb + 1);
        const qsizetype midWidth = std::max(midA.size(), midB.size());
        const KeyPiece ka[] = {{0, headA.left(ma)}, {0, d}, {midWidth - midA.size(), midA}, {0, d},
                               {tailWidth - tailA.size(), tailA}};
        const KeyPiece kb[] = {{0, headB.left(mb)}, {0, d}, {midWidth - midB.size(), midB}, {0, d},
                               {tailWidth - tailB.size(), tailB}};
        return keyLess(ka, 5, kb, 5);
    }
    const KeyPiece ka[] = {{0, headA}, {0, d}, {tailWidth - tailA.size(), tailA}};
    const KeyPiece kb[] = {{0, headB}, {0, d}, {tailWidth - tailB.size(), tailB}};
    return keyLess(ka, 3, kb, 3);
}

}  // namespace

bool compare_delim(QString a, QString b, QChar delim)
{
    return delimitedLess(delimitedName(a, delim), delimitedName(b, delim), delim);
}

void hpsort_delimiter_strings_range(qsizetype first, qsizetype n, QChar delim, QStringList& list)
{
    first = std::clamp<qsizetype>(first, 0, list.size());
    n = std::min(n, list.size() - first);
    if (n < 2)
        return;
    // The heap holds indexes of the names, each name's delimiters found once;
    // the names move to their places at the end. The same comparisons in the
    // same order as a heap of the names themselves: the same order, ties too.
    std::vector<DelimitedName> names;
    names.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        names.push_back(delimitedName(list.at(first + i), delim));
    std::vector<qsizetype> heap(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        heap[size_t(i)] = i;
    const auto less = [&](qsizetype x, qsizetype y) { return delimitedLess(names[size_t(x)], names[size_t(y)], delim); };
    // 1-based heap positions: position p is heap[p - 1].
    auto at = [&](qsizetype p) -> qsizetype& { return heap[size_t(p - 1)]; };
    auto siftDown = [&](qsizetype top, qsizetype end) {
        const qsizetype value = at(top);
        qsizetype parent = top;
        qsizetype child = 2 * top;
        while (child <= end) {
            if (child < end && less(at(child), at(child + 1)))
                ++child;
            if (!less(value, at(child)))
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
    QStringList sorted;
    sorted.reserve(n);
    for (qsizetype i : heap)
        sorted.append(list.at(first + i));
    for (qsizetype i = 0; i < n; ++i)
        list[first + i] = std::move(sorted[i]);
}

void hpsort_delimiter_strings(qsizetype n, QChar delim, QStringList& list)
{
    hpsort_delimiter_strings_range(0, n, delim, list);
}

void ReadMatFile(const QString& /*name*/) {}
