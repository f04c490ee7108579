/*
 * Diverts message boxes to the log while a script runs: a scope lays a sink over the installed
 * one, and its messageBox() either forwards the call or logs the text. s_active turns nested
 * scopes into no-ops, and boxes pass through while s_boxesShown is above zero.
 */
#include "scripting/script_feedback.h"

#include <QRegularExpression>

namespace {

ScriptFeedbackSink* s_active = nullptr;
int s_boxesShown = 0;

}  // namespace

QString scriptLogLineOfMessage(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>|\\n"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString line = text;
    // Breaks become blanks before the tags go; the other way round "a<br>b" would end up as "ab".
    line.replace(lineBreak, QStringLiteral(" "));
    line.remove(tag);
    line = line.simplified();
    return line.startsWith(QLatin1String("//")) ? line : QStringLiteral("// ") + line;
}

int ScriptFeedbackSink::messageBox(MessageKind kind, const QString& title, const QString& text, QWidget* parent)
{
    if (kind == MessageKind::Question || kind == MessageKind::SaveDiscardCancel || s_boxesShown > 0)
        return m_next.messageBox(kind, title, text, parent);
    m_next.appendLog(scriptLogLineOfMessage(text));
    return 1;
}

ScriptShowsBoxScope::ScriptShowsBoxScope()
{
    ++s_boxesShown;
}

ScriptShowsBoxScope::~ScriptShowsBoxScope()
{
    --s_boxesShown;
}

ScriptFeedbackScope::ScriptFeedbackScope()
{
    if (s_active)
        return;
    m_sink = std::make_unique<ScriptFeedbackSink>(feedbackSink());
    s_active = m_sink.get();
    m_previous = installFeedbackSink(m_sink.get());
}

ScriptFeedbackScope::~ScriptFeedbackScope()
{
    if (!m_sink)
        return;
    if (&feedbackSink() == m_sink.get())
        installFeedbackSink(m_previous);
    s_active = nullptr;
}
