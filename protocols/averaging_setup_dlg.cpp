/*
 * Holds the shared logic of dialogs that set up an event-related averaging file: choosing
 * conditions, the time window, the baseline and the error measure, with a preview of the expected
 * response. Derived dialogs supply the run files, data kind and surface view through functions
 * such as runFiles and runKind, and call initCommon once their widgets exist. Protocols pass
 * through the document's temporary fields, from which conditions and time resolution are taken
 * over. Input that affects the preview calls update, and the dialog's paint event then redraws the
 * plot from the current widget values. Generating reads all protocols, builds the definition and
 * writes it.
 */
#include "protocols/averaging_setup_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/numeric_helpers.h"
#include "foundation/path_helpers.h"
#include "plots/render_area.h"
#include "protocols/avg_file.h"
#include "protocols/run_protocols.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

AveragingSetupDlg::AveragingSetupDlg(QWidget* parent) : QDialog(parent), m_Random(&my_random) {}

void AveragingSetupDlg::initCommon()
{
    const auto box = [this](const char* name) { return findChild<QCheckBox*>(QLatin1String(name)); };
    const auto spin = [this](const char* name) { return findChild<QSpinBox*>(QLatin1String(name)); };
    // The widgets are found by object name, so they must already exist as children of the dialog,
    // and renaming one in the form breaks its lookup here. The pointers are used below without a
    // null check.
    m_conditionList = findChild<QListWidget*>(QStringLiteral("ConditionLsWdg"));
    m_inVolumes = box("m_DataPointsInVolumes");
    m_inSeconds = box("m_DataPointsInSeconds");
    m_inMsecs = box("m_DataPointsInMsecs");
    m_msecs = spin("m_NrOfMsecs");
    m_pre = spin("m_PreInterval");
    m_post = spin("m_PostInterval");
    m_psc = box("m_EnablePercentSignalChange");
    m_pscFrom = spin("m_AveragePSCFrom");
    m_pscTo = spin("m_AveragePSCTo");
    m_epoch = box("m_PSCBaselineEpochBased");
    m_conditionPerFile = box("m_PSCBaselineConditionPerFileBased");
    m_fileBased = box("m_PSCBaselineFileBased");
    m_stdDev = box("m_StandardDeviation");
    m_stdErr = box("m_StandardErrors");
    // Clearing comes before the signals are connected, so it does not reach the selection slot.
    m_conditionList->clear();
    m_conditionList->setSelectionMode(QAbstractItemView::MultiSelection);

    connect(findChild<QPushButton*>(QStringLiteral("GenerateAVGBtn")), &QPushButton::clicked, this,
            &AveragingSetupDlg::generateAVGFile);
    connect(findChild<QPushButton*>(QStringLiteral("CancelBtn")), &QPushButton::clicked, this, &QDialog::reject);
    // The check boxes use clicked, which Qt emits for user clicks but not for setChecked. That
    // lets the slots change the other boxes of a group without calling each other.
    connect(m_inVolumes, &QCheckBox::clicked, this, &AveragingSetupDlg::slotDataPointsInVolumes);
    connect(m_inSeconds, &QCheckBox::clicked, this, &AveragingSetupDlg::slotDataPointsInSeconds);
    connect(m_inMsecs, &QCheckBox::clicked, this, &AveragingSetupDlg::slotDataPointsInMsecs);
    connect(m_psc, &QCheckBox::clicked, this, &AveragingSetupDlg::slotEnablePSC);
    connect(m_epoch, &QCheckBox::clicked, this, &AveragingSetupDlg::slotPSCBaselineEpochBased);
    connect(m_conditionPerFile, &QCheckBox::clicked, this, &AveragingSetupDlg::slotPSCBaselineConditionPerFileBased);
    connect(m_fileBased, &QCheckBox::clicked, this, &AveragingSetupDlg::slotPSCBaselineFileBased);
    connect(m_stdDev, &QCheckBox::clicked, this, &AveragingSetupDlg::slotStandardDeviation);
    connect(m_stdErr, &QCheckBox::clicked, this, &AveragingSetupDlg::slotStandardErrors);
    connect(m_conditionList, &QListWidget::itemSelectionChanged, this,
            &AveragingSetupDlg::slotConditionListSelectionChanged);
    connect(m_pre, &QSpinBox::valueChanged, this, &AveragingSetupDlg::slotPreIntervalChanged);
    connect(m_post, &QSpinBox::valueChanged, this, &AveragingSetupDlg::slotPostIntervalChanged);

    m_RenderArea = new RenderArea;
    m_RenderArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* plotGroup = findChild<QGroupBox*>(QStringLiteral("PredictedErAvgPlotGrpBx"));
    if (auto* layout = qobject_cast<QBoxLayout*>(plotGroup->layout()))
        layout->insertWidget(0, m_RenderArea);
    findChild<QLabel*>(QStringLiteral("RenderAreaPlaceholderLbl"))->hide();
    // The filter lets the dialog receive mouse presses on the plot without the plot widget knowing
    // about the dialog.
    m_RenderArea->installEventFilter(this);
}

QStringList AveragingSetupDlg::selectedConditions() const
{
    // Names come out in list order, whatever order they were selected in.
    QStringList names;
    for (int i = 0; i < m_conditionList->count(); ++i)
        if (m_conditionList->item(i)->isSelected())
            names << m_conditionList->item(i)->text();
    return names;
}

AvgSetupOptions AveragingSetupDlg::setupOptions() const
{
    AvgSetupOptions o;
    o.dataKind = runKind();
    o.includeSSM = includesSSM();
    o.protocolResolution = m_ProtocolResolution;
    // Negative values are codes: -1 for volumes and -2 for seconds. Anything else is a length in
    // milliseconds, so with the third box checked and 500 in the spin box the result is 500.
    o.resolutionOfDataPoints = m_inVolumes->isChecked() ? -1 : m_inSeconds->isChecked() ? -2 : m_msecs->value();
    o.preInterval = m_pre->value();
    o.postInterval = m_post->value();
    // The baseline boxes count only while percent signal change is on: with it on and the epoch
    // box checked the mode is 3, with it off the mode is 0 even if the epoch box is still checked.
    o.baselineMode = !m_psc->isChecked()                 ? 0
                     : m_epoch->isChecked()              ? 3
                     : m_conditionPerFile->isChecked()   ? 2
                     : m_fileBased->isChecked()          ? 1
                                                         : 0;
    o.averageBaselineFrom = m_pscFrom->value();
    o.averageBaselineTo = m_pscTo->value();
    o.standardErrors = m_stdErr->isChecked();
    o.durationFromLastRun = runKind() == AvgDataKind::MTC;
    return o;
}

void AveragingSetupDlg::generateAVGFile()
{
    const QStringList selected = selectedConditions();
    if (selected.isEmpty()) {
        showWarningMessageBox(noConditionMessage(), this);
        return;
    }
    QString name = chooseSaveFileName(this, QStringLiteral("Save AVG File"), getCurrentDir(),
                                      QStringLiteral("Event-related averaging file (*.avg)"));
    if (name.isEmpty())
        return;
    // The suffix is added before the overwrite question, so the question concerns the name that
    // will really be written.
    name = avgFileNameWithSuffix(name);
    if (!checkOverwrite(name))
        return;
    if (!m_Doc)
        return;
    // Every protocol is read before the file is touched.
    std::vector<RunProtocol> runs;
    QString why;
    AVGDefinition def;
    // The steps are chained with ||, so the first one that fails stops the rest and why holds its
    // message. Writing comes last, and the dialog stays open after a failure so the settings can
    // be corrected.
    if (!loadRunProtocols(*m_Doc, surfaceView(), runFiles(), runSsmFiles(), runKind(), runs, why) ||
        !buildAvgDefinition(selected, runs, setupOptions(), def, why) || !writeAvgFile(name, def, why)) {
        showWarningMessageBox(why, this);
        return;
    }
    accept();
}

// Checks a run after the caller has tried to load its protocol; runCount is the number of runs
// accepted before it. The first run sets the time resolution and later ones must match it, because
// one averaging definition has a single resolution. Once linked and loaded are true, m_Doc must be
// set, as it is read without a check.
bool AveragingSetupDlg::acceptAddedRun(bool linked, bool loaded, int runCount, const QString& noLinkMessage)
{
    if (!linked) {
        showWarningMessageBox(noLinkMessage, this);
        return false;
    }
    if (!loaded)
        return false;   // the loader has said why
    if (runCount > 0 && m_Doc->resolutionOfTimeTemp != m_ProtocolResolution) {
        showWarningMessageBox(QStringLiteral("ERROR: Protocol file referenced by selected functional file does not use "
                                             "the same type of time resolution as files added before!"),
                              this);
        return false;
    }
    if (runCount == 0)
        m_ProtocolResolution = m_Doc->resolutionOfTimeTemp;
    return true;
}

// Applies the same resolution rule to a study, but without a message. The caller passes the same
// anyAccepted for a whole series, starting with false: the first study sets the resolution, and a
// later one that differs returns false and changes nothing.
bool AveragingSetupDlg::acceptStudy(bool& anyAccepted)
{
    if (!anyAccepted)
        m_ProtocolResolution = m_Doc->resolutionOfTimeTemp;
    else if (m_Doc->resolutionOfTimeTemp != m_ProtocolResolution)
        return false;
    anyAccepted = true;
    return true;
}

void AveragingSetupDlg::addLoadedProtocolConditionsToConditionList()
{
    if (!m_Doc)
        return;
    // Each name is listed once, compared exactly. With A and B listed, a protocol with B and C
    // adds only C at the end. Existing rows keep their numbers, which matters because colours,
    // durations and betas are matched to conditions by row.
    for (const ProtocolCondition& c : m_Doc->conditionsTemp) {
        bool listed = false;
        for (int i = 0; i < m_conditionList->count() && !listed; ++i)
            listed = m_conditionList->item(i)->text() == c.name;
        if (!listed)
            m_conditionList->addItem(c.name);
    }
}

void AveragingSetupDlg::createConditionBetas()
{
    const int n = m_conditionList->count();
    if (n == 0)
        return;
    // The leading :: selects the free function; without it the name would refer to this member.
    // Betas are made for all listed conditions, not just the selected ones, so that they can be
    // indexed by row. An empty list keeps the earlier betas.
    m_ConditionBetas = ::createConditionBetas(n, m_Random);
}

void AveragingSetupDlg::getColorAndDurationOfConditions()
{
    const QStringList files = runFiles();
    if (files.isEmpty() || m_conditionList->count() == 0 || !m_Doc)
        return;
    // Each run's header and protocol is read once; a run whose protocol cannot
    // be read (its loader has said why) is skipped.
    std::vector<RunProtocol> runs;
    for (const QString& file : files) {
        RunProtocol r;
        bool linked = false;
        // The linked result is needed only for the call; here a run without a usable protocol just
        // contributes no colours or durations.
        if (loadRunProtocol(*m_Doc, surfaceView(), file, runKind(), r, linked))
            runs.push_back(std::move(r));
    }
    QStringList names;
    for (int i = 0; i < m_conditionList->count(); ++i)
        names << m_conditionList->item(i)->text();
    // All listed names are passed, selected or not, so the returned vectors line up with the rows
    // of the list.
    const ConditionLook look = conditionColorsAndDurations(names, runs);
    m_ConditionRed = look.red;
    m_ConditionGreen = look.green;
    m_ConditionBlue = look.blue;
    m_ConditionDuration = look.duration;
    m_MaxTR = look.maxTR;
}

void AveragingSetupDlg::drawExpectedResponsePlot()
{
    if (!m_RenderArea)
        return;
    ExpectedResponsePlot p;
    p.preInterval = m_pre->value();
    p.postInterval = m_post->value();
    p.dataPointsInSeconds = m_inSeconds->isChecked();
    p.dataPointsInMsecs = m_inMsecs->isChecked();
    p.protocolResolution = m_ProtocolResolution;
    p.maxTR = m_MaxTR;
    p.hasDocument = m_Doc != nullptr;
    // Without a document the response values stay empty, and hasDocument tells the drawing
    // function so.
    if (m_Doc)
        p.hrf = m_Doc->HRFValues;
    // Row numbers are collected, not names; they index the colour, duration and beta vectors
    // handed over below.
    for (int i = 0; i < m_conditionList->count(); ++i)
        if (m_conditionList->item(i)->isSelected())
            p.selected.push_back(i);
    p.red = m_ConditionRed;
    p.green = m_ConditionGreen;
    p.blue = m_ConditionBlue;
    p.duration = m_ConditionDuration;
    p.betas = m_ConditionBetas;
    ::drawExpectedResponsePlot(m_RenderArea->pixmap, m_RenderArea->size(), QApplication::font(), p,
                             &m_ExpectedResponse);
    // The drawing goes into the area's pixmap, so the widget must be asked to repaint before the
    // new picture shows.
    m_RenderArea->update();
}

void AveragingSetupDlg::paintEvent(QPaintEvent* event)
{
    // Redrawing with every paint of the dialog is what lets the slots call only update: the plot
    // picks up the current widget values and the area's current size.
    drawExpectedResponsePlot();
    QDialog::paintEvent(event);
}

bool AveragingSetupDlg::eventFilter(QObject* obj, QEvent* event)
{
    if (obj == m_RenderArea) {
        // A press on the plot is used up here by returning true. Other events of the plot return
        // false and go on to the widget, and those of other objects are left to QDialog.
        if (event->type() == QEvent::MouseButtonPress) {
            slotClickedPlot();
            return true;
        }
        return false;
    }
    return QDialog::eventFilter(obj, event);
}

namespace {

// Checks `on` and unchecks the others of its group.
void checkOnly(QCheckBox* on, std::initializer_list<QCheckBox*> others)
{
    // The box is set explicitly because a click on an already checked box has just unchecked it.
    // Setting it again makes the group behave like radio buttons, with one choice always left
    // after a click.
    on->setChecked(true);
    for (QCheckBox* b : others)
        b->setChecked(false);
}

}  // namespace

void AveragingSetupDlg::slotDataPointsInVolumes()
{
    checkOnly(m_inVolumes, {m_inSeconds, m_inMsecs});
    update();
}

void AveragingSetupDlg::slotDataPointsInSeconds()
{
    checkOnly(m_inSeconds, {m_inVolumes, m_inMsecs});
    update();
}

void AveragingSetupDlg::slotDataPointsInMsecs()
{
    checkOnly(m_inMsecs, {m_inVolumes, m_inSeconds});
    update();
}

void AveragingSetupDlg::slotEnablePSC()
{
    const bool on = m_psc->isChecked();
    // Only the enabled state changes; the chosen baseline and range are kept and apply again when
    // the option is switched back on.
    for (QWidget* w : std::initializer_list<QWidget*>{m_epoch, m_conditionPerFile, m_fileBased, m_pscFrom, m_pscTo})
        w->setEnabled(on);
}

void AveragingSetupDlg::slotPSCBaselineEpochBased()
{
    // No repaint is requested, since the baseline choice is not among the values passed to the
    // preview.
    checkOnly(m_epoch, {m_conditionPerFile, m_fileBased});
}

void AveragingSetupDlg::slotPSCBaselineConditionPerFileBased()
{
    checkOnly(m_conditionPerFile, {m_epoch, m_fileBased});
}

void AveragingSetupDlg::slotPSCBaselineFileBased()
{
    checkOnly(m_fileBased, {m_epoch, m_conditionPerFile});
}

void AveragingSetupDlg::slotStandardDeviation()
{
    // The file options read only the standard error box, so checking this one takes effect by
    // unchecking the other.
    checkOnly(m_stdDev, {m_stdErr});
}

void AveragingSetupDlg::slotStandardErrors()
{
    checkOnly(m_stdErr, {m_stdDev});
}

void AveragingSetupDlg::slotPreIntervalChanged(int)
{
    // The interval is read from the spin box when the plot is drawn, so the new value passed to
    // the slot is not needed.
    update();
}

void AveragingSetupDlg::slotPostIntervalChanged(int)
{
    update();
}

void AveragingSetupDlg::slotClickedPlot()
{
    // A click asks for another set of betas, which gives the preview different response sizes
    // while the selection and intervals stay the same.
    createConditionBetas();
    update();
}

void AveragingSetupDlg::slotConditionListSelectionChanged()
{
    // Betas are renewed before the repaint so that their number fits the list, which may have
    // grown since they were last made.
    createConditionBetas();
    update();
}
