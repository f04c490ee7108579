/*
 * Builds a small dialog that shows a seed text and reports the user's choice through its result
 * code. The constructor creates the widgets, connects the buttons and then has languageChange fill
 * in the captions. The caller sets the seed text, may rename the send button, runs the dialog and
 * reads the code that the clicked button passed to done().
 */
#include "emeg/send_cluster_to_besa_dlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

SendClusterToBESADlg::SendClusterToBESADlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QLatin1String(name));
    setModal(modal);
    auto* outer = new QVBoxLayout(this);
    clusterInfoGroup = new QGroupBox(this);
    clusterInfoGroup->setObjectName(QStringLiteral("ClusterInfoGrpBx"));
    auto* groupLayout = new QVBoxLayout(clusterInfoGroup);
    seedText = new QTextEdit(clusterInfoGroup);
    seedText->setObjectName(QStringLiteral("ClusterSeedInfoTxEd"));
    seedText->setReadOnly(true);
    groupLayout->addWidget(seedText);
    outer->addWidget(clusterInfoGroup);

    auto* buttons = new QHBoxLayout;
    addToClusterBtn = new QPushButton(this);
    addToClusterBtn->setObjectName(QStringLiteral("JoinClusterBtn"));
    cancelBtn = new QPushButton(this);
    cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    sendToBESABtn = new QPushButton(this);
    sendToBESABtn->setObjectName(QStringLiteral("SendToBESABtn"));
    // Return triggers sending, so the Enter key gives result 1.
    sendToBESABtn->setDefault(true);
    buttons->addWidget(addToClusterBtn);
    buttons->addStretch();
    buttons->addWidget(cancelBtn);
    buttons->addWidget(sendToBESABtn);
    outer->addLayout(buttons);

    connect(addToClusterBtn, &QPushButton::clicked, this, &SendClusterToBESADlg::clickedAddToCluster);
    // 0 is also QDialog's rejected code, so closing with Escape counts as Cancel.
    connect(cancelBtn, &QPushButton::clicked, this, [this] { done(0); });
    connect(sendToBESABtn, &QPushButton::clicked, this, &SendClusterToBESADlg::clickedSendToBESA);
    // Runs after the widgets exist, since it writes to them. It also resets the send button's
    // caption, so setSendButtonText has to be called later than this.
    languageChange();
    setSizeGripEnabled(true);
    resize(359, 152);
}

void SendClusterToBESADlg::languageChange()
{
    setWindowTitle(tr(" Seed Point"));
    clusterInfoGroup->setTitle(tr("Cluster information"));
    addToClusterBtn->setText(tr("Add to cluster"));
    cancelBtn->setText(tr("Cancel"));
    sendToBESABtn->setText(tr("Send to BESA"));
}

void SendClusterToBESADlg::setSeedText(const QString& html)
{
    seedText->setHtml(html);
}

void SendClusterToBESADlg::setSendButtonText(const QString& text)
{
    sendToBESABtn->setText(text);
}

void SendClusterToBESADlg::clickedAddToCluster()
{
    done(2);
}

void SendClusterToBESADlg::clickedSendToBESA()
{
    done(1);
}
