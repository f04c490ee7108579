/*
 * Moves an ANCOVA design to and from its ATD, ADS, CAS and value files. Saving builds a record
 * from the design, checks that its sizes fit and hands it to the file writer. Loading reads a
 * record and applies it to the design, asking the user where the two differ but can be reconciled.
 * A load that returns false leaves the design as it was: changes are made on a copy that replaces
 * it at the end, or in one assignment after the last test. The record builders report through
 * `why`, while the save, load and apply functions show the message box themselves.
 */
#include "ancova/ancova_design_files.h"

#include "ancova/ancova_dialog_model.h"
#include "foundation/feedback.h"

#include <algorithm>

namespace {

// Converts element by element with a plain cast. Float and int to double are exact, which suits
// saving; on loading, double to int drops a fraction and double to float rounds.
template <typename To, typename From> QVector<To> convertedValues(const QVector<From>& from)
{
    QVector<To> out(from.size());
    for (qsizetype i = 0; i < from.size(); ++i)
        out[i] = To(from[i]);
    return out;
}

// The pointer leads into `d` itself, so writing through it changes the design, and it is valid
// only as long as `d` lives. Null means that the number of within factors has no assignment
// vector.
QVector<int>* assignmentVectorOf(AncovaDesign& d)
{
    switch (d.nrOfWithinFactors) {
    case 1: return &d.assignedConditions1W;
    case 2: return &d.assignedConditions2W;
    case 3: return &d.assignedConditions3W;
    default: return nullptr;
    }
}

// Returns false so that a caller can show the message and leave in one statement; inform does the
// same with an information box, for cases that are less than an error.
bool refuse(const QString& message)
{
    showWarningMessageBox(message);
    return false;
}

bool inform(const QString& message)
{
    showInfoMessageBox(message);
    return false;
}

QString misfit(const char* what)
{
    return QStringLiteral("ERROR - The %1 do not fit the design (subjects x columns); nothing was saved.")
        .arg(QLatin1String(what));
}

} // namespace

// ---- Records from the design ----

bool atdRecordFromDesign(const AncovaDesign& d, AtdTable& out, QString& why)
{
    const int S = d.nrOfSubjects, D = getNrOfDataColumns(d), B = d.nrOfBetweenFactors, C = d.nrOfCovariates;
    // Each matrix must hold subjects times its own columns: 10 subjects with 3 data columns and 1
    // between factor need 30 dependent values and 10 group numbers. S < 0 needs its own test,
    // since with 0 columns the products would be 0 and match empty matrices.
    if (S < 0 || d.dependentDataMatrix.size() != qsizetype(S) * D || d.groupingMatrix.size() != qsizetype(S) * B ||
        d.covariatesMatrix.size() != qsizetype(S) * C) {
        why = misfit("table values");
        return false;
    }
    AtdTable t = atdTableFromDesign(d);
    if (!checkAtdTable(t, why))
        return false;
    // `out` is written after the last check, so a caller's table is unchanged on failure.
    out = std::move(t);
    return true;
}

// Has no failure path: missing names are filled in so that the lists are as long as the counts.
// Three levels with the names A and B give A, B, "Level 3"; an entry that exists but is empty
// stays empty.
AdsFileRecord adsRecordFromDesign(const AncovaDesign& d)
{
    AdsFileRecord r;
    r.nrOfWithinFactors = d.nrOfWithinFactors;
    r.nrOfBetweenFactors = d.nrOfBetweenFactors;
    r.nrOfCovariates = d.nrOfCovariates;
    // Runs over all three slots and not just nrOfWithinFactors of them; a slot with 0 levels gets
    // an empty list.
    for (size_t f = 0; f < 3; ++f) {
        r.withinFactorNames[f] = d.withinFactorNames[f];
        for (int j = 0; j < d.nrOfLevels[f]; ++j)
            r.levelNames[f] << d.levelNames[f].value(j, QStringLiteral("Level %1").arg(j + 1));
    }
    for (size_t g = 0; g < 2; ++g) {
        r.betweenFactorNames[g] = d.betweenFactorNames[g];
        for (int j = 0; j < d.nrOfGroups[g]; ++j)
            r.groupNames[g] << d.groupNames[g].value(j, QStringLiteral("Level %1").arg(j + 1));
    }
    for (int k = 0; k < d.nrOfCovariates; ++k)
        r.covariateNames << d.covariateNames.value(k);
    return r;
}

bool casRecordFromDesign(const AncovaDesign& d, CasFileRecord& out, QString& why)
{
    // assignmentVectorOf needs a design it may modify, and `d` is const; the copy has to outlive
    // `assigned`, which points into it.
    AncovaDesign copy = d;
    const QVector<int>* assigned = assignmentVectorOf(copy);
    if (!assigned || d.conditionNames.isEmpty()) {
        why = QStringLiteral("ERROR - Without within factor or conditions there is no assignment to save.");
        return false;
    }
    CasFileRecord c;
    c.conditionNames = d.conditionNames;
    c.nrOfWithinFactors = d.nrOfWithinFactors;
    for (int f = 0; f < d.nrOfWithinFactors; ++f)
        c.nrOfLevels[size_t(f)] = d.nrOfLevels[size_t(f)];
    c.assignment = *assigned;
    // Each entry is an index into conditionNames. With 4 conditions 0 to 3 are accepted, and a -1
    // or 4 stops the save.
    const bool indicesFit = std::all_of(c.assignment.begin(), c.assignment.end(),
                                        [&](int i) { return i >= 0 && i < d.conditionNames.size(); });
    if (c.assignment.size() != c.cells() || !indicesFit) {
        why = misfit("assigned conditions");
        return false;
    }
    out = std::move(c);
    return true;
}

// Brings the three kinds of table to one form, rows of doubles with one row per subject; the kind
// decides which matrix is taken and how many columns it must have.
bool valueRecordFromDesign(const AncovaDesign& d, AncovaValueFileKind kind, AncovaValueFileRecord& out,
                           QString& why)
{
    AncovaValueFileRecord v;
    v.rows = d.nrOfSubjects;
    switch (kind) {
    case AncovaValueFileKind::Dependent:
        v.columns = getNrOfDataColumns(d);
        v.values = convertedValues<double>(d.dependentDataMatrix);
        break;
    case AncovaValueFileKind::Groups:
        v.columns = d.nrOfBetweenFactors;
        v.values = convertedValues<double>(d.groupingMatrix);
        break;
    case AncovaValueFileKind::Covariates:
        v.columns = d.nrOfCovariates;
        v.values = convertedValues<double>(d.covariatesMatrix);
        break;
    }
    // The row count is tested for its sign because a negative one times 0 columns would equal the
    // size of an empty matrix.
    if (v.rows < 0 || v.values.size() != qsizetype(v.rows) * v.columns) {
        why = misfit("values");
        return false;
    }
    out = std::move(v);
    return true;
}

// ---- Saving ----

bool saveAtdFromDesign(const QString& path, const AncovaDesign& d)
{
    AtdTable t;
    QString why;
    if (!atdRecordFromDesign(d, t, why))
        return refuse(why);
    // A failed write gets the path put in front of the reason, whereas a design that does not fit
    // is reported with its message alone.
    if (!writeAtdFile(path, t, why))
        return refuse(QStringLiteral("ERROR - Can not save file \"%1\": %2").arg(path, why));
    return true;
}

bool saveAdsFromDesign(const QString& path, const AncovaDesign& d)
{
    QString why;
    if (!writeAdsFile(path, adsRecordFromDesign(d), why))
        return refuse(why);
    return true;
}

bool saveCasFromDesign(const QString& path, const AncovaDesign& d)
{
    CasFileRecord c;
    QString why;
    // The file is written only if the record could be built, and `why` then belongs to whichever
    // of the two steps failed.
    if (!casRecordFromDesign(d, c, why) || !writeCasFile(path, c, why))
        return refuse(why);
    return true;
}

bool saveValuesFromDesign(const QString& path, const AncovaDesign& d, AncovaValueFileKind kind)
{
    AncovaValueFileRecord v;
    QString why;
    if (!valueRecordFromDesign(d, kind, v, why) || !writeValueFile(path, kind, v, why))
        return refuse(why);
    return true;
}

// ---- ATD ----

bool loadAtdIntoDesign(const QString& path, AncovaDesign& d, const AtdLoadOptions& options)
{
    AtdTable t;
    QString why;
    if (!readAtdFile(path, t, why)) {
        // The kind of box hangs on how the reader's message begins: a file that can not be opened
        // gives a warning, other failures an information box. Rewording that message in the reader
        // changes the branch taken here.
        if (why.startsWith(QLatin1String("ERROR - Can not open")))
            return refuse(why);
        // The file's own refusal first, then the reason.
        return inform(QStringLiteral("INFO - Can not read table data file!\n\n") + why);
    }
    return applyAtdRecord(t, d, options);
}

// Settles everything that can stop the load first, some of it by asking the user, and then fills a
// copy of the design. The factor and covariate counts of the design stay as they are; the file can
// change the subjects, names and values, and in table mode the number of conditions.
bool applyAtdRecord(const AtdTable& t, AncovaDesign& d, const AtdLoadOptions& options)
{
    const int S = int(t.subjectNames.size()), Df = t.nrOfDataColumns, Bf = t.nrOfGroupingColumns,
              Cf = t.nrOfCovariateColumns;
    QString why;
    if (!checkAtdTable(t, why))
        return refuse(why);
    const int W = d.nrOfWithinFactors, B = d.nrOfBetweenFactors, C = d.nrOfCovariates, D = getNrOfDataColumns(d);
    if (S != d.nrOfSubjects &&
        !showYesNoMessageBox(QStringLiteral("Expected number of subjects (%1) differs from number (%2) found in file."
                                            "\n\nAdjusting number of subjects in design and continue reading?")
                                 .arg(d.nrOfSubjects)
                                 .arg(S)))
        return false;
    // A different number of data columns is accepted as long as there is something to work with.
    // For a design with one within factor and 3 data columns, a file with 5 columns goes on, while
    // one with 1 or 0 is turned away.
    if (Df != D && (Df == 0 || (W > 0 && Df == 1)))
        return inform(QStringLiteral("Incompatible designs - not enough columns for within-subjects factor levels or "
                                     "dependent variable!"));
    bool ignoreGroups = false, ignoreCovariates = false;
    if (Bf != B) {
        // A design that rests on its between factor alone has nothing to compare without groups,
        // so here the user is not asked.
        if (W == 0 && B > 0 && Bf == 0)
            return inform(QStringLiteral("Incompatible designs - grouping factor expected!"));
        if (!showYesNoMessageBox(QStringLiteral("Expected number of grouping columns (%1) differs from number found in "
                                                "file (%2) - grouping info will be ignored.\n\nContinue reading file?")
                                     .arg(B)
                                     .arg(Bf)))
            return false;
        // The group numbers already in the design are kept, cut or extended with zeros to the new
        // number of subjects.
        ignoreGroups = true;
    }
    if (Cf != C) {
        if (!showYesNoMessageBox(QStringLiteral("Expected number of covariate columns (%1) differs from number found "
                                                "in file (%2) - covariate info will be ignored.\n\nContinue reading "
                                                "file?")
                                     .arg(C)
                                     .arg(Cf)))
            return false;
        ignoreCovariates = true;
    }
    AncovaDesign n = d;
    n.assignedCondition1B0W = 0;
    n.dependentVariableName = QStringLiteral("Dependent Variable");
    // The headers run in the order data, grouping, covariate columns. With Df = 3 and Bf = 1 the
    // conditions are headers 0 to 2, the between factor is 3 and the first covariate 4.
    n.conditionNames = t.columnHeaders.mid(0, Df);
    if (options.rename) {
        // Column names can stand for level names only where one column belongs to one level, which
        // holds for a single within factor with as many levels as columns.
        if (W == 1 && n.nrOfLevels[0] == Df)
            n.levelNames[0] = n.conditionNames;
        if (W == 0 && B > 0 && Df == 1)
            n.dependentVariableName = n.conditionNames.value(0);
        if (!ignoreGroups)
            for (int g = 0; g < Bf && g < 2; ++g)
                n.betweenFactorNames[size_t(g)] = t.columnHeaders.value(Df + g);
        if (!ignoreCovariates)
            for (int k = 0; k < Cf && k < C; ++k) {
                // The name list may be shorter than the covariate count, so it is padded before
                // index k is assigned.
                while (n.covariateNames.size() <= k)
                    n.covariateNames << QString();
                n.covariateNames[k] = t.columnHeaders.value(Df + Bf + k);
            }
    }
    n.nrOfSubjects = S;
    // Has to come before originalMatrix is sized: in table mode its rows are then Df wide,
    // matching the index s * Df + c used below.
    if (options.tableMode)
        n.nrOfConditions = Df;
    n.originalMatrix.resize(qsizetype(S) * n.nrOfConditions);
    // D, C and B are unchanged by the load, so resizing adds or removes whole subjects at the end
    // and the remaining rows keep their places.
    n.dependentDataMatrix.resize(qsizetype(S) * D);
    n.covariatesMatrix.resize(qsizetype(S) * C);
    n.groupingMatrix.resize(qsizetype(S) * B);
    n.subjectNames = t.subjectNames;
    for (int s = 0; s < S; ++s) {
        if (options.tableMode) {
            for (int c = 0; c < Df; ++c)
                n.originalMatrix[qsizetype(s) * Df + c] = t.dependentData[qsizetype(s) * Df + c];
            // Without within factor the first column is the dependent value, also
            // without a between factor, so that a saved table loads back.
            if (W == 0 && Df > 0)
                n.dependentDataMatrix[s] = t.dependentData[qsizetype(s) * Df];
        }
        // If groups are not ignored, Bf equals B, so stepping through the file's cells with B is
        // correct; the same holds for the covariates with C.
        if (!ignoreGroups)
            for (int g = 0; g < B; ++g)
                n.groupingMatrix[qsizetype(s) * B + g] = t.groupingCells[qsizetype(s) * B + g].toInt();
        if (!ignoreCovariates)
            for (int k = 0; k < C; ++k)
                n.covariatesMatrix[qsizetype(s) * C + k] = t.covariateCells[qsizetype(s) * C + k].toFloat();
    }
    d = std::move(n);
    return true;
}

// Returns an empty string when the numbers fit, and also when there is no between factor or the
// matrix has a different size. With 3 groups in the design, the numbers 1, 1, 2 ask for fewer
// groups because group 3 is empty, and a 4 asks for more.
QString groupNumbersProblem(const AncovaDesign& d)
{
    const int B = d.nrOfBetweenFactors, S = d.nrOfSubjects;
    if (B < 1 || d.groupingMatrix.size() != qsizetype(S) * B)
        return QString();
    for (int f = 0; f < B && f < 2; ++f) {
        const int G = d.nrOfGroups[size_t(f)];
        // One slot more than groups, so that a group number is its own index; slot 0 stays unused.
        std::vector<int> counts(size_t(std::max(G, 0)) + 1, 0);
        const QString head = QStringLiteral("ERROR: Number of groups in file for between factor %1 does not fit to "
                                            "design!\n\n")
                                 .arg(f + 1);
        for (int s = 0; s < S; ++s) {
            const int g = d.groupingMatrix[qsizetype(s) * B + f];
            // Comes before the count, as a number above G would index past the end of `counts`.
            if (g > G)
                return head + QStringLiteral("Please increase number of groups (levels) in design and load again.");
            if (g >= 1)   // 0: not yet in a group
                ++counts[size_t(g)];
        }
        for (int g = 1; g <= G; ++g)
            if (counts[size_t(g)] == 0)
                return head + QStringLiteral("Please decrease number of groups (levels) in design and load again.");
    }
    return QString();
}

// ---- ADS ----

bool loadAdsIntoDesign(const QString& path, AncovaDesign& d, const AdsLoadOptions& options)
{
    AdsFileRecord r;
    QString why;
    // The beginning of the reader's message picks the box: "INFO" gives an information box,
    // anything else a warning.
    if (!readAdsFile(path, r, why))
        return why.startsWith(QLatin1String("INFO")) ? inform(why) : refuse(why);
    return applyAdsRecord(r, d, options);
}

bool applyAdsRecord(const AdsFileRecord& r, AncovaDesign& d, const AdsLoadOptions& options)
{
    AncovaDesign n = d;
    n.nrOfWithinFactors = r.nrOfWithinFactors;
    n.nrOfBetweenFactors = r.nrOfBetweenFactors;
    n.nrOfCovariates = r.nrOfCovariates;
    // Slots beyond the file's factor count keep their former names and levels.
    for (int f = 0; f < r.nrOfWithinFactors; ++f) {
        n.withinFactorNames[size_t(f)] = r.withinFactorNames[size_t(f)];
        n.levelNames[size_t(f)] = r.levelNames[size_t(f)];
        n.nrOfLevels[size_t(f)] = int(r.levelNames[size_t(f)].size());
    }
    for (int g = 0; g < r.nrOfBetweenFactors; ++g) {
        n.betweenFactorNames[size_t(g)] = r.betweenFactorNames[size_t(g)];
        n.groupNames[size_t(g)] = r.groupNames[size_t(g)];
        n.nrOfGroups[size_t(g)] = int(r.groupNames[size_t(g)].size());
    }
    n.covariateNames = r.covariateNames;
    // Taken from `n` after the new counts are in place; from `d` it would be the column count of
    // the old design.
    const int D = getNrOfDataColumns(n), S = n.nrOfSubjects;
    // In table mode there is one condition per data column, and the old values are replaced by
    // zeros because they belonged to the previous columns.
    if (options.tableMode) {
        n.nrOfConditions = D;
        n.originalMatrix.fill(0.0f, qsizetype(S) * D);
        n.dependentDataMatrix.fill(0.0f, qsizetype(S) * D);
    }
    // Rows of the table kept their columns' values; new columns start at 0.
    n.groupingMatrix.resize(qsizetype(S) * n.nrOfBetweenFactors);
    n.covariatesMatrix.resize(qsizetype(S) * n.nrOfCovariates);
    // The question appears only if the file has data and computing is enabled. Answering no still
    // loads the design, without its data.
    if (r.hasExampleData && options.computeEnabled &&
        showYesNoMessageBox(QStringLiteral("The design file contains data - do you want to overwrite the table data "
                                           "with the data from the file?"))) {
        // Reported once the user wants the data; the whole load then ends, including the factors
        // and names already put into `n`.
        if (!r.exampleDataProblem.isEmpty())
            return refuse(r.exampleDataProblem);
        n.nrOfSubjects = r.exampleSubjects;
        n.dependentDataMatrix = r.exampleValues;
        n.groupingMatrix = r.exampleGroups;
        n.covariatesMatrix = r.exampleCovariates;
        // Names that no longer match the number of subjects are dropped, so that they are not
        // shown beside the wrong rows.
        if (n.subjectNames.size() != n.nrOfSubjects)
            n.subjectNames.clear();
        // Without within factors the file supplies conditions, contrast weights and input values
        // together. Otherwise the example brings just the dependent values, and the input matrix
        // is zeroed at the new number of subjects.
        if (r.nrOfWithinFactors == 0) {
            n.nrOfConditions = r.exampleConditions;
            n.contrastWeights = r.exampleWeights;
            n.originalMatrix = r.exampleInput;
        } else {
            n.originalMatrix.fill(0.0f, qsizetype(n.nrOfSubjects) * n.nrOfConditions);
        }
    }
    d = std::move(n);
    return true;
}

// ---- CAS ----

bool loadCasIntoDesign(const QString& path, AncovaDesign& d)
{
    CasFileRecord c;
    QString why;
    if (!readCasFile(path, c, why))
        return refuse(why);
    return applyCasRecord(c, d);
}

bool applyCasRecord(const CasFileRecord& c, AncovaDesign& d)
{
    if (c.conditionNames.size() != d.conditionNames.size())
        return refuse(QStringLiteral("ERROR - Non-matching number of conditions!"));
    for (const QString& name : c.conditionNames)
        if (!d.conditionNames.contains(name))
            return refuse(QStringLiteral("ERROR - Previously saved condition name \"%1\" is not available in current "
                                         "condition list!")
                              .arg(name));
    if (c.nrOfWithinFactors != d.nrOfWithinFactors)
        return refuse(QStringLiteral("ERROR - Non-matching design: unequal number of within factors!"));
    for (int f = 0; f < c.nrOfWithinFactors; ++f)
        if (c.nrOfLevels[size_t(f)] != d.nrOfLevels[size_t(f)])
            return refuse(QStringLiteral("ERROR - Non-matching design: unequal number of factor levels!"));
    // Null without within factors, even though both counts then agree. The size test makes sure
    // that the assignment has one entry per data column before it is written to the design.
    QVector<int>* assigned = assignmentVectorOf(d);
    if (!assigned || c.assignment.size() != getNrOfDataColumns(d))
        return refuse(QStringLiteral("ERROR - Non-matching design: unequal number of factor levels!"));
    *assigned = c.assignment;   // the numbers index the current condition list
    return true;
}

// ---- DPV, GPA, COV ----

bool loadValuesIntoDesign(const QString& path, AncovaDesign& d, AncovaValueFileKind kind)
{
    AncovaValueFileRecord v;
    QString why;
    const bool read = readValueFile(path, kind, v, why);
    // Reading can fail after the counts were read. In that case the counts are compared first, so
    // the user learns of a table of the wrong shape before hearing of a problem with its values.
    if (!read && !v.countsRead)
        return refuse(why);
    const int S = d.nrOfSubjects;
    switch (kind) {
    case AncovaValueFileKind::Dependent: {
        const int D = getNrOfDataColumns(d);
        if (v.rows != S)
            return inform(QStringLiteral("INFO - Expected number of subjects (%1) differs from number in file (%2)!")
                              .arg(S)
                              .arg(v.rows));
        if (v.columns != D)
            return inform(QStringLiteral("INFO - Expected number of dependent variable columns (%1) differs from "
                                         "number in file (%2)!")
                              .arg(D)
                              .arg(v.columns));
        break;
    }
    case AncovaValueFileKind::Groups:
        if (v.rows != S)
            return inform(QStringLiteral("INFO - Expected number of subjects differ from number in file!"));
        if (v.columns != d.nrOfBetweenFactors)
            return inform(QStringLiteral("INFO - Expected number of between factors differ from number in file!"));
        break;
    case AncovaValueFileKind::Covariates:
        if (v.rows != S)
            return inform(QStringLiteral("INFO - Expected number of subjects differ from number in file!"));
        if (v.columns != d.nrOfCovariates)
            return inform(QStringLiteral("INFO - Expected number of covariate variables differ from number in file!"));
        break;
    }
    // The shape fits but the values could not be read; this must come before the conversion below,
    // which would otherwise put an incomplete table into the design.
    if (!read)
        return refuse(why);
    switch (kind) {
    case AncovaValueFileKind::Dependent: d.dependentDataMatrix = convertedValues<float>(v.values); break;
    case AncovaValueFileKind::Groups: d.groupingMatrix = convertedValues<int>(v.values); break;
    case AncovaValueFileKind::Covariates: d.covariatesMatrix = convertedValues<float>(v.values); break;
    }
    return true;
}
