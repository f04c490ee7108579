#include "foundation/delimited_sort.h"

#include <algorithm>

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

// The last field of each name, and with a second delimiter the field before
// it, are padded with leading "0"s to the longer of the two before the names
// are compared as text.
bool compare_delim(QString a, QString b, QChar delim)
{
    const QStringView va(a), vb(b);
    const qsizetype pa = va.lastIndexOf(delim);
    const qsizetype pb = vb.lastIndexOf(delim);
    if (pa < 0 || pb < 0)
        return a < b;
    const QStringView tailA = va.mid(pa + 1), tailB = vb.mid(pb + 1);
    const qsizetype tailWidth = std::max(tailA.size(), tailB.size());
    const QStringView headA = va.left(pa), headB = vb.left(pb);
    const QStringView d(&delim, 1);
    const qsizetype ma = headA.lastIndexOf(delim);
    const qsizetype mb = headB.lastIndexOf(delim);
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
