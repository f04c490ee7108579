/*
 * Keeps the message box form and a repeating timer that starts in the constructor; each timeout
 * runs timerTick, which ends in accept() unless a button closes the box first.
 */
#include "app/timed_message_box_dlg.h"

#include "ui_timed_message_box_dlg.h"

#include <QTimer>

TimedMessageBoxDlg::TimedMessageBoxDlg(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags)
    : FormDialogBase(parent, modal, flags), m_ui(std::make_unique<Ui::TimedMessageBoxDlgBase>())
{
    m_ui->setupUi(this);
    applyObjectName(name);
    secondsLeft = 5;
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &TimedMessageBoxDlg::timerTick);
    m_timer->start(1000);
    connect(m_ui->OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the unique_ptr needs the complete form class to delete it, and the header
// only declares that class.
TimedMessageBoxDlg::~TimedMessageBoxDlg() = default;

void TimedMessageBoxDlg::setMessage(const QString& text)
{
    m_ui->m_Message->setText(text);
}

void TimedMessageBoxDlg::setCancelVisible(bool visible)
{
    m_ui->CancelBtn->setVisible(visible);
}

QString TimedMessageBoxDlg::okButtonText() const
{
    return m_ui->OkBtn->text();
}

void TimedMessageBoxDlg::timerTick()
{
    --secondsLeft;
    // After setRemainingSeconds(6), the first tick shows 5.
    m_ui->OkBtn->setText(QStringLiteral("OK  ") + QString::number(secondsLeft));
    if (secondsLeft == 0)
        accept();
}

void TimedMessageBoxDlg::retranslateForm()
{
    m_ui->retranslateUi(this);
}
