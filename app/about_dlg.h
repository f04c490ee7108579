#pragma once
// The modal "About Cerebrix ZN" box: a page with name, version, the maker's
// notice and the credits, and buttons for the credits page of the users'
// guide and the description of the plug-ins.

#include <QDate>
#include <QDialog>

class QPushButton;
class QTextEdit;

class AboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDlg(QWidget* parent = nullptr);

    QTextEdit* AboutTxEd = nullptr;
    QPushButton* CreditsBtn = nullptr;
    QPushButton* DescriptionOfPluginsBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

private slots:
    void showCreditsUsersGuide();
    void showDescriptionsOfPlugins();
};

// The page of the about box; the notice's last year is today's.
QString aboutPageHtml(const QDate& today);
