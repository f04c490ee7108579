#pragma once
// The modal " VDW Properties" dialog of the VDW data linked to a VMR: its
// header, the linked protocol, the left-right flip, the gradient table and
// the past transformations of the directions, and saving the VDW file.

#include "diffusion/dialogs/gradient_table_widgets.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class CerebrixZnDoc;
namespace Ui {
class VDWPropertiesDlg;
}

class VDWPropertiesDlg : public QDialog
{
    Q_OBJECT

public:
    explicit VDWPropertiesDlg(QWidget* parent = nullptr);
    ~VDWPropertiesDlg() override;

    void setDocument(CerebrixZnDoc* doc);
    Ui::VDWPropertiesDlg& form() { return *m_ui; }
    // The "General" tab from the document's VDW header.
    void fillGeneralTab();
    void fillGradientsTable();
    void copyGradientsTableToDoc();
    // Writes the VDW (empty name: its own); false when nothing was written.
    bool saveVDW(QString fileName);

public slots:
    void slotSaveVDW();
    void slotSaveVDWAs();
    void slotFlipXAxis();
    void slotBrowseProtocolFile();
    void loadDirectionsDescriptionData();
    void saveDirectionsDescriptionData();
    void setBValueForVolumesRange();
    void selectDirectionTransformation(int n);

private:
    void closeSaved();

    std::unique_ptr<Ui::VDWPropertiesDlg> m_ui;
    GradientTableWidgets m_gradients;
    QPointer<CerebrixZnDoc> m_doc;
};
