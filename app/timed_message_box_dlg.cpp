#include "app/timed_message_box_dlg.h"

#include "ui_timed_message_box_dlg.h"

#include <QTimer>

TimedMessageBoxDlg::TimedMessageBoxDlg(QWidget* parent, const QString& objectName, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_ui(std::make_unique<Ui::TimedMessageBoxDlg>())
{
    m_ui->setupUi(this);
    setObjectName(objectName);
    setModal(modal);
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &TimedMessageBoxDlg::timerTick);
    m_timer->start(1000);
}

TimedMessageBoxDlg::~TimedMessageBoxDlg() = default;

void TimedMessageBoxDlg::setMessage(const QString& text)
{
    m_ui->messageLabel->setText(text);
}

void TimedMessageBoxDlg::setCancelVisible(bool visible)
{
    m_ui->cancelButton->setVisible(visible);
}

QString TimedMessageBoxDlg::okButtonText() const
{
    return m_ui->okButton->text();
}

void TimedMessageBoxDlg::timerTick()
{
    --m_remaining;
    m_ui->okButton->setText(QStringLiteral("OK  ") + QString::number(m_remaining));
    if (m_remaining <= 0) {
        m_timer->stop();
        accept();
    }
}
