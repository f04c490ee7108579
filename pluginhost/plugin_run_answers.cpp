/*
 * Holds pointers to the living answer sets, which add and remove themselves.
 */
#include "pluginhost/plugin_run_answers.h"

#include <algorithm>
#include <vector>

namespace {

// Every store's answers made so far: the run's table.
std::vector<PluginRunAnswerSet*>& answerSets()
{
    // Built on first use, in the first set's constructor at the latest, so it outlives static
    // sets.
    static std::vector<PluginRunAnswerSet*> sets;
    return sets;
}

}  // namespace

PluginRunAnswerSet::PluginRunAnswerSet()
{
    answerSets().push_back(this);
}

PluginRunAnswerSet::~PluginRunAnswerSet()
{
    std::erase(answerSets(), this);
}

void forgetPluginRunAnswers()
{
    for (PluginRunAnswerSet* set : answerSets())
        set->clear();
}

std::size_t pluginRunAnswerSetCount()
{
    return answerSets().size();
}
