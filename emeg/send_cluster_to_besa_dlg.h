#pragma once
// The seed dialog of the dipole seed export: shows the seed (clicked voxel or
// cluster centre) and ends with 0 (Cancel), 1 (send or save the seed) or 2
// (gather a further cluster first).
//
//   SendClusterToBESADlg dlg(mainWindow, "SendClusterToBESADlg", true);
//   dlg.setSeedText(seedDialogText(besa, seed, bx, by, bz));
//   if (!besa) dlg.setSendButtonText("Save seed point");
//   const DialogWatch watch(view, &dlg);   // from a slice view: runDialogOver(dlg, doc)
//   const int result = runDialogOver(dlg, watch).result;
//   if (result == 0 || watch.viewLetGo()) return;   // 1: send, 2: add to the cluster

#include <QDialog>

class QGroupBox;
class QPushButton;
class QTextEdit;

class SendClusterToBESADlg : public QDialog
{
    Q_OBJECT

public:
    SendClusterToBESADlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true,
                         Qt::WindowFlags flags = {});

    void setSeedText(const QString& html);
    void setSendButtonText(const QString& text);

    QGroupBox* clusterInfoGroup = nullptr;
    QTextEdit* seedText = nullptr;
    QPushButton* addToClusterBtn = nullptr;
    QPushButton* cancelBtn = nullptr;
    QPushButton* sendToBESABtn = nullptr;

public slots:
    void clickedAddToCluster();
    void clickedSendToBESA();
    void languageChange();
};
