#pragma once
// The modal " Disclaimer" the user accepts at every start: a rich-text field,
// a picture and the buttons "&Quit" and "&Accept" (the default). The start-up
// step fills text and picture and ends the program when it is declined.

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

// Layout constants of the form.
int marginForOS();
int spacingForOS();

class DisclaimerDlg : public QDialog
{
    Q_OBJECT

public:
    explicit DisclaimerDlg(QWidget* parent = nullptr);

    QTextEdit* DisclaimerTextEdit = nullptr;
    QLabel* AnimationLbl = nullptr;
    QPushButton* QuitBtn = nullptr;
    QPushButton* AcceptBtn = nullptr;
};

// The text the start-up step shows in the disclaimer.
QString disclaimerHtml();
