/*
 * Scalar helpers, sine and cosine lookup tables, and matrix dumps to the log. The tables live in
 * vectors inside createSinCosTable and are reached through the global pointers, so that call must
 * succeed before either pointer is indexed. Both matrix printers wrap their storage layout in a
 * lambda that reads one element; a shared template formats rows through it and appends them from
 * the calling thread.
 */
#include "foundation/numeric_helpers.h"

#include "foundation/feedback.h"

#include <QTextStream>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

float* g_sin = nullptr;
float* g_cos = nullptr;

int roundFloatToInt(float v)
{
    if (v > 0.0f)
        return static_cast<int>(v + 0.5f);
    if (v < 0.0f)
        return static_cast<int>(v - 0.5f);
    return static_cast<int>(v);
}

int roundFloat(float v)
{
    return roundFloatToInt(v);
}

int my_random(int n)
{
    return n > 0 ? std::rand() % n : 0;
}

void my_randomize() {}

int GCD(int a, int b)
{
    // Zero and negative inputs leave here too, so the remainder below never divides by zero;
    // GCD(0, 5) is 1.
    if (a < 2 || b < 2)
        return 1;
    if (a == b)
        return a;
    int larger = a > b ? a : b;
    int smaller = a > b ? b : a;
    // Euclid's algorithm: 18 and 12 leave remainder 6, then 12 % 6 is 0 and 6 is returned.
    for (;;) {
        const int remainder = larger % smaller;
        if (remainder == 0)
            return smaller;
        larger = smaller;
        smaller = remainder;
    }
}

bool createSinCosTable()
{
    static std::vector<float> sinTable;
    static std::vector<float> cosTable;
    // g_sin is assigned last, so once it is set both tables are filled.
    if (g_sin)
        return true;
    try {
        sinTable.resize(kSinCosTableSize);
        cosTable.resize(kSinCosTableSize);
    } catch (const std::bad_alloc&) {
        // Gives back what was already allocated; g_sin stays null, so a later call tries again.
        sinTable = {};
        cosTable = {};
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
    for (int i = 0; i < kSinCosTableSize; ++i) {
        const float x = static_cast<float>(i) / 100000.0f;
        sinTable[i] = std::sin(x);
        cosTable[i] = std::cos(x);
    }
    g_cos = cosTable.data();
    g_sin = sinTable.data();
    return true;
}

namespace {

template <typename ValueAt>
QString matrixLine(int r, int cols, const ValueAt& valueAt)
{
    // As a text stream of field width 12 writes "value" and " " (right-aligned,
    // six significant digits).
    QString line;
    line.reserve(cols * 24);
    for (int c = 0; c < cols; ++c) {
        const QString v = QString::number(double(valueAt(r, c)), 'g', 6);
        // -1.23457e-05 fills the 12 characters exactly; a longer value is written whole and widens
        // its line.
        if (v.size() < 12)
            line += QString(12 - v.size(), QLatin1Char(' '));
        line += v;
        line += QString(12, QLatin1Char(' '));
    }
    return line;
}

template <typename ValueAt>
void printMatrixLines(int rows, int cols, const QString& title, bool quiet, ValueAt valueAt)
{
    if (quiet || !logIsKept())
        return;
    appendLogLine(QStringLiteral(" "));
    appendLogLine(title);
    // Large matrices (design matrices of many subjects) are formatted in
    // blocks on the thread pool and appended in order.
    constexpr int kBlock = 4096;
    if (rows <= kBlock) {
        for (int r = 0; r < rows; ++r)
            appendLogLine(matrixLine(r, cols, valueAt));
        return;
    }
    std::vector<int> starts;
    for (int r = 0; r < rows; r += kBlock)
        starts.push_back(r);
    // One slot per block, made beforehand, lets each task write its own element without a lock.
    // 10000 rows give starts 0, 4096 and 8192, the last block holding 1808 rows.
    std::vector<QStringList> blocks(starts.size());
    // valueAt runs on several threads at once here, so it may only read.
    QtConcurrent::blockingMap(starts, [&](const int& first) {
        QStringList& lines = blocks[size_t(first / kBlock)];
        const int end = std::min(rows, first + kBlock);
        lines.reserve(end - first);
        for (int r = first; r < end; ++r)
            lines.append(matrixLine(r, cols, valueAt));
    });
    for (const QStringList& lines : blocks)
        for (const QString& line : lines)
            appendLogLine(line);
}

}  // namespace

void printMatrixD(const double* values, int rows, int cols, const QString& title, bool quiet, const QString&)
{
    printMatrixLines(rows, cols, title, quiet, [&](int r, int c) { return values[r * qsizetype(cols) + c]; });
}

void printMatrix(const float* const* rows, int nrRows, int cols, const QString& title, bool quiet, const QString&)
{
    printMatrixLines(nrRows, cols, title, quiet, [&](int r, int c) { return rows[r][c]; });
}
