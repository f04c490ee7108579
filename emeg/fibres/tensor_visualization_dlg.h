#pragma once
// The modeless tensor glyph dialog of a 3D view: glyphs on and off, the FA
// threshold, the slice restriction, the current mesh and the perspective
// switch. One serves the application (the main window keeps it); it is a
// child of the 3D view that made it and writes that view's settings.
//
//   auto* dlg = new TensorVisualizationDlg(view);
//   dlg->setView(view);
//   dlg->show();

#include <QDialog>
#include <QPointer>

#include <memory>

class CXZNOpenGLView;
class QCloseEvent;
namespace Ui {
class TensorVisualizationDlg;
}

class TensorVisualizationDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TensorVisualizationDlg(QWidget* parent = nullptr);
    ~TensorVisualizationDlg() override;

    void setView(CXZNOpenGLView* view);
    CXZNOpenGLView* view() const { return m_view; }
    Ui::TensorVisualizationDlg& form() { return *m_ui; }

public slots:
    void showTensors();
    void showCurrentMesh();
    void switchPerspectiveViewing();
    void changeFAThreshold(double value);
    void showCloseToSlice();
    void changeDistanceToSlice(double value);
    void slotClose();

private:
    std::unique_ptr<Ui::TensorVisualizationDlg> m_ui;
    QPointer<CXZNOpenGLView> m_view;
};
