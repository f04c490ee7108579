/*
 * Moves settings between a QSettings store, the StoredPreferences object and several program-wide
 * globals, and vets the settings files before their values are used. setSettingsStoreNames has to
 * run first, since the file paths are built from the application's names.
 * setAsideUnsafeSettingsFiles then renames or removes files that fail the check, and
 * readStoredPreferences repeats the check on the store it is given. Reader and writer are separate
 * lists of the same key texts, so a key changed in one must be changed in the other.
 * placeStoredWindow stands apart and only does arithmetic on a stored window rectangle.
 */
#include "app/stored_preferences.h"

#include "foundation/feedback.h"
#include "foundation/regular_file.h"

#include "app/settings_globals.h"
#include "app/shell_globals.h"
#include "app/startup.h"
#include "foundation/path_helpers.h"

#include <QColor>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

// These names decide the path of the settings file. After a change to the organisation or
// application name the program looks for another file and starts with defaults.
const QString kOrganisationName = QStringLiteral("Quellmark");
const QString kOrganisationDomain = QStringLiteral("quellmark.com");
const QString kApplicationName = QStringLiteral("Cerebrix ZN");

// The type's tag sits in the middle of the key: a tag "ABC" would give
// "NrOfRecentlyOpenedABCFiles". The same tag goes into the entry and tree keys, so changing a tag
// loses the stored list of that type.
QString countKey(int type)
{
    return QStringLiteral("NrOfRecentlyOpened") + recentFileTypeTag(type) + QStringLiteral("Files");
}

// Entries are numbered from 1, so the last one has the number stored under countKey.
QString entryKey(int type, int n)
{
    return recentFileTypeTag(type) + QStringLiteral("File/") + QString::number(n);
}

QString treeOpenKey(int type)
{
    return QStringLiteral("TreeOpen") + recentFileTypeTag(type) + QStringLiteral("Files");
}

// The fallback serves only when the key is missing. A stored text counts as false when it is
// empty, "0" or "false", and as true otherwise.
bool readBool(const QSettings& store, const QString& key, bool fallback)
{
    return store.value(key, fallback).toBool();
}

// The fallback serves only when the key is missing; a stored text that is no number gives 0. A
// caller that needs a range has to limit the result itself.
int readInt(const QSettings& store, const QString& key, int fallback)
{
    return store.value(key, fallback).toInt();
}

QString readString(const QSettings& store, const QString& key, const QString& fallback)
{
    return store.value(key, fallback).toString();
}

void readMainWindowGroup(QSettings& store, StoredPreferences& prefs)
{
    // Every key up to endGroup gets the prefix "MainWindow/". Without the matching endGroup all
    // later reads would look inside this group and find only their fallbacks.
    store.beginGroup(QStringLiteral("MainWindow"));
    prefs.windowSize = store.value(QStringLiteral("Size"), prefs.windowSize).toSize();
    prefs.windowPosition = store.value(QStringLiteral("Position"), prefs.windowPosition).toPoint();
    // Stored as a number, 1 or 0; any value other than 0 counts as full screen.
    prefs.fullScreen = readInt(store, QStringLiteral("FullScreen"), prefs.fullScreen ? 1 : 0) != 0;
    prefs.docksAndToolbarsState = store.value(QStringLiteral("DocksAndToolbarsState"), QByteArray()).toByteArray();
    store.endGroup();
}

// The keys read only when the workspace is restored (window placement aside).
void readRestoreOnlyKeys(const QSettings& store, StoredPreferences& prefs)
{
    // This global is set here only, among the readers, so it keeps its earlier value when the
    // workspace is not restored.
    g_LastFileExt = readString(store, QStringLiteral("DefaultOpenFileType"), QStringLiteral(".fmr"));
    prefs.defaultVOIFile = readString(store, QStringLiteral("DefaultVOIFile"), QString());
    // A stored file that tryOpen refuses is forgotten, and the next write then stores an empty
    // name.
    if (!tryOpen(prefs.defaultVOIFile))
        prefs.defaultVOIFile.clear();
    prefs.scriptEditorDocksAndToolbarsState =
        store.value(QStringLiteral("QSAEditor/DocksAndToolbarsState"), QByteArray()).toByteArray();
    // X and Y fall back to a marker constant instead of a usable position, so that a missing
    // geometry can be recognised. Width and height fall back to 800 and cannot show that.
    const int x = readInt(store, QStringLiteral("QSAEditor/Geometries/MainwindowX"), kNoScriptEditorGeometry);
    const int y = readInt(store, QStringLiteral("QSAEditor/Geometries/MainwindowY"), kNoScriptEditorGeometry);
    const int w = readInt(store, QStringLiteral("QSAEditor/Geometries/MainwindowWidth"), 800);
    const int h = readInt(store, QStringLiteral("QSAEditor/Geometries/MainwindowHeight"), 800);
    prefs.scriptEditorGeometry = QRect(x, y, w, h);
    prefs.scriptEditorTab = readInt(store, QStringLiteral("QSAEditor/ScriptTab"), 0);
}

void readRecentFiles(const QSettings& store, StoredPreferences& prefs,
                     std::array<bool, kRecentFileTypeCount>& treeOpen)
{
    for (int type = 0; type < kRecentFileTypeCount; ++type) {
        // The stored count is capped before it drives the loop, so a huge number in the file
        // cannot cause a huge number of reads. A negative count runs the loop zero times and
        // leaves the list empty.
        const int count = std::min(readInt(store, countKey(type), 0), kMaxRecentFilesRead);
        QStringList& list = recentFileList(prefs, type);
        list.clear();
        for (int n = 1; n <= count; ++n) {
            // A gap in the numbering gives the placeholder name. With the file check on it stays
            // only if tryOpen accepts it; with the check off it is listed like any other name.
            const QString name = readString(store, entryKey(type, n), QStringLiteral("<noname>"));
            if (!prefs.checkRecentlyOpenedFiles || tryOpen(name))
                list.append(name);
        }
        treeOpen[static_cast<size_t>(type)] = readBool(store, treeOpenKey(type), true);
    }
}

// Some fallbacks are fixed values and others are the value already in prefs. With the second kind
// a missing key leaves the preference as the caller set it; with the first kind it is overwritten.
void readDefaultsAndOptions(const QSettings& store, StoredPreferences& prefs)
{
    g_DefaultBrightness = readInt(store, QStringLiteral("DefaultBrightness"), 50);
    g_DefaultContrast = readInt(store, QStringLiteral("DefaultContrast"), 50);
    // The global keeps the low 16 bits of whatever was stored.
    g_BlackIntensityThreshold =
        static_cast<unsigned short>(readInt(store, QStringLiteral("BlackIntensityThreshold"), 100) & 0xFFFF);
    prefs.preferSingleMaximizedDocumentMode =
        readBool(store, QStringLiteral("PreferSingleMaximizedDocumentMode"), true);
    prefs.defaultSidebarTabRule = readInt(store, QStringLiteral("DefaultSidebarTabRule"), 2);
    prefs.sidebarTab = readInt(store, QStringLiteral("SidebarTab"), 3);
    prefs.defaultSavePixmapFormat = readString(store, QStringLiteral("DefaultSavePixmapFormat"), QStringLiteral("PNG"));
    prefs.saveBitmapQuality = readInt(store, QStringLiteral("SaveBitmapQuality"), -1);
    // The thread settings live in globals, as do brightness, contrast and colour tracking. The
    // writer takes them from there again, not from prefs.
    NrOfWorkerThreads = readInt(store, QStringLiteral("NrOfWorkerThreads"), 1);
    NrOfThreadsEqualsNrOfProcessors = readBool(store, QStringLiteral("NrOfThreadsEqualsNrOfProcessors"), true);
    g_SurfModuleColorTracking = readBool(store, QStringLiteral("OpenGLColorTracking"), true);
    prefs.userHasBESA = readBool(store, QStringLiteral("UserHasBESA"), prefs.userHasBESA);
    prefs.defaultSettingsForBESA = readBool(store, QStringLiteral("DefaultSettingsForBESA"), prefs.defaultSettingsForBESA);
    // Folder of the files exchanged with the source-analysis program; empty: the current folder.
    PathToBESA = readString(store, QStringLiteral("PathToBESA"), QString());
    // The key's spelling, "Orhto", is the same in the writer. Both must keep the same text, or
    // choices already stored would no longer be found.
    prefs.switchToDefaultOrthoViewAfterBESACall = readBool(
        store, QStringLiteral("SwitchToDefaultOrhtoViewAfterBESACall"), prefs.switchToDefaultOrthoViewAfterBESACall);
    prefs.autoOpenVoxelBetaPlot = readBool(store, QStringLiteral("AutoOpenVoxelBetaPlot"), true);
    prefs.defaultCoilIndex = readInt(store, QStringLiteral("DefaultCoilIndex"), 0);
    prefs.defaultExcludeFirstCondition = readBool(store, QStringLiteral("DefaultExcludeFirstCondition"), true);
    prefs.defaultExcludeLastCondition = readBool(store, QStringLiteral("DefaultExcludeLastCondition"), false);
    prefs.vmrMouseDrawingRequiresCtrl = readBool(store, QStringLiteral("VMRMouseDrawingRequiresCtrl"), true);
    prefs.showKnownIssuesFlag = readInt(store, QStringLiteral("ShowKnownIssuesFlag"), 2);
    prefs.knownIssuesLastShownAtDay = readInt(store, QStringLiteral("KnownIssuesLastShownAtDay"), -1);
    prefs.knownIssuesLastShownInWeek = readInt(store, QStringLiteral("KnownIssuesLastShownInWeek"), -1);
    prefs.knownIssuesLastUpdateNumber = readInt(store, QStringLiteral("KnownIssuesLastUpdateNumber"), 0);
    // A missing or unreadable date becomes an invalid QDate. The writer turns that into an empty
    // text, which reads back as invalid again.
    prefs.knownIssuesLastShownDate =
        QDate::fromString(store.value(QStringLiteral("KnownIssuesLastShownDate")).toString(), Qt::ISODate);
    prefs.makerWebServer = store.value(QStringLiteral("MakerWebServer"), prefs.makerWebServer).toString();
    prefs.makerWikiServer = store.value(QStringLiteral("MakerWikiServer"), prefs.makerWikiServer).toString();
    prefs.knownIssuesPageAddress =
        store.value(QStringLiteral("KnownIssuesPageAddress"), prefs.knownIssuesPageAddress).toString();
}

void writeRecentFiles(QSettings& store, const StoredPreferences& prefs, const SettingsWindowState& window)
{
    for (int type = 0; type < kRecentFileTypeCount; ++type) {
        const QStringList& list = recentFileList(prefs, type);
        // The count limits what is read back. When a list shrinks from 5 names to 3, entries 4 and
        // 5 are not removed here, but the reader stops after 3.
        store.setValue(countKey(type), static_cast<int>(list.size()));
        for (qsizetype n = 0; n < list.size(); ++n)
            store.setValue(entryKey(type, static_cast<int>(n + 1)), list.at(n));
        store.setValue(treeOpenKey(type), window.treeOpen[static_cast<size_t>(type)]);
    }
}

void writeScriptEditorKeys(QSettings& store, StoredPreferences& prefs, const SettingsWindowState& window)
{
    // Without a script editor window there is nothing current to store, so the keys of an earlier
    // session stay as they are.
    if (!window.hasScriptEditor)
        return;
    prefs.scriptEditorDocksAndToolbarsState = window.scriptEditorDocksAndToolbarsState;
    store.setValue(QStringLiteral("QSAEditor/DocksAndToolbarsState"), window.scriptEditorDocksAndToolbarsState);
    store.setValue(QStringLiteral("QSAEditor/Geometries/MainwindowX"), window.scriptEditorGeometry.x());
    store.setValue(QStringLiteral("QSAEditor/Geometries/MainwindowY"), window.scriptEditorGeometry.y());
    store.setValue(QStringLiteral("QSAEditor/Geometries/MainwindowWidth"), window.scriptEditorGeometry.width());
    store.setValue(QStringLiteral("QSAEditor/Geometries/MainwindowHeight"), window.scriptEditorGeometry.height());
    // With no tabs open there is no meaningful index, and the one stored earlier is kept.
    if (window.scriptEditorTabCount > 0)
        store.setValue(QStringLiteral("QSAEditor/ScriptTab"), window.scriptEditorTab);
}

// Counterpart of readDefaultsAndOptions, plus the limit for shown recent files, which
// readStoredPreferences reads itself. A new option needs a line in both functions, or it is lost
// between sessions.
void writeDefaultsAndOptions(QSettings& store, const StoredPreferences& prefs)
{
    store.setValue(QStringLiteral("MaxShownRecentlyOpenedFilesPerType"), prefs.maxShownRecentlyOpenedFilesPerType);
    store.setValue(QStringLiteral("DefaultBrightness"), g_DefaultBrightness);
    store.setValue(QStringLiteral("DefaultContrast"), g_DefaultContrast);
    // Widened to int so that it is stored as a plain number, which readInt takes back unchanged
    // for 0 to 65535.
    store.setValue(QStringLiteral("BlackIntensityThreshold"), static_cast<int>(g_BlackIntensityThreshold));
    store.setValue(QStringLiteral("PreferSingleMaximizedDocumentMode"), prefs.preferSingleMaximizedDocumentMode);
    store.setValue(QStringLiteral("DefaultSidebarTabRule"), prefs.defaultSidebarTabRule);
    store.setValue(QStringLiteral("SidebarTab"), prefs.sidebarTab);
    store.setValue(QStringLiteral("DefaultSavePixmapFormat"), prefs.defaultSavePixmapFormat);
    store.setValue(QStringLiteral("SaveBitmapQuality"), prefs.saveBitmapQuality);
    store.setValue(QStringLiteral("NrOfWorkerThreads"), NrOfWorkerThreads);
    store.setValue(QStringLiteral("NrOfThreadsEqualsNrOfProcessors"), NrOfThreadsEqualsNrOfProcessors);
    store.setValue(QStringLiteral("OpenGLColorTracking"), g_SurfModuleColorTracking);
    store.setValue(QStringLiteral("UserHasBESA"), prefs.userHasBESA);
    store.setValue(QStringLiteral("DefaultSettingsForBESA"), prefs.defaultSettingsForBESA);
    store.setValue(QStringLiteral("PathToBESA"), PathToBESA);
    store.setValue(QStringLiteral("SwitchToDefaultOrhtoViewAfterBESACall"), prefs.switchToDefaultOrthoViewAfterBESACall);
    store.setValue(QStringLiteral("AutoOpenVoxelBetaPlot"), prefs.autoOpenVoxelBetaPlot);
    store.setValue(QStringLiteral("DefaultCoilIndex"), prefs.defaultCoilIndex);
    store.setValue(QStringLiteral("DefaultExcludeFirstCondition"), prefs.defaultExcludeFirstCondition);
    store.setValue(QStringLiteral("DefaultExcludeLastCondition"), prefs.defaultExcludeLastCondition);
    store.setValue(QStringLiteral("VMRMouseDrawingRequiresCtrl"), prefs.vmrMouseDrawingRequiresCtrl);
    store.setValue(QStringLiteral("ShowKnownIssuesFlag"), prefs.showKnownIssuesFlag);
    store.setValue(QStringLiteral("KnownIssuesLastShownAtDay"), prefs.knownIssuesLastShownAtDay);
    store.setValue(QStringLiteral("KnownIssuesLastShownInWeek"), prefs.knownIssuesLastShownInWeek);
    store.setValue(QStringLiteral("KnownIssuesLastUpdateNumber"), prefs.knownIssuesLastUpdateNumber);
    store.setValue(QStringLiteral("KnownIssuesLastShownDate"), prefs.knownIssuesLastShownDate.toString(Qt::ISODate));
    store.setValue(QStringLiteral("MakerWebServer"), prefs.makerWebServer);
    store.setValue(QStringLiteral("MakerWikiServer"), prefs.makerWikiServer);
    store.setValue(QStringLiteral("KnownIssuesPageAddress"), prefs.knownIssuesPageAddress);
}

}  // namespace

// Gives a reference into prefs, so the reader fills the member list directly. The reference lasts
// as long as prefs does.
QStringList& recentFileList(StoredPreferences& prefs, int type)
{
    switch (type) {
    case RecentFMR: return prefs.recentlyOpenedFMRFiles;
    case RecentDMR: return prefs.recentlyOpenedDMRFiles;
    case RecentVMR: return prefs.recentlyOpenedVMRFiles;
    case RecentAMR: return prefs.recentlyOpenedAMRFiles;
    case RecentSRF: return prefs.recentlyOpenedSRFFiles;
    default: break;
    }
    // The assertion is checked in debug builds only. In a release build any type without a case
    // gets the VTC list, so callers must pass a valid type.
    Q_ASSERT(type == RecentVTC);
    return prefs.recentlyOpenedVTCFiles;
}

const QStringList& recentFileList(const StoredPreferences& prefs, int type)
{
    // The cast selects the other overload; without it this function would call itself without end.
    // The other overload only picks a member and changes nothing, and the result is const again
    // for the caller.
    return recentFileList(const_cast<StoredPreferences&>(prefs), type);
}

// Must run before userSettingsFiles() without arguments, which reads the organisation and
// application names back from QCoreApplication.
void setSettingsStoreNames()
{
    QCoreApplication::setOrganizationName(kOrganisationName);
    QCoreApplication::setOrganizationDomain(kOrganisationDomain);
    QCoreApplication::setApplicationName(kApplicationName);
}

namespace {

// The INI reader's escapes: \x with any number of hex digits, \ with octal
// digits, the C letters, a backslash before a line end continues the line;
// quotes only group. Unknown escapes keep their character (the safe side).
QString decodeIniEscapes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    // The body moves i forward itself when an escape uses more than one character, so i always
    // stands on the last character consumed when the loop steps on.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'"')
            continue;
        // A backslash that ends the text has nothing to escape and is kept as a plain character.
        if (c != u'\\' || i + 1 >= n) {
            out += c;
            continue;
        }
        const char16_t e = text.at(++i).unicode();
        // Reads digits from i + 1 on and leaves i on the last one used, so the first character
        // that is no digit is handled by the main loop. In "\x41g" it takes 4 and 1, appends "A"
        // and leaves "g". With no digit at all it appends the character with code 0.
        auto digits = [&](int base) {
            uint value = 0;
            while (i + 1 < n) {
                const char16_t h = text.at(i + 1).unicode();
                int v = -1;
                // The comparison with base ends an octal number at 8 or 9, while base 16 takes all
                // ten digits here and the letters below.
                if (h >= u'0' && h <= u'9' && h - u'0' < base)
                    v = h - u'0';
                else if (base == 16 && h >= u'a' && h <= u'f')
                    v = h - u'a' + 10;
                else if (base == 16 && h >= u'A' && h <= u'F')
                    v = h - u'A' + 10;
                if (v < 0)
                    break;
                // There is no limit on the number of digits. The unsigned value wraps without
                // error, and only its low 16 bits become the character: "\x10041" gives 0x0041, an
                // "A".
                value = value * uint(base) + uint(v);
                ++i;
            }
            out += QChar(char16_t(value));
        };
        switch (e) {
        case u'x': digits(16); break;
        case u'0': case u'1': case u'2': case u'3': case u'4': case u'5': case u'6': case u'7':
            // The first octal digit was already taken as the escape letter. Stepping back lets
            // digits read it again, so "\101" gives 64 + 0 + 1 = 65, an "A".
            --i;
            digits(8);
            break;
        case u'a': out += QChar(u'\a'); break;
        case u'b': out += QChar(u'\b'); break;
        case u'f': out += QChar(u'\f'); break;
        case u'n': out += QChar(u'\n'); break;
        case u'r': out += QChar(u'\r'); break;
        case u't': out += QChar(u'\t'); break;
        case u'v': out += QChar(u'\v'); break;
        case u'\n': case u'\r': break;
        default: out += QChar(e); break;
        }
    }
    return out;
}

// The first bytes of a colour as the INI writer streams it.
QByteArray storedColourTypeBytes()
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The stream version is fixed because the layout of a streamed QVariant depends on it, and the
    // result is compared with bytes from a file.
    stream.setVersion(QDataStream::Qt_4_0);
    stream << QVariant(QColor(Qt::black));
    // A streamed QVariant begins with its type number in four bytes. The colour's own value
    // follows and is cut off, so the result fits a colour of any value.
    return bytes.left(4);
}

}   // namespace

QStringList userSettingsFiles()
{
    // With the names not yet set these would be the paths of some other store, so
    // setSettingsStoreNames comes first.
    return userSettingsFiles(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

QStringList userSettingsFiles(const QString& organisation, const QString& application)
{
    // A store of an organisation no file has shows where the user's files lie.
    const QString probeOrganisation = QStringLiteral("cxzn-settings-folder-probe");
    const QString probeTail = probeOrganisation + QStringLiteral("/probe.conf");
    // Only the file name is asked for; nothing is written to this store. For a user folder
    // "/home/u/.config/" it ends in the organisation and file name of probeTail, and cutting that
    // tail off leaves the folder.
    const QString probeFile =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, probeOrganisation, QStringLiteral("probe")).fileName();
    // Where the platform names its files in another way, the folder cannot be derived. The empty
    // list then makes setAsideUnsafeSettingsFiles do nothing.
    if (!probeFile.endsWith(probeTail))
        return {};
    const QString folder = probeFile.left(probeFile.size() - probeTail.size());
    // The order matters: setAsideUnsafeSettingsFiles takes index 0 as the application's own file.
    // The second file is shared by the organisation's programs, and QSettings falls back to it for
    // keys missing in the first.
    return {folder + organisation + QLatin1Char('/') + application + QStringLiteral(".conf"),
            folder + organisation + QStringLiteral(".conf")};
}

bool setAsideUnsafeSettingsFiles()
{
    bool ownSetAside = false;
    const QStringList files = userSettingsFiles();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& file = files[i];
        if (settingsFileIsSafeToParse(file))
            continue;
        // Set aside, or writing the settings at the end would parse it too.
        const QString damaged = file + QStringLiteral(".damaged");
        // QFile::rename does not overwrite, so an older ".damaged" file has to go first. Only the
        // latest damaged file is kept.
        QFile::remove(damaged);
        // When the file cannot be renamed it is deleted, since leaving it in place would let it be
        // parsed later.
        if (!QFile::rename(file, damaged))
            QFile::remove(file);
        // Goes through startUpWarning, so it is held back when the start has deferred its warnings
        // and shown as a box otherwise.
        startUpWarning(
            QStringLiteral("The settings file \"%1\" is damaged and was set aside as \"%2\". The default settings are used.")
                .arg(file, damaged));
        // Only index 0 counts for the result. When just the organisation's shared file was set
        // aside, the answer stays false although a warning was given.
        ownSetAside = ownSetAside || i == 0;
    }
    return ownSetAside;
}

bool settingsFileIsSafeToParse(const QString& path)
{
    QFile file(path);
    const QFileInfo info(path);
    // A missing file has nothing to parse and passes. A symbolic link to a missing target also
    // reports that it does not exist, so it is told apart here and goes on to the opening step.
    if (!info.exists() && !info.isSymLink())
        return true;
    // Far above any settings file this program writes.
    constexpr qint64 kMaxSettingsFileSize = qint64(64) << 20;
    // The limit is 64 * 1,048,576 = 67,108,864 bytes. It also bounds the memory used below, where
    // the whole file is read at once.
    if (!openRegularFile(file, kMaxSettingsFileSize))
        return false;
    // The escapes are resolved before the search because the marker may be written with them:
    // "@Varian\x74(" decodes to "@Variant(" and is found too.
    const QString decoded = decodeIniEscapes(QString::fromUtf8(file.readAll()));
    static const QByteArray colour = storedColourTypeBytes();
    const QLatin1String marker("@Variant(");
    // Each marker in the text is checked, not only the first, and one that fails is enough to
    // refuse the file.
    for (qsizetype at = decoded.indexOf(marker); at >= 0; at = decoded.indexOf(marker, at + 1)) {
        const QString head = decoded.mid(at + marker.size(), colour.size());
        // The only streamed type accepted is a colour, which this program stores for its
        // background. A marker too close to the end for four more characters is refused as well.
        // Storing another type that QSettings streams this way would make the program refuse its
        // own file.
        if (head.size() < colour.size() || head.toLatin1() != colour)
            return false;
    }
    return true;
}

// The stored application font ("AppFont") is written but never applied.
bool readStoredPreferences(QSettings& store, StoredPreferences& prefs,
                           std::array<bool, kRecentFileTypeCount>& treeOpen)
{
    // Comes before any value is read, because reading a streamed value makes QSettings build the
    // object from the file's bytes.
    if (!settingsFileIsSafeToParse(store.fileName()))
        return false;
    // An empty store, as on a first start, leaves prefs, treeOpen and the globals untouched, so
    // the caller's defaults stay in force.
    if (store.allKeys().isEmpty())
        return false;
    prefs.restoreWorkspace = readBool(store, QStringLiteral("RestoreWorkspace"), true);
    prefs.splashScreen = readBool(store, QStringLiteral("SplashScreen"), true);
    prefs.useBackgroundBitmap = readBool(store, QStringLiteral("Background/UseBitmap"), true);
    prefs.backgroundColor =
        store.value(QStringLiteral("Background/Color"), QColor(59, 88, 136, 255)).value<QColor>();
    readMainWindowGroup(store, prefs);
    // Needs restoreWorkspace from above. When it is false the members and the global set there
    // keep their earlier values.
    if (prefs.restoreWorkspace)
        readRestoreOnlyKeys(store, prefs);
    prefs.defaultScriptProject = readString(store, QStringLiteral("DefaultScriptProject"), QString());
    // A missing version reads as 0 and so differs from any version other than 0. The flag is only
    // ever set here, never cleared.
    if (readInt(store, QStringLiteral("CurrentProgramVersion"), 0) != kCurrentProgramVersion)
        prefs.programVersionChanged = true;
    prefs.newStyleSurfModuleNavigation = readBool(store, QStringLiteral("NewStyleSurfModuleNavigation"), true);
    prefs.createMeshesWithExtendedNeighbors =
        readBool(store, QStringLiteral("CreateMeshesWithExtendedNeighbors"), true);
    // Has to be read before the recent files, because readRecentFiles uses it to decide whether
    // each name is tried.
    prefs.checkRecentlyOpenedFiles =
        readBool(store, QStringLiteral("CheckRecentlyOpenedFiles"), prefs.checkRecentlyOpenedFiles);
    readRecentFiles(store, prefs, treeOpen);
    // The side bar's spin box holds 1 to 100 and hands its value back.
    prefs.maxShownRecentlyOpenedFilesPerType =
        std::clamp(readInt(store, QStringLiteral("MaxShownRecentlyOpenedFilesPerType"), 5), 1, 100);
    readDefaultsAndOptions(store, prefs);
    return true;
}

// Copies the window's current state into prefs as well as into the store, so the docks, side bar
// tab and script editor state in memory agree with what was written. The globals are stored as
// they stand at this moment.
void writeStoredPreferences(QSettings& store, StoredPreferences& prefs, const SettingsWindowState& window)
{
    prefs.restoreWorkspace = true;
    prefs.docksAndToolbarsState = window.docksAndToolbarsState;
    prefs.sidebarTab = window.sidebarTab;
    // Written as true every time, so a false found in the file holds for one reading and is
    // replaced at the next write.
    store.setValue(QStringLiteral("RestoreWorkspace"), true);
    store.setValue(QStringLiteral("SplashScreen"), prefs.splashScreen);
    store.setValue(QStringLiteral("Background/UseBitmap"), prefs.useBackgroundBitmap);
    store.setValue(QStringLiteral("Background/Color"), prefs.backgroundColor);
    store.beginGroup(QStringLiteral("MainWindow"));
    store.setValue(QStringLiteral("Size"), window.size);
    store.setValue(QStringLiteral("Position"), window.position);
    // The window's maximized state is what goes under this key, and the reader returns it as
    // prefs.fullScreen.
    store.setValue(QStringLiteral("FullScreen"), window.maximized ? 1 : 0);
    store.setValue(QStringLiteral("DocksAndToolbarsState"), window.docksAndToolbarsState);
    store.endGroup();
    store.setValue(QStringLiteral("AppFont"), window.appFontFamily);
    store.setValue(QStringLiteral("DefaultOpenFileType"), g_LastFileExt);
    store.setValue(QStringLiteral("DefaultVOIFile"), prefs.defaultVOIFile);
    writeScriptEditorKeys(store, prefs, window);
    store.setValue(QStringLiteral("DefaultScriptProject"), prefs.defaultScriptProject);
    // Marks the file with the running version, so that the next start with the same version finds
    // no change.
    store.setValue(QStringLiteral("CurrentProgramVersion"), kCurrentProgramVersion);
    store.setValue(QStringLiteral("NewStyleSurfModuleNavigation"), prefs.newStyleSurfModuleNavigation);
    store.setValue(QStringLiteral("CreateMeshesWithExtendedNeighbors"), prefs.createMeshesWithExtendedNeighbors);
    store.setValue(QStringLiteral("CheckRecentlyOpenedFiles"), prefs.checkRecentlyOpenedFiles);
    writeRecentFiles(store, prefs, window);
    writeDefaultsAndOptions(store, prefs);
}

// Fits a stored window to the present desktop, which may have become smaller or lost a screen
// since. The size is cut to the desktop, the position is passed on unchanged, and move tells
// whether enough of the window would be visible there.
WindowPlacement placeStoredWindow(const QSize& storedSize, const QPoint& storedPosition, const QRect& desktop)
{
    WindowPlacement placement;
    const int w = std::min(storedSize.width(), desktop.width());
    const int h = std::min(storedSize.height(), desktop.height());
    placement.size = QSize(w, h);
    placement.position = storedPosition;
    // Returns before the area test, so move keeps its initial value.
    if (w <= 0 || h <= 0)
        return placement;  // an empty window rectangle has no area on the desktop
    const QRect window(storedPosition, QSize(w, h));
    // Without any overlap this is an empty rectangle of width and height 0, which gives a visible
    // area of 0 and no move.
    const QRect onDesktop = window.intersected(desktop);
    // Calculated in 64 bits, since the product of two large int sides could overflow.
    const qint64 windowArea = qint64(w) * qint64(h);
    const qint64 visibleArea = qint64(onDesktop.width()) * qint64(onDesktop.height());
    // More than a twentieth must be visible. A 1000 x 800 window has 800,000 pixels, so the limit
    // is 40,000: a strip 50 wide and 800 high is exactly that and fails, while one 51 wide has
    // 40,800 and passes.
    placement.move = visibleArea > windowArea / 20;
    return placement;
}
