#pragma once
// The modal " Fibers Table" of a 3D view: its fibre groups by row, their
// visibility, colour and tube thickness, the display options, FBR load and
// save, and Delete All. It keeps no copy: every edit writes the view's groups.
//
//   FibersTableDlg dlg(view);
//   dlg.setView(view);
//   dlg.initDlg();
//   const DialogWatch watch(view, &dlg);   // the fibres go with the view
//   if (!runDialogOver(dlg, watch).accepted()) return;

#include <QDialog>
#include <QPointer>

#include <memory>

class CXZNOpenGLView;
class QListWidgetItem;
namespace Ui {
class FibersTableDlg;
}

class FibersTableDlg : public QDialog
{
    Q_OBJECT

public:
    explicit FibersTableDlg(QWidget* parent = nullptr);
    ~FibersTableDlg() override;

    void setView(CXZNOpenGLView* view) { m_view = view; }
    Ui::FibersTableDlg& form() { return *m_ui; }
    void initDlg();
    void fillFibersList();
    void showProperties(int row);
    int numSelectedFibers() const;

public slots:
    void slotSelectionChanged(QListWidgetItem* item);
    void changeFiberVisibility();
    void changeFiberGroupColorR();
    void changeFiberGroupColorG();
    void changeFiberGroupColorB();
    void changeFiberGroupThickness();
    void slotSetPropertiesOfSelectedFibers();
    void slotUpdateDisplay();
    void showFibers();
    void showFibersAsLines();
    void showFibersAsTubes();
    void useFiberGroupsColors();
    void useFiberElementsColors();
    void slotLoadFibers();
    void slotSaveFibers();
    void deleteAllFibers();

private:
    std::vector<int> selectedRows() const;
    void changeColor(int channel);
    // Stale caches, a redraw, and the open tracking window follows.
    void displayChanged(bool caches);

    std::unique_ptr<Ui::FibersTableDlg> m_ui;
    QPointer<CXZNOpenGLView> m_view;
};
