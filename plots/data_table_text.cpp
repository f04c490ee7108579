/*
 * Turns curve data into table values, table values into aligned text, and a Talairach peak into a
 * voxel position. plot2DTableContents builds the titles and cells that dataTableText can write
 * out, and both work without a widget. The peak conversion stands apart and shares no state with
 * them.
 */
#include "plots/data_table_text.h"

#include "plots/plot2d_data.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

QString rightAligned(const QString& text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

}  // namespace

QString dataTableText(const DataTableContents& table)
{
    QString out;
    QTextStream s(&out);
    // The titles alone set the column count: extra cells in a row are not written, and missing
    // ones come out as 10 blanks.
    const qsizetype columns = table.columnTitles.size();
    qsizetype longest = 0;
    if (table.hasRowLabels)
        for (const QString& t : table.rowTitles)
            longest = std::max(longest, t.size());
    if (table.hasRowLabels)
        s << QString(longest + 2, QLatin1Char(' '));
    for (qsizetype c = 0; c < columns; ++c) {
        const QString quoted = QLatin1Char('"') + table.columnTitles[c] + QLatin1Char('"');
        s << quoted;
        // A cell takes 10 characters plus one blank, hence 11: the title A has 3 characters with
        // its quotes and gets 8 blanks. A longer title still gets one blank, so neighbours stay
        // apart.
        if (c + 1 < columns)
            s << QString(std::max<qsizetype>(11 - quoted.size(), 1), QLatin1Char(' '));
    }
    s << "\n";
    for (size_t r = 0; r < table.cells.size(); ++r) {
        if (table.hasRowLabels) {
            const QString title = r < static_cast<size_t>(table.rowTitles.size()) ? table.rowTitles[r] : QString();
            s << QLatin1Char('"') << title << QLatin1Char('"')
              << QString(std::max<qsizetype>(longest - title.size(), 1), QLatin1Char(' '));
        }
        const QStringList& row = table.cells[r];
        for (qsizetype c = 0; c < columns; ++c) {
            s << rightAligned(c < row.size() ? row[c] : QString(), 10);
            if (c + 1 < columns)
                s << " ";
        }
        s << "\n";
    }
    s.flush();
    return out;
}

DataTableContents plot2DTableContents(const Plot2DData& data)
{
    DataTableContents t;
    const int curves = data.usableCurveCount();
    if (curves == 0)
        return t;
    const bool errors = data.hasCurveErrors();
    const auto name = [&](int c) { return c < data.curveNames.size() ? data.curveNames[c] : QString(); };
    for (int c = 0; c < curves; ++c) {
        QString n = name(c);
        // One trailing blank is cut here and reused for the error title below, so a curve named
        // "Beta " gives the columns "Beta" and "Beta SE".
        if (n.endsWith(QLatin1Char(' ')))
            n.chop(1);
        t.columnTitles << n;
    }
    if (errors)
        for (int c = 0; c < curves; ++c)
            t.columnTitles << name(c) + (name(c).endsWith(QLatin1Char(' ')) ? QStringLiteral("SE") : QStringLiteral(" SE"));
    // Points of a longer curve past this count are left out; a shorter curve gets empty cells,
    // which keeps the later columns in place.
    const int rows = data.pointCount(0);
    t.cells.resize(rows);
    for (int p = 0; p < rows; ++p) {
        QStringList& row = t.cells[p];
        for (int c = 0; c < curves; ++c)
            row << (p < data.pointCount(c) ? QString::number(static_cast<double>(data.value(c, p)), 'g', 6) : QString());
        if (errors)
            for (int c = 0; c < curves; ++c)
                row << (p < data.pointCount(c) ? QString::number(static_cast<double>(data.error(c, p)), 'g', 6)
                                               : QString());
    }
    return t;
}

std::array<float, 3> peakVoxelToCrossPoint(const std::array<int, 3>& talairach, const PeakVoxelFrame& frame)
{
    // internal axis i takes Talairach axis source[i]
    constexpr int source[3] = {1, 2, 0};
    std::array<float, 3> cross{};
    for (int i = 0; i < 3; ++i) {
        const int a = source[i];
        // A resolution that is not positive counts as 1 (no division by zero).
        const double res = frame.voxelResolution[a] > 0.0f ? frame.voxelResolution[a] : 1.0;
        // The axes run in opposite directions, hence the minus: peak 10, reference 128, resolution
        // 1 and offset 0 give 118.
        const double v = -((talairach[a] - frame.talReference[a]) / res + frame.offset[i]);
        const double rounded = std::floor(v + 0.5);
        // An empty dimension still gives 0 here, because std::clamp needs an upper limit that is
        // not below the lower one.
        const int upper = std::max(frame.bounds[i] - 1, 0);
        cross[i] = static_cast<float>(std::clamp(rounded, 0.0, static_cast<double>(upper)));
    }
    return cross;
}
