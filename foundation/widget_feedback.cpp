/*
 * Shows messages, questions, progress, log lines and file dialogs with Qt widgets, and installs
 * itself as the feedback sink for as long as it lives. attach() hands over the widgets to write
 * to; calls that need one which is not there do nothing or return an empty result, so the object
 * works before attach(). Modal boxes and progress dialogs are held through QPointer, because
 * events that run while they are open can destroy a parent and the dialog with it.
 */
#include "foundation/widget_feedback.h"

#include "app/timed_message_box_dlg.h"
#include "foundation/modal_dialog_run.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QMovie>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QScrollBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>

#include <cstdio>

namespace {

// Owns a progress dialog that its Qt parent may also delete. Once the dialog is gone, setters do
// nothing, numbers read 0 and wasCanceled() is false, so a computation can go on reporting without
// checking.
class WidgetProgress : public ProgressDialogHandle
{
public:
    explicit WidgetProgress(QProgressDialog* dialog) : m_dialog(dialog) {}
    ~WidgetProgress() override { delete m_dialog.data(); }
    void setValue(int value) override
    {
        if (m_dialog)
            m_dialog->setValue(value);
    }
    int value() const override { return m_dialog ? m_dialog->value() : 0; }
    void setMaximum(int maximum) override
    {
        if (m_dialog)
            m_dialog->setMaximum(maximum);
    }
    int maximum() const override { return m_dialog ? m_dialog->maximum() : 0; }
    void setLabelText(const QString& text) override
    {
        if (m_dialog)
            m_dialog->setLabelText(text);
    }
    bool wasCanceled() const override { return m_dialog && m_dialog->wasCanceled(); }
    QWidget* widget() override { return m_dialog; }

private:
    // Becomes null when the parent deletes the dialog first, which keeps the delete in the
    // destructor from freeing it twice.
    QPointer<QProgressDialog> m_dialog;
};

}  // namespace

// Resources of a static library are registered by hand.
static void initGuiResources()
{
    // Q_INIT_RESOURCE declares an external function and cannot be used inside a namespace, so this
    // helper must stay outside the anonymous ones.
    Q_INIT_RESOURCE(resources);
}

WidgetFeedback::WidgetFeedback()
{
    initGuiResources();
    m_previous = installFeedbackSink(this);
}

WidgetFeedback::~WidgetFeedback()
{
    // Puts the earlier sink back only while this object is the current one; a sink installed later
    // stays in place.
    if (&feedbackSink() == this)
        installFeedbackSink(m_previous);
}

namespace {

// Shown after lines arrived behind another tab, the log scrolls to its text
// cursor, which the appends carried to the end of the last line. The cursor
// goes to the start of that line first, so the lines show from their start.
class LogShowFilter : public QObject
{
public:
    // The log as parent ends the filter with it. The object name is what attach() searches for to
    // see whether a filter is already there.
    explicit LogShowFilter(QObject* log) : QObject(log) { setObjectName(QStringLiteral("LogShowFilter")); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* log = qobject_cast<QPlainTextEdit*>(watched);
        if (log && event->type() == QEvent::Show) {
            QTextCursor cursor = log->textCursor();
            // A selection is left alone, since setting a cursor moved this way would drop it.
            if (!cursor.hasSelection() && !cursor.atBlockStart()) {
                cursor.movePosition(QTextCursor::StartOfBlock);
                log->setTextCursor(cursor);
            }
        }
        // The filter runs before the log handles the event itself; false passes the Show event on,
        // so the log then scrolls to the moved cursor.
        return false;
    }
};

}  // namespace

void WidgetFeedback::attach(const Widgets& widgets)
{
    m_widgets = widgets;
    QPlainTextEdit* log = m_widgets.log;
    // attach() may be called again with the same log; the search by name keeps it from gaining a
    // second filter.
    if (log && !log->findChild<QObject*>(QStringLiteral("LogShowFilter"), Qt::FindDirectChildrenOnly))
        log->installEventFilter(new LogShowFilter(log));
}

QWidget* WidgetFeedback::parentOr(QWidget* parent) const
{
    return parent ? parent : m_widgets.mainWindow.data();
}

namespace {

// The box lives on the heap: a parent that goes while it is open (a window a
// script closes) takes it along, and the answer is then NoButton.
QMessageBox::StandardButton askWithBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                       QMessageBox::StandardButtons buttons, QWidget* parent,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                       QMessageBox::StandardButton escapeButton = QMessageBox::NoButton)
{
    const QPointer<QMessageBox> box = new QMessageBox(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(defaultButton);
    if (escapeButton != QMessageBox::NoButton)
        box->setEscapeButton(escapeButton);
    (void)runDialogHoldingNothing(*box);   // a box of its own text; its opener's run ends it with what that holds
    // The box went with its parent, so neither it nor its clicked button may be touched any more.
    if (!box)
        return QMessageBox::NoButton;
    const QMessageBox::StandardButton answer = box->standardButton(box->clickedButton());
    delete box.data();
    return answer;
}

}  // namespace

// Questions without a parent open over the main window, while plain notices take the parent as
// given, even null. Notices return the QMessageBox button value, the three-way question a
// SaveChoice, and the yes/no question 1 or 0.
int WidgetFeedback::messageBox(MessageKind kind, const QString& title, const QString& text, QWidget* parent)
{
    switch (kind) {
    case MessageKind::Info:
    case MessageKind::Plain:
        return askWithBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    case MessageKind::Warning:
        return askWithBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    case MessageKind::Critical:
        return askWithBox(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    case MessageKind::SaveDiscardCancel:
        switch (askWithBox(QMessageBox::Question, title, text,
                           QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parentOr(parent),
                           QMessageBox::Save, QMessageBox::Cancel)) {
        case QMessageBox::Save:
            return static_cast<int>(SaveChoice::Save);
        case QMessageBox::Discard:
            return static_cast<int>(SaveChoice::Discard);
        // Also reached with NoButton when the box vanished with its parent, so an unanswered
        // question counts as Cancel and never as Discard.
        default:
            return static_cast<int>(SaveChoice::Cancel);
        }
    case MessageKind::Question:
        // Anything but a clicked Yes gives 0, including a box that vanished unanswered.
        return askWithBox(QMessageBox::Question, title, text, QMessageBox::No | QMessageBox::Yes, parentOr(parent))
                       == QMessageBox::Yes
                   ? 1
                   : 0;
    }
    return 0;
}

bool WidgetFeedback::timeOutMessageBox(const QString& text, int seconds, QWidget* parent, const QString& title,
                                       bool showCancel, int x, int y)
{
    // On the heap, as the message boxes: its parent may go while it counts down.
    const QPointer<TimedMessageBoxDlg> dlg = new TimedMessageBoxDlg(parent, QStringLiteral("TimedMessageBoxDlg"));
    dlg->setMessage(text);
    // The timerTick() called right below uses up the extra second: 5 seconds go in as 6, and 0 or
    // less goes in as 1 and is over at once.
    dlg->setRemainingSeconds(seconds > 0 ? seconds + 1 : 1);
    dlg->timerTick();
    dlg->setCancelVisible(showCancel);
    dlg->setWindowTitle(title);
    // An x of -999 leaves the placement to Qt, and y is then ignored.
    if (x != -999)
        dlg->move(x, y);
    // A time-out of 0 ends before the box is shown.
    bool accepted = dlg->result() == QDialog::Accepted && dlg->countdownFinished();
    // The test of dlg comes after the run: a dialog destroyed while it was open counts as not
    // accepted.
    if (!accepted)
        accepted = runDialogHoldingNothing(*dlg) == QDialog::Accepted && dlg;
    delete dlg.data();
    return accepted;
}

void WidgetFeedback::setStatus(const QString& text)
{
    if (m_widgets.statusLabel)
        m_widgets.statusLabel->setText(text);
}

std::unique_ptr<ProgressDialogHandle> WidgetFeedback::newProgress(const ProgressRequest& request)
{
    auto* dialog = new QProgressDialog(request.labelText, request.cancelText, 0, request.maximum, request.parent);
    dialog->setObjectName(request.objectName);
    dialog->setModal(request.modal);
    // QProgressDialog otherwise holds itself back for four seconds by default.
    dialog->setMinimumDuration(0);
    dialog->setWindowTitle(request.windowTitle.isEmpty() ? kCerebrixBlankTitle : request.windowTitle);
    if (request.animated) {
        // A QLabel does not own its movie, so the dialog is made the movie's parent and ends it.
        auto* movie = new QMovie(QStringLiteral(":/images/ProgressAnimationHeadStrip.gif"), QByteArray(), dialog);
        movie->setCacheMode(QMovie::CacheAll);
        auto* label = new QLabel(dialog);
        label->setMovie(movie);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        // Without this the label would not paint the background colour set in its palette below.
        label->setAutoFillBackground(true);
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, QColor(65, 105, 170));
        label->setPalette(pal);
        label->setMaximumSize(200, 100);
        // Takes the place of the label that held the request's text. A later setLabelText() writes
        // into this label and so replaces the animation.
        dialog->setLabel(label);
        movie->start();
        auto* abort = new QPushButton(request.abortText.isEmpty() ? QStringLiteral(" Abort computation ") : request.abortText, dialog);
        dialog->setCancelButton(abort);
        dialog->setFixedHeight(170);
        // Centred across the workspace, with a third of the spare height above. In a workspace of
        // 1000 by 800, a frame of 400 by 170 lands 300 right and 210 down from the top left
        // corner, which is mapped to screen coordinates because move() on a window expects those.
        if (QWidget* ws = m_widgets.workspace) {
            const QPoint topLeft = ws->mapToGlobal(QPoint(0, 0));
            const QSize frame = dialog->frameGeometry().size();
            dialog->move(topLeft.x() + (ws->width() - frame.width()) / 2,
                         topLeft.y() + (ws->height() - frame.height()) / 3);
        }
    }
    // The cancel button stops the running computation, as the main window's stop slot does.
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [] { g_StopComputations = 1; });
    // The handle owns the dialog from here on; dropping the handle closes it.
    return std::make_unique<WidgetProgress>(dialog);
}

QString WidgetFeedback::infoPageHtml() const
{
    if (!m_widgets.infoPage)
        return {};
    // The page as it was set, unless something else has written to the widget since.
    const QString rendered = m_widgets.infoPage->toHtml();
    // toHtml() writes out a whole document of its own, so "<b>x</b>" never comes back as it was
    // set. An unchanged rendering means the source kept by setInfoPageHtml() still holds.
    return rendered == m_infoPageRendered ? m_infoPageSource : rendered;
}

void WidgetFeedback::setInfoPageHtml(const QString& html)
{
    if (!m_widgets.infoPage)
        return;
    m_widgets.infoPage->setHtml(html);
    m_infoPageSource = html;
    // Read back after setHtml(), since infoPageHtml() compares against the widget's own rendering
    // and not against the source.
    m_infoPageRendered = m_widgets.infoPage->toHtml();
}

void WidgetFeedback::echoLogLine(const QString& line) const
{
    if (!m_logToStandardOutput)
        return;
    QString plain = line;
    // Only the bold tags are taken out; other markup reaches standard output as written.
    plain.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
    const QByteArray bytes = plain.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);   // a run that is killed keeps what it logged
}

void WidgetFeedback::appendLog(const QString& line)
{
    // Comes before the check for the log widget, so lines are echoed even when no log is attached.
    echoLogLine(line);
    if (!m_widgets.log)
        return;
    // Everything is escaped first, then line feeds and bold tags are turned into markup; in the
    // other order the new tags would be escaped too. "a<5 <b>x</b>" becomes "a&lt;5 <b>x</b>": the
    // comparison shows as text and x is bold.
    m_widgets.log->appendHtml(line.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
                                  .replace(QStringLiteral("&lt;b&gt;"), QStringLiteral("<b>"))
                                  .replace(QStringLiteral("&lt;/b&gt;"), QStringLiteral("</b>")));
    // Lines are read from their start: a long one must not leave the pane scrolled right.
    if (QScrollBar* across = m_widgets.log->horizontalScrollBar())
        across->setValue(across->minimum());
}

void WidgetFeedback::showLogTab()
{
    if (m_widgets.sideBarTabs)
        m_widgets.sideBarTabs->setCurrentIndex(m_widgets.logTabIndex);
}

void WidgetFeedback::processEvents()
{
    QApplication::processEvents();
}

QString WidgetFeedback::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter)
{
    return QFileDialog::getOpenFileName(parentOr(parent), caption, dir, filter);
}

QStringList WidgetFeedback::openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                          const QString& filter)
{
    return QFileDialog::getOpenFileNames(parentOr(parent), caption, dir, filter);
}

QString WidgetFeedback::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter)
{
    return QFileDialog::getSaveFileName(parentOr(parent), caption, dir, filter);
}

QString WidgetFeedback::saveFileNameUnquestioned(QWidget* parent, const QString& caption, const QString& dir,
                                                 const QString& filter, bool& replaceAsked)
{
    // The dialog runs with DontConfirmOverwrite, so false tells the caller that nobody has yet
    // been asked about replacing an existing file. saveFileName() leaves that question to the
    // dialog.
    replaceAsked = false;
    return QFileDialog::getSaveFileName(parentOr(parent), caption, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString WidgetFeedback::existingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parentOr(parent), caption, dir);
}

std::optional<QVariant> WidgetFeedback::input(const InputRequest& r, QWidget* parent)
{
    return runInputBoxOver(parent, r);
}
