#include "app/about_dlg.h"

#include "app/cerebrix_zn.h"
#include "app/help_pages.h"
#include "app/program_version.h"
#include "app/shell_globals.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The main window's plug-in description commands, present once the plug-in host exists.
bool hasPluginDescription(const QObject* window)
{
    // The signature must match the declared slot exactly, empty parentheses included; a renamed
    // slot would compile but leave the Plugins button disabled. A null window gives false.
    return window && window->metaObject()->indexOfMethod("slotDescribePlugins()") >= 0;
}

}  // namespace

AboutDlg::AboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("About Cerebrix ZN"));
    resize(540, 416);
    auto* layout = new QVBoxLayout(this);
    // The widgets have the dialog as parent, which deletes them with itself.
    AboutTxEd = new QTextEdit(this);
    AboutTxEd->setObjectName(QStringLiteral("AboutTxEd"));
    AboutTxEd->setReadOnly(true);
    layout->addWidget(AboutTxEd);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    CreditsBtn = new QPushButton(tr("Credits"), this);
    CreditsBtn->setObjectName(QStringLiteral("CreditsBtn"));
    DescriptionOfPluginsBtn = new QPushButton(tr("Plugins"), this);
    DescriptionOfPluginsBtn->setObjectName(QStringLiteral("DescriptionOfPluginsBtn"));
    // Decided once, when the dialog is built; showDescriptionsOfPlugins tests again before it
    // calls anything.
    DescriptionOfPluginsBtn->setEnabled(hasPluginDescription(cxznMainWnd()));
    CloseBtn = new QPushButton(tr("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    row->addWidget(CreditsBtn);
    row->addWidget(DescriptionOfPluginsBtn);
    row->addWidget(CloseBtn);
    layout->addLayout(row);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(CreditsBtn, &QPushButton::clicked, this, &AboutDlg::showCreditsUsersGuide);
    connect(DescriptionOfPluginsBtn, &QPushButton::clicked, this, &AboutDlg::showDescriptionsOfPlugins);
}

void AboutDlg::showCreditsUsersGuide()
{
    // With a main window the page opens in its browser, otherwise externally through a URL made
    // from the same path. The dialog closes in both cases.
    const QString page = combinePathAndFileName(PathToCerebrix, kCreditsPageFile);
    if (CerebrixZn* window = cxznMainWnd())
        window->showWebPageInFullBrowser(page, true, QStringLiteral("User's Guide"));
    else
        openUrlExternally(fullBrowserUrl(page, true));
    reject();
}

void AboutDlg::showDescriptionsOfPlugins()
{
    CerebrixZn* window = cxznMainWnd();
    if (hasPluginDescription(window)) {
        // The plug-in list is built first when the Plugins menu has never been filled.
        QMetaObject::invokeMethod(window, "addPluginCallsToPluginsMenu");
        // Must come after the menu call above, which supplies the list this command describes.
        // Both are called by name, so a typing error shows up only at run time.
        QMetaObject::invokeMethod(window, "slotDescribePlugins");
    }
    reject();
}

QString aboutPageHtml(const QDate& today)
{
    const QString version = QStringLiteral("Version %1.%2.%3.%4")
                                .arg(kProgramVersionMajor)
                                .arg(kProgramVersionMinor)
                                .arg(kProgramVersionBuild)
                                .arg(kProgramBuildNumber);
    const QString notice = QStringLiteral("Copyright &copy; 2001-%1 Quellmark").arg(today.year());
    struct Credit
    {
        const char* name;
        const char* text;
    };
    // These texts go into the page unescaped, so a "&" or "<" added here must be written as an
    // HTML entity. They are read as Latin-1, which rules out other characters.
    const Credit credits[] = {
        {"Image registration authors", " for multi-scale image registration routines"},
        {"Segmentation tool authors", " for the \"bridge removel\" routine"},
        {"Causality mapping authors", " for the Granger Causality Mapping plugin"},
        {"Numerical methods authors", " for routines from the \"Calvendra\" book"},
        {"Plugin authors", " for extending the functionality of Cerebrix ZN"},
    };
    QString page = QStringLiteral("<html><head></head><body>");
    page += QStringLiteral("<h1 style=\"color:#5091E1\">Cerebrix ZN</h1>");
    page += QStringLiteral("<h3 style=\"color:#000000\">") + version + QStringLiteral("<br></br>") + notice +
            QStringLiteral("</h3>");
    page += QStringLiteral("<h2 style=\"color:#5091E1\">Credits</h2>");
    page += QStringLiteral("<p>We thank the following persons for granting permission to use their great code (for "
                           "further details, click \"Credits\" below):</p>");
    page += QStringLiteral("<br /><table>");
    // Both values go into one arg() call, so a "%2" inside a name would not be replaced in turn.
    for (const Credit& c : credits)
        page += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                    .arg(QLatin1String(c.name), QString::fromLatin1(c.text));
    page += QStringLiteral("</table><br /></body></html>");
    return page;
}
