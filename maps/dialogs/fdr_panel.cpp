/*
 * Builds the FDR and threshold widgets for a host dialog and switches them between FDR and
 * statistic mode. The host calls addModeChoice and buildGroup first, because the other methods use
 * the widget pointers unchecked. After that, offerFdr says whether FDR is available, and showMode
 * or settleMode picks the mode. The level methods read the map's table as consecutive triples and
 * apply to panels built with the combo.
 */
#include "maps/dialogs/fdr_panel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <initializer_list>

namespace {

// Returns the widget, so that it can be created, named and stored in one expression.
template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

}  // namespace

void FdrPanel::addModeChoice(QGroupBox* thresholding, const FdrPanelNames& names)
{
    useFdr = named(new QRadioButton(QStringLiteral("Use FDR"), thresholding), names.useFdr);
    useStatistic = named(new QRadioButton(QStringLiteral("Use statistic value"), thresholding), names.useStatistic);
    // The host's layout decides the placement. With neither kind, the radios still belong to the
    // group box but are not laid out.
    if (auto* grid = qobject_cast<QGridLayout*>(thresholding->layout())) {
        grid->addWidget(useFdr, 0, 0);
        grid->addWidget(useStatistic, 1, 0);
    } else if (auto* box = qobject_cast<QBoxLayout*>(thresholding->layout())) {
        box->addWidget(useFdr);
        box->addWidget(useStatistic);
    }
}

void FdrPanel::buildGroup(QWidget* parent, const FdrGroupLayout& layout)
{
    const FdrPanelNames& n = layout.names;
    group = named(new QGroupBox(layout.title, parent), n.group);
    group->setFlat(layout.flat);
    auto* grid = new QGridLayout(group);
    // Creates exactly one of qLevels and qValue; qField() relies on the other staying null.
    auto addQ = [&](int row) {
        qLabel = named(new QLabel(QStringLiteral("q:"), group), "qLbl");
        if (layout.qFromLevels) {
            qLevels = named(new QComboBox(group), n.q);
        } else {
            qValue = named(new QDoubleSpinBox(group), n.q);
            qValue->setRange(0.0, 1.0);
            qValue->setSingleStep(0.01);
            qValue->setDecimals(2);
        }
        grid->addWidget(qLabel, row, 0);
        grid->addWidget(qField(), row, 1);
    };
    // Each branch creates its widgets in row order, because Qt's default tab order follows
    // creation.
    if (layout.qFirst) {
        addQ(0);
        cVEquals1 = named(new QRadioButton(QStringLiteral("c(V) = 1"), group), n.cVEquals1);
        cVCorrection = named(new QRadioButton(QStringLiteral("c(V) = ln(V) + E"), group), n.cVCorrection);
        grid->addWidget(cVEquals1, 1, 0, 1, 2);
        grid->addWidget(cVCorrection, 2, 0, 1, 2);
    } else {
        cVCorrection = named(new QRadioButton(QStringLiteral("c(V) = ln(V) + E"), group), n.cVCorrection);
        cVEquals1 = named(new QRadioButton(QStringLiteral("c(V) = 1"), group), n.cVEquals1);
        grid->addWidget(cVCorrection, 0, 0, 1, 2);
        grid->addWidget(cVEquals1, 1, 0, 1, 2);
        addQ(2);
    }
    countLabel = named(new QLabel(QStringLiteral("NrOfVoxels:"), group), "NrOfVoxelsLbl");
    count = named(new QLineEdit(group), n.count);
    count->setReadOnly(true);
    grid->addWidget(countLabel, 3, 0);
    grid->addWidget(count, 3, 1);
}

QWidget* FdrPanel::qField() const
{
    return qLevels ? static_cast<QWidget*>(qLevels) : static_cast<QWidget*>(qValue);
}

void FdrPanel::enableForMode(bool fdr) const
{
    for (QWidget* w : statisticFields)
        w->setEnabled(!fdr);
    // The q field and the count are always in the opposite state to the statistic fields.
    qField()->setEnabled(fdr);
    count->setEnabled(fdr);
    if (cVFollowsMode) {
        cVEquals1->setEnabled(fdr);
        cVCorrection->setEnabled(fdr);
    }
}

void FdrPanel::showMode(bool fdr) const
{
    // Both, for radios that are not exclusive; an exclusive one ignores the unchecking.
    useFdr->setChecked(fdr);
    useStatistic->setChecked(!fdr);
    // setChecked() does not emit clicked(), so slots bound to that signal do not run and the
    // enabling is done here.
    enableForMode(fdr);
}

void FdrPanel::disableForNoMap() const
{
    for (QWidget* w : statisticFields)
        w->setEnabled(false);
    qField()->setEnabled(false);
    count->setEnabled(false);
}

void FdrPanel::offerFdr(bool hasTable) const
{
    // Offered again as soon as a map with a table is shown.
    useFdr->setEnabled(hasTable);
    // When the c(V) choice follows the mode and a table exists, its radios are left as they are;
    // the showMode or enableForMode call that follows sets them.
    if (!hasTable) {
        for (QWidget* w : std::initializer_list<QWidget*>{qField(), cVEquals1, cVCorrection})
            w->setEnabled(false);
    } else if (!cVFollowsMode) {
        cVEquals1->setEnabled(true);
        cVCorrection->setEnabled(true);
    }
}

bool FdrPanel::settleMode(bool fdrAllowed) const
{
    // Changes the checked radio but not which fields are enabled; the caller passes the returned
    // mode to enableForMode if needed.
    if (useFdr->isChecked() && !fdrAllowed) {
        useFdr->setChecked(false);
        useStatistic->setChecked(true);
    }
    return useFdr->isChecked();
}

void FdrPanel::setcVIsOne(bool one) const
{
    cVEquals1->setChecked(one);
    cVCorrection->setChecked(!one);
}

void FdrPanel::fillLevels(const std::vector<float>& table, int current) const
{
    // An incomplete last triple is not counted: 7 numbers make 2 rows.
    const int rows = levelCount(table);
    // Clearing keeps a second fill from adding to the first. Clearing and refilling can emit the
    // combo's index signals, so a host that listens to them has to expect that.
    qLevels->clear();
    for (int r = 0; r < rows; ++r)
        qLevels->addItem(QString::number(double(table[size_t(r) * 3]), 'g', 6));
    if (rows > 0)
        qLevels->setCurrentIndex(current);
}

std::optional<float> FdrPanel::levelThreshold(const std::vector<float>& table, int row) const
{
    if (row < 0 || row >= levelCount(table))
        return std::nullopt;
    // Row 2 starts at element 6, so its threshold is element 7 for c(V) = 1 and element 8
    // otherwise.
    return table[size_t(row) * 3 + (cVEquals1->isChecked() ? 1 : 2)];
}
