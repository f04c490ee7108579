/*
 * Checks how preferences travel between an ini file and memory, without building a window. A read
 * fills three places: a StoredPreferences object, process-wide globals such as g_DefaultContrast,
 * and an array of flags for the expanded side bar categories. A write takes the preferences and
 * globals together with a SettingsWindowState that describes the live window. Tests usually plant
 * keys in a temporary file, read it through the fixture and compare the places concerned. Two
 * further tests cover window placement and the thread count, which need no store.
 */
#include "app/settings_globals.h"
#include "app/shell_globals.h"
#include "app/stored_preferences.h"
#include "tests/support/temp_settings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QColor>
#include <QDate>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives each test its own store file, with helpers that plant single keys and read the whole store
// back. The globals are reset on both sides of a test because a read writes into them.
class SettingsStore : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        resetSettingsGlobals();
    }
    void TearDown() override { resetSettingsGlobals(); }

    QString storePath() const { return m_dir.filePath(QStringLiteral("store.ini")); }
    // Creates an empty file in the temporary folder and returns its path. Tests need files that
    // exist, because the read forgets a default VOI file it cannot open and, when told to check
    // them, recent files that are missing.
    QString makeFile(const QString& name) const
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    // Passes on the result of readStoredPreferences(): true when the store was read, false when it
    // was empty or refused. The tree flags land in m_treeOpen and carry over to a later read in
    // the same test.
    bool read(StoredPreferences& prefs)
    {
        QSettings store(storePath(), QSettings::IniFormat);
        return readStoredPreferences(store, prefs, m_treeOpen);
    }
    // The object goes out of scope with the call, and its destructor flushes the key to disk. That
    // matters for checks that open the path themselves, such as settingsFileIsSafeToParse().
    void store(const QString& key, const QVariant& value)
    {
        QSettings s(storePath(), QSettings::IniFormat);
        s.setValue(key, value);
    }

    TemporarySettingsStore m_dir;
    // Starts as all false, so a flag that is true after a read must have been set by it.
    std::array<bool, kRecentFileTypeCount> m_treeOpen{};
};

// Compares what the store file holds with what was written: typed values
// come back typed, numbers and flags come back as text.
bool sameStored(const QVariant& actual, const QVariant& expected)
{
    // The type of the expected value picks the comparison. In the default branch both sides become
    // text, so the number 80 matches "80" and the flag false matches "false".
    switch (expected.typeId()) {
    case QMetaType::QSize: return actual.toSize() == expected.toSize();
    case QMetaType::QPoint: return actual.toPoint() == expected.toPoint();
    case QMetaType::QColor: return actual.value<QColor>() == expected.value<QColor>();
    case QMetaType::QByteArray: return actual.toByteArray() == expected.toByteArray();
    default: return actual.toString() == expected.toString();
    }
}

}  // namespace

TEST_F(SettingsStore, FirstRunWithAnEmptyStoreReadsNothing)
{
    StoredPreferences prefs;
    // Serves as a marker: a read that filled in its defaults would replace it with 980 x 710.
    prefs.windowSize = QSize(1, 2);
    std::array<bool, kRecentFileTypeCount> before = m_treeOpen;
    EXPECT_FALSE(read(prefs));
    EXPECT_EQ(prefs.windowSize, QSize(1, 2));
    EXPECT_EQ(prefs.maxShownRecentlyOpenedFilesPerType, 7);
    EXPECT_FALSE(prefs.programVersionChanged);
    EXPECT_EQ(g_LastFileExt, QString());
    EXPECT_EQ(m_treeOpen, before);
}

// A damaged "@Variant(...)" value (here a list claiming 2^31 entries) made Qt
// reserve gigabytes while parsing; such files are left unread, a stored
// colour still reads.
TEST_F(SettingsStore, VariantValuesOtherThanAColourAreNotParsed)
{
    // Each row pairs raw file text with whether it may be parsed. The refused rows include markers
    // disguised in ways the ini syntax undoes while reading: written as an escape, split by quotes
    // or split by a continued line. A plain search of the file for the marker would miss those.
    // The last row has the word without its at sign and must stay readable.
    struct Case {
        const char* label;
        QByteArray text;
        bool safe;
    } cases[] = {
        {"list with a huge count", "[General]\nSplashScreen=false\nX=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n", false},
        {"escaped at sign", "[General]\nX=\\x40Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n", false},
        {"octal at sign in quotes", "[General]\nX=\"\\100Var\"iant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n", false},
        {"continued line", "[General]\nX=@Vari\\\nant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n", false},
        {"list element", "[General]\nX=a, @Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n", false},
        {"cut after the marker", "[General]\nX=@Variant(\\0\\0\n", false},
        {"plain values", "[General]\nSplashScreen=false\nDefaultVOIFile=Variant(\\x41)\n", true},
    };
    for (const Case& c : cases) {
        // Written as raw bytes, since QSettings would escape the text while saving and so change
        // the very spelling under test.
        QFile file(storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        // Closing flushes the buffered bytes before the checks below open the same path again.
        file.close();
        EXPECT_EQ(settingsFileIsSafeToParse(storePath()), c.safe) << c.label;
        StoredPreferences prefs;
        // To the caller a refused file looks like an empty store: the read returns false.
        EXPECT_EQ(read(prefs), c.safe) << c.label;
        // Aimed at the refused rows. The first of them holds SplashScreen=false, yet the member
        // must keep its initial true, which shows that this key was not taken over from a refused
        // file.
        EXPECT_TRUE(prefs.splashScreen || c.safe) << c.label;
    }
    // A missing file has nothing to parse and counts as readable, as on a first run.
    QFile::remove(storePath());
    EXPECT_TRUE(settingsFileIsSafeToParse(storePath()));
    // QSettings saves a colour as an @Variant value too, so the check has to tell this type from
    // the others and cannot refuse the marker outright. The alpha of 4 shows that all four
    // components come back.
    store(QStringLiteral("Background/Color"), QColor(1, 2, 3, 4));
    EXPECT_TRUE(settingsFileIsSafeToParse(storePath()));
    StoredPreferences prefs;
    ASSERT_TRUE(read(prefs));
    EXPECT_EQ(prefs.backgroundColor, QColor(1, 2, 3, 4));
}

TEST_F(SettingsStore, AStoreWithOtherKeysFallsBackToTheReadDefaults)
{
    // A single key makes the store non-empty, which is what separates this case from a first run:
    // the missing keys checked below now get the defaults of the read.
    store(QStringLiteral("SplashScreen"), false);
    StoredPreferences prefs;
    ASSERT_TRUE(read(prefs));
    EXPECT_FALSE(prefs.splashScreen);
    EXPECT_EQ(prefs.maxShownRecentlyOpenedFilesPerType, 5);  // the key's own default, not the member's 7
    EXPECT_EQ(prefs.windowSize, QSize(980, 710));
    EXPECT_EQ(prefs.windowPosition, QPoint(20, 50));
    // A first run leaves the extension empty, whereas this read sets its default.
    EXPECT_EQ(g_LastFileExt, QStringLiteral(".fmr"));
    EXPECT_TRUE(prefs.programVersionChanged);  // no "CurrentProgramVersion" in a non-empty store
    EXPECT_EQ(m_treeOpen, (std::array<bool, kRecentFileTypeCount>{true, true, true, true, true, true}));
}

TEST_F(SettingsStore, EveryKeyIsWrittenAndReadBack)
{
    // Has to exist on disk, or the read would drop the path and the comparison below would fail.
    const QString voiFile = makeFile(QStringLiteral("regions.voi"));
    StoredPreferences out;
    out.splashScreen = false;
    out.useBackgroundBitmap = false;
    out.backgroundColor = QColor(1, 2, 3, 255);
    out.defaultVOIFile = voiFile;
    out.defaultScriptProject = QStringLiteral("/x/y.qsa");
    out.newStyleSurfModuleNavigation = false;
    out.createMeshesWithExtendedNeighbors = false;
    // With this flag on, the read drops recent files that are missing, so the lists below name
    // files created in the temporary folder. The DMR and AMR lists stay empty to cover a count of
    // 0.
    out.checkRecentlyOpenedFiles = true;
    out.recentlyOpenedFMRFiles = {makeFile(QStringLiteral("a.fmr")), makeFile(QStringLiteral("b.fmr"))};
    out.recentlyOpenedVMRFiles = {makeFile(QStringLiteral("c.vmr"))};
    out.recentlyOpenedSRFFiles = {makeFile(QStringLiteral("d.srf"))};
    out.recentlyOpenedVTCFiles = {makeFile(QStringLiteral("e.vtc"))};
    out.maxShownRecentlyOpenedFilesPerType = 12;
    out.preferSingleMaximizedDocumentMode = false;
    out.defaultSidebarTabRule = 0;
    out.defaultSavePixmapFormat = QStringLiteral("TIF");
    out.saveBitmapQuality = 80;
    out.userHasBESA = out.defaultSettingsForBESA = out.switchToDefaultOrthoViewAfterBESACall = true;
    out.autoOpenVoxelBetaPlot = false;
    out.defaultCoilIndex = 3;
    out.defaultExcludeFirstCondition = false;
    out.defaultExcludeLastCondition = true;
    out.vmrMouseDrawingRequiresCtrl = false;
    out.showKnownIssuesFlag = 4;
    out.knownIssuesLastShownAtDay = 17;
    out.knownIssuesLastShownInWeek = 51;
    out.knownIssuesLastUpdateNumber = 9;
    out.knownIssuesLastShownDate = QDate(2026, 12, 17);
    out.makerWebServer = QStringLiteral("https://www.example.org");
    out.makerWikiServer = QStringLiteral("wiki.example.org");
    out.knownIssuesPageAddress = QStringLiteral("https://www.example.org/issues.html");
    // From here on the values live in globals, not in the preferences object; the writer is not
    // handed them and picks them up itself.
    g_LastFileExt = QStringLiteral(".vmr");
    g_DefaultBrightness = 61;
    g_DefaultContrast = 62;
    g_BlackIntensityThreshold = 300;
    NrOfWorkerThreads = 6;
    NrOfThreadsEqualsNrOfProcessors = false;
    g_SurfModuleColorTracking = false;
    PathToBESA = QStringLiteral("/exchange/besa");

    SettingsWindowState window;
    window.size = QSize(1001, 702);
    window.position = QPoint(33, 44);
    // Ends up as 1 under the key MainWindow/FullScreen.
    window.maximized = true;
    window.docksAndToolbarsState = "DOCKS";
    window.appFontFamily = QStringLiteral("FontX");
    window.sidebarTab = 1;
    // The flags alternate, so a shift by one position between index and key would turn each of
    // them around and show up below.
    window.treeOpen = {false, true, false, true, false, true};
    window.hasScriptEditor = true;
    window.scriptEditorDocksAndToolbarsState = "QSA";
    window.scriptEditorGeometry = QRect(5, 6, 700, 600);
    // The tab index is written only for an editor that has tabs; a count of 0 would leave
    // QSAEditor/ScriptTab out of the file.
    window.scriptEditorTabCount = 2;
    window.scriptEditorTab = 1;
    {
        QSettings s(storePath(), QSettings::IniFormat);
        writeStoredPreferences(s, out, window);
    }
    // The write also copies the layout and the side bar tab of the window into the preferences
    // object, so memory and file agree after saving.
    EXPECT_EQ(out.docksAndToolbarsState, QByteArray("DOCKS"));
    EXPECT_EQ(out.sidebarTab, 1);

    // Wipes the globals set above, with PathToBESA cleared by its own line, so that the values
    // compared below come from the file and not from the earlier assignments.
    resetSettingsGlobals();
    PathToBESA.clear();
    StoredPreferences in;
    ASSERT_TRUE(read(in));

    using Check = std::function<bool()>;
    // One expected key: its name, the value the file should hold, and a check that the read put it
    // in the right place. Looking at file and memory separately matters, because a key misspelt in
    // the same way by writer and reader would still survive the round trip.
    struct Row
    {
        const char* key;
        QVariant stored;
        Check readBack;
    };
    // The key texts are the format on disk, so renaming one strands the values in existing stores.
    // The lambdas refer to the read result and run in the loop below. Rows for single recent files
    // have a check that simply passes, since the row with the count already compares the whole
    // list.
    const Row rows[] = {
        {"RestoreWorkspace", true, [&] { return in.restoreWorkspace; }},
        {"SplashScreen", false, [&] { return !in.splashScreen; }},
        {"MainWindow/Size", QSize(1001, 702), [&] { return in.windowSize == QSize(1001, 702); }},
        {"MainWindow/Position", QPoint(33, 44), [&] { return in.windowPosition == QPoint(33, 44); }},
        {"MainWindow/FullScreen", 1, [&] { return in.fullScreen; }},
        {"MainWindow/DocksAndToolbarsState", QByteArray("DOCKS"), [&] { return in.docksAndToolbarsState == "DOCKS"; }},
        {"PreferSingleMaximizedDocumentMode", false, [&] { return !in.preferSingleMaximizedDocumentMode; }},
        {"DefaultSidebarTabRule", 0, [&] { return in.defaultSidebarTabRule == 0; }},
        {"SidebarTab", 1, [&] { return in.sidebarTab == 1; }},
        {"Background/UseBitmap", false, [&] { return !in.useBackgroundBitmap; }},
        {"Background/Color", QColor(1, 2, 3, 255), [&] { return in.backgroundColor == QColor(1, 2, 3, 255); }},
        {"AppFont", QStringLiteral("FontX"), [] { return true; }},  // read, never applied
        {"DefaultOpenFileType", QStringLiteral(".vmr"), [] { return g_LastFileExt == QStringLiteral(".vmr"); }},
        {"DefaultVOIFile", voiFile, [&] { return in.defaultVOIFile == voiFile; }},
        {"DefaultScriptProject", QStringLiteral("/x/y.qsa"), [&] { return in.defaultScriptProject == "/x/y.qsa"; }},
        {"DefaultSavePixmapFormat", QStringLiteral("TIF"), [&] { return in.defaultSavePixmapFormat == "TIF"; }},
        {"SaveBitmapQuality", 80, [&] { return in.saveBitmapQuality == 80; }},
        {"CheckRecentlyOpenedFiles", true, [&] { return in.checkRecentlyOpenedFiles; }},
        {"MaxShownRecentlyOpenedFilesPerType", 12, [&] { return in.maxShownRecentlyOpenedFilesPerType == 12; }},
        {"DefaultBrightness", 61, [] { return g_DefaultBrightness == 61; }},
        {"DefaultContrast", 62, [] { return g_DefaultContrast == 62; }},
        {"BlackIntensityThreshold", 300, [] { return g_BlackIntensityThreshold == 300; }},
        {"VMRMouseDrawingRequiresCtrl", false, [&] { return !in.vmrMouseDrawingRequiresCtrl; }},
        {"NewStyleSurfModuleNavigation", false, [&] { return !in.newStyleSurfModuleNavigation; }},
        {"CreateMeshesWithExtendedNeighbors", false, [&] { return !in.createMeshesWithExtendedNeighbors; }},
        {"OpenGLColorTracking", false, [] { return !g_SurfModuleColorTracking; }},
        {"NrOfWorkerThreads", 6, [] { return NrOfWorkerThreads == 6; }},
        {"NrOfThreadsEqualsNrOfProcessors", false, [] { return !NrOfThreadsEqualsNrOfProcessors; }},
        {"AutoOpenVoxelBetaPlot", false, [&] { return !in.autoOpenVoxelBetaPlot; }},
        {"DefaultExcludeFirstCondition", false, [&] { return !in.defaultExcludeFirstCondition; }},
        {"DefaultExcludeLastCondition", true, [&] { return in.defaultExcludeLastCondition; }},
        {"UserHasBESA", true, [&] { return in.userHasBESA; }},
        {"DefaultSettingsForBESA", true, [&] { return in.defaultSettingsForBESA; }},
        {"SwitchToDefaultOrhtoViewAfterBESACall", true, [&] { return in.switchToDefaultOrthoViewAfterBESACall; }},
        {"PathToBESA", QStringLiteral("/exchange/besa"), [] { return PathToBESA == "/exchange/besa"; }},
        {"DefaultCoilIndex", 3, [&] { return in.defaultCoilIndex == 3; }},
        {"QSAEditor/DocksAndToolbarsState", QByteArray("QSA"),
         [&] { return in.scriptEditorDocksAndToolbarsState == "QSA"; }},
        {"QSAEditor/Geometries/MainwindowX", 5, [&] { return in.scriptEditorGeometry.x() == 5; }},
        {"QSAEditor/Geometries/MainwindowY", 6, [&] { return in.scriptEditorGeometry.y() == 6; }},
        {"QSAEditor/Geometries/MainwindowWidth", 700, [&] { return in.scriptEditorGeometry.width() == 700; }},
        {"QSAEditor/Geometries/MainwindowHeight", 600, [&] { return in.scriptEditorGeometry.height() == 600; }},
        {"QSAEditor/ScriptTab", 1, [&] { return in.scriptEditorTab == 1; }},
        {"CurrentProgramVersion", 204, [&] { return !in.programVersionChanged; }},
        {"ShowKnownIssuesFlag", 4, [&] { return in.showKnownIssuesFlag == 4; }},
        {"KnownIssuesLastShownAtDay", 17, [&] { return in.knownIssuesLastShownAtDay == 17; }},
        {"KnownIssuesLastShownInWeek", 51, [&] { return in.knownIssuesLastShownInWeek == 51; }},
        {"KnownIssuesLastUpdateNumber", 9, [&] { return in.knownIssuesLastUpdateNumber == 9; }},
        {"KnownIssuesLastShownDate", QStringLiteral("2026-12-17"),
         [&] { return in.knownIssuesLastShownDate == QDate(2026, 12, 17); }},
        {"MakerWebServer", QStringLiteral("https://www.example.org"),
         [&] { return in.makerWebServer == "https://www.example.org"; }},
        {"MakerWikiServer", QStringLiteral("wiki.example.org"),
         [&] { return in.makerWikiServer == "wiki.example.org"; }},
        {"KnownIssuesPageAddress", QStringLiteral("https://www.example.org/issues.html"),
         [&] { return in.knownIssuesPageAddress == "https://www.example.org/issues.html"; }},
        // The three key shapes of each recent-file type.
        {"NrOfRecentlyOpenedFMRFiles", 2, [&] { return in.recentlyOpenedFMRFiles == out.recentlyOpenedFMRFiles; }},
        {"FMRFile/1", out.recentlyOpenedFMRFiles[0], [] { return true; }},
        {"FMRFile/2", out.recentlyOpenedFMRFiles[1], [] { return true; }},
        {"TreeOpenFMRFiles", false, [&] { return !m_treeOpen[RecentFMR]; }},
        {"NrOfRecentlyOpenedDMRFiles", 0, [&] { return in.recentlyOpenedDMRFiles.isEmpty(); }},
        {"TreeOpenDMRFiles", true, [&] { return m_treeOpen[RecentDMR]; }},
        {"NrOfRecentlyOpenedVMRFiles", 1, [&] { return in.recentlyOpenedVMRFiles == out.recentlyOpenedVMRFiles; }},
        {"VMRFile/1", out.recentlyOpenedVMRFiles[0], [] { return true; }},
        {"TreeOpenVMRFiles", false, [&] { return !m_treeOpen[RecentVMR]; }},
        {"NrOfRecentlyOpenedAMRFiles", 0, [&] { return in.recentlyOpenedAMRFiles.isEmpty(); }},
        {"TreeOpenAMRFiles", true, [&] { return m_treeOpen[RecentAMR]; }},
        {"NrOfRecentlyOpenedSRFFiles", 1, [&] { return in.recentlyOpenedSRFFiles == out.recentlyOpenedSRFFiles; }},
        {"SRFFile/1", out.recentlyOpenedSRFFiles[0], [] { return true; }},
        {"TreeOpenSRFFiles", false, [&] { return !m_treeOpen[RecentSRF]; }},
        {"NrOfRecentlyOpenedVTCFiles", 1, [&] { return in.recentlyOpenedVTCFiles == out.recentlyOpenedVTCFiles; }},
        {"VTCFile/1", out.recentlyOpenedVTCFiles[0], [] { return true; }},
        {"TreeOpenVTCFiles", true, [&] { return m_treeOpen[RecentVTC]; }},
    };
    QSettings file(storePath(), QSettings::IniFormat);
    // Equal counts together with the contains() check of each row make the two key sets the same.
    // A key added to the writer therefore needs a row in the table.
    EXPECT_EQ(file.allKeys().size(), static_cast<qsizetype>(std::size(rows)));
    for (const Row& row : rows) {
        const QString key = QString::fromLatin1(row.key);
        // Asked separately because an absent key reads as an empty value, which says nothing about
        // whether it was written.
        EXPECT_TRUE(file.contains(key)) << row.key;
        EXPECT_TRUE(sameStored(file.value(key), row.stored)) << row.key << " holds " << file.value(key).toString().toStdString();
        EXPECT_TRUE(row.readBack()) << row.key;
    }
}

TEST_F(SettingsStore, WithoutAScriptEditorItsKeysKeepTheirStoredValues)
{
    // Plays the part of a tab remembered from an earlier session. The default SettingsWindowState
    // has no script editor, so the write must keep this 4 and add no geometry keys.
    store(QStringLiteral("QSAEditor/ScriptTab"), 4);
    StoredPreferences prefs;
    SettingsWindowState window;
    {
        QSettings s(storePath(), QSettings::IniFormat);
        writeStoredPreferences(s, prefs, window);
    }
    QSettings file(storePath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("QSAEditor/ScriptTab")).toInt(), 4);
    EXPECT_FALSE(file.contains(QStringLiteral("QSAEditor/Geometries/MainwindowX")));

    // An editor without tabs writes its geometry but not the tab.
    window.hasScriptEditor = true;
    // The tab count keeps its default, so the editor has no tabs: the geometry is written while
    // the stored tab 4 survives.
    window.scriptEditorGeometry = QRect(1, 2, 3, 4);
    {
        QSettings s(storePath(), QSettings::IniFormat);
        writeStoredPreferences(s, prefs, window);
    }
    QSettings again(storePath(), QSettings::IniFormat);
    EXPECT_EQ(again.value(QStringLiteral("QSAEditor/ScriptTab")).toInt(), 4);
    EXPECT_EQ(again.value(QStringLiteral("QSAEditor/Geometries/MainwindowHeight")).toInt(), 4);
}

TEST_F(SettingsStore, RestoreWorkspaceFalseSkipsTheRestoreOnlyKeys)
{
    // A real file, so that the empty member checked below results from the skipped key and not
    // from a file that could not be opened.
    const QString voiFile = makeFile(QStringLiteral("r.voi"));
    store(QStringLiteral("RestoreWorkspace"), false);
    store(QStringLiteral("DefaultOpenFileType"), QStringLiteral(".vmr"));
    store(QStringLiteral("DefaultVOIFile"), voiFile);
    store(QStringLiteral("QSAEditor/ScriptTab"), 2);
    store(QStringLiteral("QSAEditor/Geometries/MainwindowX"), 7);
    store(QStringLiteral("MainWindow/FullScreen"), 5);
    store(QStringLiteral("MainWindow/DocksAndToolbarsState"), QByteArray("abc"));
    StoredPreferences prefs;
    ASSERT_TRUE(read(prefs));
    EXPECT_FALSE(prefs.restoreWorkspace);
    EXPECT_EQ(g_LastFileExt, QString());
    EXPECT_EQ(prefs.defaultVOIFile, QString());
    // The stored tab 2 and position 7 are both ignored: the tab stays 0 and the geometry keeps
    // kNoScriptEditorGeometry.
    EXPECT_EQ(prefs.scriptEditorTab, 0);
    EXPECT_EQ(prefs.scriptEditorGeometry.x(), kNoScriptEditorGeometry);
    EXPECT_TRUE(prefs.fullScreen);  // any non-zero value
    // The full-screen state and the layout bytes are not among the skipped keys and arrive even
    // with the restore switched off.
    EXPECT_EQ(prefs.docksAndToolbarsState, QByteArray("abc"));

    {
        QSettings s(storePath(), QSettings::IniFormat);
        // Writing turns the flag back on in the object and in the file, so switching the restore
        // off lasts only until the next save.
        writeStoredPreferences(s, prefs, SettingsWindowState());
    }
    EXPECT_TRUE(prefs.restoreWorkspace);
    EXPECT_TRUE(QSettings(storePath(), QSettings::IniFormat).value(QStringLiteral("RestoreWorkspace")).toBool());
}

TEST_F(SettingsStore, ADefaultVOIFileThatCannotBeOpenedIsForgotten)
{
    // The path lies in the temporary folder, but no file is created there. The read itself still
    // succeeds and only leaves this member empty.
    store(QStringLiteral("DefaultVOIFile"), m_dir.filePath(QStringLiteral("gone.voi")));
    StoredPreferences prefs;
    ASSERT_TRUE(read(prefs));
    EXPECT_EQ(prefs.defaultVOIFile, QString());
}

TEST_F(SettingsStore, StoredProgramVersionDecidesWhetherTheVersionChanged)
{
    // The member before is the flag going into the read, and after is the expected result. A
    // different, missing or non-numeric version sets the flag. An equal one leaves it as it was:
    // the last row starts with true and stays true, so a match does not clear an earlier change.
    struct Case
    {
        QVariant stored;  // invalid: key missing
        bool before;
        bool after;
    };
    const Case cases[] = {{204, false, false}, {203, false, true}, {QVariant(), false, true},
                          {QStringLiteral("abc"), false, true}, {204, true, true}};
    for (const Case& c : cases) {
        // The rows share one path; without the removal, the row with no version would still find
        // the one stored by the row before it.
        QFile::remove(storePath());
        // Keeps the store non-empty. Otherwise the row without a version would look like a first
        // run and the flag would stay false.
        store(QStringLiteral("SplashScreen"), true);
        if (c.stored.isValid())
            store(QStringLiteral("CurrentProgramVersion"), c.stored);
        StoredPreferences prefs;
        prefs.programVersionChanged = c.before;
        ASSERT_TRUE(read(prefs));
        EXPECT_EQ(prefs.programVersionChanged, c.after) << c.stored.toString().toStdString();
    }
}

TEST_F(SettingsStore, RecentFileCountsAndEntries)
{
    const QString real = makeFile(QStringLiteral("real.vmr"));
    // The count, not the entry keys, decides how many entries are read. With 3, entry 1 exists,
    // entry 2 names a missing file, and entry 3 has no key and becomes the placeholder <noname>.
    store(QStringLiteral("NrOfRecentlyOpenedVMRFiles"), 3);
    store(QStringLiteral("VMRFile/1"), real);
    store(QStringLiteral("VMRFile/2"), m_dir.filePath(QStringLiteral("gone.vmr")));
    store(QStringLiteral("VMRFile/4"), QStringLiteral("/left/over.vmr"));  // above the count: never read
    // A negative count gives an empty list and does not stop the rest of the read.
    store(QStringLiteral("NrOfRecentlyOpenedFMRFiles"), -2);

    StoredPreferences prefs;
    ASSERT_TRUE(read(prefs));
    EXPECT_EQ(prefs.recentlyOpenedVMRFiles,
              QStringList({real, m_dir.filePath(QStringLiteral("gone.vmr")), QStringLiteral("<noname>")}));
    EXPECT_TRUE(prefs.recentlyOpenedFMRFiles.isEmpty());

    // With checking on, the missing file and the placeholder are both dropped, so the three
    // entries shrink to one.
    store(QStringLiteral("CheckRecentlyOpenedFiles"), true);
    StoredPreferences checked;
    ASSERT_TRUE(read(checked));
    EXPECT_EQ(checked.recentlyOpenedVMRFiles, QStringList({real}));

    // The next write stores the shorter list; the old entry keys stay but are not read.
    {
        QSettings s(storePath(), QSettings::IniFormat);
        writeStoredPreferences(s, checked, SettingsWindowState());
    }
    QSettings file(storePath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("NrOfRecentlyOpenedVMRFiles")).toInt(), 1);
    EXPECT_TRUE(file.contains(QStringLiteral("VMRFile/2")));
}

TEST_F(SettingsStore, ADamagedRecentFileCountIsBounded)
{
    store(QStringLiteral("NrOfRecentlyOpenedSRFFiles"), 2000000000);
    StoredPreferences prefs;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(read(prefs));
    // Entries without a key still yield placeholders, so the list fills up to exactly the bound
    // and then stops.
    EXPECT_EQ(prefs.recentlyOpenedSRFFiles.size(), kMaxRecentFilesRead);
    // The limit of ten seconds is loose: it leaves room for slow machines but catches a loop that
    // runs through the whole stored count.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(SettingsStore, ShownRecentFilesPassThroughTheSpinBoxRange)
{
    // Pairs of stored and resulting value. The number is clamped to the range 1 to 100, so 150
    // becomes 100, both 0 and -3 become 1, and 42 passes through.
    const int cases[][2] = {{150, 100}, {0, 1}, {-3, 1}, {42, 42}};
    for (const auto& c : cases) {
        store(QStringLiteral("MaxShownRecentlyOpenedFilesPerType"), c[0]);
        StoredPreferences prefs;
        ASSERT_TRUE(read(prefs));
        EXPECT_EQ(prefs.maxShownRecentlyOpenedFilesPerType, c[1]) << c[0];
    }
}

TEST_F(SettingsStore, ThresholdKeepsTheLow16BitsAndTextGivesZero)
{
    // Too large for 16 bits: 70000 - 65536 leaves 4464. The value wraps here and is not clamped to
    // the maximum.
    store(QStringLiteral("BlackIntensityThreshold"), 70000);
    // Text that is not a number turns into 0, and the read still succeeds.
    store(QStringLiteral("DefaultBrightness"), QStringLiteral("bright"));
    StoredPreferences prefs;
    ASSERT_TRUE(read(prefs));
    EXPECT_EQ(g_BlackIntensityThreshold, 70000 & 0xFFFF);
    EXPECT_EQ(g_DefaultBrightness, 0);
    // All bits of -1 are set, so its low 16 bits give 65535.
    store(QStringLiteral("BlackIntensityThreshold"), -1);
    ASSERT_TRUE(read(prefs));
    EXPECT_EQ(g_BlackIntensityThreshold, 65535);
}

TEST(StoredWindowPlacement, FollowsTheDesktopRules)
{
    // The stored geometry and the desktop go in; placedSize and moved are the expected result. The
    // size is cut to the desktop in each direction, and the window is to be moved only if more
    // than a twentieth of it would be visible.
    struct Case
    {
        const char* what;
        QSize size;
        QPoint position;
        QRect desktop;
        QSize placedSize;
        bool moved;
    };
    const QRect hd(0, 0, 1920, 1080);
    // The two rows around a twentieth use a window of 100 x 100, or 10000 pixels. At x = 1915 a
    // strip of 5 x 100 = 500 pixels is visible, exactly a twentieth, so there is no move; at 1914
    // it is 600 and the window moves. In the row with a second screen the desktop starts at x =
    // -1280, so a position of -1000 lies well inside it.
    const Case cases[] = {
        {"default geometry", {980, 710}, {20, 50}, hd, {980, 710}, true},
        {"larger than the desktop", {3000, 2000}, {0, 0}, hd, {1920, 1080}, true},
        {"default on a small desktop", {980, 710}, {20, 50}, QRect(0, 0, 800, 600), {800, 600}, true},
        {"entirely off the desktop", {980, 710}, {5000, 5000}, hd, {980, 710}, false},
        {"exactly a twentieth visible", {100, 100}, {1915, 0}, hd, {100, 100}, false},
        {"just over a twentieth visible", {100, 100}, {1914, 0}, hd, {100, 100}, true},
        {"second screen left of the first", {980, 710}, {-1000, 10}, QRect(-1280, 0, 3200, 1080), {980, 710}, true},
        {"invalid stored size", {-1, -1}, {20, 50}, hd, {-1, -1}, false},
    };
    for (const Case& c : cases) {
        const WindowPlacement p = placeStoredWindow(c.size, c.position, c.desktop);
        EXPECT_EQ(p.size, c.placedSize) << c.what;
        EXPECT_EQ(p.move, c.moved) << c.what;
        // The stored position comes back unchanged even where no move is wanted, so a caller has
        // to look at the move flag before using it.
        EXPECT_EQ(p.position, c.position) << c.what;
    }
}

TEST(WorkerThreads, FollowTheIdealCountOrOne)
{
    // A count of zero or less falls back to one worker thread, while a positive count is taken as
    // it is.
    EXPECT_EQ(workerThreadsFromIdealCount(-1), 1);
    EXPECT_EQ(workerThreadsFromIdealCount(0), 1);
    EXPECT_EQ(workerThreadsFromIdealCount(12), 12);
}
