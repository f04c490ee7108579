// Plug-in host: discovery, description page, launching, parameter block and
// the host functions, through small plug-ins built for the tests.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_discovery.h"
#include "pluginhost/plugin_host_context.h"
#include "pluginhost/plugin_install.h"
#include "pluginhost/plugin_loader.h"
#include "tests/support/python_reference.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

QString builtPlugin(const char* name)
{
    return QStringLiteral(CXZN_TEST_PLUGIN_DIR "/%1.so").arg(QLatin1String(name));
}

void copyPlugin(const char* name, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    ASSERT_TRUE(QFile::copy(builtPlugin(name), to)) << to.toStdString();
}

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
        if (duringRun)
            duringRun();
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
    for (size_t i = 0; i < doc->VMRData.size(); ++i)
        doc->VMRData[i] = static_cast<unsigned char>(i % 251);
    return doc;
}

// The records as a plug-in written in another language would declare them from the header.
TEST(PluginAbi, LayoutEqualsAnIndependentCtypesMirror)
{
    SKIP_WITHOUT_PYTHON();
    const std::vector<double> mirror = referenceNumbers(QStringLiteral(R"(
import ctypes as C
fn = C.c_void_p
host = [("version", C.c_int32), ("size", C.c_int32)] + [("f%d" % i, fn) for i in range(27)]
class Host(C.Structure): _fields_ = host
class Vmr(C.Structure):
    _fields_ = [("FileName", C.c_char * 304)] + [(n, C.c_int32) for n in "DimX DimY DimZ OffsetX OffsetY OffsetZ FramingCube".split()] \
        + [(n, C.c_float) for n in "VoxelSizeX VoxelSizeY VoxelSizeZ".split()] \
        + [(n, C.c_int32) for n in "Verified InTAL LeftRight Min Median Max".split()]
class Past(C.Structure):
    _fields_ = [("Nr", C.c_int32), ("Names", (C.c_char * 101) * 10), ("r1", C.c_char * 2), ("Types", C.c_int32 * 10),
                ("Applied", (C.c_char * 501) * 10), ("r2", C.c_char * 2), ("NrValues", C.c_int32 * 10),
                ("Values", (C.c_float * 100) * 10)]
print(C.sizeof(Host), Host.f0.offset, Host.f6.offset, Host.f18.offset, Host.f26.offset)
print(C.sizeof(Vmr), Vmr.DimX.offset, Vmr.VoxelSizeX.offset, Vmr.Verified.offset, Vmr.Min.offset)
print(C.sizeof(Past), Past.Types.offset, Past.Applied.offset, Past.NrValues.offset, Past.Values.offset)
)"));
    const std::vector<double> ours = {
        sizeof(CxznHostFunctions),
        offsetof(CxznHostFunctions, znGetDlgStringParameter),
        offsetof(CxznHostFunctions, znGetVersionOfCerebrixZn),
        offsetof(CxznHostFunctions, znGetCurrentVMR),
        offsetof(CxznHostFunctions, znGetMaskOfCurrentVMR),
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
    EXPECT_EQ(znGetDlgIntegerParameter(0), -999);
    EXPECT_FLOAT_EQ(znGetDlgFloatParameter(19), -999.999f);
    EXPECT_EQ(znGetDlgStringParameter(4, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
    struct Case { int index; int integer; int stringResult; };
    for (const Case c : {Case{5, -999, -1}, Case{19, -999, -1}, Case{20, -999999, -1}, Case{-1, -999999, -1}}) {
        std::strcpy(buffer, "xyz");
        EXPECT_EQ(znGetDlgIntegerParameter(c.index), c.integer) << c.index;
        EXPECT_FLOAT_EQ(znGetDlgFloatParameter(c.index), -999.999f) << c.index;
        EXPECT_EQ(znGetDlgStringParameter(c.index, buffer, sizeof buffer), c.stringResult) << c.index;
        EXPECT_STREQ(buffer, "") << c.index;
    }

    znSetDlgIntegerOutputParameter(3, 7);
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
    context.block.clear();
    EXPECT_TRUE(context.block.outputIntegers.isEmpty() && context.block.outputFloats.isEmpty() &&
                context.block.outputStrings.isEmpty() && context.block.strings[0].isEmpty());
}

TEST(PluginHostFunctions, VersionDocumentTypesAndBoundedBuffers)
{
    TestContext context;
    int major = 0, minor = 0, build = 0;
    znGetVersionOfCerebrixZn(&major, &minor, &build);
    EXPECT_EQ(QVector<int>({major, minor, build}), QVector<int>({1, 10, 4}));

    EXPECT_EQ(znGetIDOfCurrentDocument(), -1);
    context.types = {3, 1, 4, -1, 0};
    context.active = 1;
    EXPECT_EQ(znGetNumberOfDocsInWorkspace(), 5);
    EXPECT_EQ(znGetIDOfCurrentDocument(), 1);
    const std::vector<std::pair<int, const char*>> expected = {{3, "VMR"}, {1, "FMR"}, {4, "SRF"}, {-1, ""},
                                                               {0, ""},    {-1, ""},   {-1, ""}};
    const int indices[] = {0, 1, 2, 3, 4, 5, -1};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(znGetDocumentType(indices[i]), expected[i].first) << indices[i];
        EXPECT_STREQ(znGetDocumentTypeName(indices[i]), expected[i].second) << indices[i];
    }
    znSetAsCurrentDocument(7);
    znSetAsCurrentDocument(2);
    EXPECT_EQ(context.activated, QVector<int>{2});

    char exact[14];
    EXPECT_EQ(znGetCerebrixZnPath(exact, sizeof exact), 1);
    EXPECT_STREQ(exact, "/opt/cerebrix");
    char shortBuffer[13];
    EXPECT_EQ(znGetCerebrixZnPath(shortBuffer, sizeof shortBuffer), 0); // a path is never cut
    EXPECT_STREQ(shortBuffer, "");
}

TEST(PluginDiscovery, FoldersLibrariesEntriesAndLinks)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/Plugins";
    copyPlugin("TestPlugin", root + "/TestPlugin.so");
    copyPlugin("EmptyNamePlugin", root + "/AEmpty.so"); // position 0, no entry
    copyPlugin("TooNewPlugin", root + "/toonew.so");
    copyPlugin("TestPlugin", root + "/libShadow.so");
    copyPlugin("TestPlugin", root + "/MorePlugins/A.so");
    copyPlugin("ComponentPlugin", root + "/MorePlugins/b.so");
    copyPlugin("TestPlugin", root + "/moreplugins/C.so");              // case of "Plugins" differs
    copyPlugin("TestPlugin", root + "/MorePlugins/DeepPlugins/D.so");  // only direct sub-folders
    QFile::link(root + "/MorePlugins/A.so", root + "/MorePlugins/link.so");
    QFile::link(root + "/MorePlugins", root + "/LinkedPlugins");
    QDir().mkpath(root + "/folder.so");
    QFile text(root + "/notes.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();

    EXPECT_EQ(pluginFolders(root), (QStringList{root + "/MorePlugins", root}));
    EXPECT_EQ(pluginLibrariesInFolder(root + "/MorePlugins"),
              (QStringList{root + "/MorePlugins/A.so", root + "/MorePlugins/b.so"}));
    EXPECT_EQ(pluginLibrariesInFolder(root), (QStringList{root + "/AEmpty.so", root + "/libShadow.so",
                                                          root + "/TestPlugin.so", root + "/toonew.so"}));

    PluginCatalog catalog;
    catalog.authors[QStringLiteral("/kept")] = QStringLiteral("kept across rebuilds");
    rebuildPluginCatalog(root, catalog);
    ASSERT_EQ(catalog.folders.size(), 2);
    EXPECT_TRUE(catalog.folders[0].isSubFolder);
    EXPECT_EQ(catalog.folders[0].title, "MorePlugins");
    EXPECT_FALSE(catalog.folders[1].isSubFolder);
    QStringList entries;
    for (const auto& folder : catalog.folders)
        for (const auto& e : folder.entries)
            entries << QStringLiteral("%1 %2 %3").arg(folder.title).arg(e.position).arg(e.text);
    EXPECT_EQ(entries, (QStringList{"MorePlugins 0 Test Plugin...", "MorePlugins 1 Components...",
                                    "Plugins 1 Test Plugin...", "Plugins 2 Test Plugin...", "Plugins 3 Too New..."}));
    EXPECT_EQ(catalog.keys.size(), 5);
    EXPECT_TRUE(catalog.names.contains(root + "/AEmpty")); // recorded, but no entry
    EXPECT_EQ(catalog.authors.value("/kept"), "kept across rebuilds");
    EXPECT_EQ(catalog.helpFiles.value(root + "/TestPlugin"), "help.html");
    EXPECT_EQ(catalog.componentRegistrations.keys(), QStringList{root + "/MorePlugins/b"});
    EXPECT_EQ(componentMenuEntryText(catalog.componentRegistrations.first()), "ICA Components...");
    EXPECT_EQ(componentMenuEntryText("Plain"), "Plain...");
    // Only the first link of a sub-folder plug-in is pointed into its folder.
    EXPECT_EQ(catalog.descriptions.value(root + "/MorePlugins/A"),
              "Checks the host. See <a href=\"MorePlugins/help.html\">help</a> and <a href=\"more.html\">more</a>.");
    EXPECT_EQ(catalog.descriptions.value(root + "/TestPlugin"),
              "Checks the host. See <a href=\"help.html\">help</a> and <a href=\"more.html\">more</a>.");
    EXPECT_EQ(pluginKeyOfLibrary("/a.b/c.d.so"), "/a.b/c.d");
    EXPECT_EQ(pluginKeyOfLibrary("/a.b/c"), "/a.b/c");

    // An empty folder gives no entry.
    QTemporaryDir empty;
    PluginCatalog none;
    rebuildPluginCatalog(empty.path(), none);
    ASSERT_EQ(none.folders.size(), 1);
    EXPECT_TRUE(none.keys.isEmpty());
}

TEST(PluginDiscovery, DescriptionPageIsWrittenWhole)
{
    PluginCatalog catalog;
    catalog.keys = {QStringLiteral("/p/X")};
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
    auto write = [](const QString& path, const QByteArray& bytes, int ageSeconds) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    };
    write(from + "/New.so", "new", 100);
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
    EXPECT_TRUE(installBundledPlugins(from, to).isEmpty()); // a second start copies nothing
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
    const Case cases[] = {
        {"OldAbiPlugin", false, "is built for plug-in interface 1, this program provides 2"},
        {"NoCreatePlugin", false, "has no entry point createPlugin"},
        {"Shadow", false, "no library file"}, // "libShadow.so" is never taken for "Shadow"
        {"TooNewPlugin", true, "Can not execute this plugin - CerebrixZn version 1.10.5 or higher required."},
    };
    for (const Case& c : cases) {
        TestContext context;
        RecordingFeedback feedback;
        const QString key = dir + "/" + c.key;
        EXPECT_EQ(callPlugin(key), c.launched) << c.key;
        ASSERT_EQ(feedback.messages.size(), 1u) << c.key;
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
    EXPECT_EQ(context.block.outputIntegers.value(0), 2);

    // The plug-in reframes the current VMR 256^3 -> 256x256x200 through the host.
    auto vmr = makeVMR(256, 256, 256);
    std::fill(vmr->VMRData.begin(), vmr->VMRData.end(), 0);
    vmr->VMRData[(size_t(128) * 256 + 128) * 256] = 77; // (0, 128, 128) lands on (0, 128, 100)
    context.doc = vmr.get();
    context.block.clear();
    context.block.integers[1] = 256;
    context.block.integers[2] = 256;
    context.block.integers[3] = 200;
    ASSERT_TRUE(callPlugin(key));
    EXPECT_EQ(context.block.outputIntegers.mid(8), (QVector<int>{1, 28, 256, 200, 77}));
    context.block.clear();

    // While a plug-in runs a second launch is refused; a nested one from a host dialog runs.
    QStringList duringRun;
    bool fired = false;
    context.duringRun = [&] {
        if (fired)
            return;
        fired = true;
        QString reason;
        duringRun << QString::number(launchPlugin(key, reason)) + " " + reason;
        PluginDialogParameters saved = context.block;
        duringRun << QString::number(launchPlugin(key, reason, true));
        context.block = saved;
    };
    EXPECT_FALSE(pluginIsRunning());
    ASSERT_TRUE(callPlugin(key));
    EXPECT_FALSE(pluginIsRunning());
    EXPECT_EQ(duringRun, (QStringList{"0 another plug-in is running", "1"}));
}

TEST(PluginVmrFunctions, HeaderTransformationsReframeAndCross)
{
    TestContext context;
    int x = 9, y = 9, z = 9;
    PluginVmrMainHeader header{};
    // Without a VMR: nothing, zeros written.
    auto fmr = makeVMR(2, 2, 2);
    fmr->TypeExtension = QStringLiteral(".fmr");
    context.doc = fmr.get();
    EXPECT_EQ(znGetCurrentVMR(&x, &y, &z), nullptr);
    EXPECT_EQ(QVector<int>({x, y, z}), QVector<int>({0, 0, 0}));
    EXPECT_EQ(znGetMainHeaderOfCurrentVMR(&header), 0);
    EXPECT_EQ(znReframeCurrentVMR(2, 2, 2), 0);
    x = y = z = 9;
    EXPECT_EQ(znGetCrossPositionOfCurrentVMR(&x, &y, &z), 0);
    EXPECT_EQ(QVector<int>({x, y, z}), QVector<int>({0, 0, 0}));

    auto doc = makeVMR(4, 5, 6);
    context.doc = doc.get();
    doc->FileName = QString(350, QLatin1Char('n'));
    doc->CrossX = 3.9f;
    doc->CrossY = 0.2f;
    doc->CrossZ = 5.5f;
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
    EXPECT_EQ(QVector<int>({doc->OffsetX, doc->OffsetY, doc->OffsetZ, doc->FramingCubeDim}),
              QVector<int>({7, 1, 2, 4}));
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
        const int n = i == 1 ? 120 : 16;
        doc->TransformationValuesStart.push_back(int(doc->TransformationValues.size()));
        doc->NrOfTransformationValues.push_back(n);
        for (int v = 0; v < n; ++v)
            doc->TransformationValues.push_back(float(i * 1000 + v));
    }
    auto past = std::make_unique<PluginPastTransformationsHeader>();
    std::memset(past.get(), 0x5a, sizeof *past);
    ASSERT_EQ(znGetPastTransformationsHeaderOfCurrentVMR(past.get()), 1);
    EXPECT_EQ(past->NrOfPastSpatialTransformations, 10);
    EXPECT_STREQ(past->NameOfSpatialTransformation[9], "T9");
    EXPECT_STREQ(past->AppliedToFileName[3], "/f/3.vmr");
    EXPECT_EQ(past->TypeOfSpatialTransformation[2], 3);
    EXPECT_EQ(past->NrOfTransformationValues[1], 100);
    EXPECT_FLOAT_EQ(past->TransformationValues[2][15], 2015.0f); // after the 120 values of the second
    EXPECT_EQ(past->reserved1[0], 0x5a);                             // not written
    ASSERT_EQ(znSetPastTransformationsHeaderOfCurrentVMR(past.get()), 1);
    EXPECT_EQ(doc->NrOfPastSpatialTransformations, 10);
    EXPECT_EQ(doc->NameOfSpatialTransformation.size(), 10);
    EXPECT_EQ(doc->TransformationValues.size(), size_t(9 * 16 + 100));
    auto again = std::make_unique<PluginPastTransformationsHeader>();
    std::memset(again.get(), 0x5a, sizeof *again);
    ASSERT_EQ(znGetPastTransformationsHeaderOfCurrentVMR(again.get()), 1);
    EXPECT_EQ(std::memcmp(past.get(), again.get(), sizeof *past), 0);

    // No mask loaded: none handed out; a missing mask file loads nothing.
    RecordingFeedback feedback;
    EXPECT_EQ(znGetMaskOfCurrentVMR(), nullptr);
    EXPECT_EQ(znLoadMaskToCurrentVMR("/nonexistent/mask.msk"), 0);
}

} // namespace
