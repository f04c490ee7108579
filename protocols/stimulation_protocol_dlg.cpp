/*
 * Turns clicks and typed numbers into calls on m_editor, the working copy, and draws the widgets
 * again from what the editor then holds. After a successful change newCurrentItem shows one
 * condition and interval, while updateProtocol and slotUpdateProtocol rebuild the whole list. The
 * selection lives in m_editor.currentCondition, counted from 0 with -1 for none; intervals count
 * from 1 in the spin box and from 0 in newCurrentItem. The target document or mesh is read here
 * only for its number of time points.
 */
#include "protocols/stimulation_protocol_dlg.h"

#include "foundation/color_chooser.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "protocols/protocol_mesh_access.h"
#include "protocols/protocol_time_course_plot_dlg.h"
#include "foundation/modal_dialog_run.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

namespace {

QIcon conditionIcon(const ProtocolCondition& c)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    // The components are clamped because QColor is invalid outside 0 to 255; a stored red of 300
    // is drawn as 255.
    p.fillRect(5, 2, 8, 13, QColor(qBound(0, c.red, 255), qBound(0, c.green, 255), qBound(0, c.blue, 255)));
    return QIcon(pixmap);
}

void setSpin(QSpinBox* spin, int low, int high, int value, bool enabled)
{
    // Both setRange and setValue can emit valueChanged, which would run the edit slots. The range
    // has to be set before the value, or the value would be clamped to the old range.
    const QSignalBlocker block(spin);
    spin->setRange(low, high);
    spin->setValue(value);
    spin->setEnabled(enabled);
}

}   // namespace

// Returns a reference to one static function shared by the dialogs, so assigning to it replaces
// the chooser for all of them. A cancelled box gives nullopt, which differs from an accepted empty
// name.
std::function<std::optional<QString>(QWidget*, const QString&)>& StimulationProtocolDlg::nameChooser()
{
    static std::function<std::optional<QString>(QWidget*, const QString&)> chooser =
        [](QWidget* parent, const QString& current) -> std::optional<QString> {
        InputRequest request;
        request.title = kCerebrixTitle;
        request.label = QStringLiteral("Enter a new condition name");
        request.text = current;
        const std::optional<QVariant> answer = runInputBoxOver(parent, request);
        if (!answer)
            return std::nullopt;
        return answer->toString();
    };
    return chooser;
}

StimulationProtocolDlg::StimulationProtocolDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    layout()->activate();
    setMinimumSize(minimumSizeHint());
    resize(minimumSizeHint());
    setMaximumSize(32000, 32000);
    // close() therefore also deletes the dialog, so a pointer kept across a nested event loop must
    // be a guarded one.
    setAttribute(Qt::WA_DeleteOnClose);
    m_IntervalFrom->setValue(0);
    m_IntervalTo->setValue(0);
    m_Interval->setValue(0);
    m_NrOfIntervals->setText(QStringLiteral("0"));
    m_TR->setText(QStringLiteral("0"));
    m_TimeInVolumes->setChecked(true);
    m_TimeInMSecs->setChecked(false);
    EventDurationSpBx->setRange(1, 100000);
    EventDurationSpBx->setValue(1);
    // The toggle flips this flag, so it has to be true beforehand for the call to end with the
    // panel hidden.
    m_intervalOptionsShown = true;
    slotToggleIntervalOptions();   // folds the interval panel away
    m_ConditionList->setMinimumSize(250, 100);
    CloseBtn->setFocus();
    NrOfTimePointsSpBx->setValue(1);
    // Connected last, so that the start values set above do not reach the slots and change the
    // editor.
    connectWidgets();
}

StimulationProtocolDlg::~StimulationProtocolDlg() = default;

CerebrixZnDoc* StimulationProtocolDlg::protocolDoc() const
{
    return m_protocolDoc.data();
}

ProtocolTimeCoursePlotDlg* StimulationProtocolDlg::plotDlg() const
{
    return m_plotDlg.data();
}

void StimulationProtocolDlg::connectWidgets()
{
    using D = StimulationProtocolDlg;
    connect(CloseBtn, &QPushButton::clicked, this, &D::slotCloseDlg);
    connect(ApplyToDocOrMeshBtn, &QPushButton::clicked, this, &D::slotApplyToDocOrMeshBtn);
    connect(ExpandBtn, &QPushButton::clicked, this, &D::slotToggleIntervalOptions);
    connect(m_ConditionList, &QListWidget::currentRowChanged, this, &D::slotNewCurrentItem);
    connect(m_ConditionList, &QListWidget::itemDoubleClicked, this, &D::slotEditConditionName);
    connect(m_ExperimentName, &QLineEdit::textChanged, this, &D::slotChangeExperimentName);
    connect(AddConditionBtn, &QPushButton::clicked, this, &D::slotAddToProtocol);
    connect(InsertConditionBtn, &QPushButton::clicked, this, &D::slotInsertInProtocol);
    connect(DeleteConditionBtn, &QPushButton::clicked, this, &D::slotDeleteFromProtocol);
    connect(EditConditionNameBtn, &QPushButton::clicked, this, &D::slotEditConditionName);
    connect(EditConditionColorBtn, &QPushButton::clicked, this, &D::slotEditConditionColor);
    connect(m_Interval, &QSpinBox::valueChanged, this, &D::slotChangeCurrentInterval);
    connect(AddIntervalBtn, &QPushButton::clicked, this, &D::slotAddInterval);
    connect(DeleteIntervalBtn, &QPushButton::clicked, this, &D::slotDeleteInterval);
    connect(m_IntervalFrom, &QSpinBox::valueChanged, this, &D::slotChangeCondIntervalFrom);
    connect(m_IntervalTo, &QSpinBox::valueChanged, this, &D::slotChangeCondIntervalTo);
    connect(m_TimeInVolumes, &QCheckBox::clicked, this, &D::slotTimeInVols);
    connect(m_TimeInMSecs, &QCheckBox::clicked, this, &D::slotTimeInMSecs);
    connect(m_FromVolume, &QSpinBox::valueChanged, this, &D::slotChangeFromVol);
    connect(m_ToVolume, &QSpinBox::valueChanged, this, &D::slotChangeToVol);
    connect(m_FromOffset, &QSpinBox::valueChanged, this, &D::slotChangeFromOffset);
    connect(m_ToOffset, &QSpinBox::valueChanged, this, &D::slotChangeToOffset);
    connect(OptionsBtn, &QPushButton::clicked, this, &D::slotCallOptionsDlg);
    connect(PlotWindowBtn, &QPushButton::clicked, this, &D::slotTimeCoursePlot);
    connect(LoadPRTBtn, &QPushButton::clicked, this, &D::slotProtocolLoad);
    connect(SavePRTBtn, &QPushButton::clicked, this, &D::slotProtocolSave);
    connect(m_TR, &QLineEdit::textChanged, this, &D::slotChangeTR);
    connect(NrOfTimePointsSpBx, &QSpinBox::valueChanged, this, &D::slotChangeNrOfTimePoints);
    connect(EventDurationSpBx, &QSpinBox::valueChanged, this, &D::slotChangeEventDuration);
}

// Changes only the target; the working copy keeps its content until init reads the new one. The
// old mesh notice is dropped here, so setMeshNotice has to be called after this method, not before
// it.
void StimulationProtocolDlg::setTarget(CerebrixZnDoc* doc, const void* mesh)
{
    QObject::disconnect(m_meshNotice);
    m_meshNotice = {};
    m_protocolDoc = doc;
    m_protocolMesh = mesh;
}

void StimulationProtocolDlg::setMeshNotice(QMetaObject::Connection notice)
{
    QObject::disconnect(m_meshNotice);
    m_meshNotice = notice;
}

void StimulationProtocolDlg::detachDocument(CerebrixZnDoc* doc)
{
    if (doc && m_protocolDoc == doc)
        m_protocolDoc = nullptr;
}

// The mesh is a bare address that does not clear itself as the document's QPointer does, so this
// must be called before the mesh goes. The working copy stays, and a null argument or another mesh
// changes nothing.
void StimulationProtocolDlg::detachMesh(const void* mesh)
{
    if (mesh && m_protocolMesh == mesh) {
        m_protocolMesh = nullptr;
        QObject::disconnect(m_meshNotice);
        m_meshNotice = {};
    }
}

// ---- Refresh ----

void StimulationProtocolDlg::updateProtocol()
{
    {
        // Clearing the list would emit currentRowChanged and start a refresh in the middle of this
        // one.
        const QSignalBlocker block(m_ConditionList);
        m_ConditionList->clear();
    }
    {
        const QSignalBlocker block(m_ExperimentName);
        m_ExperimentName->setText(m_editor.copy.experimentName);
    }
    const int maxTime = getMaxTimePoint();
    // The box is only raised here, never lowered: at 100 a maximum of 120 sets it to 120, while a
    // maximum of 80 leaves it at 100.
    if (maxTime > NrOfTimePointsSpBx->value()) {
        const QSignalBlocker block(NrOfTimePointsSpBx);
        NrOfTimePointsSpBx->setValue(maxTime);
    }
    {
        const QSignalBlocker block(m_TR);
        m_TR->setText(QString::number(m_editor.copy.tr));
    }
    m_TimeInVolumes->setChecked(!m_editor.inMilliseconds());
    m_TimeInMSecs->setChecked(m_editor.inMilliseconds());
    {
        const QSignalBlocker block(m_ConditionList);
        for (const ProtocolCondition& c : m_editor.copy.conditions)
            m_ConditionList->addItem(new QListWidgetItem(conditionIcon(c), c.name));
        m_ConditionList->setCurrentRow(-1);
    }
    // Index -1 blanks the interval fields but leaves m_editor.currentCondition as it is. A caller
    // that wants the condition selected again has to do so afterwards, as slotUpdateProtocol does.
    newCurrentItem(-1, 0);
}

// Selects a condition and shows one of its intervals, both counted from 0. An index outside the
// list keeps the editor's selection and counts as having no intervals, which disables the interval
// fields.
void StimulationProtocolDlg::newCurrentItem(int conditionIndex, int intervalIndex)
{
    int n = 0;
    if (conditionIndex >= 0 && conditionIndex < m_editor.nrOfConditions()) {
        m_editor.currentCondition = conditionIndex;
        n = m_editor.currentIntervalCount();
    }
    m_NrOfIntervals->setText(QString::number(n));
    const bool ms = m_editor.inMilliseconds();
    // One box serves two stored durations, the event duration in milliseconds and the block
    // duration in volumes, so value and label are switched together.
    setSpin(EventDurationSpBx, 1, 100000, ms ? m_editor.eventDuration : m_editor.blockDuration, true);
    EventDurationLbl->setText(ms ? QStringLiteral("Event duration") : QStringLiteral("Block duration"));
    if (m_editor.currentCondition == -1 || n == 0) {
        for (QSpinBox* s : {m_Interval, m_IntervalFrom, m_IntervalTo, m_FromVolume, m_ToVolume, m_FromOffset, m_ToOffset})
            setSpin(s, 0, 0, 0, false);
    } else {
        // The index is turned into a number from 1 and clamped: index 4 of 3 intervals becomes
        // qBound(1, 5, 3) = 3, the last one.
        setSpin(m_Interval, 1, n, qBound(1, intervalIndex + 1, n), true);
        if (ms) {
            setSpin(m_IntervalFrom, 0, 32000000, m_IntervalFrom->value(), true);
            setSpin(m_IntervalTo, 0, 32000000, m_IntervalTo->value(), true);
            // Volume fields start at 0: a time below one TR is volume 0 plus its offset.
            setSpin(m_FromVolume, 0, 32000, m_FromVolume->value(), true);
            setSpin(m_ToVolume, 0, 32000, m_ToVolume->value(), true);
            setSpin(m_FromOffset, 0, 32000000, m_FromOffset->value(), true);
            setSpin(m_ToOffset, 0, 32000000, m_ToOffset->value(), true);
        } else {
            setSpin(m_IntervalFrom, 1, 32000, m_IntervalFrom->value(), true);
            setSpin(m_IntervalTo, 1, 32000, m_IntervalTo->value(), true);
            for (QSpinBox* s : {m_FromVolume, m_ToVolume, m_FromOffset, m_ToOffset})
                setSpin(s, 0, 0, 0, false);
        }
        // The values passed above only keep the boxes filled while their ranges change. The
        // interval's real numbers are shown now, because with the old ranges still set they could
        // have been clamped.
        slotChangeCurrentInterval();
    }
    refreshPlot();
}

// Copies the interval chosen in m_Interval from the editor into the fields. It runs when that box
// changes and at the end of newCurrentItem, and it writes with signals blocked so that showing an
// interval is not taken for an edit.
void StimulationProtocolDlg::slotChangeCurrentInterval()
{
    const int n = m_editor.currentIntervalCount();
    if (n == 0)
        return;
    const int k = qBound(1, m_Interval->value(), n);
    const ProtocolCondition& c = m_editor.copy.conditions[size_t(m_editor.currentCondition)];
    const int from = c.from[size_t(k - 1)], to = c.to[size_t(k - 1)];
    const auto show = [](QSpinBox* s, int v) {
        const QSignalBlocker block(s);
        s->setValue(v);
    };
    show(m_IntervalFrom, from);
    show(m_IntervalTo, to);
    if (m_editor.inMilliseconds()) {
        int volume = 0, offset = 0;
        m_editor.volumeAndOffsetOf(from, volume, offset);
        // volume and offset are reused for the end time below, so the start has to be shown before
        // the second call.
        show(m_FromVolume, volume);
        show(m_FromOffset, offset);
        m_editor.volumeAndOffsetOf(to, volume, offset);
        show(m_ToVolume, volume);
        show(m_ToOffset, offset);
    }
}

// Rebuilds the widgets and selects the current condition again. Without a current condition it
// returns before refreshing anything, so a caller in that state has to use updateProtocol itself.
void StimulationProtocolDlg::slotUpdateProtocol()
{
    if (m_editor.currentCondition < 0)
        return;
    const int current = m_editor.currentCondition;
    updateProtocol();
    if (current < m_editor.nrOfConditions()) {
        // The rebuild left no row selected, so this emits currentRowChanged and reaches
        // newCurrentItem through slotNewCurrentItem.
        m_ConditionList->setCurrentRow(current);   // shows its first interval
        newCurrentItem(current, 0);
    }
}

void StimulationProtocolDlg::slotNewCurrentItem(int index)
{
    newCurrentItem(index, 0);
}

void StimulationProtocolDlg::refreshPlot()
{
    if (m_plotDlg) {
        m_plotDlg->initVars();
        m_plotDlg->update();
    }
}

void StimulationProtocolDlg::freeProtocolMemory()
{
    m_editor.clear();
}

// ---- Conditions ----

void StimulationProtocolDlg::slotChangeExperimentName(const QString& text)
{
    m_editor.copy.experimentName = text;
}

void StimulationProtocolDlg::slotAddToProtocol()
{
    m_editor.addCondition();
    // The editor has the condition at once, the list only 100 ms later. As the dialog is the
    // timer's context object, the call is dropped if the dialog is deleted in between.
    QTimer::singleShot(100, this, &StimulationProtocolDlg::slotUpdateProtocol);
}

void StimulationProtocolDlg::slotInsertInProtocol()
{
    // Worked out before the insertion, which changes the count. With 3 conditions and current
    // index 2 the test is 2 == 3 - 1, so the new one goes at the end; an empty list passes too, as
    // -1 == 0 - 1.
    const bool appends = m_editor.currentCondition == m_editor.nrOfConditions() - 1;
    if (!m_editor.insertCondition())
        return;
    if (appends) {
        QTimer::singleShot(100, this, &StimulationProtocolDlg::slotUpdateProtocol);
        return;
    }
    const int current = m_editor.currentCondition;
    updateProtocol();
    m_ConditionList->setCurrentRow(current);
    newCurrentItem(current, 0);
}

void StimulationProtocolDlg::slotDeleteFromProtocol()
{
    if (!m_editor.deleteCondition())
        return;
    // With no condition left selected, slotUpdateProtocol would return at once and the deleted
    // entry would stay in the list.
    if (m_editor.currentCondition < 0)
        updateProtocol();
    else
        slotUpdateProtocol();
}

void StimulationProtocolDlg::slotEditConditionName()
{
    if (!m_editor.hasCurrentCondition())
        return;
    const QString name = m_editor.copy.conditions[size_t(m_editor.currentCondition)].name;
    // The placeholder name is offered as an empty field, so the user need not delete it before
    // typing.
    const auto chosen = nameChooser()(this, name == QLatin1String("<untitled>") ? QString() : name);
    if (chosen && m_editor.renameCondition(*chosen))
        slotUpdateProtocol();
}

void StimulationProtocolDlg::slotEditConditionColor()
{
    if (!m_editor.hasCurrentCondition())
        return;
    const ProtocolCondition& c = m_editor.copy.conditions[size_t(m_editor.currentCondition)];
    const QColor chosen = chooseColor(this, QColor(qBound(0, c.red, 255), qBound(0, c.green, 255), qBound(0, c.blue, 255)));
    // An invalid colour means that none was chosen; the condition keeps its own.
    if (!chosen.isValid())
        return;
    m_editor.setConditionColor(chosen.red(), chosen.green(), chosen.blue());
    QTimer::singleShot(100, this, &StimulationProtocolDlg::slotUpdateProtocol);
}

// ---- Intervals ----

void StimulationProtocolDlg::slotAddInterval()
{
    const int k = m_editor.addInterval();
    // addInterval answers with a number counted from 1, and newCurrentItem wants an index from 0;
    // 0 or less means that there is nothing new to show.
    if (k > 0)
        newCurrentItem(m_editor.currentCondition, k - 1);
}

void StimulationProtocolDlg::slotDeleteInterval()
{
    const int k = m_Interval->value();
    // Stays at the same place or moves to the new last interval: deleting number 3 of 3 gives
    // qMin(3, 2) - 1 = 1, the second. Deleting the only one gives -1, and newCurrentItem then
    // disables the fields because the count is 0.
    if (m_editor.deleteInterval(k))
        newCurrentItem(m_editor.currentCondition, qMin(k, m_editor.currentIntervalCount()) - 1);
}

void StimulationProtocolDlg::slotChangeCondIntervalFrom(int value)
{
    const int k = m_Interval->value();
    // Showing the interval again also brings the volume and offset fields in line with the new
    // start when times are in milliseconds.
    if (m_editor.setIntervalFrom(k, value))
        newCurrentItem(m_editor.currentCondition, k - 1);
}

void StimulationProtocolDlg::slotChangeCondIntervalTo(int value)
{
    const int k = m_Interval->value();
    if (m_editor.setIntervalTo(k, value))
        newCurrentItem(m_editor.currentCondition, k - 1);
}

void StimulationProtocolDlg::slotChangeFromVol(int value)
{
    const int k = m_Interval->value();
    QString why;
    // A start time is made of two boxes, so the changed volume is passed with the offset now
    // shown. The other three volume and offset slots work the same way; a refusal with an empty
    // reason gives no message.
    if (m_editor.setFromVolumeAndOffset(k, value, m_FromOffset->value(), why))
        newCurrentItem(m_editor.currentCondition, k - 1);
    else if (!why.isEmpty())
        showWarningMessageBox(why, this);
}

void StimulationProtocolDlg::slotChangeFromOffset(int value)
{
    const int k = m_Interval->value();
    QString why;
    if (m_editor.setFromVolumeAndOffset(k, m_FromVolume->value(), value, why))
        newCurrentItem(m_editor.currentCondition, k - 1);
    else if (!why.isEmpty())
        showWarningMessageBox(why, this);
}

void StimulationProtocolDlg::slotChangeToVol(int value)
{
    const int k = m_Interval->value();
    QString why;
    if (m_editor.setToVolumeAndOffset(k, value, m_ToOffset->value(), why))
        newCurrentItem(m_editor.currentCondition, k - 1);
    else if (!why.isEmpty())
        showWarningMessageBox(why, this);
}

void StimulationProtocolDlg::slotChangeToOffset(int value)
{
    const int k = m_Interval->value();
    QString why;
    if (m_editor.setToVolumeAndOffset(k, m_ToVolume->value(), value, why))
        newCurrentItem(m_editor.currentCondition, k - 1);
    else if (!why.isEmpty())
        showWarningMessageBox(why, this);
}

void StimulationProtocolDlg::slotChangeEventDuration(int value)
{
    m_editor.setDuration(value);
}

// ---- Time units ----

void StimulationProtocolDlg::slotTimeInMSecs()
{
    {
        // The two check boxes act as a pair of which one is on. Clicking the one already on would
        // switch it off, so both are set here whatever the click did.
        const QSignalBlocker a(m_TimeInMSecs), b(m_TimeInVolumes);
        m_TimeInMSecs->setChecked(true);
        m_TimeInVolumes->setChecked(false);
    }
    QString why;
    if (!m_editor.toMilliseconds(why)) {
        showWarningMessageBox(why, this);
        // The boxes already show milliseconds although the conversion was refused; the refresh
        // sets them back to the unit the copy really uses.
        updateProtocol();
        return;
    }
    if (m_editor.hasCurrentCondition())
        newCurrentItem(m_editor.currentCondition, m_Interval->value() - 1);
}

void StimulationProtocolDlg::slotTimeInVols()
{
    {
        const QSignalBlocker a(m_TimeInMSecs), b(m_TimeInVolumes);
        m_TimeInVolumes->setChecked(true);
        m_TimeInMSecs->setChecked(false);
    }
    QString why;
    if (!m_editor.toVolumes(why)) {
        showWarningMessageBox(why, this);
        updateProtocol();
        return;
    }
    // Shows the same interval in the new unit. The box holds 0 when there are no intervals, and
    // the resulting index -1 does no harm because newCurrentItem does not use it then.
    if (m_editor.hasCurrentCondition())
        newCurrentItem(m_editor.currentCondition, m_Interval->value() - 1);
}

void StimulationProtocolDlg::slotChangeTR(const QString& text)
{
    // An emptied field is taken as typing in progress and keeps the last TR. Text that is no whole
    // number gives 0, so "2000" sets 2000 but "2000.5" sets 0.
    if (!text.isEmpty())
        m_editor.copy.tr = text.toInt();   // 0 when not a number; millisecond steps then refuse
}

// ---- Time points, overlap, shift ----

int StimulationProtocolDlg::getMaxIntervalTimePoint() const
{
    return m_editor.maxIntervalTimePoint();
}

int StimulationProtocolDlg::getMaxTimePoint() const
{
    // The data length comes from the target: the linked VTC's volumes for a VMR, the document's
    // own volumes otherwise, or the mesh's time points. It stays 0 without a target or without the
    // mesh callback.
    int data = 0;
    if (m_protocolDoc)
        data = isDocumentKind(m_protocolDoc->TypeExtension, DocumentKind::VMR) ? m_protocolDoc->VTCNrOfVolumes
                                                                               : m_protocolDoc->NrOfVolumes;
    else if (m_protocolMesh && g_ProtocolMeshAccess.nrOfTimePoints)
        data = g_ProtocolMeshAccess.nrOfTimePoints(m_protocolMesh);
    return m_editor.maxTimePoint(data, NrOfTimePointsSpBx->value());
}

void StimulationProtocolDlg::slotChangeNrOfTimePoints(int value)
{
    {
        // Sets the box back up if the entry is below the maximum: 50 typed with a maximum of 120
        // becomes 120. Without the blocker this setValue would call the slot again.
        const QSignalBlocker block(NrOfTimePointsSpBx);
        NrOfTimePointsSpBx->setValue(qMax(value, getMaxTimePoint()));
    }
    refreshPlot();
}

bool StimulationProtocolDlg::checkProtocol() const
{
    return m_editor.checkProtocol();
}

void StimulationProtocolDlg::shiftProtocol(int volumes)
{
    QString why;
    if (!m_editor.shift(volumes, getMaxTimePoint(), why)) {
        showInfoMessageBox(why, this);
        return;
    }
    slotUpdateProtocol();
    // Needed on its own, because slotUpdateProtocol does nothing when no condition is selected
    // although the shift has moved the intervals.
    refreshPlot();
}

void StimulationProtocolDlg::slotAddIntervalsFromPlot()
{
    if (!m_editor.hasCurrentCondition() || !m_plotDlg)
        return;
    QString why;
    if (!m_editor.addIntervalsFromMarks(m_plotDlg->timePointMarks, why)) {
        if (!why.isEmpty())
            showWarningMessageBox(why, this);
        return;
    }
    // Shows the last interval of the condition; the marks are cleared from the plot only after the
    // editor has taken them.
    newCurrentItem(m_editor.currentCondition, m_editor.currentIntervalCount() - 1);
    if (m_plotDlg)
        m_plotDlg->clearPlot();
    // The overlap check comes after the intervals were added and only informs; they stay in the
    // copy.
    if (!m_editor.checkProtocol())
        showInfoMessageBox(QStringLiteral("WARNING: Overlapping conditions!"), this);
}

// ---- Plot and panel ----

void StimulationProtocolDlg::slotTimeCoursePlot()
{
    // One plot at a time: the button does nothing until plotClosed, or the plot's deletion, has
    // cleared the pointer.
    if (m_plotDlg)
        return;
    auto* plot = new ProtocolTimeCoursePlotDlg(this);
    plot->setObjectName(QStringLiteral("ProtocolTimeCoursePlotDlg"));
    plot->protocolDlg = this;
    plot->initVars();
    plot->checkTurnProtocolOn();
    m_plotDlg = plot;
    // Places the plot at the right edge of the dialog and moves it left by what does not fit. On a
    // screen 1920 wide starting at 0, a dialog at 1200 of width 400 and a plot of width 600 give x
    // 1600, excess 280 and a final x of 1320.
    int x = this->x() + frameGeometry().width();
    if (const QScreen* screen = this->screen()) {
        const int excess = x + plot->frameGeometry().width() - screen->availableGeometry().width();
        if (excess > 0)
            x -= excess;
    }
    plot->move(x, this->y());
    plot->show();
}

void StimulationProtocolDlg::plotClosed()
{
    m_plotDlg = nullptr;
}

void StimulationProtocolDlg::slotToggleIntervalOptions()
{
    m_intervalOptionsShown = !m_intervalOptionsShown;
    IntervalsGrpBx->setVisible(m_intervalOptionsShown);
    TimeUnitsGrpBx->setVisible(m_intervalOptionsShown);
    ExpandBtn->setText(m_intervalOptionsShown ? QStringLiteral("Intervals <<") : QStringLiteral("Intervals >>"));
    // A fixed-size constraint makes the window shrink or grow to fit the visible groups. The
    // default constraint then lets the user resize it again, and the maximum has to be raised
    // because the fixed size had limited it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setMaximumSize(1000, 1000);
}

// ---- Lifecycle ----

void StimulationProtocolDlg::slotCloseDlg()
{
    close();
}

// Only hides the window; the deletion follows from WA_DeleteOnClose once closeEvent has accepted
// the event.
void StimulationProtocolDlg::destroy()
{
    hide();
}

void StimulationProtocolDlg::closeEvent(QCloseEvent* event)
{
    destroy();
    event->accept();
}
