/*
 * Does the work behind the option dialogs that needs no widget, from texts and number fields to
 * the design preview and the haemodynamic settings. Most functions only map arguments to a result;
 * the preview rewrites the document's design matrix and predictor names, and storing the settings
 * changes both the document and globals. An unreadable number field becomes 0, which the
 * dispersion check then rejects.
 */
#include "glm/single_study_options.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "glm/design_model.h"

#include <algorithm>

QStringList twoFactorGridCells(int rows, int columns, const QStringList& conditionNames)
{
    QStringList cells;
    const int n = int(conditionNames.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            cells.append(n > 0 ? conditionNames[std::min(c + r * columns, n - 1)] : QString());
    return cells;
}

QStringList twoFactorLevelHeaders(QChar prefix, int count)
{
    QStringList headers;
    for (int i = 1; i <= count; ++i)
        headers.append(QStringLiteral("%1%2 ").arg(prefix).arg(i));
    return headers;
}

// Counterpart of renamedLevelHeader: "A1 " is offered as "A1" and, if left so, turns back into "A1
// ".
QString levelNameForPrompt(const QString& header)
{
    return header.endsWith(QLatin1Char(' ')) ? header.chopped(1) : header;
}

std::optional<QString> renamedLevelHeader(const QString& typed)
{
    if (typed.isEmpty())
        return std::nullopt;
    return typed.endsWith(QLatin1Char(' ')) ? typed : typed + QLatin1Char(' ');
}

int fillDesignPreview(GLMState& g, int nrOfPredictors, int nrOfTimePoints, const std::vector<float>& values,
                      const QStringList& names)
{
    // Negative sizes count as 0; the extra column is the constant.
    const int n = std::max(nrOfPredictors, 0), T = std::max(nrOfTimePoints, 0), P = n + 1;
    g.GLMDesignMatrix.assign(size_t(T) * size_t(P), 0.0f);
    g.glmNrOfTimePoints = T;
    g.NrOfPredictors = P;
    g.designPredictorNames.clear();
    for (int p = 0; p < n; ++p) {
        const size_t base = size_t(p) * size_t(T);
        // values may be too short: the samples it lacks stay 0, and a predictor with none at all
        // goes out with the zero columns.
        for (int t = 0; t < T && base + size_t(t) < values.size(); ++t)
            g.GLMDesignMatrix[size_t(t) * size_t(P) + size_t(p)] = values[base + size_t(t)];
        g.designPredictorNames.append(p < names.size() ? names[p] : QString());
    }
    for (int t = 0; t < T; ++t)
        g.GLMDesignMatrix[size_t(t) * size_t(P) + size_t(n)] = 1.0f;
    g.designPredictorNames.append(QStringLiteral("Constant"));
    g.NrOfPredictors = removeZeroPredictors(g, P, T);
    removeZeroPredictorNamesTemp(g);
    return g.NrOfPredictors;
}

float fieldNumber(const QString& text)
{
    // toFloat reads the C locale, so " 1.5 " gives 1.5 but "1,5" gives 0.
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    return ok ? v : 0.0f;
}

bool twoGammaFieldsValid(const std::array<float, 6>& fields)
{
    return fields[4] > 0.0f && fields[5] > 0.0f;   // false for NaN too
}

void storeHRFSettings(CerebrixZnDoc& doc, const std::array<float, 7>& twoGamma, int delay, float delta, float tau)
{
    // The two-gamma values go to the document alone, the other three to the globals as well.
    doc.HRFValues = twoGamma;
    doc.HemoDelay = delay;
    doc.HemoDelta = delta;
    doc.HemoTau = tau;
    G_hemodelay = delay;
    G_hemo_delta = delta;
    G_hemo_tau = tau;
}
