#pragma once
// A feedback sink that shows nothing: it records every message, status text,
// log line and progress dialog, and answers questions and file choosers from
// queues. Tests and script batch runs install it.
//
//   RecordingFeedback rec;             // installs itself, restores on destruction
//   rec.answers.push_back(false);      // the next question is answered No
//   doc.save(); EXPECT_TRUE(rec.hasMessageContaining("ERROR"));

#include "foundation/feedback.h"

#include <deque>
#include <vector>

class RecordingFeedback : public FeedbackSink
{
public:
    struct Message
    {
        MessageKind kind;
        QString title;
        QString text;
    };
    struct Progress
    {
        ProgressRequest request;
        int value = 0;
        bool canceled = false;
    };

    // Installs itself when `install` is true and puts the previous sink back on destruction.
    explicit RecordingFeedback(bool install = true);
    ~RecordingFeedback() override;
    RecordingFeedback(const RecordingFeedback&) = delete;
    RecordingFeedback& operator=(const RecordingFeedback&) = delete;

    int messageBox(MessageKind kind, const QString& title, const QString& text, QWidget* parent) override;
    bool timeOutMessageBox(const QString& text, int seconds, QWidget* parent, const QString& title, bool showCancel,
                           int x, int y) override;
    void setStatus(const QString& text) override;
    std::unique_ptr<ProgressDialogHandle> newProgress(const ProgressRequest& request) override;
    QString infoPageHtml() const override;
    void setInfoPageHtml(const QString& html) override;
    void appendLog(const QString& line) override;
    void showLogTab() override;
    void processEvents() override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileNameUnquestioned(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                     bool& replaceAsked) override;
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
    std::optional<QVariant> input(const InputRequest& request, QWidget* parent) override;

    // Answers for questions and self-closing boxes, taken front first; `defaultAnswer` when empty.
    std::deque<bool> answers;
    bool defaultAnswer = true;
    // Answers for Save / Discard / Cancel questions, front first; `defaultSaveChoice` when empty.
    std::deque<SaveChoice> saveChoices;
    SaveChoice defaultSaveChoice = SaveChoice::Cancel;
    // Answers for file choosers, taken front first; empty (cancel) when none is left.
    std::deque<QString> fileAnswers;
    // Answers for input dialogs, taken front first; nothing (cancel) when none is left.
    std::deque<std::optional<QVariant>> inputAnswers;
    // Every input dialog asked, and the start folder of every file chooser.
    std::vector<InputRequest> inputRequests;
    QStringList fileDialogFolders;
    // Save choosers shown that, on screen, ask themselves before an existing
    // file is replaced (saveFileName; not saveFileNameUnquestioned).
    int saveChoosersAskingToReplace = 0;
    // Cancels every progress dialog after this many setValue calls (-1: never);
    // with `cancelProgressLabelled` set, only those whose label holds it.
    int cancelProgressAfter = -1;
    QString cancelProgressLabelled;

    std::vector<Message> messages;
    QStringList statusTexts;
    QStringList logLines;
    QString infoPage;
    std::vector<std::shared_ptr<Progress>> progressDialogs;
    int logTabShown = 0;

    bool hasMessageContaining(const QString& part) const;
    QString lastMessageText() const;
    void clear();

private:
    bool nextAnswer();
    QString nextFileAnswer();
    FeedbackSink* m_previous = nullptr;
    bool m_installed = false;
};
