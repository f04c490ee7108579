#pragma once
// The user's preferences as the main window keeps them between runs, and the
// reader and writer that move them between memory and the settings store
// (organisation "Quellmark", application "Cerebrix ZN"). The main window
// derives from StoredPreferences, so each value is a member named after its key.
//
//   setSettingsStoreNames();
//   QSettings store;
//   std::array<bool, kRecentFileTypeCount> treeOpen;
//   if (readStoredPreferences(store, prefs, font.family(), treeOpen)) { ... }

#include "app/recent_files.h"

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>

class QSettings;

// The program version the store records; another stored value means an update.
inline constexpr int kCurrentProgramVersion = 204;
// x of the script editor's geometry while none has been stored.
inline constexpr int kNoScriptEditorGeometry = -9999;
// Upper bound on the recent-file entries read per type, so that a damaged
// count cannot make the reader run for hours.
inline constexpr int kMaxRecentFilesRead = 10000;

struct StoredPreferences
{
    bool preferSingleMaximizedDocumentMode = true;
    int defaultSidebarTabRule = 2;  // 0 files tab, 1 help tab, else sidebarTab
    int sidebarTab = 3;
    bool restoreWorkspace = true;
    bool splashScreen = true;
    QByteArray docksAndToolbarsState;
    QSize windowSize{980, 710};
    QPoint windowPosition{20, 50};
    bool fullScreen = false;
    bool programVersionChanged = false;
    bool checkRecentlyOpenedFiles = false;
    bool useBackgroundBitmap = true;
    QColor backgroundColor{59, 88, 136, 255};
    QByteArray scriptEditorDocksAndToolbarsState;
    QRect scriptEditorGeometry{kNoScriptEditorGeometry, kNoScriptEditorGeometry, 800, 800};
    int scriptEditorTab = 0;
    bool newStyleSurfModuleNavigation = true;
    bool createMeshesWithExtendedNeighbors = true;
    // Full file names, oldest first.
    QStringList recentlyOpenedFMRFiles;
    QStringList recentlyOpenedDMRFiles;
    QStringList recentlyOpenedVMRFiles;
    QStringList recentlyOpenedAMRFiles;
    QStringList recentlyOpenedSRFFiles;
    QStringList recentlyOpenedVTCFiles;
    int maxShownRecentlyOpenedFilesPerType = 7;
    QString defaultSavePixmapFormat = QStringLiteral("PNG");  // "PNG", "BMP", "GIF", "JPG" or "TIF"
    int saveBitmapQuality = -1;                               // -1: the image writer's default
    QString defaultVOIFile;
    bool autoOpenVoxelBetaPlot = true;
    bool defaultExcludeFirstCondition = true;
    bool defaultExcludeLastCondition = false;
    int defaultCoilIndex = 0;
    bool vmrMouseDrawingRequiresCtrl = true;
    QString defaultScriptProject;
    bool userHasBESA = false;
    bool defaultSettingsForBESA = false;
    bool switchToDefaultOrthoViewAfterBESACall = false;
    int showKnownIssuesFlag = 2;  // 0 never, 1 each launch, 2 on update, 3 daily, 4 weekly
    int knownIssuesLastShownAtDay = -1;
    int knownIssuesLastShownInWeek = -1;
    int knownIssuesLastUpdateNumber = 0;
    bool checkKnownIssuesUpdateNumber = false;
    QDate knownIssuesLastShownDate;  // full date of the last start (day and week alone repeat)
    // The maker's web servers and known-issues page; empty until set, so that
    // nothing is fetched from the network before the user configures them.
    QString makerWebServer;
    QString makerWikiServer;
    QString knownIssuesPageAddress;
};

// The list of one recent-file type (RecentFileType order).
QStringList& recentFileList(StoredPreferences& prefs, int type);
const QStringList& recentFileList(const StoredPreferences& prefs, int type);

// Gives the application the organisation and application names of the store.
void setSettingsStoreNames();

// The user's settings files a QSettings() store reads (the program's own,
// then the organisation's), found without opening them: a store reads its
// files as soon as it is made, so they are checked before.
QStringList userSettingsFiles();
QStringList userSettingsFiles(const QString& organisation, const QString& application);

// Sets aside (as "<file>.damaged") every user settings file that is not
// safe to parse: one that is no regular file (a pipe would block the start),
// is too large or fails settingsFileIsSafeToParse. Gives a warning per file
// set aside (startUpWarning); true when the program's own file was one of them.
bool setAsideUnsafeSettingsFiles();

// False when the settings file holds a "@Variant(...)" value other than a
// colour. Qt reads such values with the counts they hold and reserves memory
// for them before it finds the value short; a damaged one can ask for
// gigabytes. The file's escapes are decoded the way the INI reader does
// before looking, so an escaped "@" hides nothing. A missing file is safe.
[[nodiscard]] bool settingsFileIsSafeToParse(const QString& path);

// Reads every key over the values in prefs and the settings globals. Returns
// false, changing nothing, when the store holds no key at all or its file is
// not safe to parse (see above). treeOpen gets
// the stored expanded state of the side bar's category of each recent type.
// The window geometry is only stored in windowSize and windowPosition.
[[nodiscard]] bool readStoredPreferences(QSettings& store, StoredPreferences& prefs,
                                         std::array<bool, kRecentFileTypeCount>& treeOpen);

// The live window state the writer stores besides the members.
struct SettingsWindowState
{
    QSize size;
    QPoint position;
    bool maximized = false;
    QByteArray docksAndToolbarsState;
    QString appFontFamily;
    int sidebarTab = 0;
    std::array<bool, kRecentFileTypeCount> treeOpen{};
    // The script editor's keys are written only while its window exists.
    bool hasScriptEditor = false;
    QByteArray scriptEditorDocksAndToolbarsState;
    QRect scriptEditorGeometry;
    int scriptEditorTabCount = 0;
    int scriptEditorTab = 0;
};

// Writes every key; sets restoreWorkspace and copies the dock state, the
// side-bar tab and the script editor's state into prefs first.
void writeStoredPreferences(QSettings& store, StoredPreferences& prefs, const SettingsWindowState& window);

// Where the stored geometry puts the main window: the size cut to the
// desktop, and a move to the stored position only when more than a twentieth
// of the window's area lies on the desktop.
struct WindowPlacement
{
    QSize size;
    bool move = false;
    QPoint position;
};
WindowPlacement placeStoredWindow(const QSize& storedSize, const QPoint& storedPosition, const QRect& desktop);
