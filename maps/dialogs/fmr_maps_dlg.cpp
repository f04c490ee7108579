/*
 * Builds the FMR map dialog in code, fills it from the document and writes its fields back through
 * a free function. buildForm creates the widgets once; initDlg copies the document's state into
 * them and runs again after maps are loaded. The small slots keep paired controls consistent while
 * the user edits, and the shared FdrPanel supplies the FDR widgets and their rules. Edited fields
 * stay in the dialog until writeBackFMRMaps is called, whereas loading and saving act on the
 * document at once.
 */
#include "maps/dialogs/fmr_maps_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "maps/fdr_state.h"
#include "maps/dialogs/map_form_parts.h"
#include "maps/map_type.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

constexpr FdrPanelNames kFdrNames{"m_ThresholdWithFDR", "m_ThresholdWithStatisticValue", "FDRGrpBx", "m_cVEquals1",
                                  "m_cVCorrection", "qValueDSpBx", "m_NrOfVoxelsFDR"};

}  // namespace

// Turns two lag fields into an ordered range within 0 to nrOfLags - 1; where they contradict each
// other, the minimum wins. With 10 lags, fields 5 and 3 give 5 to 5, and fields 12 and 15 give 9
// to 9. With no lags both come out as -1.
void clampLagRange(int minField, int maxField, int nrOfLags, int& lo, int& hi)
{
    lo = std::max(minField, 0);
    hi = std::min(std::max(maxField, lo), nrOfLags - 1);
    lo = std::min(lo, hi);
}

FMRMapsDlg::FMRMapsDlg(QWidget* parent)
    : QDialog(parent)
{
    // Has to come first, since the connections below need existing widgets.
    buildForm();
    // The buttons are bound to clicked(), which reports user clicks and not setChecked(). initDlg
    // can therefore set them without running these slots.
    connect(m_ThresholdWithFDR, &QRadioButton::clicked, this, &FMRMapsDlg::clickedThresholdWithFDR);
    connect(m_ThresholdWithStatisticValue, &QRadioButton::clicked, this,
            &FMRMapsDlg::clickedThresholdWithStatisticValue);
    connect(m_cVEquals1, &QRadioButton::clicked, this, &FMRMapsDlg::clickedcVEquals1);
    connect(m_cVCorrection, &QRadioButton::clicked, this, &FMRMapsDlg::clickedcVCorrection);
    connect(m_LagValues, &QCheckBox::clicked, this, &FMRMapsDlg::clickedLagValues);
    connect(m_MaxCorrelationValues, &QCheckBox::clicked, this, &FMRMapsDlg::clickedCorrValues);
    // Unlike clicked(), valueChanged() also fires when code sets a value, which is why initDlg and
    // keepLagsInOrder block the spin boxes' signals.
    connect(MinLagSpBx, &QSpinBox::valueChanged, this, &FMRMapsDlg::on_MinLagChanged);
    connect(MaxLagSpBx, &QSpinBox::valueChanged, this, &FMRMapsDlg::on_MaxLagChanged);
    connect(LoadMapsBtn, &QPushButton::clicked, this, &FMRMapsDlg::slotLoadMaps);
    connect(SaveMapsBtn, &QPushButton::clicked, this, &FMRMapsDlg::slotSaveMaps);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void FMRMapsDlg::buildForm()
{
    setObjectName(QStringLiteral("FMRMapsDlg"));
    setWindowTitle(QStringLiteral(" Statistical Maps"));
    resize(467, 304);
    setSizeGripEnabled(true);
    setModal(true);
    auto group = [this](const char* name, const char* title) { return gridGroup(this, name, title); };
    const auto grid = &gridOf;
    const auto label = &groupLabel;

    ThresholdingGrpBx = group("ThresholdingGrpBx", "Thresholding");
    m_fdr.addModeChoice(ThresholdingGrpBx, kFdrNames);

    CrossCorrOverlayTypeGrpBx = group("CrossCorrOverlayTypeGrpBx", "CC overlay type");
    m_LagValues = named(new QCheckBox(QStringLiteral("Lag values"), CrossCorrOverlayTypeGrpBx), "m_LagValues");
    m_MaxCorrelationValues =
        named(new QCheckBox(QStringLiteral("Correlation values"), CrossCorrOverlayTypeGrpBx), "m_MaxCorrelationValues");
    grid(CrossCorrOverlayTypeGrpBx)->addWidget(m_LagValues, 0, 0);
    grid(CrossCorrOverlayTypeGrpBx)->addWidget(m_MaxCorrelationValues, 1, 0);

    CrossCorrLagRangeGrpBx = group("CrossCorrLagRangeGrpBx", "CC lag range");
    // The names and texts of these two labels are crossed: MinLagLbl reads "Max:" and stands
    // beside MaxLagSpBx, MaxLagLbl reads "Min:" beside MinLagSpBx. Go by the text and the grid row
    // when changing them.
    MinLagLbl = label(CrossCorrLagRangeGrpBx, "MinLagLbl", "Max:");
    MaxLagSpBx = named(new QSpinBox(CrossCorrLagRangeGrpBx), "MaxLagSpBx");
    MaxLagLbl = label(CrossCorrLagRangeGrpBx, "MaxLagLbl", "Min:");
    MinLagSpBx = named(new QSpinBox(CrossCorrLagRangeGrpBx), "MinLagSpBx");
    grid(CrossCorrLagRangeGrpBx)->addWidget(MinLagLbl, 0, 0);
    grid(CrossCorrLagRangeGrpBx)->addWidget(MaxLagSpBx, 0, 1);
    grid(CrossCorrLagRangeGrpBx)->addWidget(MaxLagLbl, 1, 0);
    grid(CrossCorrLagRangeGrpBx)->addWidget(MinLagSpBx, 1, 1);

    // q typed, above the c(V) choice, which stays as it is when the mode changes.
    m_fdr.buildGroup(this, {kFdrNames, QStringLiteral("False Discovery Rate"), false, true, false});
    // With this off, the c(V) radios are enabled or disabled by offerFdr alone, depending on
    // whether there are p values.
    m_fdr.cVFollowsMode = false;

    StatRangeGrpBx = group("StatRangeGrpBx", "Confidence range");
    MaxStatValLbl = label(StatRangeGrpBx, "MaxStatValLbl", "Max:");
    MaxStatValDSpBx = named(new QDoubleSpinBox(StatRangeGrpBx), "MaxStatValDSpBx");
    MinStatValLbl = label(StatRangeGrpBx, "MinStatValLbl", "Min:");
    MinStatValDSpBx = named(new QDoubleSpinBox(StatRangeGrpBx), "MinStatValDSpBx");
    // Hands the two threshold boxes to the panel, which locks them in FDR mode. They must exist by
    // now, as the panel keeps plain pointers.
    m_fdr.statisticFields = {MinStatValDSpBx, MaxStatValDSpBx};
    line1 = named(new QFrame(StatRangeGrpBx), "line1");
    line1->setFrameShape(QFrame::HLine);
    MapTypeLbl = label(StatRangeGrpBx, "MapTypeLbl", "Type:");
    m_MapType = named(new QLineEdit(StatRangeGrpBx), "m_MapType");
    m_MapType->setReadOnly(true);
    df1Lbl = label(StatRangeGrpBx, "df1Lbl", "DF:");
    m_df = named(new QLineEdit(StatRangeGrpBx), "m_df");
    m_df->setReadOnly(true);
    QGridLayout* sr = grid(StatRangeGrpBx);
    sr->addWidget(MaxStatValLbl, 0, 0);
    sr->addWidget(MaxStatValDSpBx, 0, 1);
    sr->addWidget(MinStatValLbl, 1, 0);
    sr->addWidget(MinStatValDSpBx, 1, 1);
    sr->addWidget(line1, 2, 0, 1, 2);
    sr->addWidget(MapTypeLbl, 3, 0);
    sr->addWidget(m_MapType, 3, 1);
    sr->addWidget(df1Lbl, 4, 0);
    sr->addWidget(m_df, 4, 1);

    ClusterSizeGrpBx = group("ClusterSizeGrpBx", "Cluster threshold");
    ClusterSizeLbl = label(ClusterSizeGrpBx, "ClusterSizeLbl", "Size:");
    ClusterSizeSpBx = named(new QSpinBox(ClusterSizeGrpBx), "ClusterSizeSpBx");
    // The whole range of stored cluster sizes, so none is cut on the way back.
    ClusterSizeSpBx->setRange(0, 100000);
    grid(ClusterSizeGrpBx)->addWidget(ClusterSizeLbl, 0, 0);
    grid(ClusterSizeGrpBx)->addWidget(ClusterSizeSpBx, 0, 1);
    OverlayValuesGrpBx = group("OverlayValuesGrpBx", "Overlay values");
    m_ShowPosValues = named(new QCheckBox(QStringLiteral("Show positive"), OverlayValuesGrpBx), "m_ShowPosValues");
    m_ShowNegValues = named(new QCheckBox(QStringLiteral("Show negative"), OverlayValuesGrpBx), "m_ShowNegValues");
    grid(OverlayValuesGrpBx)->addWidget(m_ShowPosValues, 0, 0);
    grid(OverlayValuesGrpBx)->addWidget(m_ShowNegValues, 1, 0);

    auto* top = new QVBoxLayout(this);
    auto* cells = new QGridLayout;
    cells->addWidget(ThresholdingGrpBx, 0, 0);
    cells->addWidget(CrossCorrOverlayTypeGrpBx, 0, 1);
    cells->addWidget(CrossCorrLagRangeGrpBx, 0, 2);
    cells->addWidget(FDRGrpBx, 1, 0);
    cells->addWidget(StatRangeGrpBx, 1, 1);
    // The cluster and overlay groups share one grid cell, to the right of the confidence range.
    auto* stacked = new QVBoxLayout;
    stacked->addWidget(ClusterSizeGrpBx);
    stacked->addWidget(OverlayValuesGrpBx);
    cells->addLayout(stacked, 1, 2);
    top->addLayout(cells);
    line11 = named(new QFrame(this), "line11");
    line11->setFrameShape(QFrame::HLine);
    top->addWidget(line11);
    auto* buttons = new QHBoxLayout;
    LoadMapsBtn = named(new QPushButton(QStringLiteral(" Load Maps..."), this), "LoadMapsBtn");
    SaveMapsBtn = named(new QPushButton(QStringLiteral(" Save Maps..."), this), "SaveMapsBtn");
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    OkBtn = named(new QPushButton(QStringLiteral("OK"), this), "OkBtn");
    // Push buttons in a QDialog are auto-default by default, and a focused one would take the
    // Enter key from OK.
    for (QPushButton* b : {LoadMapsBtn, SaveMapsBtn, CancelBtn})
        b->setAutoDefault(false);
    OkBtn->setDefault(true);
    buttons->addWidget(LoadMapsBtn);
    buttons->addWidget(SaveMapsBtn);
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(OkBtn);
    top->addLayout(buttons);
}

// Shows the document's current state and discards whatever was typed before. Without a document
// the form stays as it was built.
void FMRMapsDlg::initDlg()
{
    if (!doc)
        return;
    // Read through a const reference, so filling the form cannot alter the document.
    const CerebrixZnDoc& d = *doc;
    const int type = d.currentMapType;
    const bool lags = type == kMapTypeCrossCorrelation;
    StatRangeGrpBx->setTitle(lags                ? QStringLiteral("Max CrossCorr range")
                             : type == kMapTypeR ? QStringLiteral("Correlation range")
                                                 : QStringLiteral("Confidence range"));
    // The lag controls have a meaning for cross-correlation maps alone and are greyed out for the
    // other types.
    for (QWidget* w : std::initializer_list<QWidget*>{MinLagSpBx, MaxLagSpBx, m_LagValues, m_MaxCorrelationValues})
        w->setEnabled(lags);
    ClusterSizeSpBx->setValue(d.sliceMapClusterThreshold);
    m_ShowPosValues->setChecked(d.sliceMapShowPositive);
    m_ShowNegValues->setChecked(d.sliceMapShowNegative);
    // One stored flag drives both check boxes, so exactly one of them is checked.
    m_MaxCorrelationValues->setChecked(d.ccShowCorrelationValues);
    m_LagValues->setChecked(!d.ccShowCorrelationValues);
    if (lags) {
        // Without the blockers the order rule would act between the two setValue calls. Going from
        // 5..8 to 1..3, the maximum 3 would be pulled back to the old minimum 5, and the form
        // would end at 1..5.
        const QSignalBlocker b1(MinLagSpBx), b2(MaxLagSpBx);
        // Lags count from 0, so 10 lags give 0 to 9. The lower bound of 0 keeps the limits in
        // order when there are no lags, as std::clamp requires.
        const int top = std::max(0, d.currentNrOfLags - 1);
        MinLagSpBx->setRange(0, top);
        MaxLagSpBx->setRange(0, top);
        MaxLagSpBx->setValue(std::clamp(d.ccLagMax, 0, top));
        MinLagSpBx->setValue(std::clamp(d.ccLagMin, 0, top));
    }
    // FDR needs the list of p values. If the document has FDR switched on but the list is empty,
    // the dialog opens in statistic mode.
    const bool haveList = !d.fdrPValues.empty();
    // offerFdr goes before showMode, which then settles whether the q field and the count are
    // enabled for the mode shown.
    m_fdr.offerFdr(haveList);
    m_fdr.showMode(d.fdrEnabled && haveList);
    qValueDSpBx->setValue(d.fdrQ);
    m_fdr.setcVIsOne(d.fdrIndependent);
    m_NrOfVoxelsFDR->setText(QString::number(d.fdrPValues.size()));

    struct Row {
        int type;
        double maximum, step;
        const char* text;
    };
    // Upper limit, step and type text of the threshold boxes for each map type. The limit is 1 for
    // the two correlation types; a type without a row keeps the limits and texts the form already
    // has.
    static const Row rows[] = {{kMapTypeT, 10000.0, 0.1, " t"},
                               {kMapTypeR, 1.0, 0.05, " r"},
                               {kMapTypeCrossCorrelation, 1.0, 0.05, " CC"},
                               {kMapTypeF, 10000.0, 0.5, " F"},
                               {kMapTypePercent, 10000.0, 0.5, " %"},
                               {kMapTypeMeanDiffusivity, 10000.0, 0.01, " MD"},
                               {kMapTypeFractionalAnisotropy, 10000.0, 0.01, " FA"}};
    for (const Row& r : rows) {
        if (r.type != type)
            continue;
        // Limits come before the values set at the end, because a spin box cuts a value to its
        // current range. At Qt's default maximum of 99.99, a threshold of 150 would be lost.
        for (QDoubleSpinBox* box : {MinStatValDSpBx, MaxStatValDSpBx}) {
            box->setRange(0.0, r.maximum);
            box->setSingleStep(r.step);
        }
        QString text = QLatin1String(r.text), df;
        // A cross-correlation map shows " CC" with the first degrees of freedom while currentDF2
        // is below 1, and " R" with the second from 1 on. An F map shows both, such as 2 / 120,
        // and the last three types of the table show a dash.
        if (type == kMapTypeT || type == kMapTypeR || (type == kMapTypeCrossCorrelation && d.currentDF2 < 1))
            df = QStringLiteral(" %1").arg(d.currentDF1);
        else if (type == kMapTypeCrossCorrelation) {
            text = QStringLiteral(" R");
            df = QStringLiteral(" %1").arg(d.currentDF2);
        } else if (type == kMapTypeF)
            df = QStringLiteral(" %1 / %2").arg(d.currentDF1).arg(d.currentDF2);
        else
            df = QStringLiteral("-");
        m_MapType->setText(text);
        m_df->setText(df);
    }
    MinStatValDSpBx->setValue(d.currentThreshMin);
    MaxStatValDSpBx->setValue(d.currentThreshMax);
}

// These two slots change which fields are enabled and leave the entered values alone, so switching
// back and forth loses nothing.
void FMRMapsDlg::clickedThresholdWithFDR() { m_fdr.enableForMode(true); }
void FMRMapsDlg::clickedThresholdWithStatisticValue() { m_fdr.enableForMode(false); }

void FMRMapsDlg::clickedcVEquals1()
{
    // Clears the partner by hand, which matters if the radios are not exclusive. The test keeps a
    // click that unchecks this one from changing the other.
    if (m_cVEquals1->isChecked())
        m_cVCorrection->setChecked(false);
}

void FMRMapsDlg::clickedcVCorrection()
{
    if (m_cVCorrection->isChecked())
        m_cVEquals1->setChecked(false);
}

void FMRMapsDlg::clickedLagValues()
{
    // Check boxes are independent in Qt, so the partner is set to the opposite here. Unchecking
    // one checks the other, and one overlay type is always chosen.
    m_MaxCorrelationValues->setChecked(!m_LagValues->isChecked());
}

void FMRMapsDlg::clickedCorrValues()
{
    m_LagValues->setChecked(!m_MaxCorrelationValues->isChecked());
}

void FMRMapsDlg::on_MinLagChanged(int)
{
    keepLagsInOrder(MinLagSpBx, MaxLagSpBx);
}

void FMRMapsDlg::on_MaxLagChanged(int)
{
    keepLagsInOrder(MaxLagSpBx, MinLagSpBx);
}

// Keeps the minimum from passing the maximum by stopping the box just changed at the other's
// value: raising the minimum to 6 with a maximum of 4 sets it back to 4. The other box is not
// moved.
void FMRMapsDlg::keepLagsInOrder(QSpinBox* changed, QSpinBox* other)
{
    if (!doc || doc->currentMapType != kMapTypeCrossCorrelation || MinLagSpBx->value() <= MaxLagSpBx->value())
        return;
    // Blocked so that the correction does not emit valueChanged() and enter this function again.
    const QSignalBlocker b(changed);
    changed->setValue(other->value());
}

void FMRMapsDlg::slotLoadMaps()
{
    if (!doc)
        return;
    const QString file =
        chooseOpenFileName(this, QStringLiteral("Open FMR Map File"), getCurrentDir(), QStringLiteral("FMR maps (*.map)"));
    // A cancelled choice or a failed load ends here, before the display state and the form are
    // touched.
    if (file.isEmpty() || !doc->loadFMRMaps(file))
        return;
    // Marks the first map set as shown and raises the count to at least 1, leaving a higher count
    // as it is.
    doc->sliceMapShown[0] = true;
    doc->nrOfShownSliceMapSets = std::max(doc->nrOfShownSliceMapSets, 1);
    // The loaded maps may differ in type, lags and thresholds, so the form is refilled from the
    // document; edits not yet written back are replaced.
    initDlg();
    doc->overlayPMap(doc->currentThreshMin, doc->currentThreshMax);
}

void FMRMapsDlg::slotSaveMaps()
{
    if (!doc)
        return;
    // The two calls bracket the file dialog and must stay paired, so the second comes before the
    // return for a cancelled choice.
    enteringModalDlg();
    QString file =
        chooseSaveFileName(this, QStringLiteral("Save FMR Map File"), getCurrentDir(), QStringLiteral("FMR maps (*.map)"));
    leavingModalDlg();
    if (file.isEmpty())
        return;
    // The test ignores case and looks at the last suffix: "run.MAP" stays as it is, "run.1"
    // becomes "run.1.map".
    if (QFileInfo(file).suffix().toLower() != QLatin1String("map"))
        file += QStringLiteral(".map");
    // Saves what the document holds. Values changed in the form but not yet written back are not
    // passed along.
    doc->saveFMRMaps(file);
}

// Stores the form's values in the document. The OK button just accepts the dialog, so whoever
// opened it has to call this.
void writeBackFMRMaps(const FMRMapsDlg& dlg, CerebrixZnDoc& doc)
{
    const bool fdr = dlg.m_ThresholdWithFDR->isChecked();
    const auto q = float(dlg.qValueDSpBx->value());
    // The form has no field for the time course resolution, so the document's own value is passed
    // back unchanged.
    setFdrSettings(doc, fdr, dlg.m_cVEquals1->isChecked(), q, doc.fdrUseTimeCourseResolution);
    doc.fmrUseFDR = fdr;
    doc.fmrFDRq = q;
    // In FDR mode the lower threshold is derived from q, and the locked minimum box is ignored.
    // The settings are stored beforehand, so the lookup runs on a document that already holds the
    // new choice.
    doc.currentThreshMin = fdr ? doc.getThresholdFromFDR(q) : float(dlg.MinStatValDSpBx->value());
    doc.currentThreshMax = float(dlg.MaxStatValDSpBx->value());
    // Comes after both thresholds are assigned, so that the check sees the new pair.
    doc.checkConfThreshMinMax();
    doc.sliceMapClusterThreshold = dlg.ClusterSizeSpBx->value();
    doc.sliceMapShowPositive = dlg.m_ShowPosValues->isChecked();
    doc.sliceMapShowNegative = dlg.m_ShowNegValues->isChecked();
    // For other map types initDlg has not filled the lag boxes, and writing them back would
    // replace the stored lags with values that do not come from the document.
    if (doc.currentMapType == kMapTypeCrossCorrelation) {
        int lo = 0, hi = 0;
        // The fields are clamped once more against the document's present number of lags, whatever
        // range the boxes were given.
        clampLagRange(dlg.MinLagSpBx->value(), dlg.MaxLagSpBx->value(), doc.currentNrOfLags, lo, hi);
        doc.ccLagMin = lo;
        doc.ccLagMax = hi;
        doc.ccShowCorrelationValues = dlg.m_MaxCorrelationValues->isChecked();
    }
}
