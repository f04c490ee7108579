#include "roi/region_glm_report.h"

#include "foundation/safe_write.h"

#include <QIODevice>

namespace {

const char* kTable = "  <table border=\"0\" cellpadding=\"8\" cellspacing=\"1\">\n";
const char* kTableEnd = "  </table>\n  <br /><br />\n";
const char* kAnovaHead =
    "  <tr bgcolor=#90f090><th>Source of Variation </th><th>df</th><th>SS</th><th>MS</th><th><i>F</i></th><th><i>p</i></th></tr>\n";
const char* kFiveRow =
    "  <tr bgcolor=#9090f0><td align=\"right\"><b>%s</b></td><td>%6.3f</td><td>%6.3f</td><td>%6.3f</td><td>%8.6f</td></tr>\n";
const char* kSixRow = "  <tr bgcolor=#9090f0><td align=\"right\"><b>%s</b></td><td>%i</td><td>%6.3f</td><td>%6.3f</td>"
                      "<td>%6.3f</td><td>%8.6f</td></tr>\n";

QString modelTables(const RegionGlmModel& m, float ar1, const QStringList& names,
                    const std::vector<RegionGlmContrast>& contrasts, const RegionGlmReportOptions& o)
{
    QString h;
    h += kTable;
    h += "  <tr bgcolor=#90f090><th align=\"center\" colspan=\"6\">ANOVA</th></tr>\n";
    h += kAnovaHead;
    h += QString::asprintf(kSixRow, "Regression", m.p - 1, m.ssr, m.ssr / m.dfRegression, double(m.F), double(m.pF));
    if (o.nrOfStudies > 1)
        h += QString::asprintf(kSixRow, "Model | Confounds", m.dfBeyond, m.ssBeyond, m.ssBeyond / m.dfBeyond,
                               double(m.fBeyond), double(m.pBeyond));
    h += QString::asprintf("  <tr bgcolor=#9090f0><td align=\"right\"><b>Residual</b></td><td>%i</td><td>%6.3f</td>"
                           "<td>%6.3f</td><td> </td><td> </td></tr>\n",
                           m.dfResidual, m.sse, m.mse);
    h += QString::asprintf("  <tr bgcolor=#9090f0><td align=\"right\"><b>Total</b></td><td>%i</td><td>%6.3f</td>"
                           "<td>%6.3f</td><td> </td><td> </td></tr>\n",
                           m.n - 1, m.sst, m.sst / (m.n - 1));
    if (o.nrOfStudies < 2)
        h += QString::asprintf("  <tr bgcolor=#9090f0><td colspan=\"6\">data points = %i &nbsp; &nbsp; <b>R</b> = %4.3f "
                               "&nbsp; adj.R = %4.3f &nbsp; &nbsp; <b>AR(1)</b> = %4.3f</td></tr>\n",
                               m.n, double(m.R), double(m.adjR), double(ar1));
    else
        h += QString::asprintf("  <tr bgcolor=#9090f0><td colspan=\"6\">data points = %i &nbsp; &nbsp; Model | "
                               "confounds: <b>R</b> = %4.3f &nbsp; adj.R = %4.3f &nbsp; &nbsp; <b>AR(1)</b> = %4.3f"
                               "</td></tr>\n",
                               m.n, double(m.rBeyond), double(m.adjRBeyond), double(ar1));
    h += kTableEnd;
    h += kTable;
    h += "  <tr bgcolor=#90f090><th>Predictor</th><th>beta</th><th>se</th><th><i>t</i></th><th><i>p</i></th></tr>\n";
    const int P = o.showConfounds ? m.p : m.p - m.c;
    for (int j = 0; j < P; ++j) {
        const RegionGlmStat& s = m.predictors[size_t(j)];
        const QByteArray name = (j < names.size() ? names[j] : QString()).toLatin1();
        h += QString::asprintf(kFiveRow, name.constData(), double(s.value), double(s.se), double(s.t), double(s.p));
    }
    h += kTableEnd;
    if (!contrasts.empty()) {
        h += kTable;
        h += "  <tr bgcolor=#90f090><th>Contrast / LF</th><th>value</th><th>se</th><th><i>t</i></th><th><i>p</i></th>"
             "</tr>\n";
        for (size_t k = 0; k < m.contrasts.size() && k < contrasts.size(); ++k) {
            const RegionGlmStat& s = m.contrasts[k];
            const QByteArray name = contrasts[k].name.toLatin1();
            h += QString::asprintf(kFiveRow, name.constData(), double(s.value), double(s.se), double(s.t), double(s.p));
        }
        h += kTableEnd;
    }
    if (!m.contributions.empty()) {
        h += kTable;
        h += kAnovaHead;
        for (const RegionGlmContribution& c : m.contributions) {
            const QByteArray name = contrasts[size_t(c.contrast)].name.toLatin1();
            h += QString::asprintf(kSixRow, name.constData(), c.df, double(c.ss), double(c.ms), double(c.F),
                                   double(c.p));
        }
        h += kTableEnd;
    }
    return h;
}

QString sectionHead(const char* level, const char* text)
{
    return QStringLiteral("  </font>\n  <font face=\"Helvetica, Arial\" color=#ffffff>\n") +
           QString::asprintf("  <%s> %s</%s>\n", level, text, level) +
           QStringLiteral("  <br />\n  </font>\n  <font face=\"Helvetica,Arial\" color=#000000>\n");
}

// The group table and the contrast rows of a random-effects test over the
// subjects' contrast values (one vector per contrast).
bool rfxTables(const std::vector<std::vector<float>>& values, const std::vector<RegionGlmContrast>& contrasts,
               bool groupsDefined, const std::vector<int>& groupOfSubject, QString& h, QString& error)
{
    if (groupsDefined) {
        h += kTable;
        h += "  <tr bgcolor=#90f090><th>Group</th><th>Subjects</th></tr>\n";
        for (int g = 1; g <= 2; ++g) {
            QString list;
            for (size_t s = 0; s < groupOfSubject.size(); ++s)
                if (groupOfSubject[s] == g)
                    list += QStringLiteral("S%1 ").arg(s + 1);
            h += QString::asprintf("  <tr bgcolor=#9090f0><td align=\"right\"><b>%i</b></td><td>%s</td></tr>\n", g,
                                   list.toLatin1().constData());
        }
        h += kTableEnd;
        h += kTable;
        h += "  <tr bgcolor=#90f090><th>Contrast</th><th>df</th><th>mean G1</th><th>mean G2</th><th>se</th>"
             "<th><i>t</i></th><th><i>p</i></th></tr>\n";
    } else {
        h += kTable;
        h += "  <tr bgcolor=#90f090><th>Contrast</th><th>df</th><th>mean</th><th>se</th><th><i>t</i></th>"
             "<th><i>p</i></th></tr>\n";
    }
    for (size_t k = 0; k < contrasts.size(); ++k) {
        RegionRfxTest r;
        const QByteArray name = contrasts[k].name.toLatin1();
        if (groupsDefined) {
            if (!regionTwoGroupTTest(values[k], groupOfSubject, r, error))
                return false;
            h += QString::asprintf("  <tr bgcolor=#9090f0><td align=\"right\"><b>%s</b></td><td>%i</td><td>%6.3f</td>"
                                   "<td>%6.3f</td><td>%6.3f</td><td>%6.3f</td><td>%8.6f</td></tr>\n",
                                   name.constData(), r.df, double(r.mean1), double(r.mean2), double(r.se),
                                   double(r.t), double(r.p));
        } else {
            if (!regionOneSampleTTest(values[k], r, error))
                return false;
            h += QString::asprintf(kSixRow, name.constData(), r.df, double(r.mean1), double(r.se), double(r.t),
                                   double(r.p));
        }
    }
    h += kTableEnd;
    return true;
}

}  // namespace

QString regionGlmReportHtml(const RegionGlmResult& result, const QStringList& predictorNames,
                            const std::vector<RegionGlmContrast>& contrasts, const RegionGlmReportOptions& o,
                            const QString& randomEffectsSection)
{
    QString h = QStringLiteral("<html>\n <head>\n  <title>ROI Time Course - GLM Results</title>\n"
                               "  <meta name=\"generator\" content=\"Cerebrix\">\n </head>\n"
                               " <body bgcolor=#000000>\n <font face=\"Helvetica,Arial\" color=#ffffff>\n"
                               "  <pre>\n</pre>\n");
    h += QString::asprintf("  <h1 align=\"center\"> %s</h1>\n", o.heading.toLatin1().constData());
    h += "  <br />\n  </font>\n  <font face=\"Helvetica,Arial\" color=#000000>\n";
    h += modelTables(result.ols, result.rho, predictorNames, contrasts, o);
    if (o.afterCorrection && result.arFitted) {
        h += "  <pre>\n\n</pre>\n";
        h += sectionHead("h3", "After correction of serial correlations:");
        const float ar1 = result.acfCorrected.size() > 1 ? result.acfCorrected[1] : 0.0f;
        h += modelTables(result.ar, ar1, predictorNames, contrasts, o);
    }
    h += randomEffectsSection;
    h += "  </font>\n </body>\n</html>\n";
    return h;
}

std::vector<std::pair<int, int>> regionSubjectBlocks(const QStringList& predictorNames, int nrOfNonConfounds,
                                                     int maxBlocks)
{
    std::vector<std::pair<int, int>> blocks;
    QString current;
    for (int i = 0; i < nrOfNonConfounds && i < predictorNames.size(); ++i) {
        const int colon = predictorNames[i].indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString subject = predictorNames[i].left(colon);
        if (blocks.empty() || subject != current) {
            if (int(blocks.size()) >= maxBlocks)
                break;
            blocks.emplace_back(i, 0);
            current = subject;
        }
        ++blocks.back().second;
    }
    return blocks;
}

bool regionRfxSectionHtml(const std::vector<float>& betas, const std::vector<std::pair<int, int>>& blocks,
                          const std::vector<RegionGlmContrast>& contrasts, bool groupsDefined,
                          const std::vector<int>& groupOfSubject, QString& html, QString& error)
{
    html.clear();
    const int N = int(blocks.size());
    if (N < 3 || contrasts.empty())
        return true;
    std::vector<std::vector<float>> values(contrasts.size(), std::vector<float>(static_cast<size_t>(N), 0.0f));
    for (size_t k = 0; k < contrasts.size(); ++k)
        for (int s = 0; s < N; ++s) {
            float x = 0.0f;
            for (int i = blocks[size_t(s)].first; i < blocks[size_t(s)].first + blocks[size_t(s)].second; ++i)
                if (i < int(betas.size()) && i < int(contrasts[k].weights.size()))
                    x += contrasts[k].weights[size_t(i)] * betas[size_t(i)];
            values[k][size_t(s)] = x;
        }
    QString h = QStringLiteral("  <pre>\n</pre>\n") + sectionHead("h2", "Random effects analysis of contrasts:");
    if (!rfxTables(values, contrasts, groupsDefined, groupOfSubject, h, error))
        return false;
    html = h;
    return true;
}

bool regionRfxGlmPageHtml(const RegionGlmStore& store, const QString& title, const std::vector<RegionGlmContrast>& contrasts,
                          bool groupsDefined, const std::vector<int>& groupOfSubject, QString& html, QString& error)
{
    const int S = store.roiGLMNrOfSubjects;
    const int M = int(store.roiGLMResults.size());
    const int C = store.roiGLMNrOfConstantBetas;
    if (S < 1 || M - C < 0 || (M - C) % S != 0) {
        error = QStringLiteral("ERROR - RFX GLM analysis requires same number of betas for each subject");
        return false;
    }
    const int nb = (M - C) / S + 1;
    QString h = QStringLiteral("<html>\n <head>\n  <title>GLM Results</title>\n"
                               "  <meta name=\"generator\" content=\"Cerebrix\">\n </head>\n"
                               " <body bgcolor=#000000>\n <font face=\"Helvetica,Arial\" color=#ffffff>\n"
                               "  <pre>\n</pre>\n");
    h += QString::asprintf("  <h1 align=\"left\"> %s</h1>\n", title.toLatin1().constData());
    h += "  <br />\n  </font>\n  <font face=\"Helvetica,Arial\" color=#000000>\n";
    h += kTable;
    h += "  <tr bgcolor=#90f090><th>Predictor</th><th>beta</th></tr>\n";
    const char* row = "  <tr bgcolor=#9090f0><td align=\"right\"><b>%s</b></td><td>%6.3f</td></tr>\n";
    for (int s = 0; s < S; ++s) {
        const float* b = store.roiGLMResults.data() + size_t(s) * nb;
        const QString label = s < store.roiGLMSubjectIDs.size()
                                  ? QStringLiteral("Subject %1 [%2]: ").arg(s + 1).arg(store.roiGLMSubjectIDs[s])
                                  : QString();
        h += QString::asprintf(row, (label + "Baseline").toLatin1().constData(), double(b[nb - 1]));
        for (int k = 1; k < nb; ++k) {
            const QString name = k - 1 < store.roiGLMPredictorNames.size() ? store.roiGLMPredictorNames[k - 1] : QString();
            h += QString::asprintf(row, (label + name).toLatin1().constData(), double(b[k - 1]));
        }
    }
    h += kTableEnd;
    if (S >= 3 && !contrasts.empty()) {
        std::vector<std::vector<float>> values(contrasts.size(), std::vector<float>(static_cast<size_t>(S), 0.0f));
        for (size_t c = 0; c < contrasts.size(); ++c) {
            if (int(contrasts[c].weights.size()) < S * (nb - 1)) {
                error = QStringLiteral("ERROR - The contrasts do not fit the subjects of the RFX GLM (%1 weights for "
                                       "%2 subject predictors).").arg(contrasts[c].weights.size()).arg(S * (nb - 1));
                return false;
            }
            for (int s = 0; s < S; ++s) {
                float x = 0.0f;
                for (int j = 0; j < nb - 1; ++j)
                    x += contrasts[c].weights[size_t(s * (nb - 1) + j)] * store.roiGLMResults[size_t(s * nb + j)];
                values[c][size_t(s)] = x;
            }
        }
        h += QStringLiteral("  <pre>\n</pre>\n") + sectionHead("h2", "Random effects analysis of contrasts:");
        if (!rfxTables(values, contrasts, groupsDefined, groupOfSubject, h, error))
            return false;
    }
    h += "  </font>\n </body>\n</html>\n";
    html = h;
    return true;
}

QString regionDesignText(const float* X, int n, int p)
{
    QString text;
    text.reserve(n * p * 10);
    for (int t = 0; t < n; ++t) {
        for (int j = 0; j < p; ++j)
            text += QString::asprintf("%8.6f ", double(X[size_t(t) * p + j]));
        text += QLatin1Char('\n');
    }
    return text;
}

bool writeRegionDesignText(const QString& path, const float* X, int n, int p, QString& why)
{
    const QByteArray bytes = regionDesignText(X, n, p).toLatin1();
    return saveFileSafely(
        path,
        [&](QIODevice& d, QString& w) {
            if (d.write(bytes) != bytes.size()) {
                w = d.errorString();
                return false;
            }
            return true;
        },
        why);
}
