/*
 * Builds the known-issues window in code and passes the user's choice of display mode straight to
 * the main window. A click on a radio button runs its slot, which hands one mode constant to
 * setMode; checkModeButton goes the other way and shows a given mode. The owner has to set
 * mainWindow after construction, because until then clicks change no preference and the update
 * button does nothing.
 */
#include "app/known_issues_dlg.h"

#include "app/cerebrix_zn.h"
#include "app/known_issues.h"
#include "app/web_page_view.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

KnownIssuesWebViewDlg::KnownIssuesWebViewDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KnownIssuesWebViewDlg"));
    setWindowTitle(tr("Known Issues and Program Updates"));
    resize(843, 593);
    auto* layout = new QVBoxLayout(this);
    WebView = new WebPageView(this);
    WebView->setMinimumSize(0, 20);
    layout->addWidget(WebView, 1);
    layout->addSpacing(4);

    auto* row = new QHBoxLayout;
    auto* group = new QGroupBox(tr("Automatically display page: "), this);
    auto* groupLayout = new QHBoxLayout(group);
    // The shared parent group makes the radio buttons exclusive: checking one unchecks the others.
    auto radio = [group, groupLayout](const QString& text, const char* name) {
        auto* button = new QRadioButton(text, group);
        button->setObjectName(QLatin1String(name));
        groupLayout->addWidget(button);
        return button;
    };
    ShowOnEachProgramLaunchOp = radio(tr("After each program launch"), "ShowOnEachProgramLaunchOp");
    ShowOnInfoUpdateOp = radio(tr("When info has been updated"), "ShowOnInfoUpdateOp");
    ShowOncePerDayOp = radio(tr("Once per day"), "ShowOncePerDayOp");
    ShowOncePerWeekOp = radio(tr("Once per week"), "ShowOncePerWeekOp");
    ShowNeverAutomaticallyOp = radio(tr("Never"), "ShowNeverAutomaticallyOp");
    // Shown until checkModeButton gets a known mode; this sets only the look of the form and
    // stores nothing.
    ShowOncePerDayOp->setChecked(true);
    row->addWidget(group, 1);
    CheckForUpdatesBtn = new QPushButton(tr(" Check For Updates..."), this);
    CheckForUpdatesBtn->setObjectName(QStringLiteral("CheckForUpdatesBtn"));
    // Keeps the Enter key from starting an update check by way of the dialog's automatic default
    // button.
    CheckForUpdatesBtn->setAutoDefault(false);
    CloseBtn = new QPushButton(tr("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    row->addWidget(CheckForUpdatesBtn);
    row->addWidget(CloseBtn);
    layout->addLayout(row);

    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckForUpdatesBtn, &QPushButton::clicked, this, &KnownIssuesWebViewDlg::on_CheckForUpdates);
    // The mode buttons use clicked because setChecked does not emit it: showing a mode through
    // checkModeButton never writes it back to the main window.
    connect(ShowOnEachProgramLaunchOp, &QRadioButton::clicked, this,
            &KnownIssuesWebViewDlg::on_ShowOnEachProgramLaunchOp);
    connect(ShowOnInfoUpdateOp, &QRadioButton::clicked, this, &KnownIssuesWebViewDlg::on_ShowOnInfoUpdateOp);
    connect(ShowOncePerDayOp, &QRadioButton::clicked, this, &KnownIssuesWebViewDlg::on_ShowOncePerDayOp);
    connect(ShowOncePerWeekOp, &QRadioButton::clicked, this, &KnownIssuesWebViewDlg::on_ShowOncePerWeekOp);
    connect(ShowNeverAutomaticallyOp, &QRadioButton::clicked, this,
            &KnownIssuesWebViewDlg::on_ShowNeverAutomaticallyOp);
}

void KnownIssuesWebViewDlg::checkModeButton(int mode)
{
    switch (mode) {
    case kKnownIssuesNever: ShowNeverAutomaticallyOp->setChecked(true); break;
    case kKnownIssuesEachLaunch: ShowOnEachProgramLaunchOp->setChecked(true); break;
    case kKnownIssuesOnUpdate: ShowOnInfoUpdateOp->setChecked(true); break;
    case kKnownIssuesDaily: ShowOncePerDayOp->setChecked(true); break;
    case kKnownIssuesWeekly: ShowOncePerWeekOp->setChecked(true); break;
    default: break;
    }
}

// The choice takes effect at once, without an OK step, so closing the window does not undo it.
void KnownIssuesWebViewDlg::setMode(int mode)
{
    if (mainWindow)
        mainWindow->showKnownIssuesFlag = mode;
}

// Hides the window before the update check starts, so that it is out of the way meanwhile; without
// a main window it stays open.
void KnownIssuesWebViewDlg::on_CheckForUpdates()
{
    if (!mainWindow)
        return;
    hide();
    mainWindow->slotAutomaticWebUpdate();
}

void KnownIssuesWebViewDlg::on_ShowOnEachProgramLaunchOp()
{
    setMode(kKnownIssuesEachLaunch);
}

void KnownIssuesWebViewDlg::on_ShowOnInfoUpdateOp()
{
    setMode(kKnownIssuesOnUpdate);
}

void KnownIssuesWebViewDlg::on_ShowOncePerDayOp()
{
    setMode(kKnownIssuesDaily);
}

void KnownIssuesWebViewDlg::on_ShowOncePerWeekOp()
{
    setMode(kKnownIssuesWeekly);
}

void KnownIssuesWebViewDlg::on_ShowNeverAutomaticallyOp()
{
    setMode(kKnownIssuesNever);
}
