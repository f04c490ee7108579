/*
 * Takes the place of the user interface: it records messages, status texts, log lines and progress
 * dialogs in lists, and answers questions from queues filled beforehand. Nothing is shown and
 * nothing waits. Yes/no questions, save choices, file names and input values each have their own
 * queue, used from the front, with a fixed reply once it is empty. When installed, the object
 * receives the program's feedback until its destructor puts the previous receiver back.
 */
#include "foundation/recording_feedback.h"

namespace {

// The state is shared with the progressDialogs list, so a dialog's last value, label and cancel
// flag can still be read after this handle is gone.
class RecordedProgress : public ProgressDialogHandle
{
public:
    RecordedProgress(std::shared_ptr<RecordingFeedback::Progress> state, int cancelAfter)
        : m_state(std::move(state)), m_cancelAfter(cancelAfter)
    {
    }
    void setValue(int value) override
    {
        m_state->value = value;
        // With a limit of 2 the first two calls pass and the third cancels; with 0 the first one
        // does. A negative limit never cancels. The new value is stored before the check, so the
        // cancelling call is recorded too.
        if (m_cancelAfter >= 0 && ++m_calls > m_cancelAfter) {
            m_state->canceled = true;
            g_StopComputations = 1;
        }
    }
    int value() const override { return m_state->value; }
    // Changes go into the stored request, which therefore shows the latest maximum and label and
    // not those the dialog was opened with.
    void setMaximum(int maximum) override { m_state->request.maximum = maximum; }
    int maximum() const override { return m_state->request.maximum; }
    void setLabelText(const QString& text) override { m_state->request.labelText = text; }
    bool wasCanceled() const override { return m_state->canceled; }

private:
    std::shared_ptr<RecordingFeedback::Progress> m_state;
    int m_cancelAfter;
    int m_calls = 0;
};

}  // namespace

RecordingFeedback::RecordingFeedback(bool install)
{
    if (install) {
        // The sink holds this object's address, so the object must stay in place until it is
        // destroyed. Nested recorders must end in reverse order, or a later destructor brings back
        // one that is already gone.
        m_previous = installFeedbackSink(this);
        m_installed = true;
    }
}

RecordingFeedback::~RecordingFeedback()
{
    if (m_installed)
        installFeedbackSink(m_previous);
}

bool RecordingFeedback::nextAnswer()
{
    // With true and false queued, two questions get those replies in turn, and further ones get
    // defaultAnswer.
    if (answers.empty())
        return defaultAnswer;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

QString RecordingFeedback::nextFileAnswer()
{
    // An empty name is what a file dialog returns when it is cancelled, so a caller without a
    // queued answer takes its cancel path.
    if (fileAnswers.empty())
        return {};
    QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

int RecordingFeedback::messageBox(MessageKind kind, const QString& title, const QString& text, QWidget*)
{
    // The message is recorded before the reply is chosen, so it is listed whatever the answer.
    // Kinds other than the two below return 1 and use up no answer.
    messages.push_back({kind, title, text});
    if (kind == MessageKind::Question)
        return nextAnswer() ? 1 : 0;
    if (kind == MessageKind::SaveDiscardCancel) {
        SaveChoice choice = defaultSaveChoice;
        if (!saveChoices.empty()) {
            choice = saveChoices.front();
            saveChoices.pop_front();
        }
        return static_cast<int>(choice);
    }
    return 1;
}

bool RecordingFeedback::timeOutMessageBox(const QString& text, int, QWidget*, const QString& title, bool showCancel,
                                          int, int)
{
    messages.push_back({MessageKind::Info, title, text});
    // An answer is taken only when there is a cancel button. Other timed boxes return true at once
    // and leave the queue alone.
    return showCancel ? nextAnswer() : true;
}

void RecordingFeedback::setStatus(const QString& text)
{
    statusTexts << text;
}

std::unique_ptr<ProgressDialogHandle> RecordingFeedback::newProgress(const ProgressRequest& request)
{
    auto state = std::make_shared<Progress>();
    state->request = request;
    progressDialogs.push_back(state);
    // An empty cancelProgressLabelled selects all dialogs. The choice is made from the label at
    // opening, so a later setLabelText does not alter it.
    const bool chosen = cancelProgressLabelled.isEmpty() || request.labelText.contains(cancelProgressLabelled);
    return std::make_unique<RecordedProgress>(state, chosen ? cancelProgressAfter : -1);
}

QString RecordingFeedback::infoPageHtml() const
{
    return infoPage;
}

void RecordingFeedback::setInfoPageHtml(const QString& html)
{
    infoPage = html;
}

void RecordingFeedback::appendLog(const QString& line)
{
    logLines << line;
}

void RecordingFeedback::showLogTab()
{
    ++logTabShown;
}

void RecordingFeedback::processEvents() {}

QString RecordingFeedback::openFileName(QWidget*, const QString&, const QString& dir, const QString&)
{
    fileDialogFolders << dir;
    return nextFileAnswer();
}

QStringList RecordingFeedback::openFileNames(QWidget*, const QString&, const QString&, const QString&)
{
    const QString a = nextFileAnswer();
    // One queued answer stands for the whole selection, with names parted by line breaks. The
    // empty case is separate because splitting an empty text gives a list with one empty name, not
    // an empty list.
    return a.isEmpty() ? QStringList() : a.split(QLatin1Char('\n'));
}

QString RecordingFeedback::saveFileName(QWidget*, const QString&, const QString& dir, const QString&)
{
    fileDialogFolders << dir;
    ++saveChoosersAskingToReplace;
    return nextFileAnswer();
}

QString RecordingFeedback::saveFileNameUnquestioned(QWidget*, const QString&, const QString& dir, const QString&,
                                                    bool& replaceAsked)
{
    fileDialogFolders << dir;
    // Tells the caller that no question about replacing a file has been put, so this chooser is
    // not counted as saveFileName is.
    replaceAsked = false;
    return nextFileAnswer();
}

QString RecordingFeedback::existingDirectory(QWidget*, const QString&, const QString&)
{
    return nextFileAnswer();
}

std::optional<QVariant> RecordingFeedback::input(const InputRequest& request, QWidget*)
{
    inputRequests.push_back(request);
    // No value means the input was cancelled. A queued entry may itself be without a value, which
    // cancels one request in the middle of a series.
    if (inputAnswers.empty())
        return std::nullopt;
    std::optional<QVariant> a = inputAnswers.front();
    inputAnswers.pop_front();
    return a;
}

bool RecordingFeedback::hasMessageContaining(const QString& part) const
{
    for (const Message& m : messages) {
        // Only the text is searched, not the title, and upper and lower case must match.
        if (m.text.contains(part))
            return true;
    }
    return false;
}

QString RecordingFeedback::lastMessageText() const
{
    return messages.empty() ? QString() : messages.back().text;
}

void RecordingFeedback::clear()
{
    // Queued answers and cancel settings stay, as do inputRequests, fileDialogFolders and the
    // count of save choosers. A dialog still open keeps working on its own state but is no longer
    // listed.
    messages.clear();
    statusTexts.clear();
    logLines.clear();
    infoPage.clear();
    progressDialogs.clear();
    logTabShown = 0;
}
