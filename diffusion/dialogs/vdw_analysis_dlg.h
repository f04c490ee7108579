#pragma once
// The modal " VDW Analysis" dialog of a VMR with linked VDW data: how the
// data are held, tensor estimation with spatial and intensity masking, DDT
// and TVL files, and the diffusion maps. Every action is a document
// operation; the dialog then brings its controls up to date.
//
//   VDWAnalysisDlg dlg(this);
//   dlg.setDocument(doc);
//   dlg.prepareDlg();
//   (void)runDialogOver(dlg, doc);   // ends when doc goes with its window

#include <QDialog>
#include <QPointer>

#include <memory>

class CerebrixZnDoc;
namespace Ui {
class VDWAnalysisDlg;
}

class VDWAnalysisDlg : public QDialog
{
    Q_OBJECT

public:
    explicit VDWAnalysisDlg(QWidget* parent = nullptr);
    ~VDWAnalysisDlg() override;

    void setDocument(CerebrixZnDoc* doc);
    Ui::VDWAnalysisDlg& form() { return *m_ui; }
    // The opener's filling: both file names, the direction options, the enabling.
    void prepareDlg();

public slots:
    void checkAvailableActions();
    void loadTensors();
    void saveTensors();
    void estimateTensors();
    void browseMaskFile();
    void useIntensityMasking(int state);
    void exportTensorsToStrandix();
    void browseVDWFile();
    void useReferenceToVDW();
    void loadVDWInMemory();
    void calculateMDMap();
    void calculateFAMap();
    void calculateMainDirectionColorMap();
    void callVDWPropertiesDlg();

private:
    std::unique_ptr<Ui::VDWAnalysisDlg> m_ui;
    QPointer<CerebrixZnDoc> m_doc;
};
