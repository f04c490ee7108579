#pragma once
// Modeless tool window with the release notes of the current and all earlier
// versions: a column of versions and the notes of the chosen one, read from
// an HTML file in the program folder.

#include <QDialog>
#include <QString>

class InfoRichText;
class QFrame;
class QListWidget;
class QToolBox;

class ReleaseNotesDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ReleaseNotesDlg(QWidget* parent = nullptr);

    QToolBox* ReleaseNotesToolBox = nullptr;
    QListWidget* Version1xLsWdg = nullptr;
    QFrame* ReleaseNotesFrame = nullptr;
    InfoRichText* InfoRichTextView = nullptr;

    // The notes file of a version entry's text; empty for texts not in the list.
    static QString releaseNotesFile(const QString& entryText);
    static QStringList versionEntries();
    // True when the notes of the newest version, which the window opens on, are in the folder.
    static bool notesInstalled(const QString& programFolder);

public slots:
    void on_Version1xChanged();
};
