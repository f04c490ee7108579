/*
 * Turns VOIs into ANCOVA designs, one row per subject and one column per condition, and writes
 * each design as a table file. One path gets the values from region GLM fits, the other from means
 * over loaded maps whose names reveal the subjects and conditions. Both start from baseDesign,
 * pass each finished design to writeTable and leave the last one in the VoiAncovaRun, which also
 * gathers written paths and warnings. The request checks are not called by the table functions, so
 * the caller has to run them first.
 */
#include "roi/voi_ancova_tables.h"

#include "ancova/ancova_dialog_model.h"
#include "ancova/atd_file.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/path_helpers.h"
#include "roi/voi_maps.h"

#include <QDir>

#include <algorithm>

namespace {

QString fileNamePart(QString text)
{
    // The text came in by value, so the loop edits a copy. "V1:left/a" becomes "V1_left_a".
    for (QChar& c : text)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return text;
}

// The shared set-up of an ANCOVA table design: general defaults, S subjects.
AncovaDesign baseDesign(int S)
{
    AncovaDesign d;
    applyGeneralDefaults(d);
    d.nrOfSubjects = S;
    d.nrOfCovariates = 0;
    d.covariateNames.clear();
    return d;
}

// A failed write becomes a warning in run, and a path joins writtenFiles only after success. Both
// table functions carry on with the next VOI, so one unwritable file does not stop the others.
bool writeTable(const AncovaDesign& d, const QString& voiName, const QString& input, const QString& folder,
                VoiAncovaRun& run)
{
    const QString path = QDir(folder).filePath(voiAncovaFileName(voiName, input));
    QString why;
    if (!writeAtdFile(path, atdTableFromDesign(d), why)) {
        run.warnings << QStringLiteral("ERROR: Could not write ANCOVA table file \"%1\": %2").arg(path, why);
        return false;
    }
    run.writtenFiles << path;
    return true;
}

}  // namespace

QString voiAncovaName(const VoiList& list, int voi)
{
    // value() gives an empty name for an index outside the list, where operator[] would assert.
    return list.subjectSpecificVOIs ? list.voiPureNames.value(voi) : list.voiNames.value(voi);
}

QString voiAncovaFileName(const QString& voiName, const QString& inputFile)
{
    const QString base = removeExtension(getFileNameFromFullFileName(inputFile));
    // Both texts go into one arg() call, which fills the places in a single pass. With two chained
    // calls, a "%2" inside a VOI name would be taken for the second place.
    return QStringLiteral("VOI-%1_%2.atd").arg(fileNamePart(voiName), fileNamePart(base));
}

// ---- From the per-subject region GLM ----

bool checkVoiAncovaGlmRequest(const QString& designFile, const std::vector<int>& vois, bool separateSubjectPredictors,
                              QString& info)
{
    // The result is read from info being empty, so a text left from an earlier call has to go
    // first. Only the first condition that fails is reported.
    info.clear();
    if (designFile.isEmpty())
        info = QStringLiteral("INFO: You must specify a design matrix file before running this function!");
    else if (vois.empty())
        info = QStringLiteral("INFO: You must select at least one VOI before running this function!");
    else if (!separateSubjectPredictors)
        info = QStringLiteral("INFO: You must use a multi-subject design matrix (\"separate subject predictors\") in "
                              "order to run a GLM/ANCOVA analysis!");
    else if (getExtension(designFile).toUpper() != QLatin1String("MDM"))
        info = QStringLiteral("INFO: A multi-subject MDM file is required for this function!");
    return info.isEmpty();
}

bool voiAncovaDesignFromStore(const RegionGlmStore& store, AncovaDesign& design, QString& why)
{
    const int S = store.roiGLMNrOfSubjects;
    // The constants are taken off to leave the condition betas. With 10 subjects, 40 results and
    // 10 constants, 30 values remain, so P = 3 betas and D = 4 table columns.
    const qsizetype values = qsizetype(store.roiGLMResults.size()) - store.roiGLMNrOfConstantBetas;
    // Has to come before the modulo below, which would divide by zero without subjects.
    if (S <= 0) {
        why = QStringLiteral("ERROR - The region GLM gave no subject for the ANCOVA table.");
        return false;
    }
    if (values < 0 || values % S != 0) {
        why = QStringLiteral("ERROR - RFX analysis requires same number of betas for each subject");
        return false;
    }
    const int P = int(values / S), D = P + 1;
    // The loop below reads S rows of D entries. 10 subjects with 30 betas but a single constant
    // give 31 results where 40 are needed, and reading on would run past the end.
    if (qsizetype(store.roiGLMResults.size()) < qsizetype(S) * D) {
        why = QStringLiteral("ERROR - RFX analysis requires same number of betas for each subject");
        return false;
    }
    // Level 0 is the baseline, so predictor j becomes level j + 1. Only the first P predictor
    // names are read, and they label the columns for all subjects.
    QStringList levels{QStringLiteral("Baseline")};
    for (int j = 0; j < P; ++j) {
        const QString name = store.roiGLMPredictorNames.value(j);
        const AncovaSubjectCondition split = splitSubjectCondition(name);
        levels << (split.hasColon ? split.condition : name);
    }
    AncovaDesign d = baseDesign(S);
    d.nrOfWithinFactors = 1;
    d.withinFactorNames[0] = QStringLiteral("Within Factor 1");
    d.nrOfLevels[0] = D;
    d.levelNames[0] = levels;
    d.withinFactorNames[1] = QStringLiteral("Within Factor 2");
    d.nrOfLevels[1] = 2;
    d.levelNames[1] = QStringList{QStringLiteral("Level 1"), QStringLiteral("Level 2")};
    d.nrOfBetweenFactors = 0;
    d.nrOfConditions = D;
    d.conditionNames = levels;
    // Level j takes condition j. The list is cleared because the loop appends.
    d.assignedConditions1W.clear();
    for (int j = 0; j < D; ++j)
        d.assignedConditions1W << j;
    QVector<float> v(qsizetype(S) * D, 0.0f);
    for (int s = 0; s < S; ++s) {
        // The constant is the last entry of a subject's row but the first column of the table, so
        // the betas shift by one. A row of 0.5, 0.2 and constant 1.0 becomes 1.0, 1.5, 1.2.
        const float c = store.roiGLMResults[size_t(s) * D + size_t(P)];
        v[qsizetype(s) * D] = c;
        for (int j = 1; j < D; ++j)
            v[qsizetype(s) * D + j] = c + store.roiGLMResults[size_t(s) * D + size_t(j - 1)];
    }
    d.originalMatrix = v;
    d.dependentDataMatrix = v;
    // IDs are used only when there is exactly one per subject; otherwise the names stay as
    // baseDesign left them.
    if (store.roiGLMSubjectIDs.size() == S)
        for (const QString& id : store.roiGLMSubjectIDs)
            d.subjectNames << QStringLiteral("Subject ") + id;
    // The caller's design is assigned only here, so a refused store leaves it as it was.
    design = std::move(d);
    return true;
}

bool voiAncovaTablesFromGlm(const VoiList& list, const std::vector<int>& vois, const QString& designFile,
                            const VoiAncovaFit& fit, const QString& folder, VoiAncovaRun& run, QString& why)
{
    why.clear();
    for (int voi : vois) {
        // A new store for each VOI keeps results of the previous fit out of this table.
        RegionGlmStore store;
        // An empty function counts as a failed fit. Tables of earlier VOIs stay on disk and in
        // run.
        if (!fit || !fit(voi, store))
            return false;
        AncovaDesign d;
        if (!voiAncovaDesignFromStore(store, d, why))
            return false;
        const QString name = voiAncovaName(list, voi);
        writeTable(d, name, designFile, folder, run);
        // Moved only after writeTable has used it; each round replaces the design of the VOI
        // before.
        run.design = std::move(d);
        run.tableName = QStringLiteral("VOI: ") + name;
    }
    return true;
}

// ---- From a multi-subject native-resolution map file ----

bool ancovaMapLayout(const QStringList& mapNames, AncovaMapLayout& out)
{
    // Conditions are collected until one repeats, which marks the start of the second subject.
    // "S1: A", "S1: B", "S2: A", "S2: B" stops at the third name with k = 2 and gives two
    // subjects. A file with a single subject has no repeat and is refused.
    QStringList conditions;
    bool repeated = false;
    for (const QString& name : mapNames) {
        const AncovaSubjectCondition split = splitSubjectCondition(name);
        if (!split.hasColon)
            return false;
        if (conditions.contains(split.condition, Qt::CaseSensitive)) {
            repeated = true;
            break;
        }
        conditions << split.condition;
    }
    const int k = int(conditions.size());
    if (!repeated || k < 1 || mapNames.size() % k != 0)
        return false;
    AncovaMapLayout l;
    l.nrOfConditions = k;
    l.nrOfSubjects = int(mapNames.size() / k);
    l.conditions = conditions;
    // The first map of each subject's block supplies its ID.
    for (int s = 0; s < l.nrOfSubjects; ++s)
        l.subjectIDs << splitSubjectCondition(mapNames[qsizetype(s) * k]).subject;
    out = l;
    return true;
}

bool checkVoiAncovaMapRequest(const QString& vmpFile, const std::vector<int>& vois, QString& info)
{
    info.clear();
    if (vmpFile.isEmpty())
        info = QStringLiteral("INFO: You must specify a VMP file before running this function!");
    else if (vois.empty())
        info = QStringLiteral("INFO: You must select a VOI before running this function!");
    return info.isEmpty();
}

bool voiAncovaTablesFromMaps(const VoiList& list, const std::vector<int>& vois, const QString& vmpFile,
                             CerebrixZnDoc& doc, const QString& folder, VoiAncovaRun& run, QString& why)
{
    why.clear();
    // Nothing here unloads the maps again, so doc keeps them even when their names are refused
    // below.
    const int loaded = doc.loadCMPs(vmpFile, false);
    if (loaded == 0 || loaded == 2) {
        why = QStringLiteral("INFO: Error loading VMP file. This function requires a \"native resolution\" VMP as input.");
        return false;
    }
    QStringList names;
    // The smaller of the announced count and the real size bounds the index.
    const int maps = std::min<int>(doc.cmpNrOfMaps, int(doc.CMPs.size()));
    for (int m = 0; m < maps; ++m)
        names << doc.CMPs[size_t(m)].cmpMapName;
    AncovaMapLayout layout;
    if (!ancovaMapLayout(names, layout)) {
        why = QStringLiteral("ERROR - Can not assign maps to subject's conditions!\nPlease edit map VMP names or load "
                             "appropriate VMP file.");
        return false;
    }
    const int k = layout.nrOfConditions, S = layout.nrOfSubjects;
    AncovaDesign d = baseDesign(S);
    // A single condition leaves nothing to compare within a subject, so the design compares groups
    // instead and the condition becomes the dependent variable.
    if (k == 1) {
        d.nrOfWithinFactors = 0;
        d.nrOfBetweenFactors = 1;
        d.dependentVariableName = layout.conditions.front();
        d.assignedCondition1B0W = 0;
        assignDefaultGroups(d);
    } else {
        d.nrOfWithinFactors = 1;
        d.nrOfBetweenFactors = 0;
        d.withinFactorNames[0] = QStringLiteral("Within Factor 1");
        d.nrOfLevels[0] = k;
        d.levelNames[0] = layout.conditions;
        d.assignedConditions1W.clear();
        for (int c = 0; c < k; ++c)
            d.assignedConditions1W << c;
    }
    // Everything up to here is the same for all VOIs; the loop below changes only the two
    // matrices.
    d.nrOfConditions = k;
    d.conditionNames = layout.conditions;

    for (int voi : vois) {
        const QString name = voiAncovaName(list, voi);
        std::vector<int> shared;
        // A VOI common to all subjects is converted once, outside the subject loop.
        if (!list.subjectSpecificVOIs)
            shared = convertVOIIndicesToNativeResolution(list, voi, doc);
        QVector<float> values(qsizetype(S) * k, 0.0f);
        for (int s = 0; s < S; ++s) {
            std::vector<int> own;
            // Points at the common cells or at this subject's own, which live until the end of the
            // round.
            const std::vector<int>* cells = &shared;
            if (list.subjectSpecificVOIs) {
                QString id = layout.subjectIDs.value(s);
                if (id.startsWith(QLatin1String("Subject ")))
                    id.remove(QStringLiteral("Subject "));
                // name is the pure VOI name here, so the subject's ID has to be joined to it to
                // find that subject's VOI in the list.
                const int index = list.getVOIIndexFromVOIName(joinVoiName(id, name, list.voiNamingVOISubj));
                if (index < 0) {
                    run.warnings << QStringLiteral("ERROR - Could not find subject-specific VOI matching with subject "
                                                   "name: \"%1\".")
                                        .arg(id);
                    continue;   // this subject's values stay 0
                }
                own = convertVOIIndicesToNativeResolution(list, index, doc);
                cells = &own;
            }
            for (int c = 0; c < k; ++c) {
                // Maps lie subject after subject: with k = 3, condition 1 of subject 2 is map 2 *
                // 3 + 1 = 7.
                const std::vector<float>& data = doc.CMPs[size_t(s) * k + size_t(c)].cmpData;
                double sum = 0.0;
                int n = 0;
                // Cells outside the map data are left out of both sum and count, so they do not
                // pull the mean towards 0.
                for (int i : *cells)
                    if (i >= 0 && size_t(i) < data.size()) {
                        sum += double(data[size_t(i)]);
                        ++n;
                    }
                // Without the test on n, a VOI with no usable cell would put 0/0, a NaN, into the
                // table.
                values[qsizetype(s) * k + c] = n > 0 ? float(sum / n) : 0.0f;
            }
        }
        d.originalMatrix = values;
        d.dependentDataMatrix = values;
        writeTable(d, name, vmpFile, folder, run);
        // Copied, not moved, because the next VOI goes on using d.
        run.design = d;
        run.tableName = QStringLiteral("VOI: ") + name;
    }
    return true;
}
