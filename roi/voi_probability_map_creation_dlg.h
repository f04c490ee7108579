#pragma once
// Chooses the pure VOI names, the naming convention and the resolution of
// the probability maps, and builds them on "GO". Opened by the VOI analysis
// window: fillVOITable false means the names do not split into subjects.

#include "ui_voi_probability_map_creation_dlg.h"

#include <QDialog>

class QAbstractButton;

class VOIProbabilityMapCreationDlg : public QDialog, public Ui::VOIProbabilityMapCreationDlg
{
    Q_OBJECT

public:
    explicit VOIProbabilityMapCreationDlg(QWidget* parent = nullptr);

    bool fillVOITable();

public slots:
    void adjustToNamingScheme();
    void btnClicked(QAbstractButton* button);
    void calculateProbabilityMaps();
};
