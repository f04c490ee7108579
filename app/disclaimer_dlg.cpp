/*
 * Builds the disclaimer dialog in code: a read-only text field on the left, a picture label above
 * two buttons on the right. The buttons only end the dialog as accepted or rejected, so the caller
 * learns the choice from the dialog's result. Text and picture are empty after construction;
 * disclaimerHtml() supplies the text separately.
 */
#include "app/disclaimer_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

int marginForOS()
{
    return 11;
}

int spacingForOS()
{
    return 6;
}

DisclaimerDlg::DisclaimerDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr(" Disclaimer"));
    resize(612, 189);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(marginForOS(), marginForOS(), marginForOS(), marginForOS());
    outer->setSpacing(spacingForOS());

    DisclaimerTextEdit = new QTextEdit(this);
    DisclaimerTextEdit->setObjectName(QStringLiteral("DisclaimerTextEdit"));
    DisclaimerTextEdit->setMinimumSize(300, 0);
    // Keeps the field out of the tab order, so the keyboard stays with the buttons.
    DisclaimerTextEdit->setFocusPolicy(Qt::NoFocus);
    DisclaimerTextEdit->setReadOnly(true);
    outer->addWidget(DisclaimerTextEdit);

    auto* right = new QVBoxLayout;
    right->setSpacing(spacingForOS());
    AnimationLbl = new QLabel(this);
    AnimationLbl->setObjectName(QStringLiteral("AnimationLbl"));
    AnimationLbl->setAlignment(Qt::AlignCenter);
    AnimationLbl->setBackgroundRole(QPalette::Base);
    // The background role above shows only when the label fills its own background.
    AnimationLbl->setAutoFillBackground(true);
    right->addWidget(AnimationLbl);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(spacingForOS());
    QuitBtn = new QPushButton(tr("&Quit"), this);
    QuitBtn->setObjectName(QStringLiteral("QuitBtn"));
    // Buttons in a QDialog are auto-default unless told otherwise. With this off, Enter still
    // triggers Accept while Quit has the focus; Space presses Quit.
    QuitBtn->setAutoDefault(false);
    AcceptBtn = new QPushButton(tr("&Accept"), this);
    AcceptBtn->setObjectName(QStringLiteral("AcceptBtn"));
    AcceptBtn->setDefault(true);
    buttons->addWidget(QuitBtn);
    buttons->addWidget(AcceptBtn);
    right->addLayout(buttons);
    outer->addLayout(right);

    connect(AcceptBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Escape and the close box also end in reject(), so they count as declining.
    connect(QuitBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QString disclaimerHtml()
{
    // Not passed through tr(), unlike the title and buttons, so a translation leaves this wording
    // unchanged.
    return QStringLiteral(
        "<html><head></head><body> <p></p> <p><b>The software package \"Cerebrix ZN\" is not a medical "
        "product.</b><br /><br />It is not allowed to use this software directly or indirectly for medical diagnosis "
        "and/or treatment of humans. The software may be used exclusively in the field of scientific research and "
        "not for commercial and curative purposes.<br /><br />This program is provided \"as is\" without warranty of "
        "any kind. Any usage of the results or images of the Cerebrix ZN software package is at your own risk and "
        "liability.<br /></p></body></html>");
}
