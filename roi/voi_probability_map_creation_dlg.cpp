/*
 * Collects the pure VOI names and the resolution from the user and hands them to the main window,
 * which builds the maps. The main window's VOI list is the shared state: filling the table makes
 * it split its names into subjects and areas, and a click on a naming option changes its naming
 * flag first and then refills the table. GO starts the calculation.
 */
#include "roi/voi_probability_map_creation_dlg.h"

#include "app/cerebrix_zn.h"
#include "foundation/feedback.h"

#include <QPushButton>

VOIProbabilityMapCreationDlg::VOIProbabilityMapCreationDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setObjectName(QStringLiteral("VOIProbabilityMapCreationDlg"));
    layout()->setContentsMargins(16, 16, 16, 16);
    layout()->setSpacing(12);
    PureVOIsLsWdg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ButtonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("GO"));
    connect(ButtonBox, &QDialogButtonBox::clicked, this, &VOIProbabilityMapCreationDlg::btnClicked);
    connect(FirstSubjThenAreaOp, &QRadioButton::clicked, this, &VOIProbabilityMapCreationDlg::adjustToNamingScheme);
    connect(FirstAreaThenSubjOp, &QRadioButton::clicked, this, &VOIProbabilityMapCreationDlg::adjustToNamingScheme);
}

bool VOIProbabilityMapCreationDlg::fillVOITable()
{
    // Cleared before the split is tried, so a failed split leaves an empty table rather than stale
    // names.
    PureVOIsLsWdg->clear();
    CerebrixZn* main = cxznMainWnd();
    if (!main || !main->createVOIsSubjectsRepresentation())
        return false;
    PureVOIsLsWdg->addItems(main->voiList.voiPureNames);
    return true;
}

void VOIProbabilityMapCreationDlg::adjustToNamingScheme()
{
    // The flag is set before the refill so that the names are split again with the new choice in
    // place; the refill also drops the selection.
    if (CerebrixZn* main = cxznMainWnd())
        main->voiList.voiNamingVOISubj = FirstAreaThenSubjOp->isChecked();
    fillVOITable();
}

void VOIProbabilityMapCreationDlg::btnClicked(QAbstractButton* button)
{
    if (button == ButtonBox->button(QDialogButtonBox::Ok))
        calculateProbabilityMaps();
    // Reached for every button, so the dialog result is Rejected after GO too.
    reject();
}

void VOIProbabilityMapCreationDlg::calculateProbabilityMaps()
{
    QStringList names;
    for (int i = 0; i < PureVOIsLsWdg->count(); ++i)
        if (PureVOIsLsWdg->item(i)->isSelected())
            names << PureVOIsLsWdg->item(i)->text();
    if (names.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO - You must select at least one VOI to calculate probability map!"));
        return;
    }
    const int resolution = Resolution1x1x1Op->isChecked() ? 1 : (Resolution2x2x2Op->isChecked() ? 2 : 3);
    if (CerebrixZn* main = cxznMainWnd())
        main->createProbabilityMapFromVOIs(names, resolution);
}
