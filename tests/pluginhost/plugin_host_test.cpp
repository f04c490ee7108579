// Plug-in host: discovery, description page, launching, parameter block and
// the host functions, through small plug-ins built for the tests.
#include "document/cerebrix_zn_doc.h"
#include "foundation/path_helpers.h"
#include "foundation/recording_feedback.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_discovery.h"
#include "pluginhost/plugin_host_context.h"
#include "pluginhost/plugin_install.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/plugin_probe.h"
#include "tests/support/functional_project.h"
#include "tests/support/python_reference.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The folder comes from the build as a string literal and is joined with the pattern by the
// compiler. Pass the name without its suffix.
QString builtPlugin(const char* name)
{
    return QStringLiteral(CXZN_TEST_PLUGIN_DIR "/%1.so").arg(QLatin1String(name));
}

// QFile::copy does not overwrite, so a test that swaps a library must remove the old one first.
// The ASSERT ends this helper and not the calling test.
void copyPlugin(const char* name, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    ASSERT_TRUE(QFile::copy(builtPlugin(name), to)) << to.toStdString();
}

// Registers itself as the host context for as long as it lives. The destructor sets the context to
// null instead of restoring an earlier one, so two of these must not overlap; tests that need
// several give each its own scope.
class TestContext : public PluginHostContext
{
public:
    QString program = QStringLiteral("/opt/cerebrix");
    QString plugins;
    QVector<int> types;
    int active = -1;
    QVector<int> activated;
    PluginDialogParameters block;
    std::function<void()> duringRun; // runs inside the plug-in's first host call

    TestContext() { setPluginHostContext(this); }
    ~TestContext() override { setPluginHostContext(nullptr); }
    QString programPath() const override { return program; }
    QString pluginsPath() const override { return plugins; }
    int windowCount() const override { return int(types.size()); }
    int activeWindowIndex() const override { return active; }
    int documentType(int index) const override
    {
        // Called on each documentType() request, not just on the first one. A hook that launches a
        // plug-in comes back here through the nested run and has to guard itself.
        if (duringRun)
            duringRun();
        // The index is not checked here, so the host functions have to turn away an index out of
        // range before they ask.
        return types[index];
    }
    void activateWindow(int index) override { activated << index; }
    PluginDialogParameters& parameters() override { return block; }
    CerebrixZnDoc* currentDocument() const override { return doc; }
    CerebrixZnDoc* doc = nullptr;
};

std::unique_ptr<CerebrixZnDoc> makeVMR(int x, int y, int z)
{
    auto doc = std::make_unique<CerebrixZnDoc>();
    doc->TypeExtension = QStringLiteral(".vmr");
    doc->ResolutionX = x;
    doc->ResolutionY = y;
    doc->DimZ = z;
    doc->VMRData.resize(size_t(x) * size_t(y) * size_t(z));
    // Up to 251 voxels each get a value of their own. The 4x5x6 volume used below has 120, so a
    // voxel moved to the wrong place cannot pass unnoticed.
    for (size_t i = 0; i < doc->VMRData.size(); ++i)
        doc->VMRData[i] = static_cast<unsigned char>(i % 251);
    return doc;
}

// The records as a plug-in written in another language would declare them from the header.
TEST(PluginAbi, LayoutEqualsAnIndependentCtypesMirror)
{
    SKIP_WITHOUT_PYTHON();
    // The script prints sizes and offsets in exactly the order of the list named ours below, so a
    // new entry has to go into both at the same position. The r1 and r2 fields stand for the
    // reserved bytes of the records, and a function added to the table raises the 130 in the
    // mirror.
    const std::vector<double> mirror = referenceNumbers(QStringLiteral(R"(
import ctypes as C
fn = C.c_void_p
host = [("version", C.c_int32), ("size", C.c_int32)] + [("f%d" % i, fn) for i in range(130)]
class Host(C.Structure): _fields_ = host
class Pos(C.Structure):
    _fields_ = [("Verified", C.c_int32), ("System", C.c_int32)] + [("v%d" % i, C.c_float) for i in range(12)] \
        + [("NRows", C.c_int32), ("NCols", C.c_int32)] + [("w%d" % i, C.c_float) for i in range(4)]
common = [("FileName", C.c_char * 304)] + [(n, C.c_int32) for n in "Volumes ResX ResY Slices".split()] \
    + [(n, C.c_float) for n in "InX InY Distance Thickness Gap".split()] + [("Verified", C.c_int32)]
tail = [(n, C.c_int32) for n in "TE TR ISI Format Memory".split()] + [("Prefix", C.c_char * 256)]
class Fmr(C.Structure): _fields_ = common + tail
class Dmr(C.Structure):
    _fields_ = common + [("Gradients", C.c_void_p), ("GradVerified", C.c_int32), ("r1", C.c_char * 264)] \
        + [(n, C.c_int32) for n in "IX IY IZ".split()] + [("BValues", C.c_void_p), ("r2", C.c_int32 * 3)] + tail
class Vmr(C.Structure):
    _fields_ = [("FileName", C.c_char * 304)] + [(n, C.c_int32) for n in "DimX DimY DimZ OffsetX OffsetY OffsetZ FramingCube".split()] \
        + [(n, C.c_float) for n in "VoxelSizeX VoxelSizeY VoxelSizeZ".split()] \
        + [(n, C.c_int32) for n in "Verified InTAL LeftRight Min Median Max".split()]
class Past(C.Structure):
    _fields_ = [("Nr", C.c_int32), ("Names", (C.c_char * 101) * 10), ("r1", C.c_char * 2), ("Types", C.c_int32 * 10),
                ("Applied", (C.c_char * 501) * 10), ("r2", C.c_char * 2), ("NrValues", C.c_int32 * 10),
                ("Values", (C.c_float * 100) * 10)]
print(C.sizeof(Host), Host.f0.offset, Host.f6.offset, Host.f18.offset, Host.f27.offset, Host.f40.offset,
      Host.f51.offset, Host.f129.offset)
print(C.sizeof(Pos), Pos.NRows.offset, C.sizeof(Fmr), Fmr.TE.offset, Fmr.Prefix.offset)
print(C.sizeof(Dmr), Dmr.Gradients.offset, Dmr.IX.offset, Dmr.BValues.offset, Dmr.TE.offset, Dmr.Prefix.offset)
print(C.sizeof(Vmr), Vmr.DimX.offset, Vmr.VoxelSizeX.offset, Vmr.Verified.offset, Vmr.Min.offset)
print(C.sizeof(Past), Past.Types.offset, Past.Applied.offset, Past.NrValues.offset, Past.Values.offset)
)"));
    // With 8-byte pointers the table starts with two 4-byte integers, so function 6 lies at 8 + 6
    // * 8 = 56, the last one, 129, at 1040, and the size is 1048. In the transformations record, 4
    // + 10 * 101 = 1014 bytes and 2 reserved ones put the types at 1016.
    const std::vector<double> ours = {
        sizeof(CxznHostFunctions),
        offsetof(CxznHostFunctions, znGetDlgStringParameter),
        offsetof(CxznHostFunctions, znGetVersionOfCerebrixZn),
        offsetof(CxznHostFunctions, znGetIntegerInput),
        offsetof(CxznHostFunctions, znGetHeaderOfCurrentFMR),
        offsetof(CxznHostFunctions, znGetCurrentVMR),
        offsetof(CxznHostFunctions, znCalculateIAMatrix),
        offsetof(CxznHostFunctions, znGetPOI),
        sizeof(PluginScannerPositionHeader),
        offsetof(PluginScannerPositionHeader, NRows),
        sizeof(PluginFmrHeader),
        offsetof(PluginFmrHeader, TE),
        offsetof(PluginFmrHeader, Prefix),
        sizeof(PluginDmrHeader),
        offsetof(PluginDmrHeader, GradientDirections),
        offsetof(PluginDmrHeader, GradientXDirInterpretation),
        offsetof(PluginDmrHeader, BValues),
        offsetof(PluginDmrHeader, TE),
        offsetof(PluginDmrHeader, Prefix),
        sizeof(PluginVmrMainHeader),
        offsetof(PluginVmrMainHeader, DimX),
        offsetof(PluginVmrMainHeader, VoxelSizeX),
        offsetof(PluginVmrMainHeader, VoxelResolutionVerified),
        offsetof(PluginVmrMainHeader, V16MinIntensity),
        sizeof(PluginPastTransformationsHeader),
        offsetof(PluginPastTransformationsHeader, TypeOfSpatialTransformation),
        offsetof(PluginPastTransformationsHeader, AppliedToFileName),
        offsetof(PluginPastTransformationsHeader, NrOfTransformationValues),
        offsetof(PluginPastTransformationsHeader, TransformationValues),
    };
    EXPECT_EQ(mirror, ours);
}

TEST(PluginParameterBlock, SentinelsOutputListsAndReset)
{
    TestContext context;
    char buffer[16] = "xyz";
    // An input that was not set answers with a sentinel value: -999 for integers and -999.999 for
    // floats. A string that was not set is a success with an empty text.
    EXPECT_EQ(znGetDlgIntegerParameter(0), -999);
    EXPECT_FLOAT_EQ(znGetDlgFloatParameter(19), -999.999f);
    EXPECT_EQ(znGetDlgStringParameter(4, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
    // Strings have slots 0 to 4 and numbers have slots 0 to 19. Index 5 is therefore valid for an
    // integer but not for a string, and 20 and -1 are outside both. An integer index out of range
    // gives -999999, which tells it apart from a slot not set; floats use one sentinel for both
    // cases.
    struct Case { int index; int integer; int stringResult; };
    for (const Case c : {Case{5, -999, -1}, Case{19, -999, -1}, Case{20, -999999, -1}, Case{-1, -999999, -1}}) {
        // Filled again for each case, so that the empty text found afterwards was written by the
        // failing call itself.
        std::strcpy(buffer, "xyz");
        EXPECT_EQ(znGetDlgIntegerParameter(c.index), c.integer) << c.index;
        EXPECT_FLOAT_EQ(znGetDlgFloatParameter(c.index), -999.999f) << c.index;
        EXPECT_EQ(znGetDlgStringParameter(c.index, buffer, sizeof buffer), c.stringResult) << c.index;
        EXPECT_STREQ(buffer, "") << c.index;
    }

    znSetDlgIntegerOutputParameter(3, 7);
    // Writing slot 3 of an empty list grows it to four entries and fills the gap with zeros. The
    // next call writes slot 1 inside that length and leaves the others as they are.
    EXPECT_EQ(context.block.outputIntegers, (QVector<int>{0, 0, 0, 7}));
    znSetDlgIntegerOutputParameter(1, 5);
    EXPECT_EQ(context.block.outputIntegers, (QVector<int>{0, 5, 0, 7}));
    znSetDlgIntegerOutputParameter(-1, 9); // never outside the list
    znSetDlgFloatOutputParameter(1, 2.5f);
    znSetDlgStringOutputParameter(2, "c");
    EXPECT_EQ(context.block.outputIntegers, (QVector<int>{0, 5, 0, 7}));
    EXPECT_EQ(context.block.outputFloats, (QVector<float>{0.0f, 2.5f}));
    EXPECT_EQ(context.block.outputStrings, (QStringList{"", "", "c"}));

    context.block.strings[0] = QStringLiteral("input");
    // Clears the inputs along with the outputs: the string set one line earlier has to be gone
    // too.
    context.block.clear();
    EXPECT_TRUE(context.block.outputIntegers.isEmpty() && context.block.outputFloats.isEmpty() &&
                context.block.outputStrings.isEmpty() && context.block.strings[0].isEmpty());
}

TEST(PluginHostFunctions, VersionDocumentTypesAndBoundedBuffers)
{
    TestContext context;
    int major = 0, minor = 0, build = 0;
    znGetVersionOfCerebrixZn(&major, &minor, &build);
    // TooNewPlugin, used in the launch test, requires 1.10.5, one build above this. Raising the
    // program's version past that means raising the plug-in's demand as well.
    EXPECT_EQ(QVector<int>({major, minor, build}), QVector<int>({1, 10, 4}));

    EXPECT_EQ(znGetIDOfCurrentDocument(), -1);
    // Five windows, two of them with types that have no name: -1 at index 3 and 0 at index 4.
    context.types = {3, 1, 4, -1, 0};
    context.active = 1;
    EXPECT_EQ(znGetNumberOfDocsInWorkspace(), 5);
    EXPECT_EQ(znGetIDOfCurrentDocument(), 1);
    const std::vector<std::pair<int, const char*>> expected = {{3, "VMR"}, {1, "FMR"}, {4, "SRF"}, {-1, ""},
                                                               {0, ""},    {-1, ""},   {-1, ""}};
    // The last two, 5 and -1, lie outside the window list. They must answer -1 with an empty name
    // and must not reach TestContext::documentType, which indexes unchecked.
    const int indices[] = {0, 1, 2, 3, 4, 5, -1};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(znGetDocumentType(indices[i]), expected[i].first) << indices[i];
        EXPECT_STREQ(znGetDocumentTypeName(indices[i]), expected[i].second) << indices[i];
    }
    // Index 7 does not exist and is dropped silently; the 2 after it is the one activation
    // recorded.
    znSetAsCurrentDocument(7);
    znSetAsCurrentDocument(2);
    EXPECT_EQ(context.activated, QVector<int>{2});

    // The path has 13 characters, so 14 bytes with the terminator is the smallest buffer that
    // fits.
    char exact[14];
    EXPECT_EQ(znGetCerebrixZnPath(exact, sizeof exact), 1);
    EXPECT_STREQ(exact, "/opt/cerebrix");
    // One byte less holds the characters but not the terminator, so the call fails and leaves an
    // empty text.
    char shortBuffer[13];
    EXPECT_EQ(znGetCerebrixZnPath(shortBuffer, sizeof shortBuffer), 0); // a path is never cut
    EXPECT_STREQ(shortBuffer, "");
}

TEST(PluginDiscovery, FoldersLibrariesEntriesAndLinks)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/Plugins";
    copyPlugin("TestPlugin", root + "/TestPlugin.so");
    // Sorted first in the folder, it takes position 0 although it gets no menu entry. The entries
    // of this folder therefore start at 1, which shows that positions count libraries and not
    // entries.
    copyPlugin("EmptyNamePlugin", root + "/AEmpty.so"); // position 0, no entry
    copyPlugin("TooNewPlugin", root + "/toonew.so");
    copyPlugin("TestPlugin", root + "/libShadow.so");
    copyPlugin("TestPlugin", root + "/MorePlugins/A.so");
    copyPlugin("ComponentPlugin", root + "/MorePlugins/b.so");
    copyPlugin("TestPlugin", root + "/moreplugins/C.so");              // case of "Plugins" differs
    copyPlugin("TestPlugin", root + "/MorePlugins/DeepPlugins/D.so");  // only direct sub-folders
    // Links are passed over both as a library and as a folder, so the same plug-in is not listed a
    // second time under another path. The folder named like a library and the text file below are
    // left out too.
    QFile::link(root + "/MorePlugins/A.so", root + "/MorePlugins/link.so");
    QFile::link(root + "/MorePlugins", root + "/LinkedPlugins");
    QDir().mkpath(root + "/folder.so");
    QFile text(root + "/notes.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();

    // Sub-folders come first and the root folder last, and the catalog keeps this order for its
    // own folders.
    EXPECT_EQ(pluginFolders(root), (QStringList{root + "/MorePlugins", root}));
    EXPECT_EQ(pluginLibrariesInFolder(root + "/MorePlugins"),
              (QStringList{root + "/MorePlugins/A.so", root + "/MorePlugins/b.so"}));
    // The order ignores case: a plain byte comparison would put TestPlugin before libShadow.
    EXPECT_EQ(pluginLibrariesInFolder(root), (QStringList{root + "/AEmpty.so", root + "/libShadow.so",
                                                          root + "/TestPlugin.so", root + "/toonew.so"}));

    PluginCatalog catalog;
    // Put in before the rebuild to show that entries already in this map survive it.
    catalog.authors[QStringLiteral("/kept")] = QStringLiteral("kept across rebuilds");
    rebuildPluginCatalog(root, catalog);
    ASSERT_EQ(catalog.folders.size(), 2);
    EXPECT_TRUE(catalog.folders[0].isSubFolder);
    EXPECT_EQ(catalog.folders[0].title, "MorePlugins");
    EXPECT_FALSE(catalog.folders[1].isSubFolder);
    // Flattens the catalog to one line per entry, so that folder order, position and text are
    // checked in a single comparison.
    QStringList entries;
    for (const auto& folder : catalog.folders)
        for (const auto& e : folder.entries)
            entries << QStringLiteral("%1 %2 %3").arg(folder.title).arg(e.position).arg(e.text);
    EXPECT_EQ(entries, (QStringList{"MorePlugins 0 Test Plugin...", "MorePlugins 1 Components...",
                                    "Plugins 1 Test Plugin...", "Plugins 2 Test Plugin...", "Plugins 3 Too New..."}));
    // Six libraries were found, two in the sub-folder and four in the root. The one with the empty
    // name gets no key.
    EXPECT_EQ(catalog.keys.size(), 5);
    EXPECT_TRUE(catalog.names.contains(root + "/AEmpty")); // recorded, but no entry
    EXPECT_EQ(catalog.authors.value("/kept"), "kept across rebuilds");
    EXPECT_EQ(catalog.helpFiles.value(root + "/TestPlugin"), "help.html");
    EXPECT_EQ(catalog.componentRegistrations.keys(), QStringList{root + "/MorePlugins/b"});
    // The registration text is ICA Components (ica). The menu entry drops the part in brackets and
    // adds the dots, and a text without brackets just gets the dots.
    EXPECT_EQ(componentMenuEntryText(catalog.componentRegistrations.first()), "ICA Components...");
    EXPECT_EQ(componentMenuEntryText("Plain"), "Plain...");
    // Only the first link of a sub-folder plug-in is pointed into its folder.
    EXPECT_EQ(catalog.descriptions.value(root + "/MorePlugins/A"),
              "Checks the host. See <a href=\"MorePlugins/help.html\">help</a> and <a href=\"more.html\">more</a>.");
    EXPECT_EQ(catalog.descriptions.value(root + "/TestPlugin"),
              "Checks the host. See <a href=\"help.html\">help</a> and <a href=\"more.html\">more</a>.");
    // Only the ending is removed, so the dot inside c.d stays. In the second path the one dot
    // belongs to a folder name, and the path comes back unchanged.
    EXPECT_EQ(pluginKeyOfLibrary("/a.b/c.d.so"), "/a.b/c.d");
    EXPECT_EQ(pluginKeyOfLibrary("/a.b/c"), "/a.b/c");

    // An empty folder gives no entry.
    QTemporaryDir empty;
    PluginCatalog none;
    rebuildPluginCatalog(empty.path(), none);
    // The root folder itself is still listed, with no entries in it.
    ASSERT_EQ(none.folders.size(), 1);
    EXPECT_TRUE(none.keys.isEmpty());
}

TEST(PluginDiscovery, DescriptionPageIsWrittenWhole)
{
    PluginCatalog catalog;
    catalog.keys = {QStringLiteral("/p/X")};
    // The name is plain text: its markup gets escaped and its trailing dots are dropped on the
    // page. The description is HTML and goes through as it is.
    catalog.names["/p/X"] = QStringLiteral("A<b>...");
    catalog.descriptions["/p/X"] = QStringLiteral("Does <i>it</i>.");
    catalog.authors["/p/X"] = QStringLiteral("Me");
    const QByteArray golden =
        "<html>\n <head>\n  <title>Description Of Plugins</title>\n  <meta name=\"generator\" content=\"Cerebrix\">\n"
        " </head>\n <body bgcolor=#ffffff>\n  <table border=\"0\" cellpadding=\"4\" cellspacing=\"2\">\n"
        "  <tr><th bgcolor=\"#E0E0E0\" align=\"center\" colspan=\"2\"><span style=\"color: #FFFFFF; font-weight: 400; "
        "font-size: 20px\"><h1>Description Of Plugins</h1></span></th></tr>\n"
        "  <tr><td bgcolor=\"#71E0A7\" width=\"200\" valign=\"top\"><b>A&lt;b&gt;</b></td>\n"
        "  <td bgcolor=\"#71A7FF\">Does <i>it</i>.<br><b>Author:</b> Me</td></tr>\n"
        "  </table>\n </body>\n</html>\n";
    EXPECT_EQ(pluginDescriptionPage(catalog), golden);

    QTemporaryDir tmp;
    QString page;
    ASSERT_TRUE(writePluginDescriptionPage(tmp.path(), catalog, &page));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), golden);

    // Catches the error box of the failed write. The folder in the path does not exist and is not
    // created for the page.
    RecordingFeedback feedback;
    EXPECT_FALSE(writePluginDescriptionPage(tmp.path() + "/missing/folder", catalog));
    EXPECT_EQ(feedback.lastMessageText(), "ERROR: Can not save HTML table file - Write protection ?");
}

TEST(PluginInstall, CopiesMissingAndOlderLibrariesOnly)
{
    QTemporaryDir tmp;
    const QString from = tmp.path() + "/program/Plugins", to = tmp.path() + "/ext/Plugins";
    QDir().mkpath(from);
    QDir().mkpath(to);
    // Flushing first matters: bytes still buffered would be written when the file closes, after
    // the time was set, and would bring the modification time back to now. A larger age means an
    // older file.
    auto write = [](const QString& path, const QByteArray& bytes, int ageSeconds) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    };
    write(from + "/New.so", "new", 100);
    // For Old.so the bundled file is 100 s old and the copy 500 s, so the copy is replaced.
    // Kept.so has the ages the other way round and the user's file stays.
    write(from + "/Old.so", "bundled", 100);
    write(to + "/Old.so", "older copy", 500);
    write(from + "/Kept.so", "bundled", 500);
    write(to + "/Kept.so", "user's newer", 100);
    write(from + "/notes.txt", "x", 100);
    EXPECT_EQ(installBundledPlugins(from, to), (QStringList{"New.so", "Old.so"}));
    const std::pair<const char*, QByteArray> expected[] = {{"/New.so", "new"}, {"/Old.so", "bundled"}, {"/Kept.so", "user's newer"}};
    for (const auto& [name, bytes] : expected) {
        QFile f(to + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(f.readAll(), bytes) << name;
    }
    EXPECT_FALSE(QFile::exists(to + "/notes.txt"));
    // A file copied by the first call must therefore not look older than its source, or it would
    // be copied at each start.
    EXPECT_TRUE(installBundledPlugins(from, to).isEmpty()); // a second start copies nothing
    // Source and target are the same folder here, and nothing may be copied onto itself.
    EXPECT_TRUE(installBundledPlugins(to, to).isEmpty());
}

TEST(PluginLaunch, RunsRefusesAndReports)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    for (const char* name : {"TestPlugin", "OldAbiPlugin", "NoCreatePlugin", "TooNewPlugin"})
        copyPlugin(name, dir + "/" + name + ".so");
    copyPlugin("TestPlugin", dir + "/libShadow.so");

    struct Case
    {
        const char* key;
        bool launched;
        const char* message;
    };
    // The first three are turned away before any plug-in code does its work. TooNewPlugin counts
    // as launched although it runs into the version check, so a true from callPlugin does not mean
    // that the work was done.
    const Case cases[] = {
        {"OldAbiPlugin", false, "is built for plug-in interface 1, this program provides 2"},
        {"NoCreatePlugin", false, "has no entry point createPlugin"},
        {"Shadow", false, "no library file"}, // "libShadow.so" is never taken for "Shadow"
        {"TooNewPlugin", true, "Can not execute this plugin - CerebrixZn version 1.10.5 or higher required."},
    };
    // A new context and recorder for each case, so that the message count and the outputs belong
    // to that launch alone.
    for (const Case& c : cases) {
        TestContext context;
        RecordingFeedback feedback;
        const QString key = dir + "/" + c.key;
        EXPECT_EQ(callPlugin(key), c.launched) << c.key;
        ASSERT_EQ(feedback.messages.size(), 1u) << c.key;
        // The line about the failed launch goes with a false result; a plug-in that started and
        // then declined shows its own message without it.
        if (!c.launched) {
            EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("ERROR - Could not launch plugin \"%1\".").arg(key)));
        }
        EXPECT_TRUE(feedback.hasMessageContaining(c.message)) << feedback.lastMessageText().toStdString();
        EXPECT_TRUE(context.block.outputIntegers.isEmpty()) << c.key; // the refused plug-in did no work
    }

    // A run reads the block and reaches the host through the bound functions.
    TestContext context;
    RecordingFeedback feedback;
    context.plugins = dir;
    context.program = QStringLiteral("/a/long/program/path");
    context.types = {3, 1};
    context.active = 0;
    // Each input has a visible counterpart in the outputs: 41 comes back as 42, 1.5 as 3.0, and
    // the ten letters as the first seven.
    context.block.integers[0] = 41;
    context.block.floats[0] = 1.5f;
    context.block.strings[0] = QStringLiteral("abcdefghij");
    const QString key = dir + "/TestPlugin";
    ASSERT_TRUE(callPlugin(key));
    EXPECT_TRUE(feedback.messages.empty());
    EXPECT_EQ(context.block.outputIntegers, (QVector<int>{1, 42, 3, 0, 2, 1, 1, 0}));
    EXPECT_EQ(context.block.outputFloats, QVector<float>{3.0f});
    EXPECT_EQ(context.block.outputStrings, (QStringList{"abcdefg", dir, "", "VMR"}));
    EXPECT_EQ(context.activated, QVector<int>{1});
    EXPECT_EQ(feedback.logLines, QStringList{"test plugin ran"});

    // Every launch makes a new object in the same library.
    context.block.clear();
    ASSERT_TRUE(callPlugin(key));
    // The first output was 1 after the first launch and is 2 now, so the library keeps its count
    // between launches although the plug-in object is new.
    EXPECT_EQ(context.block.outputIntegers.value(0), 2);

    // The plug-in reframes the current VMR 256^3 -> 256x256x200 through the host.
    auto vmr = makeVMR(256, 256, 256);
    std::fill(vmr->VMRData.begin(), vmr->VMRData.end(), 0);
    // The index is (z * 256 + y) * 256 + x with x = 0, y = 128 and z = 128. Cutting 256 planes to
    // 200 takes 28 off each end, so plane 128 becomes plane 100.
    vmr->VMRData[(size_t(128) * 256 + 128) * 256] = 77; // (0, 128, 128) lands on (0, 128, 100)
    context.doc = vmr.get();
    context.block.clear();
    // Integers 1 to 3 carry the size of the new frame to the plug-in.
    context.block.integers[1] = 256;
    context.block.integers[2] = 256;
    context.block.integers[3] = 200;
    ASSERT_TRUE(callPlugin(key));
    // The first eight outputs are those of the earlier runs. Among the rest, 28 is half of the 56
    // planes removed, 256 and 200 are sides of the new frame, and 77 is the marked voxel found at
    // its new place.
    EXPECT_EQ(context.block.outputIntegers.mid(8), (QVector<int>{1, 28, 256, 200, 77}));
    // Takes the frame size out of the block again, so that the launches below do not ask for
    // another reframe.
    context.block.clear();

    // While a plug-in runs a second launch is refused; a nested one from a host dialog runs.
    QStringList duringRun;
    bool fired = false;
    context.duringRun = [&] {
        if (fired)
            return;
        // Set before launching, because the nested run calls documentType() as well and would
        // otherwise start yet another plug-in, without end.
        fired = true;
        QString reason;
        // Without the third argument the launch is refused while the outer plug-in runs, and the
        // reason is filled in. Passing true below allows it, as for a launch from a host dialog.
        duringRun << QString::number(launchPlugin(key, reason)) + " " + reason;
        // The nested run works on the same block, so the values of the outer run are saved before
        // it and put back after it.
        PluginDialogParameters saved = context.block;
        duringRun << QString::number(launchPlugin(key, reason, true));
        context.block = saved;
    };
    EXPECT_FALSE(pluginIsRunning());
    ASSERT_TRUE(callPlugin(key));
    // The nested run has ended as well by now, and neither of the two may leave the running mark
    // behind.
    EXPECT_FALSE(pluginIsRunning());
    EXPECT_EQ(duringRun, (QStringList{"0 another plug-in is running", "1"}));
}

// The first `bytes` of `from`, as an interrupted copy leaves a library.
void writeCut(const QString& from, const QString& to, qint64 bytes)
{
    QFile in(from), out(to);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << from.toStdString();
    // A source no longer than the wanted length would give a whole library, and the test would
    // then expect a refusal for an intact file.
    ASSERT_GT(in.size(), bytes) << from.toStdString();
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(in.read(bytes)), bytes);
}

// Libraries that are cut short, abort, hang or miss a symbol while they load
// are left out of the catalog with their reason and refused at launch; the
// program goes on and the good library beside them is listed.
TEST(PluginProbe, BrokenLibrariesAreLeftOutWithTheirReason)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/Plugins";
    copyPlugin("TestPlugin", root + "/Good.so");
    struct Case
    {
        QString name;
        std::function<void(const QString&)> make;
        const char* reason;
    };
    const QString unmixer = QStringLiteral(CXZN_BUNDLED_PLUGIN_DIR "/Unmixer.so");
    std::vector<Case> cases;
    // The largest cut is 128 * 1024 = 131072 bytes, so the bundled library has to be bigger than
    // that or writeCut fails. The lambdas capture by value because they run after this loop has
    // ended.
    for (const qint64 kb : {4, 16, 64, 128})
        cases.push_back({QStringLiteral("UnmixerCut%1").arg(kb),
                         [=](const QString& to) { writeCut(unmixer, to, kb * 1024); }, "is cut short"});
    cases.push_back({"UnmixerCutOdd", [=](const QString& to) { writeCut(unmixer, to, 100001); }, "is cut short"});
    cases.push_back({"TestCut", [](const QString& to) { writeCut(builtPlugin("TestPlugin"), to, 9000); }, "is cut short"});
    // A 64-bit ELF header takes 64 bytes, so 40 bytes are too few even to read it, and the reason
    // differs from that of the other cuts.
    cases.push_back({"Header", [=](const QString& to) { writeCut(unmixer, to, 40); }, "no ELF header"});
    // This library aborts while it is loaded. The rebuild below survives that because the test
    // load runs in a process of its own.
    cases.push_back({"Aborting", [](const QString& to) { copyPlugin("AbortingPlugin", to); },
                     "crashed the test load (Aborted"});
    cases.push_back({"Unresolved", [](const QString& to) { copyPlugin("UnresolvedPlugin", to); },
                     "cannot be loaded: " });
    for (const Case& c : cases)
        c.make(root + "/" + c.name + ".so");

    PluginCatalog catalog;
    rebuildPluginCatalog(root, catalog);
    // Keys carry no suffix, while the refused list below uses the full library path with its .so.
    EXPECT_EQ(catalog.keys, QStringList{root + "/Good"});
    EXPECT_EQ(catalog.names.value(root + "/Good"), "Test Plugin");
    // The intact library must not be among the refused, and no broken one may be dropped without a
    // reason.
    EXPECT_EQ(catalog.refused.size(), qsizetype(cases.size()));
    for (const Case& c : cases) {
        const QString library = root + "/" + c.name + ".so";
        EXPECT_TRUE(catalog.refused.value(library).contains(QLatin1String(c.reason)))
            << c.name.toStdString() << ": " << catalog.refused.value(library).toStdString();
        EXPECT_FALSE(catalog.names.contains(root + "/" + c.name)) << c.name.toStdString();
        // A launch by key is refused with the same reason.
        TestContext context;
        RecordingFeedback feedback;
        EXPECT_FALSE(callPlugin(root + "/" + c.name)) << c.name.toStdString();
        EXPECT_TRUE(feedback.hasMessageContaining(
            QStringLiteral("ERROR - Could not launch plugin \"%1\".").arg(root + "/" + c.name)));
        EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String(c.reason))) << feedback.lastMessageText().toStdString();
    }
    EXPECT_TRUE(catalog.refused.value(root + "/Unresolved.so").contains("cxznTestSymbolNobodyDefines"));

    // A library that never finishes loading is ended after the time allowed.
    const QString slow = tmp.path() + "/SlowPlugins";
    copyPlugin("HangingPlugin", slow + "/Hanging.so");
    // The limit is given in milliseconds, and 1500 appears in the reason as 1.5 s. It holds for
    // the whole process, so it is raised again right after the rebuild; otherwise later probes
    // would run under the short limit.
    setPluginProbeTimeout(1500);
    PluginCatalog hanging;
    rebuildPluginCatalog(slow, hanging);
    setPluginProbeTimeout(10000);
    EXPECT_TRUE(hanging.keys.isEmpty());
    EXPECT_EQ(hanging.refused.value(slow + "/Hanging.so"), "the library did not finish loading within 1.5 s");

    // The good library still runs in the program.
    TestContext context;
    RecordingFeedback feedback;
    ASSERT_TRUE(callPlugin(root + "/Good"));
    EXPECT_EQ(feedback.logLines, QStringList{"test plugin ran"});
}

// The prober is any program given; results are kept while a library's size
// and modification time stay, and a changed file is probed again.
TEST(PluginProbe, ProbesOncePerFileStateThroughTheGivenProgram)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/Plugins";
    copyPlugin("TestPlugin", root + "/A.so");
    copyPlugin("ComponentPlugin", root + "/B.so");
    writeCut(builtPlugin("TestPlugin"), root + "/Cut.so", 5000); // refused by its header, never probed
    const QString count = tmp.path() + "/count";
    // Every probe appends a line, then the test program probes as usual.
    setPluginProber(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("echo probe >> '%1'; exec \"$0\" \"$@\"").arg(count),
                     QCoreApplication::applicationFilePath()});
    // A count file that does not exist yet means that nothing was probed.
    auto probes = [&] {
        QFile f(count);
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    };
    PluginCatalog catalog;
    rebuildPluginCatalog(root, catalog);
    EXPECT_EQ(catalog.keys, (QStringList{root + "/A", root + "/B"}));
    EXPECT_EQ(catalog.componentRegistrations.value(root + "/B"), "ICA Components (ica)");
    // One probe each for A.so and B.so. Cut.so adds none, as its header already shows that it is
    // cut short.
    EXPECT_EQ(probes(), 2);
    rebuildPluginCatalog(root, catalog);
    {
        TestContext context;
        RecordingFeedback feedback;
        EXPECT_TRUE(callPlugin(root + "/A"));
    }
    // Neither the second rebuild nor the launch started a prober: both used the results kept for
    // files that had not changed.
    EXPECT_EQ(probes(), 2);
    EXPECT_EQ(catalog.keys.size(), 2);

    // A library replaced in place (other size and time) is looked at again.
    QFile::remove(root + "/B.so");
    writeCut(builtPlugin("TestPlugin"), root + "/B.so", 9000);
    rebuildPluginCatalog(root, catalog);
    EXPECT_EQ(catalog.keys, QStringList{root + "/A"});
    EXPECT_TRUE(catalog.refused.value(root + "/B.so").contains("is cut short"));
    // Removed first because copyPlugin cannot write over an existing file.
    QFile::remove(root + "/B.so");
    copyPlugin("AbortingPlugin", root + "/B.so");
    rebuildPluginCatalog(root, catalog);
    // Of the two replacements, the cut file was refused from its header without a probe, and just
    // the aborting one started the prober. That makes 2 + 1 = 3.
    EXPECT_EQ(probes(), 3);
    EXPECT_TRUE(catalog.refused.value(root + "/B.so").contains("crashed")) << catalog.refused.value(root + "/B.so").toStdString();

    // A prober that does not start leaves every library out, with that reason, and is tried again next time.
    setPluginProber(tmp.path() + "/no-such-program");
    // A.so has not changed since it was last probed, yet it must drop out, so results gained
    // through the earlier prober may not be used after a new one is set.
    rebuildPluginCatalog(root, catalog);
    EXPECT_TRUE(catalog.keys.isEmpty());
    EXPECT_TRUE(catalog.refused.value(root + "/A.so").contains("could not be tested"));
    // Goes back to the usual prober. The setting belongs to the process, so leaving the bad path
    // in place would carry over into later tests. B.so still aborts and stays out.
    setPluginProber(QString());
    rebuildPluginCatalog(root, catalog);
    EXPECT_EQ(catalog.keys, QStringList{root + "/A"});
}

// An exception out of execute() is reported naming the plug-in; the host goes on.
TEST(PluginLaunch, ThrowingExecuteIsReported)
{
    QTemporaryDir tmp;
    struct Case
    {
        const char* plugin;
        const char* what;
    };
    for (const Case c : {Case{"ThrowingPlugin", "no volume to work on"}, Case{"ThrowingValuePlugin", "unknown kind"}}) {
        const QString key = tmp.path() + "/" + c.plugin;
        copyPlugin(c.plugin, key + ".so");
        TestContext context;
        RecordingFeedback feedback;
        // The result tells whether the plug-in was started, not whether it succeeded, so a
        // throwing one still answers true and the failure is reported by message.
        EXPECT_TRUE(callPlugin(key)) << c.plugin; // it ran
        ASSERT_EQ(feedback.messages.size(), 1u) << c.plugin;
        EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("ERROR - Plugin \"%1\" stopped with an error").arg(key)));
        EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String(c.what))) << feedback.lastMessageText().toStdString();
        // The running mark has to be cleared on the way out of an exception too, or each later
        // launch would be refused because another plug-in is running.
        EXPECT_FALSE(pluginIsRunning());
    }
    // Another plug-in launches afterwards.
    copyPlugin("TestPlugin", tmp.path() + "/TestPlugin.so");
    TestContext context;
    RecordingFeedback feedback;
    ASSERT_TRUE(callPlugin(tmp.path() + "/TestPlugin"));
    EXPECT_EQ(feedback.logLines, QStringList{"test plugin ran"});
}

TEST(PluginVmrFunctions, HeaderTransformationsReframeAndCross)
{
    TestContext context;
    // Starting from 9 makes the zeros expected below proof that the failing calls wrote to the
    // outputs.
    int x = 9, y = 9, z = 9;
    PluginVmrMainHeader header{};
    // Without a VMR: nothing, zeros written.
    auto fmr = makeVMR(2, 2, 2);
    // The document still holds voxels and sizes; its type alone makes the VMR functions refuse it.
    fmr->TypeExtension = QStringLiteral(".fmr");
    context.doc = fmr.get();
    EXPECT_EQ(znGetCurrentVMR(&x, &y, &z), nullptr);
    EXPECT_EQ(QVector<int>({x, y, z}), QVector<int>({0, 0, 0}));
    EXPECT_EQ(znGetMainHeaderOfCurrentVMR(&header), 0);
    EXPECT_EQ(znReframeCurrentVMR(2, 2, 2), 0);
    // Set again because the earlier call left zeros behind, which would hide a cross function that
    // writes nothing.
    x = y = z = 9;
    EXPECT_EQ(znGetCrossPositionOfCurrentVMR(&x, &y, &z), 0);
    EXPECT_EQ(QVector<int>({x, y, z}), QVector<int>({0, 0, 0}));

    auto doc = makeVMR(4, 5, 6);
    context.doc = doc.get();
    // A file name of 350 characters is cut to 300 in the header record, unlike the path functions,
    // which refuse what does not fit.
    doc->FileName = QString(350, QLatin1Char('n'));
    // The cross position is handed out as whole voxels with the fraction dropped, not rounded: 3.9
    // becomes 3 and 5.5 becomes 5.
    doc->CrossX = 3.9f;
    doc->CrossY = 0.2f;
    doc->CrossZ = 5.5f;
    // The plug-in gets the document's own buffer and no copy, so what it writes there changes the
    // volume directly.
    EXPECT_EQ(znGetCurrentVMR(&x, &y, &z), doc->VMRData.data());
    EXPECT_EQ(QVector<int>({x, y, z}), QVector<int>({4, 5, 6}));
    ASSERT_EQ(znGetCrossPositionOfCurrentVMR(&x, &y, &z), 1);
    EXPECT_EQ(QVector<int>({x, y, z}), QVector<int>({3, 0, 5}));

    ASSERT_EQ(znGetMainHeaderOfCurrentVMR(&header), 1);
    EXPECT_EQ(std::strlen(header.FileName), 300u);
    header.OffsetX = 7;
    header.VoxelSizeX = 0.5f;
    header.VoxelResolutionVerified = 5; // not 0 counts as 1
    header.LeftRightConvention = 0;
    ASSERT_EQ(znSetMainHeaderOfCurrentVMR(&header), 1);
    EXPECT_EQ(doc->OffsetX, 7);
    EXPECT_FLOAT_EQ(doc->VoxelSizeX, 0.5f);
    EXPECT_TRUE(doc->VoxelResolutionVerified);
    EXPECT_FALSE(doc->RadiologicalConvention);
    // Sizes that disagree with the voxel buffer are refused; nothing changes.
    header.DimZ = 7;
    header.OffsetX = 1;
    EXPECT_EQ(znSetMainHeaderOfCurrentVMR(&header), 0);
    EXPECT_EQ(doc->DimZ, 6);
    EXPECT_EQ(doc->OffsetX, 7);

    // Reframe 4x5x6 -> 4x3x2: centred, offsets grow by half the shrinkage.
    const auto before = doc->VMRData;
    EXPECT_EQ(znReframeCurrentVMR(4, 0, 2), 0); // no empty frame; nothing changes
    EXPECT_EQ(doc->VMRData, before);
    ASSERT_EQ(znReframeCurrentVMR(4, 3, 2), 1);
    EXPECT_EQ(doc->VMRData.size(), 24u);
    // X keeps 7 as its size does not change, Y gains (5 - 3) / 2 = 1 and Z gains (6 - 2) / 2 = 2.
    // The framing cube of 4 equals the longest new side.
    EXPECT_EQ(QVector<int>({doc->OffsetX, doc->OffsetY, doc->OffsetZ, doc->FramingCubeDim}),
              QVector<int>({7, 1, 2, 4}));
    // Voxel (i, j, k) of the new frame comes from (i, j + 1, k + 2) of the old one. The first new
    // voxel, for example, is old index (2 * 5 + 1) * 4 = 44.
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(doc->VMRData[size_t((k * 3 + j) * 4 + i)], before[size_t(((k + 2) * 5 + j + 1) * 4 + i)]);

    // Past transformations: 12 in the document give the first 10; a write-back keeps them.
    doc->NrOfPastSpatialTransformations = 12;
    for (int i = 0; i < 12; ++i) {
        doc->NameOfSpatialTransformation << QStringLiteral("T%1").arg(i);
        doc->TypeOfSpatialTransformation.push_back(i % 4 + 1);
        doc->AppliedToFileName << QStringLiteral("/f/%1.vmr").arg(i);
        // The second transformation gets more values than the 100 a record can hold; the others
        // have 16. The starts in the shared value list are therefore 0, 16, 136, 152 and so on,
        // each noted before its values are appended.
        const int n = i == 1 ? 120 : 16;
        doc->TransformationValuesStart.push_back(int(doc->TransformationValues.size()));
        doc->NrOfTransformationValues.push_back(n);
        for (int v = 0; v < n; ++v)
            doc->TransformationValues.push_back(float(i * 1000 + v));
    }
    auto past = std::make_unique<PluginPastTransformationsHeader>();
    // A fill pattern instead of zeros shows which bytes the host leaves untouched.
    std::memset(past.get(), 0x5a, sizeof *past);
    ASSERT_EQ(znGetPastTransformationsHeaderOfCurrentVMR(past.get()), 1);
    EXPECT_EQ(past->NrOfPastSpatialTransformations, 10);
    EXPECT_STREQ(past->NameOfSpatialTransformation[9], "T9");
    EXPECT_STREQ(past->AppliedToFileName[3], "/f/3.vmr");
    EXPECT_EQ(past->TypeOfSpatialTransformation[2], 3);
    EXPECT_EQ(past->NrOfTransformationValues[1], 100);
    // This value lies at 136 + 15 in the document. A reader that stepped on by the 100 values
    // handed out, instead of the 120 stored, would pick up a wrong number here.
    EXPECT_FLOAT_EQ(past->TransformationValues[2][15], 2015.0f); // after the 120 values of the second
    EXPECT_EQ(past->reserved1[0], 0x5a);                             // not written
    ASSERT_EQ(znSetPastTransformationsHeaderOfCurrentVMR(past.get()), 1);
    EXPECT_EQ(doc->NrOfPastSpatialTransformations, 10);
    EXPECT_EQ(doc->NameOfSpatialTransformation.size(), 10);
    // Nine transformations with 16 values and one cut to 100 make 244. Writing the record back
    // thus shortens the document to what the record can carry.
    EXPECT_EQ(doc->TransformationValues.size(), size_t(9 * 16 + 100));
    auto again = std::make_unique<PluginPastTransformationsHeader>();
    // Filled with the same pattern as the first record, so that the bytes the host does not write
    // compare equal as well.
    std::memset(again.get(), 0x5a, sizeof *again);
    ASSERT_EQ(znGetPastTransformationsHeaderOfCurrentVMR(again.get()), 1);
    EXPECT_EQ(std::memcmp(past.get(), again.get(), sizeof *past), 0);

    // No mask loaded: none handed out; a missing mask file loads nothing.
    RecordingFeedback feedback;
    EXPECT_EQ(znGetMaskOfCurrentVMR(), nullptr);
    EXPECT_EQ(znLoadMaskToCurrentVMR("/nonexistent/mask.msk"), 0);
}

TEST(PluginDialogFunctions, InputsFileDialogsAndBoxes)
{
    TestContext context;
    RecordingFeedback feedback;
    // Integer: the start value is clamped; a cancel answers one below the range.
    feedback.inputAnswers = {QVariant(12), std::nullopt};
    EXPECT_EQ(znGetIntegerInput("Components:", 50, 1, 30), 12);
    ASSERT_EQ(feedback.inputRequests.size(), 1u);
    EXPECT_EQ(feedback.inputRequests[0].value, 30.0);
    EXPECT_EQ(feedback.inputRequests[0].title, QStringLiteral(" Cerebrix ZN Plugin"));
    EXPECT_EQ(feedback.inputRequests[0].label, QStringLiteral("Components:"));
    // The start value -5 is raised to the minimum 1, and the cancel answers 1 - 1 = 0, a number
    // the user could not have entered.
    EXPECT_EQ(znGetIntegerInput("Components:", -5, 1, 30), 0);
    EXPECT_EQ(feedback.inputRequests[1].value, 1.0);
    // Number with three decimals; cancel gives minimum - 1.
    feedback.inputAnswers = {QVariant(0.75), std::nullopt};
    EXPECT_FLOAT_EQ(znGetFloatInput("q:", 0.05f, 0.5f, 2.0f), 0.75f);
    // The list of requests goes on growing across the calls: 0 and 1 were the integers, 2 and 3
    // are the numbers, and 4 will be the first text.
    EXPECT_EQ(feedback.inputRequests[2].decimals, 3);
    EXPECT_FLOAT_EQ(float(feedback.inputRequests[2].value), 0.5f);
    EXPECT_FLOAT_EQ(znGetFloatInput("q:", 1.0f, 0.5f, 2.0f), -0.5f);
    // Text: accepted empty is 1 and ""; cancelled is 0 and ""; a long answer is cut to the buffer.
    char text[8];
    std::strcpy(text, "old");
    // Three calls use these up: accepted but empty, cancelled, and eleven letters, of which seven
    // and the terminator fit into the eight bytes.
    feedback.inputAnswers = {QVariant(QString()), std::nullopt, QVariant(QStringLiteral("abcdefghijk"))};
    EXPECT_EQ(znGetTextInput("Name:", "run", text, sizeof text), 1);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(feedback.inputRequests[4].text, QStringLiteral("run"));
    std::strcpy(text, "old");
    EXPECT_EQ(znGetTextInput("Name:", "", text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(znGetTextInput("Name:", "", text, sizeof text), 1);
    EXPECT_STREQ(text, "abcdefg");

    // File dialogs: a bare start name lies in the current folder; only the open
    // dialog moves the current folder to the chosen file's folder.
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process, so it is noted before and set back after
    // the dialog checks.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // getCurrentDir() ends with a separator, which is why the file name can be appended directly
    // below.
    const QString cwd = getCurrentDir();
    QDir(dir.path()).mkpath(QStringLiteral("in"));
    const QString chosen = dir.path() + QStringLiteral("/in/run.vtc");
    feedback.fileAnswers = {chosen, dir.path() + QStringLiteral("/out.vmp"), QString()};
    char path[1024];
    EXPECT_EQ(znGetSaveFileName("Save", "out.vmp", "Maps (*.vmp)", path, sizeof path), 1);
    EXPECT_EQ(feedback.fileDialogFolders.last(), cwd + QStringLiteral("out.vmp"));
    EXPECT_EQ(getCurrentDir(), cwd);
    feedback.fileAnswers = {chosen, QString()};
    EXPECT_EQ(znGetOpenFileName("Open", "", "VTC (*.vtc)", path, sizeof path), 1);
    EXPECT_EQ(feedback.fileDialogFolders.last(), cwd);
    EXPECT_STREQ(path, chosen.toLocal8Bit().constData());
    // The canonical path is compared because the temporary folder may itself be reached through a
    // link.
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path() + QStringLiteral("/in")).canonicalPath());
    // An absolute start name goes to the dialog unchanged. Cancelling empties the buffer, which
    // still held the path chosen before.
    EXPECT_EQ(znGetOpenFileName("Open", "/abs/start.vtc", "", path, sizeof path), 0); // cancelled
    EXPECT_EQ(feedback.fileDialogFolders.last(), QStringLiteral("/abs/start.vtc"));
    EXPECT_STREQ(path, "");
    feedback.fileAnswers = {chosen};
    // The user did choose a file here, yet the answer is the same 0 as for a cancel, because the
    // path does not fit into four bytes.
    char small[4];
    EXPECT_EQ(znGetOpenFileName("Open", "", "", small, sizeof small), 0); // a path is never cut
    QDir::setCurrent(before);

    // Boxes carry the plug-in title.
    feedback.answers = {true, false};
    znMessageBox("Done.");
    EXPECT_EQ(znYesNoMessageBox("Go on?"), 1);
    EXPECT_EQ(znYesNoMessageBox("Go on?"), 0);
    ASSERT_EQ(feedback.messages.size(), 3u);
    for (const RecordingFeedback::Message& m : feedback.messages)
        EXPECT_EQ(m.title, QStringLiteral(" Cerebrix ZN Plugin"));
    EXPECT_EQ(feedback.messages[1].kind, MessageKind::Question);
}

TEST(PluginProjectFunctions, FunctionalHeaderDataAndSaves)
{
    QTemporaryDir dir;
    // Each sample encodes its own position. Row and column together give at most 1 * 4 + 3 = 7, so
    // they do not run into the slice's tens or the volume's hundreds.
    const QString fmr = writeFunctionalProject(dir.path(), {2, 4, 2, 3}, 3,
                                               [](int v, int s, int r, int c) { return std::int16_t(v * 100 + s * 10 + r * 4 + c); },
                                               [](CerebrixZnDoc& d) {
                                                   d.TR = 62.5f;
                                                   d.TE = 29.75f;
                                                   d.InterSliceTime = 31.25f;
                                               });
    TestContext context;
    RecordingFeedback feedback;
    PluginFmrHeader header{};
    EXPECT_EQ(znGetHeaderOfCurrentFMR(&header), 0); // no document
    CerebrixZnDoc doc;
    ASSERT_TRUE(openFunctionalProject(doc, fmr));
    context.doc = &doc;
    EXPECT_EQ(znGetHeaderOfCurrentDMR(nullptr), 0); // an FMR is no DMR

    ASSERT_EQ(znGetHeaderOfCurrentFMR(&header), 1);
    EXPECT_STREQ(header.FileName, fmr.toLatin1().constData());
    EXPECT_EQ(QVector<int>({header.NrOfVolumes, header.NrOfSlices, header.ResolutionY, header.ResolutionX}),
              QVector<int>({3, 2, 2, 4}));
    // The record holds whole numbers, so 62.5 is given as 62, 29.75 as 29 and 31.25 as 31. The
    // memory format is 0 as long as no data has been loaded.
    EXPECT_EQ(QVector<int>({header.TR, header.TE, header.InterSliceTime, header.DataStorageFormat,
                            header.MemoryStorageFormat}),
              QVector<int>({62, 29, 31, 3, 0}));
    EXPECT_STREQ(header.Prefix, "run1");
    // Written back unchanged: the fractions stay; a changed volume count is not taken.
    header.NrOfVolumes = 99;
    // The record's 62 equals the document's 62.5 without its fraction and so counts as unchanged,
    // which keeps the exact time. The call also writes the true volume count back into the
    // plug-in's record.
    ASSERT_EQ(znSetHeaderOfCurrentFMR(&header), 1);
    EXPECT_EQ(header.NrOfVolumes, 3);
    EXPECT_EQ(QVector<float>({doc.TR, doc.TE, doc.InterSliceTime}), QVector<float>({62.5f, 29.75f, 31.25f}));
    header.TR = 2000;
    header.VoxelResolutionVerified = 7;
    header.SliceGap = 0.5f;
    ASSERT_EQ(znSetHeaderOfCurrentFMR(&header), 1);
    EXPECT_EQ(doc.TR, 2000.0f);
    EXPECT_TRUE(doc.VoxelResolutionVerified);
    // The distance between slices is derived: setting the gap makes it thickness plus gap.
    EXPECT_FLOAT_EQ(doc.SliceDistance, doc.SliceThickness + 0.5f);
    header.MemoryStorageFormat = 4; // no data held in that layout
    EXPECT_EQ(znSetHeaderOfCurrentFMR(&header), 0);

    // The data: loaded on first request, volume after volume.
    const std::int16_t* data = znGetSTCDataOfCurrentFMR();
    ASSERT_NE(data, nullptr);
    // A volume has 2 slices of 2 rows of 4 columns, so 16 samples, and a slice has 8. The index is
    // 32 + 8 + 4 + 3 = 47, the last of the 48 samples, and its value is 217.
    EXPECT_EQ(data[2 * 16 + 1 * 8 + 1 * 4 + 3], 2 * 100 + 10 + 4 + 3);
    ASSERT_EQ(znGetHeaderOfCurrentFMR(&header), 1);
    // The format was 0 before the data was requested; loading it changes what the header reports.
    EXPECT_EQ(header.MemoryStorageFormat, 3);

    // Scanner position, both ways.
    PluginScannerPositionHeader position{};
    position.CoordinateSystem = 1;
    position.NRows = 64;
    position.GapThickness = 0.3f;
    ASSERT_EQ(znSetScannerPositionHeaderOfCurrentFMR(&position), 1);
    EXPECT_EQ(doc.FunctionalPosition.NRows, 64);
    PluginScannerPositionHeader back{};
    ASSERT_EQ(znGetScannerPositionHeaderOfCurrentFMR(&back), 1);
    // A byte comparison works here because both records start zeroed and consist of 4-byte fields
    // alone, with no padding between them.
    EXPECT_EQ(std::memcmp(&back, &position, sizeof back), 0);

    // Saving: a bare name goes into the project's folder, "\" become "/".
    ASSERT_EQ(znSaveFMR("copy.fmr"), 1);
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/copy.fmr")));
    EXPECT_EQ(doc.FileName, dir.path() + QStringLiteral("/copy.fmr"));
    QDir(dir.path()).mkpath(QStringLiteral("sub"));
    const QString windowsName = QString(dir.path() + QStringLiteral("/sub/moved.fmr")).replace(QLatin1Char('/'), QLatin1Char('\\'));
    ASSERT_EQ(znSaveFMR(windowsName.toLatin1().constData()), 1);
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/sub/moved.fmr")));
    // Saving elsewhere moves the project along, so from here on its folder is sub, and the
    // trailing slash is part of the stored text.
    EXPECT_EQ(doc.ProjectFolder, dir.path() + QStringLiteral("/sub/"));
    // A failed write says so.
    EXPECT_EQ(znSaveFMR((dir.path() + QStringLiteral("/none/x.fmr")).toLatin1().constData()), 0);
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("Can not open FMR file")));

    // With data: written under the new prefix beside the project, which then names it.
    const QString saved = dir.path() + QStringLiteral("/sub/withdata.fmr");
    ASSERT_EQ(znSaveFMRAndSTC(saved.toLatin1().constData(), "newdata"), 1);
    // The samples are read back from both projects and compared, so the new data file has to hold
    // the same values as the first one.
    EXPECT_EQ(functionalProjectData(saved), functionalProjectData(fmr));
    // A prefix that would leave the folder writes nothing and keeps the project's.
    EXPECT_EQ(znSaveFMRAndSTC(nullptr, "../escape"), 0);
    EXPECT_EQ(doc.Prefix, QStringLiteral("newdata"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/escape.stc")));
}

TEST(PluginProjectFunctions, DiffusionHeaderKeepsItsTables)
{
    TestContext context;
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".dmr");
    doc.NrOfVolumes = 2;
    // The plug-in sees the directions as one flat list of x, y, z per volume, so z of the second
    // volume is element 1 * 3 + 2 = 5.
    doc.gradientDirections = {{1, 0, 0}, {0, 0.6f, 0.8f}};
    doc.bValues = {0, 1000};
    doc.gradientYDirInterpretation = 4;
    context.doc = &doc;
    EXPECT_EQ(znGetHeaderOfCurrentFMR(nullptr), 0);
    auto header = std::make_unique<PluginDmrHeader>();
    // Filled with a pattern, so the check on the reserved bytes below can tell that the host left
    // them alone.
    std::memset(header.get(), 0x5a, sizeof *header);
    ASSERT_EQ(znGetHeaderOfCurrentDMR(header.get()), 1);
    ASSERT_NE(header->GradientDirections, nullptr);
    EXPECT_FLOAT_EQ(header->GradientDirections[5], 0.8f);
    EXPECT_FLOAT_EQ(header->BValues[1], 1000.0f);
    EXPECT_EQ(header->GradientYDirInterpretation, 4);
    EXPECT_EQ(header->reserved1[0], 0x5a); // not written
    // Addresses from a plug-in are never taken.
    const float foreign[6] = {9, 9, 9, 9, 9, 9};
    header->GradientDirections = foreign;
    header->BValues = foreign;
    header->GradientDirectionsVerified = 3;
    header->GradientZDirInterpretation = 6;
    ASSERT_EQ(znSetHeaderOfCurrentDMR(header.get()), 1);
    // The tables keep their values while the plain fields of the same record are taken over; a
    // verified value of 3 counts as true.
    EXPECT_EQ(doc.bValues, std::vector<float>({0, 1000}));
    EXPECT_FLOAT_EQ(doc.gradientDirections[1].z, 0.8f);
    EXPECT_TRUE(doc.gradientDirectionsVerified);
    EXPECT_EQ(doc.gradientZDirInterpretation, 6);
    EXPECT_EQ(znGetDWIDataOfCurrentDMR(), nullptr); // no data file to load
}

TEST(PluginVmrFunctions, InitialAlignmentMatrix)
{
    SKIP_WITHOUT_PYTHON("numpy");
    TestContext context;
    RecordingFeedback feedback;
    PluginScannerPositionHeader anat{}, func{};
    // The twelve numbers are the centre of the first slice, the centre of the last slice, the row
    // direction and the column direction, three each.
    auto setStack = [](PluginScannerPositionHeader& h, std::array<float, 12> v) {
        h.Slice1CenterX = v[0], h.Slice1CenterY = v[1], h.Slice1CenterZ = v[2];
        h.SliceNCenterX = v[3], h.SliceNCenterY = v[4], h.SliceNCenterZ = v[5];
        h.RowDirX = v[6], h.RowDirY = v[7], h.RowDirZ = v[8];
        h.ColDirX = v[9], h.ColDirY = v[10], h.ColDirZ = v[11];
    };
    setStack(anat, {-80, 2, 5, 90, 2, 5, 0, 1, 0, 0, 0, -1});
    // The row direction is about 1.0002 long and not exactly 1, so the result matches the
    // reference only if directions are brought to unit length first.
    setStack(func, {-10, -30, -40, -10, 40, 30, 0.98f, 0, 0.2f, 0, 0.8f, -0.6f});
    auto past = std::make_unique<PluginPastTransformationsHeader>();
    std::memset(past.get(), 0, sizeof *past);
    past->NrOfPastSpatialTransformations = 4;
    // The reference further down multiplies just the second and the fourth of these, so the first
    // and the third must be left out of the product.
    const int types[4] = {2, 2, 4, 3};
    const char* names[4] = {"IsoVoxel", "Shift", "Talairach", "Scale"};
    for (int i = 0; i < 4; ++i) {
        std::strcpy(past->NameOfSpatialTransformation[i], names[i]);
        past->TypeOfSpatialTransformation[i] = types[i];
        past->NrOfTransformationValues[i] = 16;
        // A 4x4 matrix row by row: elements 0, 5, 10 and 15 form the diagonal, and element 10 is
        // the z scale 1 + i. Element 3 then gets the x shift. For i = 1 that is a diagonal of 1,
        // 1, 2, 1 with a shift of 20.
        for (int e = 0; e < 16; ++e)
            past->TransformationValues[i][e] = e % 5 == 0 ? 1.0f + float(i) * (e == 10 ? 1.0f : 0.0f) : 0.0f;
        past->TransformationValues[i][3] = float(10 * (i + 1)); // x translation
    }
    float ia[16], pm[16], t[3], r[3];
    ASSERT_EQ(znCalculateIAMatrix(&func, &anat, past.get(), ia, pm, &t[0], &t[1], &t[2], &r[0], &r[1], &r[2]), 1);
    EXPECT_TRUE(feedback.logLines.join(QLatin1Char('\n')).contains(QStringLiteral("VMR Translation vector (original)")));

    // The same matrix rebuilt with numpy from the two stacks.
    const std::vector<double> ref = referenceNumbers(QStringLiteral(R"(
import numpy as np
def frame(s1, sn, row, col):
    s1, sn, row, col = map(np.array, (s1, sn, row, col))
    i = lambda v: np.array([v[1], -v[2], v[0]])
    c = i((s1 + sn) / 2); r = i(row / np.linalg.norm(row)); k = i(col / np.linalg.norm(col))
    n = np.cross(r, k); n /= np.linalg.norm(n)
    return c, r, k, n
ca, ra, ka, na = frame([-80, 2, 5], [90, 2, 5], [0, 1, 0], [0, 0, -1])
cf, rf, kf, nf = frame([-10, -30, -40], [-10, 40, 30], [0.98, 0, 0.2], [0, 0.8, -0.6])
G = np.eye(4); G[:3, :3] = np.array([ra, ka, na]); T = np.eye(4); T[:3, 3] = -ca; G = G @ T
H = np.eye(4); H[:3, 3] = cf; R = np.eye(4); R[:3, :3] = np.array([rf, kf, nf]).T; H = H @ R
M = G @ H
def m(i, x):
    a = np.eye(4); a[0, 3] = x; a[2, 2] = 1 + i; return a
P = m(1, 20) @ m(3, 40)
print(" ".join(str(v) for v in list(M.flatten()) + list(P.flatten())))
)"));
    ASSERT_EQ(ref.size(), 32u);
    for (int e = 0; e < 16; ++e) {
        EXPECT_NEAR(ia[e], ref[size_t(e)], 1e-4) << e;
        EXPECT_NEAR(pm[e], ref[size_t(16 + e)], 1e-5) << e;
    }
    // The translation is the last column of the matrix, which stored by rows means elements 3, 7
    // and 11. It has to be the same numbers exactly, not just close ones.
    EXPECT_EQ(QVector<float>({t[0], t[1], t[2]}), QVector<float>({ia[3], ia[7], ia[11]}));

    // Identical stacks: no rotation, no translation.
    ASSERT_EQ(znCalculateIAMatrix(&anat, &anat, nullptr, ia, pm, &t[0], &t[1], &t[2], &r[0], &r[1], &r[2]), 1);
    for (int e = 0; e < 16; ++e)
        EXPECT_NEAR(ia[e], e % 5 == 0 ? 1.0 : 0.0, 1e-6) << e;
    EXPECT_NEAR(std::fabs(r[0]) + std::fabs(r[1]) + std::fabs(r[2]), 0.0, 1e-4);
    // Coordinate system 2 of the volume leaves the outputs alone.
    ia[0] = 42.0f;
    anat.CoordinateSystem = 2;
    EXPECT_EQ(znCalculateIAMatrix(&func, &anat, nullptr, ia, pm, &t[0], &t[1], &t[2], &r[0], &r[1], &r[2]), -1);
    EXPECT_EQ(ia[0], 42.0f);
    anat.CoordinateSystem = 1;

    // The VMR's own position record.
    auto vmr = makeVMR(2, 2, 2);
    context.doc = vmr.get();
    ASSERT_EQ(znSetScannerPositionHeaderOfCurrentVMR(&func), 1);
    PluginScannerPositionHeader back{};
    ASSERT_EQ(znGetScannerPositionHeaderOfCurrentVMR(&back), 1);
    EXPECT_EQ(std::memcmp(&back, &func, sizeof back), 0);
}

} // namespace
