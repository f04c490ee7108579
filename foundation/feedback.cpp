/*
 * Routes user interaction through one replaceable sink, falling back to a silent one when none is
 * installed. The sink is looked up again for each request, so a newly installed one answers from
 * the next call on. Around that forwarding sit a few rules of this code's own: the busy cursor is
 * lifted for most boxes, the stop flag is cleared when a progress dialog opens, and start values
 * are clamped. The two page edits are pure text functions, wrapped by functions that read and
 * write the sink's information page.
 */
#include "foundation/feedback.h"

#include "foundation/recording_feedback.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>

namespace {

// Not owned: whoever installs a sink keeps it alive until another one, or null, is installed.
FeedbackSink* s_sink = nullptr;

// Without an installed sink nothing is shown and log lines are dropped, so
// long headless runs do not pile them up.
class SilentFeedback : public RecordingFeedback
{
public:
    SilentFeedback() : RecordingFeedback(false) {}
    void appendLog(const QString&) override {}
    bool keepsLog() const override { return false; }
};

FeedbackSink& silentSink()
{
    static SilentFeedback sink;
    return sink;
}

// A function-local static, so the handler exists by the time it is first asked for, even during
// static initialisation elsewhere.
TerminateHandler& terminateHandler()
{
    static TerminateHandler handler;
    return handler;
}

// False for a plain QCoreApplication and also when no application exists, since qobject_cast
// passes null through. The cursor functions need the GUI application, so engine runs skip them.
bool haveGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Lifts the busy cursor while a box is shown and puts it back afterwards.
int boxWithoutBusyCursor(MessageKind kind, const QString& text, QWidget* parent, const QString& title = kCerebrixTitle)
{
    bool removed = false;
    if (haveGuiApplication() && QGuiApplication::overrideCursor()) {
        // Pops one entry of Qt's stack of override cursors. The push after the box restores the
        // depth, so the caller's own hideBusyCursor still finds an entry to remove.
        QGuiApplication::restoreOverrideCursor();
        removed = true;
    }
    const int answer = feedbackSink().messageBox(kind, title, text, parent);
    if (removed)
        showBusyCursor();
    return answer;
}

}  // namespace

FeedbackSink* installFeedbackSink(FeedbackSink* sink)
{
    FeedbackSink* previous = s_sink;
    s_sink = sink;
    return previous;
}

FeedbackSink& feedbackSink()
{
    return s_sink ? *s_sink : silentSink();
}

CerebrixZn* cxznMainWnd()
{
    return pCXZNMainWnd;
}

void terminateCerebrix()
{
    // The handler may throw, which leaves this function early. If it returns, the exit below still
    // ends the process, as [[noreturn]] demands.
    if (terminateHandler())
        terminateHandler()();
    std::exit(1);
}

TerminateHandler setTerminateHandler(TerminateHandler handler)
{
    // The moved-from handler has an unspecified value until the next line assigns it. An empty
    // handler is accepted and means a plain exit.
    TerminateHandler previous = std::move(terminateHandler());
    terminateHandler() = std::move(handler);
    return previous;
}

void showBusyCursor()
{
    if (haveGuiApplication())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void hideBusyCursor()
{
    if (haveGuiApplication())
        QGuiApplication::restoreOverrideCursor();
}

int showTitledMessageBox(MessageKind kind, const QString& title, const QString& text, QWidget* parent)
{
    return boxWithoutBusyCursor(kind, text, parent, title);
}

int showInfoMessageBox(const QString& text, QWidget* parent)
{
    return boxWithoutBusyCursor(MessageKind::Info, text, parent);
}

int showWarningMessageBox(const QString& text, QWidget* parent)
{
    return boxWithoutBusyCursor(MessageKind::Warning, text, parent);
}

int showCriticalErrorMessageBox(const QString& text, QWidget* parent)
{
    return boxWithoutBusyCursor(MessageKind::Critical, text, parent);
}

bool showYesNoMessageBox(const QString& text, QWidget* parent)
{
    return boxWithoutBusyCursor(MessageKind::Question, text, parent) == 1;
}

SaveChoice showSaveDiscardCancelMessageBox(const QString& text, QWidget* parent)
{
    // The cast relies on the order of SaveChoice: a sink answers 0 for Save, 1 for Discard and 2
    // for Cancel.
    return static_cast<SaveChoice>(boxWithoutBusyCursor(MessageKind::SaveDiscardCancel, text, parent));
}

// Goes straight to the sink, so unlike the boxes above it leaves a busy cursor in place.
void showQtMessageBox(const QString& text, QWidget* parent)
{
    feedbackSink().messageBox(MessageKind::Plain, kCerebrixBlankTitle, text, parent);
}

bool showTimeOutMessageBox(const QString& text, int seconds, QWidget* parent, const QString& title, bool showCancel,
                           int x, int y)
{
    return feedbackSink().timeOutMessageBox(text, seconds, parent, title, showCancel, x, y);
}

void setStatusBarString(const QString& text)
{
    // Most texts hold no tag (a loader shows one for every file of a series):
    // one scan for '<' instead of two searches for the line breaks.
    if (!text.contains(u'<')) {
        feedbackSink().setStatus(text);
        return;
    }
    QString shown = text;
    // Nothing replaces a removed break: "a<br>b" is shown as "ab". Other tags and spellings such
    // as "<br/>" pass through unchanged.
    shown.remove(QStringLiteral("<br>"));
    shown.remove(QStringLiteral("<br />"));
    feedbackSink().setStatus(shown);
}

namespace {

std::unique_ptr<ProgressDialogHandle> makeProgress(const QString& labelText, const QString& cancelText, int maximum,
                                                   QWidget* parent, const QString& objectName, bool modal,
                                                   bool animated)
{
    ProgressRequest request;
    request.labelText = labelText;
    request.cancelText = cancelText;
    request.maximum = maximum;
    request.parent = parent;
    request.objectName = objectName;
    request.modal = modal;
    request.animated = animated;
    auto dialog = feedbackSink().newProgress(request);
    // The order matters: a stop left over from an earlier computation is cleared before events
    // run, so a cancel that arrives during those events is kept. While the run is ending, the
    // clear leaves the stop at 1.
    clearStopComputations();
    feedbackSink().processEvents();
    return dialog;
}

}  // namespace

std::unique_ptr<ProgressDialogHandle> newProgressDialog(const QString& labelText, const QString& cancelText,
                                                        int maximum, QWidget* parent, const QString& objectName,
                                                        bool modal)
{
    return makeProgress(labelText, cancelText, maximum, parent, objectName, modal, true);
}

std::unique_ptr<ProgressDialogHandle> newSimpleProgressDialog(const QString& labelText, const QString& cancelText,
                                                              int maximum, QWidget* parent,
                                                              const QString& objectName, bool modal)
{
    return makeProgress(labelText, cancelText, maximum, parent, objectName, modal, false);
}

// Cuts the page at its last "</body>" and drops the rest, so html has to bring the closing tags
// itself. For example, "<body>A</body></html>" with "B</body></html>" gives
// "<body>AB</body></html>". A page without that tag comes back unchanged.
QString appendedAtEndOfHTMLPage(const QString& page, const QString& html)
{
    const qsizetype end = page.lastIndexOf(QStringLiteral("</body>"));
    if (end < 0)
        return page;
    return page.left(end) + html;
}

// Looks for the end of a standard heading first, then for a plain body tag, then for one with
// attributes. Everything up to and including the match is dropped, so html must supply the page's
// opening: "<body><h3>T</h3><hr>X" with "H" gives "HX". Without a match the page is returned as it
// was.
QString replacedStandardHeadOfHTMLPage(const QString& page, const QString& html)
{
    const QString headEnd = QStringLiteral("</h3><hr>");
    qsizetype at = page.indexOf(headEnd);
    if (at >= 0)
        return html + page.mid(at + headEnd.size());
    const QString body = QStringLiteral("<body>");
    at = page.indexOf(body);
    if (at >= 0)
        return html + page.mid(at + body.size());
    // The trailing space keeps this to a body tag with attributes, whose end is the next '>'. Such
    // a '>' inside an attribute value would end the search early.
    at = page.indexOf(QStringLiteral("<body "));
    if (at >= 0) {
        const qsizetype close = page.indexOf(QLatin1Char('>'), at);
        if (close >= 0)
            return html + page.mid(close + 1);
    }
    return page;
}

void appendAtEndOfHTMLInfoPage(const QString& html)
{
    FeedbackSink& sink = feedbackSink();
    const QString page = sink.infoPageHtml();
    const QString changed = appendedAtEndOfHTMLPage(page, html);
    // An edit that found no place leaves the text equal, and the sink is then not asked to set its
    // page again.
    if (changed != page)
        sink.setInfoPageHtml(changed);
}

void addOnTopOfHTMLInfoPageReplaceStandard(const QString& html)
{
    FeedbackSink& sink = feedbackSink();
    const QString page = sink.infoPageHtml();
    const QString changed = replacedStandardHeadOfHTMLPage(page, html);
    if (changed != page)
        sink.setInfoPageHtml(changed);
}

// An empty name is refused without a question and a new name is accepted without one. Only an
// existing file is asked about, and any answer but 1 refuses.
bool checkOverwrite(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    if (!QFileInfo::exists(fileName))
        return true;
    return feedbackSink().messageBox(MessageKind::Question, kCerebrixTitle,
                                     QStringLiteral("File name for saving already exists. Do you want to overwrite it ?"),
                                     nullptr) == 1;
}

void enteringModalDlg() {}
void leavingModalDlg() {}

void appendLogLine(const QString& line)
{
    feedbackSink().appendLog(line);
}

bool logIsKept()
{
    return feedbackSink().keepsLog();
}

void showLogTab()
{
    feedbackSink().showLogTab();
}

void processPendingEvents()
{
    feedbackSink().processEvents();
}

QString chooseOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return feedbackSink().openFileName(parent, caption, dir, filter);
}

QStringList chooseOpenFileNames(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return feedbackSink().openFileNames(parent, caption, dir, filter);
}

QString chooseSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return feedbackSink().saveFileName(parent, caption, dir, filter);
}

QString chooseSaveFileNameUnquestioned(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter, bool& replaceAsked)
{
    return feedbackSink().saveFileNameUnquestioned(parent, caption, dir, filter, replaceAsked);
}

QString chooseExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return feedbackSink().existingDirectory(parent, caption, dir);
}

namespace {
// A number question; the start value clamped into the range, first from above.
std::optional<QVariant> askNumber(InputRequest::Kind kind, const QString& title, const QString& label, double value,
                                  double minimum, double maximum, int decimals, QWidget* parent)
{
    InputRequest r;
    r.kind = kind;
    r.title = title;
    r.label = label;
    // With the range 0 to 10, a value of 12 becomes 10 and -3 becomes 0. Should minimum exceed
    // maximum, minimum wins: 5 with minimum 10 and maximum 3 becomes 3, then 10. std::clamp would
    // be undefined for such a range.
    r.value = std::max(std::min(value, maximum), minimum);
    r.minimum = minimum;
    r.maximum = maximum;
    r.decimals = decimals;
    return feedbackSink().input(r, parent);
}
}  // namespace

std::optional<int> askIntegerInput(const QString& title, const QString& label, int value, int minimum, int maximum,
                                   QWidget* parent)
{
    // The integers travel as doubles, which hold every 32-bit int exactly.
    const std::optional<QVariant> a =
        askNumber(InputRequest::Kind::Integer, title, label, value, minimum, maximum, 0, parent);
    // An empty optional means cancelled, so a typed 0 remains a real answer.
    return a ? std::optional<int>(a->toInt()) : std::nullopt;
}

std::optional<double> askNumberInput(const QString& title, const QString& label, double value, double minimum,
                                     double maximum, int decimals, QWidget* parent)
{
    const std::optional<QVariant> a =
        askNumber(InputRequest::Kind::Number, title, label, value, minimum, maximum, decimals, parent);
    return a ? std::optional<double>(a->toDouble()) : std::nullopt;
}

std::optional<QString> askTextInput(const QString& title, const QString& label, const QString& text, QWidget* parent)
{
    InputRequest r;
    r.kind = InputRequest::Kind::Text;
    r.title = title;
    r.label = label;
    r.text = text;
    const std::optional<QVariant> answer = feedbackSink().input(r, parent);
    // Cancelling gives no value, whereas confirming an empty field gives an empty string; callers
    // can tell the two apart.
    if (!answer)
        return std::nullopt;
    return answer->toString();
}
