#pragma once
// Designs and tables of the ANCOVA tests: a block for a design code and a
// float32 table of 1000 + N(0, 1) values from a fixed seed.

#include "ancova/ancova_design.h"
#include "ancova/ancova_state.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

struct AncovaCase {
    const char* name;
    int W, B, C;
    int a, b, c;
    std::vector<int> groups;   // 1-based per subject; empty: no between factor
    int n;
    int V;
    // Covariates in raw units: each value 20 + 3 z (a score) times this,
    // rounded to a whole number when it is above 1 (365.25: an age in days
    // from one in years; 6e4: a brain volume in mm^3).
    double covariateScale = 1.0;
};

inline ANCOVAState blockFor(const AncovaCase& k)
{
    ANCOVAState s;
    s.ancovaNrOfWithinFactors = k.W;
    s.ancovaNrOfBetweenFactors = k.B;
    s.ancovaNrOfCovariates = k.C;
    s.ancovaNrOfSubjects = k.n;
    s.ancovaNrOfConditions = k.V;
    s.ancovaNrOfLevels = {k.a, k.b, k.c};
    int G = 0;
    for (int g : k.groups)
        G = std::max(G, g);
    s.ancovaNrOfGroups = {G, 0};
    s.ancovaGroupingMatrix = k.groups;
    const int cells = k.W == 0 ? 1 : k.a * (k.W > 1 ? k.b : 1) * (k.W > 2 ? k.c : 1);
    // Cells filled from the values in reverse order, so the assignment matters.
    for (int i = 0; i < (k.W == 0 ? (k.B ? 1 : 0) : cells); ++i)
        s.ancovaAssignedConditions.push_back(k.W == 0 ? k.V - 1 : (k.V - 1 - i) % k.V);
    for (int j = 0; j < k.V; ++j)
        s.ancovaContrastWeights.push_back(j % 3 == 0 ? 1 : (j % 3 == 1 ? -1 : 0));
    std::mt19937 rng(7);
    std::normal_distribution<double> z(0.0, 1.0);
    for (int i = 0; i < k.n * k.C; ++i) {
        const double v = (20.0 + 3.0 * z(rng)) * k.covariateScale;
        s.ancovaCovariatesMatrix.push_back(float(k.covariateScale > 1.0 ? std::round(v) : v));
    }
    s.ancovaDesignType = designCodeFor(k.W, k.B, k.C);
    return s;
}

// n x V values 1000 + N(0, 1), rounded to float, plus `effect` times the value index.
inline std::vector<float> noisyTable(int n, int V, unsigned seed, double effect = 0.3)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> z(0.0, 1.0);
    std::vector<float> t(size_t(n) * V);
    for (int s = 0; s < n; ++s)
        for (int j = 0; j < V; ++j)
            t[size_t(s) * V + j] = float(1000.0 + effect * j + z(rng));
    return t;
}

inline QByteArray referenceJson(const ANCOVAState& s, const std::vector<float>& table, int V)
{
    QJsonObject o;
    o["code"] = s.ancovaDesignType;
    o["n"] = s.ancovaNrOfSubjects;
    o["V"] = V;
    QJsonArray levels;
    for (int k = 0; k < s.ancovaNrOfWithinFactors; ++k)
        levels.append(s.ancovaNrOfLevels[size_t(k)]);
    o["levels"] = levels;
    const auto ints = [](const std::vector<int>& v) {
        QJsonArray a;
        for (int x : v)
            a.append(x);
        return a;
    };
    const auto floats = [](const std::vector<float>& v) {
        QJsonArray a;
        for (float x : v)
            a.append(double(x));
        return a;
    };
    o["groups"] = ints(s.ancovaGroupingMatrix);
    o["assign"] = ints(s.ancovaAssignedConditions);
    o["weights"] = ints(s.ancovaContrastWeights);
    o["covariates"] = floats(s.ancovaCovariatesMatrix);
    o["table"] = floats(table);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// statsmodels' one-within AnovaRM F of every table in the file (blank-separated
// values, tables of subjects x levels, subject-major), one per table.
inline std::vector<double> anovaRMFPerTable(const QString& file, int subjects, int levels)
{
    return referenceNumbers(QStringLiteral(R"(
import sys
import numpy as np
import pandas as pd
from statsmodels.stats.anova import AnovaRM
n, a = int(sys.argv[2]), int(sys.argv[3])
t = np.loadtxt(sys.argv[1]).reshape(-1, n, a)
for tab in t:
    df = pd.DataFrame([dict(s=s, a=j, y=tab[s, j]) for s in range(n) for j in range(a)])
    print(AnovaRM(df, "y", "s", within=["a"]).fit().anova_table["F Value"].iloc[0])
)"),
                            {file, QString::number(subjects), QString::number(levels)});
}

#ifdef CXZN_TEST_DATA_SUBDIR
// Runs the independent AVA writer (data/ava_writer.py) into `folder`: one file
// per design code and a JSON line per file in `out` (python's error text on failure).
inline bool writeAvaFixtures(const QString& folder, QString& out)
{
    QFile script(testDataPath(QStringLiteral("ava_writer.py")));
    if (!script.open(QIODevice::ReadOnly)) {
        out = QStringLiteral("no ava_writer.py");
        return false;
    }
    return runPython(QString::fromUtf8(script.readAll()), out, {folder});
}
#endif

// The input file of data/table_reference.py for a design, written into `dir`.
inline QString writeTableReferenceInput(const QString& kind, const AncovaDesign& d, const QTemporaryDir& dir)
{
    QJsonObject o;
    o["kind"] = kind;
    o["n"] = d.nrOfSubjects;
    QJsonArray levels, values, groups, covariates;
    for (int i = 0; i < d.nrOfWithinFactors; ++i)
        levels.append(d.nrOfLevels[size_t(i)]);
    for (float v : d.dependentDataMatrix)
        values.append(double(v));
    for (int g : d.groupingMatrix)
        groups.append(g);
    for (float v : d.covariatesMatrix)
        covariates.append(double(v));
    o["levels"] = levels;
    o["values"] = values;
    o["groups"] = groups;
    o["C"] = d.nrOfCovariates;
    o["covariates"] = covariates;
    static int serial = 0;
    const QString path = dir.filePath(QStringLiteral("%1-%2.json").arg(kind).arg(++serial));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    return path;
}

// Reference numbers of the table statistics (data/table_reference.py, statsmodels
// and scipy) for designs of the given kinds, all in one python run: per design,
// one vector per printed line.
inline std::vector<std::vector<std::vector<double>>>
tableReferences(const std::vector<std::pair<QString, AncovaDesign>>& designs, const QTemporaryDir& dir)
{
    std::vector<QStringList> runs;
    for (const auto& [kind, d] : designs)
        runs.push_back({writeTableReferenceInput(kind, d, dir)});
    QFile script(testDataPath(QStringLiteral("table_reference.py")));
    EXPECT_TRUE(script.open(QIODevice::ReadOnly));
    auto refs = referenceLinesOfRuns(QString::fromUtf8(script.readAll()), runs);
    refs.resize(designs.size());
    return refs;
}
