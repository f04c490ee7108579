/*
 * Connects the widgets of the navigation panel with the Neuronavigation record that belongs to the
 * bound view. User input goes through the slots into that record, after which the view is asked to
 * recompute or redraw; the view reports markers, tip and distances back through the show
 * functions. The panel can exist without a view, so the slots ask state() or glView first and ask
 * again after a file or colour dialog, during which the view may close. Fiducials are recorded
 * from the text of the tip fields, so a sample has to be shown before its point can be taken. The
 * check boxes serve both as input to the fiducial setters and as display, and are set again from
 * the record afterwards.
 */
#include "emeg/neuronavigation/neuronavigation_dlg.h"

#include "app/cerebrix_zn.h"
#include "emeg/dipole_tables.h"
#include "emeg/fiducials_dlg.h"
#include "emeg/neuronavigation/neuronavigation_state.h"
#include "emeg/neuronavigation/target_point.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/dialogs/condition_combo_delegate.h"
#include "surface/view/cxzn_opengl_view.h"
#include "foundation/color_chooser.h"

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>

#include <cmath>

namespace {

// Six significant digits: 123.45678 becomes "123.457". The tip fields are written with this and
// read back when a fiducial is recorded, so it also sets the precision of the recorded point.
QString g(float v)
{
    return QString::number(double(v), 'g', 6);
}

// Empty, half-typed, infinite or NaN text counts as 0, so callers get a finite number and need no
// error path.
float fieldValue(const QLineEdit* e)
{
    bool ok = false;
    const float v = e->text().toFloat(&ok);
    return ok && std::isfinite(v) ? v : 0.f;
}

QIcon swatch(const std::array<int, 3>& c)
{
    QPixmap p(22, 14);
    p.fill(QColor(c[0], c[1], c[2]));
    return QIcon(p);
}

const QString kRecordOn = QStringLiteral(":/neuronavigation/digitizer_stoprecord.png");
const QString kRecordOff = QStringLiteral(":/neuronavigation/digitizer_startrecord.png");

}  // namespace

NeuronavigationDlg::NeuronavigationDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // Set before the connections below, so that a value clamped by the new range does not reach a
    // slot. The wide range keeps showViewState from having its values cut when it fills the boxes.
    DistanceToDigitizerTipSpBx->setRange(0, 100000);
    BeamLengthSpBx->setRange(0, 100000);
    SimulBtn->setEnabled(false);
    SimulBtn->hide();
    initRecordingTable();
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
    connect(LoadDigitizerCoordsBtn, &QPushButton::clicked, this, &NeuronavigationDlg::loadDigitizedPoints);
    connect(RunRecordBtn, &QPushButton::clicked, this, &NeuronavigationDlg::runDigitizedPointsMovie);
    // The choice of signal matters when the panel fills itself. valueChanged, textChanged and
    // cellChanged also fire when code sets a value, so such writes need a QSignalBlocker unless
    // the slot is meant to run. clicked fires for the user but not for setChecked, so buttons and
    // check boxes can be updated freely.
    connect(SampleSpBx, &QSpinBox::valueChanged, this, &NeuronavigationDlg::changedSample);
    connect(LoadDigiSetupBtn, &QPushButton::clicked, this, &NeuronavigationDlg::slotLoadDigiSetup);
    connect(SaveDigiSetupBtn, &QPushButton::clicked, this, &NeuronavigationDlg::slotSaveDigiSetup);
    connect(DistanceToDigitizerTipSpBx, &QSpinBox::valueChanged, this, &NeuronavigationDlg::changedDistanceToDigitizerTip);
    connect(NrOfChannelsSpBx, &QSpinBox::valueChanged, this, &NeuronavigationDlg::changedNumberOfChannels);
    connect(SetNasionOption, &QCheckBox::clicked, this, &NeuronavigationDlg::setDigiNasion);
    connect(SetLeftPreauricularOption, &QCheckBox::clicked, this, &NeuronavigationDlg::setDigiLeftPreauricular);
    connect(SetRightPreauricularOption, &QCheckBox::clicked, this, &NeuronavigationDlg::setDigiRightPreauricular);
    connect(SetCoil1Option, &QCheckBox::clicked, this, &NeuronavigationDlg::setDigiCoil1);
    connect(SetCoil2Option, &QCheckBox::clicked, this, &NeuronavigationDlg::setDigiCoil2);
    connect(SetCoil3Option, &QCheckBox::clicked, this, &NeuronavigationDlg::setDigiCoil3);
    connect(SetCoil4Option, &QCheckBox::clicked, this, &NeuronavigationDlg::setDigiCoil4);
    connect(SetCoil5Option, &QCheckBox::clicked, this, &NeuronavigationDlg::setDigiCoil5);
    connect(FitDigitizedFiducialsToMeshBtn, &QPushButton::clicked, this, &NeuronavigationDlg::fitDigitizedFiducialsToMesh);
    connect(FitCoilToDigitizedPointsBtn, &QPushButton::clicked, this, &NeuronavigationDlg::fitCoilToDigitizedPoints);
    connect(RecordBtn, &QPushButton::clicked, this, &NeuronavigationDlg::recordZebrisMarkers);
    connect(DigitizedSetupTableWdg, &QTableWidget::cellChanged, this, &NeuronavigationDlg::changedSetupTableElement);
    connect(SetMeshFiducialsBtn, &QPushButton::clicked, this, &NeuronavigationDlg::callSetMeshFiducialsDlg);
    connect(RenderStickFilledBtn, &QRadioButton::clicked, this, &NeuronavigationDlg::clickedRenderStickFilled);
    connect(RenderStickWireframeBtn, &QRadioButton::clicked, this, &NeuronavigationDlg::clickedRenderStickWireframe);
    connect(RenderStickTransparentBtn, &QRadioButton::clicked, this, &NeuronavigationDlg::clickedRenderStickTranparent);
    connect(DititizerColorBtn, &QToolButton::clicked, this, &NeuronavigationDlg::changedDigitizerColor);
    connect(RenderCoilFilledBtn, &QRadioButton::clicked, this, &NeuronavigationDlg::clickedRenderCoilFilled);
    connect(RenderCoilWireframeBtn, &QRadioButton::clicked, this, &NeuronavigationDlg::clickedRenderCoilWireframe);
    connect(RenderCoilTransparentBtn, &QRadioButton::clicked, this, &NeuronavigationDlg::clickedRenderCoilTransparent);
    // highlighted fires while the user moves through the open list, so the coil model switches as
    // a preview, before an entry is picked.
    connect(CoilSelectionBox, &QComboBox::highlighted, this, &NeuronavigationDlg::highlightedCoilType);
    connect(ScaleZebrisXCoordinatesValue, &QLineEdit::textChanged, this, &NeuronavigationDlg::changedZebrisXCoordinatesScale);
    connect(ScaleZebrisYCoordinatesValue, &QLineEdit::textChanged, this, &NeuronavigationDlg::changedZebrisYCoordinatesScale);
    connect(ScaleZebrisZCoordinatesValue, &QLineEdit::textChanged, this, &NeuronavigationDlg::changedZebrisZCoordinatesScale);
    connect(DigitizerTab, &QTabWidget::currentChanged, this, &NeuronavigationDlg::pageChanged);
    connect(ShowCoilImageOption, &QCheckBox::clicked, this, &NeuronavigationDlg::clickedShowCoilImage);
    connect(ShowCoilBeamOption, &QCheckBox::clicked, this, &NeuronavigationDlg::clickedShowCoilBeam);
    connect(ShowDigitizerPenOption, &QCheckBox::clicked, this, &NeuronavigationDlg::clickedShowPen);
    connect(ShowCoilModelOption, &QCheckBox::clicked, this, &NeuronavigationDlg::clickedShowCoilModel);
    connect(BeamLengthSpBx, &QSpinBox::valueChanged, this, &NeuronavigationDlg::changedBeamLength);
    connect(BeamColorBtn, &QToolButton::clicked, this, &NeuronavigationDlg::changedCoilBeamColor);
    connect(BeamBeginRadiusSpBx, &QSpinBox::valueChanged, this, &NeuronavigationDlg::changeCoilBeamBeginRadius);
    connect(BeamEndRadiusSpBx, &QSpinBox::valueChanged, this, &NeuronavigationDlg::changeCoilBeamEndRadius);
    connect(LoadCoilImagePointsBtn, &QPushButton::clicked, this, &NeuronavigationDlg::loadCoilImagePoints);
    connect(TargetPointSpBx, &QSpinBox::valueChanged, this, &NeuronavigationDlg::selectTargetPoint);
    connect(RerunDigitizationBtn, &QPushButton::clicked, this, &NeuronavigationDlg::slotRedoHeadAndCoilDigitization);
    connect(LoadTargetPointsBtn, &QPushButton::clicked, this, &NeuronavigationDlg::loadTargetPoints);
    connect(SaveTargetPointsBtn, &QPushButton::clicked, this, &NeuronavigationDlg::saveTargetPoints);
    connect(SimulBtn, &QPushButton::pressed, this, &NeuronavigationDlg::pressedSimulTest);
    connect(SimulBtn, &QPushButton::released, this, &NeuronavigationDlg::releasedSimulTest);
    connect(PenButtonCancelIntervalSpBx, &QSpinBox::valueChanged, this, &NeuronavigationDlg::changePenButtonCancelDuration);
    connect(PenButtonChannelSpBx, &QSpinBox::valueChanged, this, &NeuronavigationDlg::changePenButtonChannel);
}

NeuronavigationDlg::~NeuronavigationDlg() = default;

// Makes `view` the one the panel works on; null leaves it unbound. The contents of the widgets are
// not touched here, showViewState does that.
void NeuronavigationDlg::bindView(CXZNOpenGLView* view)
{
    // The watch on the previous view has to go first, otherwise its closing would unbind the panel
    // from the new view.
    disconnect(m_viewWatch);
    glView = view;
    // -1: the view closes or empties its scene; either way nothing is left to navigate on.
    if (view)
        m_viewWatch = connect(view, &CXZNOpenGLView::meshGoingAway, this, [this](int meshIndex) {
            if (meshIndex < 0)
                viewGoingAway();
        });
}

// Returns the panel to its unbound state. Once glView is null, state() gives null and the slots
// leave early, so nothing reaches the departing view.
void NeuronavigationDlg::viewGoingAway()
{
    disconnect(m_viewWatch);
    glView = nullptr;
    // The view's digitizer source went with it.
    if (ZebrisIsRecording) {
        ZebrisIsRecording = false;
        updateRecordImageState();
    }
    hide();
}

// Fills the panel from the bound view's record, for example after another view was bound. It must
// not change that record, hence the blocked signals around the boxes and scale fields.
void NeuronavigationDlg::showViewState()
{
    Neuronavigation* n = state();
    if (!n)
        return;
    const auto rounded = [](float v) { return int(std::lround(double(v))); };
    {
        // Without the blockers the slots would write the displayed values back: a tip distance of
        // 103.6 is shown as 104 and would then be stored as 104. A changed sample box would also
        // make the view recompute its positions.
        const QSignalBlocker a(DistanceToDigitizerTipSpBx), b(PenButtonChannelSpBx), c(PenButtonCancelIntervalSpBx),
            d(BeamBeginRadiusSpBx), e(BeamEndRadiusSpBx), f(BeamLengthSpBx), s(SampleSpBx);
        DistanceToDigitizerTipSpBx->setValue(rounded(n->pen.distanceToDigitizerTip));
        // Channels and samples count from 0 in the record and from 1 on the panel.
        PenButtonChannelSpBx->setValue(n->penButtonChannel + 1);
        PenButtonCancelIntervalSpBx->setValue(n->penButton.penButtonCancelDuration);
        BeamBeginRadiusSpBx->setValue(rounded(n->coilBeamBeginRadius));
        BeamEndRadiusSpBx->setValue(rounded(n->coilBeamEndRadius));
        BeamLengthSpBx->setValue(rounded(n->coilBeamLength));
        // The range has to come before the value, because setValue clamps to the range in force:
        // sample 250 would turn into 99 under a range left at 1 to 99.
        SampleSpBx->setRange(1, n->movie.loaded() ? n->movie.samples : 99);
        SampleSpBx->setValue(n->currentDigitizedSample + 1);
    }
    CurrentDigitizedSample->setText(n->movie.loaded() ? QString::number(n->currentDigitizedSample + 1) : QString());
    QLineEdit* const fields[] = {ScaleZebrisXCoordinatesValue, ScaleZebrisYCoordinatesValue,
                                 ScaleZebrisZCoordinatesValue};
    const float factors[] = {n->scale.x, n->scale.y, n->scale.z};
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker block(fields[i]);
        // The factor is shown as a deviation in percent, the inverse of changedScale: 1.05 shows 5
        // and 0.9 shows -10. Six digits also round away the float error of such factors.
        fields[i]->setText(QString::number((double(factors[i]) - 1.0) * 100.0, 'g', 6));
    }
    // Render modes, for pen and coil alike: 1 filled, 2 wireframe, 3 transparent.
    RenderStickFilledBtn->setChecked(n->digitizerRenderMode == 1);
    RenderStickWireframeBtn->setChecked(n->digitizerRenderMode == 2);
    RenderStickTransparentBtn->setChecked(n->digitizerRenderMode == 3);
    RenderCoilFilledBtn->setChecked(n->coilRenderMode == 1);
    RenderCoilWireframeBtn->setChecked(n->coilRenderMode == 2);
    RenderCoilTransparentBtn->setChecked(n->coilRenderMode == 3);
    checkShowOptions(n->showDigitizerPen > 1, n->showCoilModel, n->showCoilImage, n->showCoilBeam);
    DititizerColorBtn->setIcon(swatch(n->digitizerColor));
    BeamColorBtn->setIcon(swatch(n->coilBeamColor));
    // Removes the marker coordinates left from the previous view. takeItem hands the item over to
    // the caller, so it is deleted here; an empty cell gives null, which delete accepts.
    for (int c = 0; c < DigitizedPointTableWdg->rowCount(); ++c)
        for (int a = 0; a < 3; ++a)
            delete DigitizedPointTableWdg->takeItem(c, a);
    initSetupTable();
    updateDigitizedFiducials();
    // Called directly because the target box keeps its number and so emits nothing, although the
    // targets behind that number may be different ones.
    selectTargetPoint(TargetPointSpBx->value());
    updateRecordImageState();
}

// The record lives inside the view, so the pointer is good just as long as the view is. Fetch it
// again after anything that runs events, such as a dialog.
Neuronavigation* NeuronavigationDlg::state() const
{
    return glView ? &glView->neuronavigation() : nullptr;
}

// ---- What the view writes ----

void NeuronavigationDlg::showMarkerRow(int channel, const C3dVector& raw)
{
    // Channels beyond the table's rows are dropped without a message.
    if (channel < 0 || channel >= DigitizedPointTableWdg->rowCount())
        return;
    const float v[3] = {raw.x, raw.y, raw.z};
    // setItem takes ownership of the new item and deletes the one it replaces.
    for (int c = 0; c < 3; ++c)
        DigitizedPointTableWdg->setItem(channel, c, new QTableWidgetItem(g(v[c])));
}

// Writes the label and leaves SampleSpBx alone, so a running movie can report its position without
// triggering changedSample.
void NeuronavigationDlg::showCurrentSample(int oneBased)
{
    CurrentDigitizedSample->setText(QString::number(oneBased));
}

// More than display: setDigiHeadFiducial and setDigiCoilFiducial read the point to record from
// these three fields.
void NeuronavigationDlg::showTip(const C3dVector& tip)
{
    DigitizerPointXEd->setText(g(tip.x));
    DigitizerPointYEd->setText(g(tip.y));
    DigitizerPointZEd->setText(g(tip.z));
}

void NeuronavigationDlg::checkShowOptions(bool pen, bool model, bool image, bool beam)
{
    ShowDigitizerPenOption->setChecked(pen);
    ShowCoilModelOption->setChecked(model);
    ShowCoilImageOption->setChecked(image);
    ShowCoilBeamOption->setChecked(beam);
}

void NeuronavigationDlg::showDistances(int coil, int beam)
{
    DistanceFromCoilCenterEd->setText(QString::number(coil));
    DistanceFromBeamEd->setText(QString::number(beam));
}

// Takes the sample numbers in fiducial order: entries 0 to 2 are the head points, 3 to 7 the coil
// points, so s[7] lands in coilFiducialSamples[4]. slotRedoHeadAndCoilDigitization uses them
// later.
void NeuronavigationDlg::setFiducialSamples(const std::array<int, 8>& s)
{
    nasionSample = s[0];
    leftPreauricularSample = s[1];
    rightPreauricularSample = s[2];
    for (size_t i = 0; i < 5; ++i)
        coilFiducialSamples[i] = s[3 + i];
}

// Maps the shared fiducial index to its check box: 0 to 2 for the head, 3 to 7 for coil fiducials
// 1 to 5. Any other index gives null.
QCheckBox* NeuronavigationDlg::fiducialBox(int fiducial) const
{
    QCheckBox* const boxes[] = {SetNasionOption, SetLeftPreauricularOption, SetRightPreauricularOption,
                                SetCoil1Option,  SetCoil2Option,            SetCoil3Option,
                                SetCoil4Option,  SetCoil5Option};
    return fiducial >= 0 && fiducial < 8 ? boxes[fiducial] : nullptr;
}

// Carries out what the pen button asked for by going the same way as a click: it sets the check
// box, then runs the setter that belongs to it. Actions without a valid fiducial are ignored.
void NeuronavigationDlg::applyPenAction(const PenAction& action)
{
    QCheckBox* box = fiducialBox(action.fiducial);
    if (action.kind == PenAction::Kind::None || !box)
        return;
    const Neuronavigation* n = state();
    // Has to be read before the setter runs, since the setter clears the fiducial. A withdrawal of
    // a point that was not set then passes without a message.
    const bool removes = action.kind == PenAction::Kind::Withdraw && n && n->fiducialSet(action.fiducial);
    // The setter looks at the box to choose between recording and clearing, so the box is set
    // first. setChecked does not emit clicked, so the setter runs once, through the call below.
    box->setChecked(action.kind == PenAction::Kind::Record);
    using Setter = void (NeuronavigationDlg::*)();
    // Same order as fiducialBox. The index is in range because an invalid one gave a null box and
    // returned above.
    static const Setter setters[] = {&NeuronavigationDlg::setDigiNasion, &NeuronavigationDlg::setDigiLeftPreauricular,
                                     &NeuronavigationDlg::setDigiRightPreauricular, &NeuronavigationDlg::setDigiCoil1,
                                     &NeuronavigationDlg::setDigiCoil2, &NeuronavigationDlg::setDigiCoil3,
                                     &NeuronavigationDlg::setDigiCoil4, &NeuronavigationDlg::setDigiCoil5};
    (this->*setters[action.fiducial])();
    if (removes && (n = state())) {
        // A long press takes a digitized point away: say which one.
        static const char* const names[] = {"Nasion",          "Left Preauricular", "Right Preauricular",
                                            "Coil Fiducial 1", "Coil Fiducial 2",   "Coil Fiducial 3",
                                            "Coil Fiducial 4", "Coil Fiducial 5"};
        const QString text = QStringLiteral("Pen button held over %1 ms: %2 withdrawn")
                                 .arg(n->penButton.penButtonCancelDuration)
                                 .arg(QLatin1String(names[action.fiducial]));
        appendLogLine(QStringLiteral("// ") + text);
        setStatusBarString(text);
    }
    highlightCurrentFiducial();
}

void NeuronavigationDlg::showCoilPicture(const QImage& picture)
{
    // Keeps the picture without markers. updateImageLbl starts from this copy whenever it draws,
    // so old markers do not pile up.
    coilImagePixmap = QPixmap::fromImage(picture);
    HeadOrCoilImageLbl->setScaledContents(false);
    HeadOrCoilImageLbl->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    HeadOrCoilImageLbl->setPixmap(coilImagePixmap);
}

int NeuronavigationDlg::selectedTarget() const
{
    return TargetPointSpBx->value();
}

// setValue emits nothing when the box already holds n, so the coordinate fields are also refreshed
// by a direct call. That matters when the target kept its number but got a new position.
void NeuronavigationDlg::selectTarget(int n)
{
    TargetPointSpBx->setValue(n);
    selectTargetPoint(n);
}

// ---- Set-up page ----

void NeuronavigationDlg::initSetupTable()
{
    Neuronavigation* n = state();
    if (!n || !n->hasSetup)
        return;
    // Signals are not blocked here, so a new count runs changedNumberOfChannels before the rows
    // below are counted and filled.
    NrOfChannelsSpBx->setValue(n->setup.count());
    if (n->setup.count() == 0)
        return;
    // Created once and kept for later calls. The table does not take ownership of a delegate, so
    // m_delegate has to hold it for as long as the table uses it.
    if (!m_delegate) {
        m_delegate = std::make_unique<ConditionComboDelegate>();
        m_delegate->perColumnEditors = true;
        m_delegate->firstColumnNames = {kNoRole,      kHeadMarker1, kHeadMarker2,     kHeadMarker3,    kCoilMarker1,
                                        kCoilMarker2, kCoilMarker3, kDigitizerStick1, kDigitizerStick2};
        DigitizedSetupTableWdg->setItemDelegate(m_delegate.get());
    }
    {
        // setItem emits cellChanged. Unblocked, changedSetupTableElement would assign roles while
        // the table is half filled, and a role given to one row can be taken from another.
        const QSignalBlocker block(DigitizedSetupTableWdg);
        const int rows = std::min(n->setup.count(), DigitizedSetupTableWdg->rowCount());
        for (int c = 0; c < rows; ++c) {
            const DigitizerChannel& ch = n->setup.channels[size_t(c)];
            const QString texts[5] = {ch.name, QString::number(ch.red), QString::number(ch.green),
                                      QString::number(ch.blue), g(ch.size)};
            // Column order is role, red, green, blue, size; changedSetupTableElement relies on the
            // same numbers.
            for (int col = 0; col < 5; ++col)
                DigitizedSetupTableWdg->setItem(c, col, new QTableWidgetItem(texts[col]));
        }
    }
    for (int col = 1; col <= 4; ++col)
        DigitizedSetupTableWdg->setColumnWidth(col, 60);
    DigitizedSetupTableWdg->resizeRowsToContents();
    DigitizedSetupTableWdg->setMinimumSize(210, 210);
}

// Takes one edited cell over into the channel set-up. Colour and size also go to the dipole record
// with the same index as the row, if there is one, so that the drawn marker follows the edit.
void NeuronavigationDlg::changedSetupTableElement(int row, int column)
{
    Neuronavigation* n = state();
    if (!n || !n->hasSetup || row < 0 || row >= n->setup.count())
        return;
    const QTableWidgetItem* item = DigitizedSetupTableWdg->item(row, column);
    const QString text = item ? item->text() : QString();
    std::vector<DipoleRecord>& dipoles = glView->dipoleTables().dipoles;
    DigitizerChannel& ch = n->setup.channels[size_t(row)];
    if (column == 0) {
        // Stays -1 unless assignRole took the role away from another channel. That channel's cell
        // is then set to kNoRole, so the table does not show one role twice.
        int taken = -1;
        n->setup.assignRole(row, QString::fromLatin1(text.toLatin1()), &taken);
        if (taken >= 0 && taken < DigitizedSetupTableWdg->rowCount()) {
            // The set-up has already changed; this write just brings the table in line and must
            // not come back in as another edit.
            const QSignalBlocker block(DigitizedSetupTableWdg);
            DigitizedSetupTableWdg->setItem(taken, 0, new QTableWidgetItem(kNoRole));
        }
        return;
    }
    const bool hasRecord = int(dipoles.size()) > row;
    if (column <= 3) {
        bool ok = false;
        const int v = text.toInt(&ok);
        int& field = column == 1 ? ch.red : column == 2 ? ch.green : ch.blue;
        // Text that is not a whole number gives 0 for the colour part, and the size below is
        // treated likewise.
        field = ok ? v : 0;
        if (hasRecord)
            (column == 1 ? dipoles[size_t(row)].red : column == 2 ? dipoles[size_t(row)].green
                                                                  : dipoles[size_t(row)].blue) = field;
    } else {
        bool ok = false;
        const float v = text.toFloat(&ok);
        ch.size = ok && std::isfinite(v) ? v : 0.f;
        if (hasRecord)
            dipoles[size_t(row)].size = ch.size;
    }
    // A row without a dipole record changed nothing that is drawn from those records, so no redraw
    // is asked for.
    if (hasRecord)
        glView->refreshWindow();
}

void NeuronavigationDlg::slotLoadDigiSetup()
{
    if (!glView)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Open DCP File"), getCurrentDir(),
                                            QStringLiteral("Digitizer channel setup files (*.dcp)"));
    // The file dialog runs events, so the view may have closed while it was open. The check on
    // glView is therefore repeated; the other file slots do the same after their dialogs.
    if (name.isEmpty() || !glView)
        return;
    // The role map is built from the channels just loaded, and the table is then filled from the
    // same set-up.
    glView->loadDigitizerChannelSetup(name);
    glView->buildRoleToChannelMap();
    initSetupTable();
    // With no movie loaded the count is 0; the maximum of 1 keeps the range valid at 1 to 1.
    SampleSpBx->setRange(1, std::max(1, glView->neuronavigation().movie.samples));
    glView->refreshWindow();
}

void NeuronavigationDlg::slotSaveDigiSetup()
{
    if (!glView)
        return;
    const QString name = chooseSaveFileName(this, QStringLiteral("Save DCP File"), getCurrentDir(),
                                            QStringLiteral("Digitizer channel setup files (*.dcp)"));
    // Cancelling gives an empty name: nothing is saved, but the window is still redrawn.
    if (!glView)
        return;
    if (!name.isEmpty())
        glView->saveDigitizerChannelSetup(saveNameWithExtension(name, QStringLiteral("dcp")));
    glView->refreshWindow();
}

void NeuronavigationDlg::changedDistanceToDigitizerTip()
{
    if (Neuronavigation* n = state())
        n->pen.distanceToDigitizerTip = float(DistanceToDigitizerTipSpBx->value());
}

// Turns a percentage into a factor: 5 gives 1.05, -10 gives 0.9. It runs on every change of the
// text, so an empty field or a lone minus sign reads as 0 and gives the neutral factor 1. The axis
// must be 0, 1 or 2.
void NeuronavigationDlg::changedScale(int axis)
{
    Neuronavigation* n = state();
    if (!n)
        return;
    QLineEdit* const fields[] = {ScaleZebrisXCoordinatesValue, ScaleZebrisYCoordinatesValue,
                                 ScaleZebrisZCoordinatesValue};
    const float factor = fieldValue(fields[axis]) / 100.f + 1.f;
    (axis == 0 ? n->scale.x : axis == 1 ? n->scale.y : n->scale.z) = factor;
}

// ---- Recording page ----

void NeuronavigationDlg::initRecordingTable()
{
    // showMarkerRow uses this row count as its limit for channel numbers.
    DigitizedPointTableWdg->setRowCount(8);
    DigitizedPointTableWdg->setColumnCount(3);
    DigitizedPointTableWdg->setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    QStringList rows;
    for (int i = 1; i <= 7; ++i)
        rows << QStringLiteral("Channel %1").arg(i);
    rows << QStringLiteral("Chanel 8");
    DigitizedPointTableWdg->setVerticalHeaderLabels(rows);
    DigitizedPointTableWdg->resizeRowsToContents();
    DigitizedPointTableWdg->setMinimumHeight(200);
}

// Brings the scene to sample n, counted from 1; the view's functions count from 0. Marker points
// come first, then the pen tip and coil, and the target distances last, so that they are taken
// with the coil at its new place.
void NeuronavigationDlg::changedSample(int n)
{
    if (!glView)
        return;
    const int i = n - 1;
    glView->updateDigitizedPoint(i);
    glView->computePositionOfDigitizerTip(i);
    glView->computePositionOfCoil(i);
    glView->updateTargetPointDistanceInfo();
    glView->refreshWindow();
}

void NeuronavigationDlg::loadDigitizedPoints()
{
    if (!glView)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Open DMP File"), getCurrentDir(),
                                            QStringLiteral("Digitized marker points movie files (*.dmp)"));
    if (name.isEmpty() || !glView)
        return;
    glView->loadDigitizedMarkerPointsMovie(name);
    SampleSpBx->setRange(1, std::max(1, glView->neuronavigation().movie.samples));
    // If the box already stood at 1 this emits nothing, so the first sample is also computed
    // explicitly below.
    SampleSpBx->setValue(1);
    glView->updateDigitizedPoint(0);
    glView->computePositionOfDigitizerTip(0);
    glView->computePositionOfCoil(0);
    glView->refreshWindow();
}

void NeuronavigationDlg::runDigitizedPointsMovie()
{
    if (glView)
        glView->runDigitizedPointsMovie();
}

void NeuronavigationDlg::recordZebrisMarkers()
{
    if (!glView)
        return;
    // Flag and icon change before the view is called. Should the view go away during the start,
    // viewGoingAway finds the flag set and resets both.
    ZebrisIsRecording = !ZebrisIsRecording;
    updateRecordImageState();
    if (ZebrisIsRecording)
        glView->runZebrisDigitizerForNeuronavigation();
    else
        glView->stopDigitizerSource();
}

void NeuronavigationDlg::updateRecordImageState()
{
    RecordBtn->setIcon(QIcon(ZebrisIsRecording ? kRecordOn : kRecordOff));
    RecordBtn->setIconSize(QSize(79, 28));
}

// ---- Fiducials ----

void NeuronavigationDlg::setDigiHeadFiducial(int fiducial, QCheckBox* box, const char* logText)
{
    Neuronavigation* n = state();
    if (!n)
        return;
    if (box->isChecked()) {
        appendLogLine(QLatin1String(logText) + QString::number(n->currentDigitizedSample + 1));
        const C3dVector tip(fieldValue(DigitizerPointXEd), fieldValue(DigitizerPointYEd), fieldValue(DigitizerPointZEd));
        n->recordFiducial(fiducial, tip, glView->dipoleTables().dipoles);
    } else {
        n->clearFiducial(fiducial);
    }
    // Sets the boxes and coordinate fields again from the record, so the panel shows what was
    // really stored rather than what was clicked.
    updateDigitizedFiducials();
    glView->refreshWindow();
}

void NeuronavigationDlg::setDigiNasion()
{
    setDigiHeadFiducial(0, SetNasionOption, "// Nasion at: ");
}

void NeuronavigationDlg::setDigiLeftPreauricular()
{
    setDigiHeadFiducial(1, SetLeftPreauricularOption, "// Left Preauric at: ");
}

void NeuronavigationDlg::setDigiRightPreauricular()
{
    setDigiHeadFiducial(2, SetRightPreauricularOption, "// Right Preauric at: ");
}

// Coil counterpart of setDigiHeadFiducial. i runs from 0 to 4 and is shifted by 3 into the shared
// fiducial index: coil fiducial 5 has i = 4 and index 7. The box is used without a null check, so
// i must be in range.
void NeuronavigationDlg::setDigiCoil(int i)
{
    Neuronavigation* n = state();
    if (!n)
        return;
    if (fiducialBox(3 + i)->isChecked())
        setDigiCoilFiducial(i);
    else
        n->clearFiducial(3 + i);
    updateDigitizedFiducials();
    glView->refreshWindow();
}

// Just logs and stores the point; refreshing the fields and the window is left to setDigiCoil.
void NeuronavigationDlg::setDigiCoilFiducial(int i)
{
    Neuronavigation* n = state();
    if (!n || i < 0 || i >= 5)
        return;
    appendLogLine(QStringLiteral("// Coil fiducial %1 at: %2").arg(i + 1).arg(n->currentDigitizedSample + 1));
    const C3dVector tip(fieldValue(DigitizerPointXEd), fieldValue(DigitizerPointYEd), fieldValue(DigitizerPointZEd));
    n->recordFiducial(3 + i, tip, glView->dipoleTables().dipoles);
}

// Colours the boxes: pink for the current fiducial, green for a recorded one, grey for one still
// open. The current one stays pink even when it is already recorded. Green depends on the check
// marks, so these have to be up to date first, as updateDigitizedFiducials ensures.
void NeuronavigationDlg::highlightCurrentFiducial()
{
    Neuronavigation* n = state();
    if (!n)
        return;
    for (int f = 0; f < 8; ++f) {
        QCheckBox* box = fiducialBox(f);
        box->setStyleSheet(f == n->currentFiducialIndex ? QStringLiteral("background-color: rgb(255, 50, 150)")
                           : box->isChecked()           ? QStringLiteral("background-color: rgb(50, 255, 50)")
                                                        : QStringLiteral("background-color: rgb(150, 150, 150)"));
    }
}

// Copies the eight fiducials from the record to the panel. The rows of the field table follow the
// shared fiducial index; a fiducial that is not set gets empty fields instead of zeros, which
// could be taken for a position.
void NeuronavigationDlg::updateDigitizedFiducials()
{
    Neuronavigation* n = state();
    if (!n)
        return;
    QLineEdit* const edits[8][3] = {{NasionXEd, NasionYEd, NasionZEd},
                                    {LeftPreauricularXEd, LeftPreauricularYEd, LeftPreauricularZEd},
                                    {RightPreauricularXEd, RightPreauricularYEd, RightPreauricularZEd},
                                    {Coil1XEd, Coil1YEd, Coil1ZEd},
                                    {Coil2XEd, Coil2YEd, Coil2ZEd},
                                    {Coil3XEd, Coil3YEd, Coil3ZEd},
                                    {Coil4XEd, Coil4YEd, Coil4ZEd},
                                    {Coil5XEd, Coil5YEd, Coil5ZEd}};
    for (int f = 0; f < 8; ++f) {
        const bool set = n->fiducialSet(f);
        const C3dVector p = n->fiducialPoint(f);
        const float v[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a)
            edits[f][a]->setText(set ? g(v[a]) : QString());
        fiducialBox(f)->setChecked(set);
        if (f >= 3)
            updateImageLbl();
    }
    highlightCurrentFiducial();
}

// Redraws the coil picture with a numbered dot at the model fiducials, green where digitized and
// blue where not. Does nothing until showCoilPicture has supplied a picture.
void NeuronavigationDlg::updateImageLbl()
{
    Neuronavigation* n = state();
    if (!n || HeadOrCoilImageLbl->pixmap().isNull())
        return;
    // A new QImage of this format holds undefined pixels. The clean picture drawn next has the
    // same size and covers them all.
    QImage image(HeadOrCoilImageLbl->pixmap().size(), QImage::Format_RGB32);
    QPainter p(&image);
    p.drawPixmap(0, 0, coilImagePixmap);
    QFont font(QApplication::font().family(), 11, QFont::Bold);
    p.setFont(font);
    const int h = QFontMetrics(font).height();
    const CoilModel& coil = n->coil;
    // The count comes from the coil model, so it is capped at the size of the arrays indexed here.
    for (int j = 0; j < std::min(coil.nrOfCoilFiducials, kMaxCoilFiducials); ++j) {
        const auto px = coil.modelToPixel(coil.modelFiducials[size_t(j)]);
        p.setPen(QColor(255, 255, 255));
        p.setBrush(n->coilFiducialDigitized[size_t(j)] ? QColor(30, 200, 50) : QColor(50, 80, 240));
        // The dot is 10 pixels wide and centred on the fiducial: for pixel (100, 80) its box
        // starts at (95, 75). The number goes below it, one line height down.
        p.drawEllipse(px[0] - 5, px[1] - 5, 10, 10);
        p.setPen(QColor(255, 255, 0));
        p.drawText(px[0] - 5, px[1] + h, QString::number(j + 1));
    }
    // Painting has to be finished before the image is converted.
    p.end();
    HeadOrCoilImageLbl->setPixmap(QPixmap::fromImage(image));
}

void NeuronavigationDlg::fitDigitizedFiducialsToMesh()
{
    if (!glView)
        return;
    glView->fitDigitizedFiducialsToMesh();
    glView->refreshWindow();
}

void NeuronavigationDlg::fitCoilToDigitizedPoints()
{
    if (!glView)
        return;
    glView->fitCoilToDigitizedPoints();
    glView->refreshWindow();
}

// Records a fiducial as if the user had gone to the sample and ticked the box. changedSample is
// called directly, so it also works when the sample box already holds that number. It has to come
// first, because the setters take the point from the tip fields.
void NeuronavigationDlg::recordFromSample(int sample, int fiducial)
{
    changedSample(sample);
    fiducialBox(fiducial)->setChecked(true);
    if (fiducial < 3)
        setDigiHeadFiducial(fiducial, fiducialBox(fiducial),
                            fiducial == 0   ? "// Nasion at: "
                            : fiducial == 1 ? "// Left Preauric at: "
                                            : "// Right Preauric at: ");
    else
        setDigiCoil(fiducial - 3);
}

// Repeats the whole digitization from the sample numbers stored with the movie. The head points
// are recorded and fitted to the mesh first, then the coil points are recorded and the coil is
// fitted to them.
void NeuronavigationDlg::slotRedoHeadAndCoilDigitization()
{
    Neuronavigation* n = state();
    if (!n)
        return;
    if (n->movie.version != 2 || !n->movie.loaded()) {
        showInfoMessageBox(QStringLiteral("INFO - \"Digitize DMP\" needs a marker movie of version 2, which gives "
                                          "the samples of the fiducials."),
                           this);
        return;
    }
    // Events run between the steps: the panel or the view may go meanwhile.
    const QPointer<NeuronavigationDlg> self(this);
    const QPointer<CXZNOpenGLView> view(glView);
    // The test on self comes first, so that glView, a member, is not read once the panel is
    // deleted. A panel that was bound to another view meanwhile also counts as gone.
    const auto gone = [&] { return !self || !view || glView != view; };
    const int heads[3] = {nasionSample, leftPreauricularSample, rightPreauricularSample};
    for (int f = 0; f < 3; ++f) {
        recordFromSample(heads[f], f);
        // Lets the panel and the view show this step before the next one starts.
        processPendingEvents();
        if (gone())
            return;
    }
    // Sample of the fifth coil fiducial, the last one in the list. Both fits are made with the
    // sample box at this number.
    const int last = coilFiducialSamples[4];
    SampleSpBx->setValue(last);
    CurrentDigitizedSample->setText(QString::number(last));
    // Uses the three head fiducials recorded above, so it cannot move in front of that loop.
    fitDigitizedFiducialsToMesh();
    for (int i = 0; i < 5; ++i) {
        // Tested at the top so that it covers the head fit as well as the events of the previous
        // round. The events of the final round are covered by the test after the loop.
        if (gone())
            return;
        recordFromSample(coilFiducialSamples[size_t(i)], 3 + i);
        processPendingEvents();
    }
    if (gone())
        return;
    // The loop ended on this same sample, so the scene already stands there; this brings the box
    // and the label in line with it.
    SampleSpBx->setValue(last);
    CurrentDigitizedSample->setText(QString::number(last));
    fitCoilToDigitizedPoints();
}

void NeuronavigationDlg::pageChanged(int page)
{
    // The delays let the page be laid out before the picture and the colours are drawn. With
    // `this` as context, the timers do nothing if the panel is destroyed before they fire.
    if (DigitizerTab->widget(page) == FiducialsTab) {
        QTimer::singleShot(80, this, &NeuronavigationDlg::updateImageLbl);
        QTimer::singleShot(120, this, &NeuronavigationDlg::highlightCurrentFiducial);
    }
    // A tab widget's size hint covers its largest page. Ignoring the pages that are not shown
    // makes the hint follow the current one, so the window can shrink for a small page.
    for (int i = 0; i < DigitizerTab->count(); ++i)
        DigitizerTab->widget(i)->setSizePolicy(i == page ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                               i == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // Pending events may delete the panel, so no member may be touched before this pointer is
    // tested.
    const QPointer<NeuronavigationDlg> self(this);
    processPendingEvents();
    if (!self)
        return;
    if (layout())
        layout()->activate();
    // Fixing the size forces the window to the new hint. Raising the maximum again lets the user
    // enlarge it, while the hint remains as the minimum.
    setFixedSize(sizeHint());
    setMaximumSize(32000, 32000);
}

// ---- Pen and coil display ----

void NeuronavigationDlg::setStickMode(int mode)
{
    RenderStickFilledBtn->setChecked(mode == 1);
    RenderStickWireframeBtn->setChecked(mode == 2);
    RenderStickTransparentBtn->setChecked(mode == 3);
    if (Neuronavigation* n = state()) {
        n->digitizerRenderMode = mode;
        glView->refreshWindow();
    }
}

void NeuronavigationDlg::setCoilMode(int mode)
{
    RenderCoilFilledBtn->setChecked(mode == 1);
    RenderCoilWireframeBtn->setChecked(mode == 2);
    RenderCoilTransparentBtn->setChecked(mode == 3);
    if (Neuronavigation* n = state()) {
        n->coilRenderMode = mode;
        glView->refreshWindow();
    }
}

void NeuronavigationDlg::clickedShowPen()
{
    if (Neuronavigation* n = state()) {
        // Not a plain flag: 2 means shown and 0 hidden. showViewState ticks the box just for
        // values above 1.
        n->showDigitizerPen = ShowDigitizerPenOption->isChecked() ? 2 : 0;
        glView->refreshWindow();
    }
}

void NeuronavigationDlg::clickedShowCoilImage()
{
    if (Neuronavigation* n = state()) {
        n->showCoilImage = ShowCoilImageOption->isChecked();
        glView->refreshWindow();
    }
}

void NeuronavigationDlg::clickedShowCoilModel()
{
    if (Neuronavigation* n = state()) {
        n->showCoilModel = ShowCoilModelOption->isChecked();
        glView->refreshWindow();
    }
}

void NeuronavigationDlg::clickedShowCoilBeam()
{
    if (Neuronavigation* n = state()) {
        n->showCoilBeam = ShowCoilBeamOption->isChecked();
        glView->refreshWindow();
    }
}

void NeuronavigationDlg::changedBeamLength(int value)
{
    if (Neuronavigation* n = state()) {
        n->coilBeamLength = float(value);
        glView->refreshWindow();
    }
}

void NeuronavigationDlg::changeCoilBeamBeginRadius()
{
    if (Neuronavigation* n = state()) {
        // Keeps the stored radius at 1 or more: a box value of 0 is stored as 1. The end radius is
        // handled the same way.
        n->coilBeamBeginRadius = float(std::max(1, BeamBeginRadiusSpBx->value()));
        glView->refreshWindow();
    }
}

void NeuronavigationDlg::changeCoilBeamEndRadius()
{
    if (Neuronavigation* n = state()) {
        n->coilBeamEndRadius = float(std::max(1, BeamEndRadiusSpBx->value()));
        glView->refreshWindow();
    }
}

void NeuronavigationDlg::changedDigitizerColor()
{
    Neuronavigation* n = state();
    if (!n)
        return;
    // This reference points into the view's record. It is read before the colour dialog opens and
    // must not be used afterwards, when the view may be gone.
    const auto& c = n->digitizerColor;
    const QColor chosen = chooseColor(this, QColor(c[0], c[1], c[2]));
    // Cancelling gives an invalid colour and leaves the old one. The record is fetched again
    // because the view may have closed while the dialog was open.
    if (!chosen.isValid() || !(n = state()))
        return;
    n->digitizerColor = {chosen.red(), chosen.green(), chosen.blue()};
    DititizerColorBtn->setIcon(swatch(n->digitizerColor));
}

void NeuronavigationDlg::changedCoilBeamColor()
{
    Neuronavigation* n = state();
    if (!n)
        return;
    const auto& c = n->coilBeamColor;
    const QColor chosen = chooseColor(this, QColor(c[0], c[1], c[2]));
    // Same two checks as in changedDigitizerColor: cancelled, or the view lost during the dialog.
    if (!chosen.isValid() || !(n = state()))
        return;
    n->coilBeamColor = {chosen.red(), chosen.green(), chosen.blue()};
    BeamColorBtn->setIcon(swatch(n->coilBeamColor));
    glView->refreshWindow();
}

void NeuronavigationDlg::highlightedCoilType(int i)
{
    if (!glView)
        return;
    glView->switchCoilType(i);
    glView->refreshWindow();
}

// The box counts channels from 1, the record from 0. A number outside 1 to 8 is pulled to the
// nearest valid channel and the box corrected: 12 gives index 7, which differs from 11, so the box
// is set to 8.
void NeuronavigationDlg::changePenButtonChannel(int v)
{
    Neuronavigation* n = state();
    if (!n)
        return;
    n->penButtonChannel = std::clamp(v - 1, 0, 7);
    if (n->penButtonChannel != v - 1) {
        // The stored value is already right, so the correction must not start this slot again.
        const QSignalBlocker block(PenButtonChannelSpBx);
        PenButtonChannelSpBx->setValue(n->penButtonChannel + 1);
    }
}

// Limits the hold time after which a press withdraws a fiducial to 100 to 10000 ms. An entry of 50
// is stored as 100, and the box is then corrected without a signal.
void NeuronavigationDlg::changePenButtonCancelDuration(int v)
{
    Neuronavigation* n = state();
    if (!n)
        return;
    n->penButton.penButtonCancelDuration = std::clamp(v, 100, 10000);
    if (n->penButton.penButtonCancelDuration != v) {
        const QSignalBlocker block(PenButtonCancelIntervalSpBx);
        PenButtonCancelIntervalSpBx->setValue(n->penButton.penButtonCancelDuration);
    }
}

// Plays a pen press through the view's own button check. The first call sees the button go from up
// to down, the second sees it as still held.
void NeuronavigationDlg::pressedSimulTest()
{
    Neuronavigation* n = state();
    if (!n)
        return;
    n->penButton.penButtonWasDown = false;
    n->penButton.penButtonDown = true;
    glView->checkStickButton();
    n->penButton.penButtonWasDown = true;
    glView->checkStickButton();
}

void NeuronavigationDlg::releasedSimulTest()
{
    Neuronavigation* n = state();
    if (!n)
        return;
    // A press held beyond the limit and not yet cancelled is checked once more while the button
    // still counts as down, so that the long press can take effect before the release is reported.
    if (n->penButton.heldFor() > n->penButton.penButtonCancelDuration && !n->penButton.penButtonCancelled)
        glView->checkStickButton();
    n->penButton.penButtonDown = false;
    glView->checkStickButton();
}

void NeuronavigationDlg::callSetMeshFiducialsDlg()
{
    if (!glView)
        return;
    glView->setFiducials();
    if (CerebrixZn* main = cxznMainWnd(); main && main->fiducialsDlg)
        main->fiducialsDlg->setWindowTitle(QStringLiteral("Head Mesh Fiducials"));
}

// ---- Targets and coil points ----

void NeuronavigationDlg::selectTargetPoint(int n)
{
    Neuronavigation* s = state();
    if (!s)
        return;
    QLineEdit* const fields[] = {TargetPointXCoordValue, TargetPointYCoordValue, TargetPointZCoordValue};
    if (n <= 0 || n > int(s->targetPoints.size()) || n > 1) {
        for (QLineEdit* f : fields)
            f->clear();
        return;
    }
    // Target numbers start at 1, so target 1 is element 0.
    const C3dVector& p = s->targetPoints[size_t(n - 1)].position;
    fields[0]->setText(g(p.x));
    fields[1]->setText(g(p.y));
    fields[2]->setText(g(p.z));
}

void NeuronavigationDlg::saveTargetPoints()
{
    if (!glView || !glView->scene().current())
        return;
    // The calls around the file dialog belong together; leavingModalDlg has to run before any
    // return, also when the user cancels.
    enteringModalDlg();
    const QString name = chooseSaveFileName(this, QStringLiteral("Save TGP File"), getCurrentDir(),
                                            QStringLiteral("Target point files (*.tgp)"));
    leavingModalDlg();
    // Both the view and its current mesh may have gone during the dialog. The mesh is needed
    // because its centre is passed to the writer along with the points.
    if (name.isEmpty() || !glView || !glView->scene().current())
        return;
    const SurfaceMesh& mesh = *glView->scene().current();
    QString why;
    if (!writeTgpFile(saveNameWithExtension(name, QStringLiteral("tgp")), glView->neuronavigation().targetPoints,
                      C3dVector(mesh.centerX, mesh.centerY, mesh.centerZ), why))
        showWarningMessageBox(why, this);
}

void NeuronavigationDlg::loadTargetPoints()
{
    if (!glView)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Open TGP File"), getCurrentDir(),
                                            QStringLiteral("Target point files (*.tgp)"));
    Neuronavigation* n = state();
    if (name.isEmpty() || !n)
        return;
    // Read into a local list first, so an unknown version or a failed read leaves the present
    // targets as they are.
    std::vector<DipoleRecord> read;
    QString why;
    const TgpRead r = readTgpFile(name, read, why);
    // An unknown version is reported as information, a failed read as a warning; both end the
    // load.
    if (r == TgpRead::UnknownVersion) {
        showInfoMessageBox(why, this);
        return;
    }
    if (r == TgpRead::Failed) {
        showWarningMessageBox(why, this);
        return;
    }
    n->targetPoints = std::move(read);
    if (!n->targetPoints.empty())
        TargetPointSpBx->setValue(1);
}

void NeuronavigationDlg::loadCoilImagePoints()
{
    if (!glView)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Open CIP File"), getCurrentDir(),
                                            QStringLiteral("Coil image fiducial points (*.cip)"));
    Neuronavigation* n = state();
    if (name.isEmpty() || !n)
        return;
    CipRecord cip;
    QString why;
    // A failed read returns before applyCip, so the coil model keeps its present points.
    if (!readCipFile(name, cip, why)) {
        showWarningMessageBox(why, this);
        return;
    }
    n->coil.applyCip(cip);
    // The model points may have moved, so the numbered dots are drawn again at their new pixels.
    updateImageLbl();
}

void NeuronavigationDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space)
        return;   // taken here; it shows nothing
    // QDialog's own handler is not called, so Escape does not close the panel and Return does not
    // press a default button from here.
    event->ignore();
}
