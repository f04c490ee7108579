/*
 * Builds the release notes window and loads the notes of the version chosen in its list. The text
 * of a list entry is the only link to its file: one function makes the texts from kVersions,
 * another turns a text back into a file name, so both must format it alike. The files are looked
 * up under PathToCerebrix, which must be set before the window is constructed, because the
 * constructor already loads the newest notes.
 */
#include "app/release_notes_dlg.h"

#include "app/info_rich_text.h"
#include "app/shell_globals.h"
#include "foundation/path_helpers.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QTextDocument>
#include <QToolBox>
#include <QVBoxLayout>

namespace {

// Newest first; there was no version 1.5.
const char* const kVersions[] = {"1.10", "1.9", "1.8", "1.7", "1.6", "1.4", "1.3", "1.2", "1.1", "1.0"};

}  // namespace

// Keeps the order of kVersions, so the first entry is the newest version; the constructor and
// notesInstalled() rely on that.
QStringList ReleaseNotesDlg::versionEntries()
{
    QStringList entries;
    for (const char* v : kVersions)
        entries << QStringLiteral("Version %1").arg(QLatin1String(v));
    return entries;
}

// Needs an exact match of the whole text: "Version 1.9" gives CerebrixZnReleaseNotes_v1.9.htm,
// while "Version 1.5" or "1.9" alone gives an empty string.
QString ReleaseNotesDlg::releaseNotesFile(const QString& entryText)
{
    for (const char* v : kVersions) {
        if (entryText == QStringLiteral("Version %1").arg(QLatin1String(v)))
            return QStringLiteral("CerebrixZnReleaseNotes_v%1.htm").arg(QLatin1String(v));
    }
    return {};
}

// Checks one file only, that of the first entry; files of older versions may still be absent when
// this returns true.
bool ReleaseNotesDlg::notesInstalled(const QString& programFolder)
{
    return QFileInfo::exists(combinePathAndFileName(programFolder, releaseNotesFile(versionEntries().value(0))));
}

ReleaseNotesDlg::ReleaseNotesDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::Tool);
    setWindowTitle(tr(" Cerebrix ZN Release Notes"));
    resize(499, 402);
    auto* layout = new QHBoxLayout(this);

    ReleaseNotesToolBox = new QToolBox(this);
    ReleaseNotesToolBox->setObjectName(QStringLiteral("ReleaseNotesToolBox"));
    ReleaseNotesToolBox->setMaximumWidth(85);
    auto* page = new QWidget(ReleaseNotesToolBox);
    page->setObjectName(QStringLiteral("Version1xPage"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    Version1xLsWdg = new QListWidget(page);
    Version1xLsWdg->setObjectName(QStringLiteral("Version1xLsWdg"));
    // Icon mode puts the text under the icon; top-to-bottom flow without wrapping then forms a
    // single column. Static movement is set because icon mode otherwise lets the user drag entries
    // around.
    Version1xLsWdg->setViewMode(QListView::IconMode);
    Version1xLsWdg->setFlow(QListView::TopToBottom);
    Version1xLsWdg->setMovement(QListView::Static);
    Version1xLsWdg->setWrapping(false);
    Version1xLsWdg->setIconSize(QSize(48, 38));
    pageLayout->addWidget(Version1xLsWdg);
    ReleaseNotesToolBox->addItem(page, tr("Version 1.x"));
    layout->addWidget(ReleaseNotesToolBox);

    ReleaseNotesFrame = new QFrame(this);
    ReleaseNotesFrame->setObjectName(QStringLiteral("ReleaseNotesFrame"));
    ReleaseNotesFrame->setFrameShape(QFrame::NoFrame);
    ReleaseNotesFrame->setFrameShadow(QFrame::Plain);
    auto* frameLayout = new QVBoxLayout(ReleaseNotesFrame);
    frameLayout->setObjectName(QStringLiteral("ReleaseNotesFrameLayout"));
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(6);
    InfoRichTextView = new InfoRichText(ReleaseNotesFrame, QStringLiteral("InfoRichText"));
    frameLayout->addWidget(InfoRichTextView);
    layout->addWidget(ReleaseNotesFrame, 1);

    const QIcon icon(QStringLiteral(":/images/cxzn_icon.png"));
    for (const QString& entry : versionEntries())
        new QListWidgetItem(icon, entry, Version1xLsWdg);
    // Must come before the first notes are loaded: a text document applies its default style sheet
    // when HTML is set, not to content it already holds.
    InfoRichTextView->document()->setDefaultStyleSheet(QStringLiteral(
        "p { color: black } ol { margin-left: 20px } ul { margin-left: 20px; list-style-type: disc } "
        "li { color: black; margin-top: 15px; margin-bottom: 15px } h3 { color: white; text-align: left } "
        "h2 { color: black; text-align: center } h1 { color: white; text-align: left }"));
    // The signal is connected only at the end, so selecting the first row does not load anything
    // and the slot is called by hand. Connecting earlier would load the first notes twice.
    Version1xLsWdg->setCurrentRow(0);
    on_Version1xChanged();
    InfoRichTextView->setReadOnly(true);
    InfoRichTextView->zoomIn(2);
    connect(Version1xLsWdg, &QListWidget::currentItemChanged, this, &ReleaseNotesDlg::on_Version1xChanged);
}

void ReleaseNotesDlg::on_Version1xChanged()
{
    const QListWidgetItem* item = Version1xLsWdg->currentItem();
    if (!item)
        return;
    const QString file = releaseNotesFile(item->text());
    // An unknown text leaves the notes shown before in place.
    if (file.isEmpty())
        return;
    InfoRichTextView->useFile(combinePathAndFileName(PathToCerebrix, file));
}
