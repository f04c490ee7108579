#pragma once

// While a script runs nobody may be there to click a box away: the messages
// of failing calls (information, warning and error boxes) go to the log as
// "// " lines and the call returns its failure value. Questions, file
// choosers, progress and everything else still reach the installed sink.
// The script runtime holds a ScriptFeedbackScope for the outermost run.
//
//   { ScriptFeedbackScope scope; runtime.callFunction("Main"); }   // boxes become log lines

#include "foundation/feedback.h"

// The log line of a message box: "// " and the text on one line, without markup.
QString scriptLogLineOfMessage(const QString& text);

class ScriptFeedbackSink : public FeedbackSink
{
public:
    explicit ScriptFeedbackSink(FeedbackSink& next) : m_next(next) {}

    int messageBox(MessageKind kind, const QString& title, const QString& text, QWidget* parent) override;
    bool timeOutMessageBox(const QString& text, int seconds, QWidget* parent, const QString& title, bool showCancel,
                           int x, int y) override
    {
        return m_next.timeOutMessageBox(text, seconds, parent, title, showCancel, x, y);
    }
    void setStatus(const QString& text) override { m_next.setStatus(text); }
    std::unique_ptr<ProgressDialogHandle> newProgress(const ProgressRequest& request) override
    {
        return m_next.newProgress(request);
    }
    QString infoPageHtml() const override { return m_next.infoPageHtml(); }
    void setInfoPageHtml(const QString& html) override { m_next.setInfoPageHtml(html); }
    void appendLog(const QString& line) override { m_next.appendLog(line); }
    void showLogTab() override { m_next.showLogTab(); }
    void processEvents() override { m_next.processEvents(); }
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        return m_next.openFileName(parent, caption, dir, filter);
    }
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter) override
    {
        return m_next.openFileNames(parent, caption, dir, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        return m_next.saveFileName(parent, caption, dir, filter);
    }
    QString saveFileNameUnquestioned(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter, bool& replaceAsked) override
    {
        return m_next.saveFileNameUnquestioned(parent, caption, dir, filter, replaceAsked);
    }
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override
    {
        return m_next.existingDirectory(parent, caption, dir);
    }
    std::optional<QVariant> input(const InputRequest& request, QWidget* parent) override
    {
        return m_next.input(request, parent);
    }

private:
    FeedbackSink& m_next;
};

// For the few script calls whose own message is a box even in a script:
// boxes shown while it lives reach the user.
class ScriptShowsBoxScope
{
public:
    ScriptShowsBoxScope();
    ~ScriptShowsBoxScope();
    ScriptShowsBoxScope(const ScriptShowsBoxScope&) = delete;
    ScriptShowsBoxScope& operator=(const ScriptShowsBoxScope&) = delete;
};

// Installs a ScriptFeedbackSink over the present sink for its lifetime when
// none is installed yet (nested runs share the outer one).
class ScriptFeedbackScope
{
public:
    ScriptFeedbackScope();
    ~ScriptFeedbackScope();
    ScriptFeedbackScope(const ScriptFeedbackScope&) = delete;
    ScriptFeedbackScope& operator=(const ScriptFeedbackScope&) = delete;

private:
    std::unique_ptr<ScriptFeedbackSink> m_sink;
    FeedbackSink* m_previous = nullptr;
};
