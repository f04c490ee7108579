#pragma once
// What the user answered during one plug-in run before the plug-in changed a
// document's data: one answer per document and topic (a store of maps, the
// protocol), kept until the next run starts. Closed documents drop out.
//
//   PluginRunAnswers<DocumentMaps> answers;
//   if (const std::optional<bool> granted = answers.find(doc, which)) return *granted;
//   answers.record(doc, which, askTheUser());

#include "document/cerebrix_zn_doc.h"

#include <QPointer>

#include <optional>
#include <vector>

template <typename Topic>
class PluginRunAnswers
{
public:
    // The answer given in this run about `topic` of `doc`, when there is one.
    std::optional<bool> find(const CerebrixZnDoc* doc, Topic topic)
    {
        std::erase_if(m_answers, [](const Answer& a) { return !a.doc; });
        for (const Answer& a : m_answers)
            if (a.doc == doc && a.topic == topic)
                return a.granted;
        return std::nullopt;
    }
    void record(CerebrixZnDoc* doc, Topic topic, bool granted) { m_answers.push_back({doc, topic, granted}); }
    void clear() { m_answers.clear(); }

private:
    struct Answer {
        QPointer<CerebrixZnDoc> doc;
        Topic topic;
        bool granted = true;
    };
    std::vector<Answer> m_answers;
};
