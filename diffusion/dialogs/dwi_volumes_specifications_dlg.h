#pragma once
// The modal "DWI Data" dialog of a DMR project, opened from its properties
// dialog: the gradient table with b values, the interpretation of the
// components, the verified flag and the b0 volume shown; tensor estimation,
// DDT files and the FA and MD maps.
//
//   installDWIVolumesSpecificationsHook();   // the properties dialog's " DWI Data..."

#include "diffusion/dialogs/gradient_table_widgets.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class CerebrixZnDoc;
namespace Ui {
class DWIVolumesSpecificationsDlg;
}

class DWIVolumesSpecificationsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit DWIVolumesSpecificationsDlg(QWidget* parent = nullptr);
    ~DWIVolumesSpecificationsDlg() override;

    void setDocument(CerebrixZnDoc* doc);
    Ui::DWIVolumesSpecificationsDlg& form() { return *m_ui; }
    // The opener's filling: table, verified box, display volume, DDT name, enabling.
    void prepareDlg();
    void fillGradientsTable();
    void checkAvailableActions();
    void copyTableInDocData();
    // A new b0 volume k (from 0): its slice images as the project's
    // "_vol-<k+1>.amr", linked, shown and saved with the project; false
    // (nothing linked or saved) when the images cannot be written.
    bool chooseDisplayVolume(int k);

public slots:
    void loadDirectionsDescriptionData();
    void saveDirectionsDescriptionData();
    void setBValueForVolumesRange();
    void estimateTensors();
    void loadTensors();
    void saveTensors();
    void useIntensityMasking(int state);
    void calculateMDMap();
    void calculateFAMap();
    void callTimeCourseMovieDlg();

private:
    void restoreSliceImages();

    std::unique_ptr<Ui::DWIVolumesSpecificationsDlg> m_ui;
    GradientTableWidgets m_gradients;
    QPointer<CerebrixZnDoc> m_doc;
};

// Installs the properties dialog's opener: the dialog modally, OK copies the table.
void installDWIVolumesSpecificationsHook();
