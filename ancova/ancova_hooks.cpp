/*
 * Keeps the one process-wide callback that opens the ANCOVA dialog, and builds the design handed
 * to it from a plain table of subjects by values.
 */
#include "ancova/ancova_hooks.h"

#include "ancova/ancova_dialog_model.h"

namespace {
AncovaTableHook& hookStore()
{
    // Built on first use, so it exists whichever translation unit sets it first.
    static AncovaTableHook hook;
    return hook;
}
} // namespace

void setAncovaTableHook(AncovaTableHook hook) { hookStore() = std::move(hook); }

const AncovaTableHook& ancovaTableHook() { return hookStore(); }

AncovaDesign tableDesignFor(const QStringList& subjectNames, const QStringList& valueNames,
                            const QVector<float>& values)
{
    AncovaDesign d;
    applyGeneralDefaults(d);
    d.nrOfWithinFactors = 1;
    d.withinFactorNames[0] = QStringLiteral("Within Factor 1");
    d.nrOfLevels[0] = int(valueNames.size());
    d.levelNames[0] = valueNames;
    ensureTwoLevelNames(d, true, true);
    d.nrOfSubjects = int(subjectNames.size());
    d.subjectNames = subjectNames;
    d.nrOfConditions = int(valueNames.size());
    d.conditionNames = valueNames;
    d.originalMatrix = values;
    // Pads a short table with zeros and cuts a long one, so the matrix fits both counts.
    d.originalMatrix.resize(qsizetype(d.nrOfSubjects) * d.nrOfConditions, 0.0f);
    d.assignedConditions1W.clear();
    for (int i = 0; i < d.nrOfConditions; ++i)
        d.assignedConditions1W << i;
    d.dependentDataMatrix = d.originalMatrix;
    return d;
}
