#pragma once
// Resizable dialog that shows an HTML page (a report, a result table, the
// description of the plug-ins) with back, forward, zoom, save and load.
//
//   auto* dlg = new HTMLInfosDlg(mainWindow);
//   dlg->viewer()->useFile(reportFile);
//   dlg->show();

#include <QDialog>

#include <memory>

class InfoRichText;
namespace Ui {
class HTMLInfosDlg;
}

class HTMLInfosDlg : public QDialog
{
    Q_OBJECT

public:
    explicit HTMLInfosDlg(QWidget* parent = nullptr);
    ~HTMLInfosDlg() override;
    HTMLInfosDlg(const HTMLInfosDlg&) = delete;
    HTMLInfosDlg& operator=(const HTMLInfosDlg&) = delete;

    InfoRichText* viewer() const { return m_viewer; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<Ui::HTMLInfosDlg> m_ui;
    InfoRichText* m_viewer = nullptr;  // child of the form's group box
};
