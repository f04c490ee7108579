#pragma once
// The window with the maker's known-issues and update page: a web view, the
// choice of how often the page opens by itself after the start, the update
// check and "Close" (which only hides it).

#include <QDialog>

class CerebrixZn;
class QPushButton;
class QRadioButton;
class WebPageView;

class KnownIssuesWebViewDlg : public QDialog
{
    Q_OBJECT

public:
    explicit KnownIssuesWebViewDlg(QWidget* parent = nullptr);

    CerebrixZn* mainWindow = nullptr;

    WebPageView* WebView = nullptr;
    QRadioButton* ShowOnEachProgramLaunchOp = nullptr;
    QRadioButton* ShowOnInfoUpdateOp = nullptr;
    QRadioButton* ShowOncePerDayOp = nullptr;
    QRadioButton* ShowOncePerWeekOp = nullptr;
    QRadioButton* ShowNeverAutomaticallyOp = nullptr;
    QPushButton* CheckForUpdatesBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    // Checks the button of a display mode; other values leave the form's choice.
    void checkModeButton(int mode);

private slots:
    void on_CheckForUpdates();
    void on_ShowOnEachProgramLaunchOp();
    void on_ShowOnInfoUpdateOp();
    void on_ShowOncePerDayOp();
    void on_ShowOncePerWeekOp();
    void on_ShowNeverAutomaticallyOp();

private:
    void setMode(int mode);
};
