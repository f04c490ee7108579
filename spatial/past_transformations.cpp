/*
 * Formats the stored transformations of a volume as text and plans their replay as one matrix. The
 * text functions describe a type or the values of one entry, while the planner walks the list
 * backwards and stops at the first entry it can't use. Its ok flag is set only at the end, so a
 * refused plan carries a message and may also hold a partial compound or Talairach text.
 */
#include "spatial/past_transformations.h"

#include <functional>

namespace {

QString value(float v)
{
    return QString::number(double(v), 'g', 6);
}

// `count` values from `start`, `perLine` to a line.
QString valueLines(const std::vector<float>& values, int start, int count, int perLine)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        // A negative start turns into a huge size_t here and ends the loop at once, so it gives
        // empty text; a block running past the end is cut short.
        const size_t at = size_t(start + i);
        if (at >= values.size())
            break;
        text += value(values[at]);
        // With perLine 3, the values at i = 2, 5 and 8 are followed by a line break, so a complete
        // block ends with one. The extra break in the type 6 text thus shows as an empty line.
        text += (i + 1) % perLine == 0 ? QLatin1Char('\n') : QLatin1Char('\t');
    }
    return text;
}

bool entryValuesPresent(const AnatomicalHeader& h, int i, int count)
{
    // The sign is tested before the cast, since -1 as size_t would wrap the sum around to a small
    // number. Start 4 with count 16 needs at least 20 stored values.
    return size_t(i) < h.TransformationValuesStart.size() && h.TransformationValuesStart[size_t(i)] >= 0 &&
           size_t(h.TransformationValuesStart[size_t(i)]) + size_t(count) <= h.TransformationValues.size();
}

}   // namespace

QString pastTransformationTypeText(int type)
{
    switch (type) {
    case 1: return QStringLiteral("%1 -> CX coordinate system, 3 scale, 3 rotation, 3 translation parameters").arg(type);
    case 2:
        return QStringLiteral("%1 -> CX coordinate system, affine 4x4 matrix build from rot, scale, transl params").arg(type);
    case 3: return QStringLiteral("%1 -> CX coordinate system, affine 4x4 matrix").arg(type);
    case 4:
    case 5: return QStringLiteral("%1 -> 8 reference points x 3 coords (x, y, z)").arg(type);
    case 6: return QStringLiteral("%1 -> CX coordinate system, combined 4x4 matrix and 8 reference points").arg(type);
    default: return {};
    }
}

QString pastTransformationValuesText(const AnatomicalHeader& h, int index)
{
    if (index < 0 || size_t(index) >= h.TypeOfSpatialTransformation.size() ||
        size_t(index) >= h.TransformationValuesStart.size())
        return {};
    const int start = h.TransformationValuesStart[size_t(index)];
    switch (h.TypeOfSpatialTransformation[size_t(index)]) {
    case 1: return valueLines(h.TransformationValues, start, 9, 3);
    case 2:
    case 3: return valueLines(h.TransformationValues, start, 16, 4);
    case 4:
    case 5: return valueLines(h.TransformationValues, start, 24, 3);
    case 6:
        return valueLines(h.TransformationValues, start, 16, 4) + QLatin1Char('\n') +
               valueLines(h.TransformationValues, start + 16, 24, 3);
    default: return {};
    }
}

TransformationReplay planTransformationReplay(const AnatomicalHeader& h,
                                              const std::function<void(const C3dMatrix&, const QString&)>& logMatrix)
{
    TransformationReplay plan;
    // A stored count larger than the type list is cut to its length. With no entries the loop is
    // skipped and the plan still ends as ok.
    const int count = std::min<int>(h.NrOfPastSpatialTransformations, int(h.TypeOfSpatialTransformation.size()));
    for (int i = count - 1; i >= 0; --i) {
        const int type = h.TypeOfSpatialTransformation[size_t(i)];
        if (type == 5) {
            plan.message = QStringLiteral("INFO: \"Un-Tal\" transformation not supported.");
            return plan;
        }
        if (type == 4) {
            // The walk starts at count - 1, so a type 4 entry is accepted on the first pass only.
            // Its values go into the text and never into the compound.
            if (i != count - 1) {
                plan.message = QStringLiteral("INFO: Talairach transformation only supported as last transformation.");
                return plan;
            }
            if (!entryValuesPresent(h, i, 24)) {
                plan.message = QStringLiteral("ERROR: Unsupported transformation type!");
                return plan;
            }
            QStringList values;
            for (int k = 0; k < 24; ++k)
                values << value(h.TransformationValues[size_t(h.TransformationValuesStart[size_t(i)] + k)]);
            plan.talairachText = values.join(QLatin1Char(' '));
            plan.talairach = true;
        } else if (type == 2 || type == 3) {
            if (!entryValuesPresent(h, i, 16)) {
                plan.message = QStringLiteral("ERROR: Unsupported transformation type!");
                return plan;
            }
            C3dMatrix m;
            const size_t start = size_t(h.TransformationValuesStart[size_t(i)]);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    m(r, c) = h.TransformationValues[start + size_t(4 * r + c)];
            if (logMatrix)
                logMatrix(m, QStringLiteral("Single transformation matrix (internal coordinate system)"));
            // Each older matrix goes on the left: entries 0, 1, 2 are visited as 2, 1, 0 and give
            // m0 * m1 * m2, so the newest acts first on a point.
            plan.compound = m * plan.compound;
        } else if (type != 1) {
            plan.message = QStringLiteral("ERROR: Unsupported transformation type!");
            return plan;
        }
    }
    // Reached only if no entry was refused, though single matrices may have been logged before a
    // refusal.
    if (logMatrix)
        logMatrix(plan.compound, QStringLiteral("Compound transformation matrix (internal coordinate system)"));
    // value(0) yields an empty string for an empty list, where indexing would be invalid.
    plan.sourceFile = h.AppliedToFileName.value(0);
    plan.ok = true;
    return plan;
}
