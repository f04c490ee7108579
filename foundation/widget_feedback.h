#pragma once
// The feedback sink of the running program: real message boxes, the timed
// box, progress dialogs with the head animation, the status label, the log and
// the information page of the side bar. The main window attaches its widgets.
//
//   WidgetFeedback feedback;                       // installs itself
//   feedback.attach({statusLabel, logEdit, infoPage, workspace, tabWidget, 2});

#include "foundation/feedback.h"

#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QTextEdit;
class QTabWidget;

class WidgetFeedback : public FeedbackSink
{
public:
    struct Widgets
    {
        QPointer<QLabel> statusLabel;
        QPointer<QPlainTextEdit> log;
        QPointer<QTextEdit> infoPage;
        QPointer<QWidget> workspace;
        QPointer<QTabWidget> sideBarTabs;
        int logTabIndex = 2;
        QPointer<QWidget> mainWindow;
    };

    WidgetFeedback();
    ~WidgetFeedback() override;
    WidgetFeedback(const WidgetFeedback&) = delete;
    WidgetFeedback& operator=(const WidgetFeedback&) = delete;

    void attach(const Widgets& widgets);
    // The running program also writes every log line to its standard output
    // as it is logged (bold marks removed), so an unattended run reports
    // what it did and why it ended.
    void setLogToStandardOutput(bool on) { m_logToStandardOutput = on; }
    // Writes line to standard output when that is on (lines that reach the
    // log widget directly use it).
    void echoLogLine(const QString& line) const;
    const Widgets& widgets() const { return m_widgets; }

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

private:
    QWidget* parentOr(QWidget* parent) const;
    Widgets m_widgets;
    FeedbackSink* m_previous = nullptr;
    bool m_logToStandardOutput = false;
    // The page last set and the widget's rendering of it: the rendering loses
    // the markers by which a report block replaces the previous one.
    QString m_infoPageSource;
    QString m_infoPageRendered;
};
