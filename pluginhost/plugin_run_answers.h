#pragma once
// What the user answered during one plug-in run before the plug-in changed
// what a document or a mesh holds: one answer per target and topic (a store
// of maps, the protocol, a store of a mesh), kept until the next run starts.
// A target that is a QObject (a document) is held guarded: closed ones drop
// out; any other (a mesh) by its place. Each store's answers join the run's
// table when made, and a run's start forgets every store's at once
// (forgetPluginRunAnswers): a new store needs no line of its own there.
//
//   PluginRunAnswers<CerebrixZnDoc, DocumentMaps> answers;
//   if (const std::optional<bool> granted = answers.find(doc, which)) return *granted;
//   answers.record(doc, which, askTheUser());

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <optional>
#include <type_traits>
#include <vector>

// One store's answers, as the run's table holds them.
class PluginRunAnswerSet
{
public:
    virtual void clear() = 0;

protected:
    PluginRunAnswerSet();
    virtual ~PluginRunAnswerSet();
    PluginRunAnswerSet(const PluginRunAnswerSet&) = delete;
    PluginRunAnswerSet& operator=(const PluginRunAnswerSet&) = delete;
};

// Forgets the answers of every store in the table: a run starts.
void forgetPluginRunAnswers();
// How many stores' answers the table holds (made so far).
std::size_t pluginRunAnswerSetCount();

template <typename Target, typename Topic>
class PluginRunAnswers : public PluginRunAnswerSet
{
    static constexpr bool kGuarded = std::is_base_of_v<QObject, Target>;
    using Held = std::conditional_t<kGuarded, QPointer<Target>, const Target*>;

public:
    // The answer given in this run about `topic` of `target`, when there is one.
    std::optional<bool> find(const Target* target, Topic topic)
    {
        if constexpr (kGuarded)
            std::erase_if(m_answers, [](const Answer& a) { return !a.target; });
        for (const Answer& a : m_answers)
            if (a.target == target && a.topic == topic)
                return a.granted;
        return std::nullopt;
    }
    void record(std::conditional_t<kGuarded, Target*, const Target*> target, Topic topic, bool granted)
    {
        m_answers.push_back({target, topic, granted});
    }
    void clear() override { m_answers.clear(); }
    // Whether an answer of this run is held.
    bool empty() const { return m_answers.empty(); }

private:
    struct Answer {
        Held target;
        Topic topic;
        bool granted = true;
    };
    std::vector<Answer> m_answers;
};
