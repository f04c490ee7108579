#pragma once
// The rules this mechanism keeps, and what it does not see: foundation/README.md.
//
// The helpers through which every part talks to the user: message boxes, the
// self-closing box, busy cursor, status line, progress dialogs with the shared
// stop flag, the log and information pages of the side bar, the overwrite
// question and termination. They forward to one installed FeedbackSink: the
// GUI installs the widget sink, tests and batch runs a RecordingFeedback.
//
//   if (!checkOverwrite(name)) return false;
//   auto progress = newProgressDialog("Reading...", "Cancel", n, nullptr, "Read", true);
//   for (int i = 0; i < n && !g_StopComputations; ++i) progress->setValue(i);

#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class CerebrixZn;

// The one main window; null until it is made (and in engine tests).
inline CerebrixZn* pCXZNMainWnd = nullptr;
// Set to 1 when the user asks a running computation to stop (a progress
// dialog's Cancel, Stop Running Script) or a TERM, INT or HUP arrives.
// Computations read it between their units on the GUI thread, where they
// let events run. Atomic and lock-free: the end-signal handler writes it.
inline std::atomic<unsigned char> g_StopComputations = 0;
static_assert(std::atomic<unsigned char>::is_always_lock_free);
// Set once, for good, when an end signal ends the run: the stop then stays
// set (nothing clears it) and no finished file is put in place any more
// (foundation/safe_write.h). Lock-free: the end-signal handler writes it.
inline std::atomic<bool> g_RunEnding = false;
static_assert(std::atomic<bool>::is_always_lock_free);
// Set while a long computation on the GUI thread lets pending events through
// (so a progress dialog's cancel button can set g_StopComputations).
inline bool g_ProcessEvents = false;
// Clears the stop before a computation starts, unless the run ends.
inline void clearStopComputations()
{
    g_StopComputations = g_RunEnding ? 1 : 0;
}
// Clears both flags before a computation starts (the stop as above).
inline void resetComputationFlags()
{
    clearStopComputations();
    g_ProcessEvents = false;
}

// A progress dialog as engine code sees it; owned and deleted by the caller.
class ProgressDialogHandle
{
public:
    virtual ~ProgressDialogHandle() = default;
    virtual void setValue(int value) = 0;
    virtual int value() const = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual int maximum() const = 0;
    virtual void setLabelText(const QString& text) = 0;
    virtual bool wasCanceled() const = 0;
    // The dialog widget, for GUI callers; null for a recording sink.
    virtual QWidget* widget() { return nullptr; }
};

struct ProgressRequest
{
    QString labelText;
    QString cancelText;
    int maximum = 100;
    QWidget* parent = nullptr;
    QString objectName;
    bool modal = true;
    bool animated = true;  // false for newSimpleProgressDialog
    // Animated dialogs: window title and abort button text; empty for the standard ones.
    QString windowTitle;
    QString abortText;
};

enum class MessageKind { Info, Warning, Critical, Question, Plain, SaveDiscardCancel };

// Answer of the Save / Discard / Cancel question.
enum class SaveChoice { Save, Discard, Cancel };

// A question for a number or a text: the input dialogs.
struct InputRequest {
    enum class Kind { Integer, Number, Text };
    Kind kind = Kind::Text;
    QString title;
    QString label;
    double value = 0.0;   // start value of a number, already inside the range
    double minimum = 0.0;
    double maximum = 0.0;
    int decimals = 0;     // shown decimals of a Number
    QString text;         // start text of a Text
};

// What the helpers forward to.
class FeedbackSink
{
public:
    virtual ~FeedbackSink() = default;
    // Shows a modal box; for Question returns 1 for Yes and 0 for No; for
    // SaveDiscardCancel the SaveChoice as an int; else 1.
    virtual int messageBox(MessageKind kind, const QString& title, const QString& text, QWidget* parent) = 0;
    virtual bool timeOutMessageBox(const QString& text, int seconds, QWidget* parent, const QString& title,
                                   bool showCancel, int x, int y) = 0;
    virtual void setStatus(const QString& text) = 0;
    virtual std::unique_ptr<ProgressDialogHandle> newProgress(const ProgressRequest& request) = 0;
    virtual QString infoPageHtml() const = 0;
    virtual void setInfoPageHtml(const QString& html) = 0;
    virtual void appendLog(const QString& line) = 0;
    // False when log lines are dropped, so long logs need not be formatted.
    virtual bool keepsLog() const { return true; }
    virtual void showLogTab() = 0;
    virtual void processEvents() = 0;
    // File choosers; an empty result means the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QStringList openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) = 0;
    // The same, but an existing file is not questioned by the chooser, so
    // that the caller can first refuse a name it may not write; `replaceAsked`
    // says whether the chooser asked all the same (a sink that knows no other).
    virtual QString saveFileNameUnquestioned(QWidget* parent, const QString& caption, const QString& dir,
                                             const QString& filter, bool& replaceAsked)
    {
        replaceAsked = true;
        return saveFileName(parent, caption, dir, filter);
    }
    virtual QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;
    // Input dialog; the value typed (int, double or QString after the kind), or
    // nothing when the user cancelled.
    virtual std::optional<QVariant> input(const InputRequest& request, QWidget* parent) = 0;
};

// Installs the sink the helpers use and returns the previous one (not owned).
// With none installed, a silent recording sink answers.
FeedbackSink* installFeedbackSink(FeedbackSink* sink);
FeedbackSink& feedbackSink();

// Box titles.
inline const QString kCerebrixTitle = QStringLiteral("Cerebrix ZN");
inline const QString kCerebrixBlankTitle = QStringLiteral(" Cerebrix ZN");

CerebrixZn* cxznMainWnd();

// Ends the process with exit status 1. Tests replace the handler (it may throw).
[[noreturn]] void terminateCerebrix();
using TerminateHandler = std::function<void()>;
TerminateHandler setTerminateHandler(TerminateHandler handler);

void showBusyCursor();
void hideBusyCursor();

int showInfoMessageBox(const QString& text, QWidget* parent = nullptr);
int showWarningMessageBox(const QString& text, QWidget* parent = nullptr);
int showCriticalErrorMessageBox(const QString& text, QWidget* parent = nullptr);
bool showYesNoMessageBox(const QString& text, QWidget* parent = nullptr);
// A box of `kind` under its own title; the busy cursor is lifted while it shows.
int showTitledMessageBox(MessageKind kind, const QString& title, const QString& text, QWidget* parent = nullptr);
void showQtMessageBox(const QString& text, QWidget* parent = nullptr);
// Question with the buttons Save, Discard and Cancel (title "Cerebrix ZN").
SaveChoice showSaveDiscardCancelMessageBox(const QString& text, QWidget* parent = nullptr);
bool showTimeOutMessageBox(const QString& text, int seconds, QWidget* parent = nullptr,
                           const QString& title = kCerebrixTitle, bool showCancel = true, int x = -999,
                           int y = -999);

// Shows the text in the status line without any "<br>" or "<br />".
void setStatusBarString(const QString& text);

std::unique_ptr<ProgressDialogHandle> newProgressDialog(const QString& labelText, const QString& cancelText,
                                                        int maximum, QWidget* parent = nullptr,
                                                        const QString& objectName = QString(), bool modal = true);
std::unique_ptr<ProgressDialogHandle> newSimpleProgressDialog(const QString& labelText, const QString& cancelText,
                                                              int maximum, QWidget* parent = nullptr,
                                                              const QString& objectName = QString(),
                                                              bool modal = true);

void appendAtEndOfHTMLInfoPage(const QString& html);
void addOnTopOfHTMLInfoPageReplaceStandard(const QString& html);

// Pure page edits behind the two functions above.
QString appendedAtEndOfHTMLPage(const QString& page, const QString& html);
QString replacedStandardHeadOfHTMLPage(const QString& page, const QString& html);

// Asks before a file is replaced; true when it may be written.
bool checkOverwrite(const QString& fileName);

void enteringModalDlg();
void leavingModalDlg();

// The side bar's log: one line (a "// " comment or a script line) at a time.
void appendLogLine(const QString& line);
// Whether the installed sink keeps log lines (none installed: they are dropped).
bool logIsKept();
void showLogTab();

// Lets pending events run once (inside long loops).
void processPendingEvents();

// File choosers through the sink.
QString chooseOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QStringList chooseOpenFileNames(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString chooseSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
// A save chooser that leaves an existing file to the caller: `replaceAsked`
// false means nobody asked yet, and the caller asks (checkOverwrite) once it
// knows the name may be written at all.
QString chooseSaveFileNameUnquestioned(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter, bool& replaceAsked);
QString chooseExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);

// Input dialogs through the sink; nothing when cancelled. The start value is
// clamped into the range (first from above, then from below).
std::optional<int> askIntegerInput(const QString& title, const QString& label, int value, int minimum, int maximum,
                                   QWidget* parent = nullptr);
std::optional<double> askNumberInput(const QString& title, const QString& label, double value, double minimum,
                                     double maximum, int decimals, QWidget* parent = nullptr);
std::optional<QString> askTextInput(const QString& title, const QString& label, const QString& text,
                                    QWidget* parent = nullptr);
