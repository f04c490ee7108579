// Scripts run headless (no main window) against document script objects on
// a small non-cubic VMR written by numpy: dimensions and voxel order,
// properties, registered call objects, failures and interruption.
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/document_interface.h"
#include "scripting/script_calls.h"
#include "scripting/script_feedback.h"
#include "scripting/script_runtime.h"
#include "scripting/script_session.h"
#include "scripting/script_state.h"

#include "document/cerebrix_zn_doc.h"
#include "protocols/prt_file.h"
#include "foundation/recording_feedback.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// A call object as another folder would register one.
class TestExtensionCalls : public DocumentScriptCalls
{
    Q_OBJECT
    Q_PROPERTY(int TwiceDimZ READ twiceDimZ)

public:
    // The stored ResolutionY is what scripts see as DimZ of a VMR: a volume stored as 2 x 3 x 4
    // gives 2 * 3 = 6. For a document of another type documentOfType gives null and the answer is
    // -1.
    int twiceDimZ() const
    {
        const CerebrixZnDoc* doc = documentOfType({".vmr"});
        return doc ? 2 * doc->ResolutionY : -1;
    }

public slots:
    QString TypeOfDocument() const { return documentType(); }
    // The double is cut, not rounded: the script call Sum("4", 2.9) arrives as 4 and 2.9 and gives
    // 4 + 2 = 6.
    int Sum(int a, double b) const { return a + static_cast<int>(b); }
    void SetFirstVoxel(int value)
    {
        // A document of another type is left alone. The volume must hold at least one voxel, and
        // the value should fit an unsigned char, as the 200 used below does.
        if (CerebrixZnDoc* doc = documentOfType({".vmr"}))
            doc->VMRData[0] = static_cast<unsigned char>(value);
    }
};

class TestApplicationCalls : public ApplicationScriptCalls
{
    Q_OBJECT

public slots:
    QString Greeting(QString name) const { return QStringLiteral("hello ") + name; }
};

// Both registrations run while the program's static objects are set up, before any test starts.
// Nothing reads the two constants; they exist so that the calls are made. The test calls are
// therefore on the script objects in the other tests of this program too, and the probes of the
// published members include them.
[[maybe_unused]] const bool kTestDocumentCalls = registerDocumentScriptCalls<TestExtensionCalls>();
[[maybe_unused]] const bool kTestApplicationCalls = registerApplicationScriptCalls<TestApplicationCalls>();

struct ScriptError {
    QString message;
    QString script;
    int line;
};

// This is a global because a Qt message handler is a plain function without a context argument, so
// it can not reach the fixture.
QStringList g_messages;

// A document of the given type and file with a volume of stored dimensions
// dimX x dimY x dimZ (x fastest) filled with one value.
std::unique_ptr<CerebrixZnDoc> makeDocument(const char* type, const char* file, int dimX = 0, int dimY = 0,
                                            int dimZ = 0, unsigned char fill = 0)
{
    // With the default sizes of 0 the volume is empty, which suits tests that need just a type and
    // a name. The first factor of the voxel count is cast to size_t, so the whole product is
    // computed in that type and not in int.
    auto doc = std::make_unique<CerebrixZnDoc>();
    doc->TypeExtension = QString::fromLatin1(type);
    doc->FileName = QString::fromLatin1(file);
    doc->ResolutionX = dimX;
    doc->ResolutionY = dimY;
    doc->DimZ = dimZ;
    doc->VMRData.assign(std::size_t(dimX) * dimY * dimZ, fill);
    return doc;
}

// While this handler is installed, Qt messages, the script function print() among them, are
// collected here and not printed. SetUp empties the list, so a test sees its own messages only.
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages.append(message);
}

// Each test gets a fresh runtime, interface object and temporary folder. Tests register documents,
// run code through runMain or the runtime, and then look at the returned value, at errors, at
// g_messages and at what feedback recorded.
class HeadlessScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Calls change the current folder (to a linked file's, say); each
        // test gives back the folder it found, so no later test of this
        // program starts in a removed one.
        m_folder = QDir::currentPath();
        // The script state is reached through free functions and so outlives a fixture. It is
        // reset before the interface object is made and again after that object is gone, so that a
        // test does not start with what an earlier one registered.
        resetScriptState();
        g_messages.clear();
        m_previousHandler = qInstallMessageHandler(captureMessages);
        app = std::make_unique<CerebrixZnInterface>(nullptr);
        app->setScriptRuntime(&runtime);
        // The runtime is also the context object of the connection, which therefore ends with it.
        // The lambda uses this, and that holds because the runtime is a member of the same
        // fixture.
        QObject::connect(&runtime, &ScriptRuntime::error, &runtime,
                         [this](const QString& m, const QString& s, int l) { errors.push_back({m, s, l}); });
    }
    void TearDown() override
    {
        // The interface goes first, while the runtime it was given still exists and messages are
        // still captured. The old handler comes back after that, and the folder is restored before
        // dir is destroyed, so the program does not stand in a removed folder.
        app.reset();
        qInstallMessageHandler(m_previousHandler);
        resetScriptState();
        QDir::setCurrent(m_folder);
    }

    // The project becomes one script "test.qs"; Main() runs.
    QJSValue runMain(const QString& code)
    {
        ScriptProject project;
        project.addScript(QStringLiteral("test.qs"), code);
        // The whole project is replaced, so functions and globals of an earlier runMain are not
        // there for the next one. A test that needs a script global to survive has to call the
        // runtime directly.
        runtime.project() = std::move(project);
        // Script failures arrive through the error signal, so callers check errors before they
        // trust the returned value. The list is not emptied here; a test that runs several scripts
        // and expects failures clears it itself.
        return runtime.callFunction(QStringLiteral("Main"));
    }

    // A VMR of stored dimensions 11 x 5 x 3 (x fastest) with numpy's random bytes.
    std::unique_ptr<CerebrixZnDoc> openFixture(const QString& name)
    {
        // The file name also decides the name of the script object: the test below opens "run
        // 1.vmr" and finds it as run_1_vmr.
        const QString path = dir.filePath(name);
        QString out;
        // The file is three little-endian 16-bit sizes, 11, 5 and 3, followed by 165 bytes with x
        // fastest, since numpy stores the last axis of (3, 5, 11) contiguously. The fixed seed
        // gives the same bytes in every run. The printed list runs with the script's z fastest,
        // then y, then x, and becomes the reference for the comparison.
        const bool written = runPython(QStringLiteral(R"(
import sys, numpy as np
v = np.random.default_rng(7).integers(0, 256, size=(3, 5, 11), dtype=np.uint8)   # z, y, x of the file
open(sys.argv[1], "wb").write(np.array([11, 5, 3], dtype="<i2").tobytes() + v.tobytes())
# Script voxel (x, y, z) with DimX 3, DimY 11, DimZ 5 is file voxel (y, z, x).
print(" ".join(str(v[x, z, y]) for x in range(3) for y in range(11) for z in range(5)))
)"),
                                       out, {path});
        if (!written) {
            // An ASSERT returns without a value and can not be used in a function that returns a
            // pointer. So the failure is recorded here, null is returned, and the caller asserts
            // on the pointer.
            ADD_FAILURE() << out.toStdString();
            return nullptr;
        }
        reference = parseNumbers(out);
        auto doc = std::make_unique<CerebrixZnDoc>();
        doc->TypeExtension = QStringLiteral(".vmr");
        doc->FileName = path;
        if (!doc->load(path)) {
            ADD_FAILURE() << "fixture did not load: " << feedback.lastMessageText().toStdString();
            return nullptr;
        }
        return doc;
    }

    // The folder is removed with the fixture, after TearDown, so files that a test leaves in it
    // need no clean-up.
    QTemporaryDir dir;
    ScriptRuntime runtime;
    std::unique_ptr<CerebrixZnInterface> app;
    // Filled by the lambda in SetUp, in the order the errors are raised; errors.front() is the
    // first failure of a run.
    std::vector<ScriptError> errors;
    // Numpy's voxel values in the script's order, set by openFixture and empty in tests that do
    // not call it.
    std::vector<double> reference;
    // Stands in for the dialogs, boxes and log: tests put prepared answers into it and read back
    // the messages, requests and log lines it recorded.
    RecordingFeedback feedback;

private:
    QtMessageHandler m_previousHandler = nullptr;
    QString m_folder;
};

TEST_F(HeadlessScripts, VoxelsAndDimensionsFollowTheScriptAxisOrder)
{
    SKIP_WITHOUT_PYTHON("numpy");
    auto doc = openFixture(QStringLiteral("run 1.vmr"));
    ASSERT_TRUE(doc);
    QObject* object = registerNewDocumentForScripts(doc.get());
    ASSERT_TRUE(object);
    // The space and the dot of the file name both become underscores, which makes the name usable
    // as a script global.
    EXPECT_EQ(object->objectName(), QStringLiteral("run_1_vmr"));

    const QJSValue dims = runMain(QStringLiteral("function Main() { return [run_1_vmr.DimX, run_1_vmr.DimY, run_1_vmr.DimZ]; }"));
    EXPECT_EQ(dims.property(0).toInt(), 3);
    EXPECT_EQ(dims.property(1).toInt(), 11);
    EXPECT_EQ(dims.property(2).toInt(), 5);

    // The three loops run in the same order as the Python print, with z fastest, so the two lists
    // can be compared as they are. A reader that swapped two axes would fail, because the sizes 3,
    // 11 and 5 all differ.
    const QJSValue values = runMain(QStringLiteral(R"(function Main() {
    var d = DocumentList.Item(0), out = [];
    for (var x = 0; x < d.DimX; ++x)
        for (var y = 0; y < d.DimY; ++y)
            for (var z = 0; z < d.DimZ; ++z)
                out.push(d.GetVoxelIntensity(x, y, z));
    return out.join(" ");
})"));
    // The streamed text is evaluated only when the assertion fails, so errors[0] is not touched
    // while the list is empty.
    ASSERT_TRUE(errors.empty()) << errors[0].message.toStdString();
    EXPECT_EQ(parseNumbers(values.toString()), reference);

    // Writes land at y + DimY * (z + DimZ * x); out-of-range positions and values change nothing.
    const std::vector<unsigned char> before = doc->VMRData;
    // Only the first write is valid. The second has x = 3 with DimX 3, which would be index 11 *
    // (0 + 5 * 3) = 165, one past the end; the third value does not fit a byte; the last would be
    // index -1.
    runMain(QStringLiteral(R"(function Main() {
    run_1_vmr.SetVoxelIntensity(2, 6, 4, 17);
    run_1_vmr.SetVoxelIntensity(3, 0, 0, 5);
    run_1_vmr.SetVoxelIntensity(0, 0, 0, 256);
    run_1_vmr.SetVoxelIntensity(0, -1, 0, 5);
})"));
    std::vector<unsigned char> expected = before;
    // Voxel (2, 6, 4) is index 6 + 11 * (4 + 10) = 160 of 165. Comparing the whole vector also
    // shows that no other byte was touched.
    expected[6 + 11 * (4 + 5 * 2)] = 17;
    EXPECT_EQ(doc->VMRData, expected);
    // Position y = 11 is just past DimY. By the index formula alone it would be 11, which is the
    // valid voxel (0, 0, 1), so the -1 shows that each axis is checked and not just the final
    // index.
    EXPECT_EQ(runMain(QStringLiteral("function Main() { return run_1_vmr.GetVoxelIntensity(0, 11, 0); }")).toInt(), -1);
}

TEST_F(HeadlessScripts, PropertiesReadAndWriteTheDocument)
{
    CerebrixZnDoc fmr;
    fmr.TypeExtension = QStringLiteral(".fmr");
    fmr.FileName = QStringLiteral("/data/run.2.fmr");
    fmr.ResolutionX = 64;
    fmr.ResolutionY = 48;
    fmr.NrOfSlices = 25;
    // The two times lie on either side of a half, so rounding to the nearest integer gives 100 and
    // 99, while cutting would give 99 for both.
    fmr.TR = 99.6f;
    fmr.InterSliceTime = 99.4f;
    registerNewDocumentForScripts(&fmr);

    const QJSValue read = runMain(QStringLiteral(
        "function Main() { var d = run_2_fmr; return [d.DimX, d.DimY, d.DimZ, d.NrOfSlices, d.TR, d.InterSliceTime]; }"));
    // DimZ and NrOfSlices both answer 25: for this type the third dimension is the slice count.
    const int expected[] = {64, 48, 25, 25, 100, 99};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(read.property(static_cast<quint32>(i)).toInt(), expected[i]) << i;

    // The order of the last four writes matters. The two separation switches share one field and
    // the later one wins; likewise switching on the PSC transform after the Z transform switches
    // the Z transform off.
    runMain(QStringLiteral(R"(function Main() {
    var d = run_2_fmr;
    d.DimX = 5;                                  // writable, changes nothing
    d.StimulationProtocolTextColorG = 128;
    d.StimulationProtocolTextColorR = 300;       // out of range: ignored
    d.SeparationOfStudyPredictors = true;
    d.SeparationOfSubjectPredictors = true;
    d.ZTransformStudies = true;
    d.PSCTransformStudies = true;
})"));
    EXPECT_EQ(fmr.ResolutionX, 64);
    // Only the green part changed. The red part kept its 255 because 300 was ignored, not limited
    // to the range.
    EXPECT_EQ(fmr.textColor, (std::array<int, 3>{255, 128, 255}));
    EXPECT_EQ(fmr.mdmSeparatePredictors, 2);
    EXPECT_EQ(fmr.mdmZTransformation, 0);
    EXPECT_TRUE(fmr.glmPSCTransformation);
    // The subject switch moved the shared field to 2, so the study switch that was set just before
    // now reads false.
    EXPECT_FALSE(runMain(QStringLiteral("function Main() { return run_2_fmr.SeparationOfStudyPredictors; }")).toBool());
}

TEST_F(HeadlessScripts, ProtocolResolutionConvertsIntervalsBothWays)
{
    CerebrixZnDoc fmr;
    fmr.TypeExtension = QStringLiteral(".fmr");
    fmr.FileName = QStringLiteral("p.fmr");
    fmr.TR = 2000.0f;
    ProtocolCondition rest;
    rest.nrOfIntervals = 2;
    // With a TR of 2000, resolution 2 holds times in the unit of TR and resolution 1 holds volume
    // numbers that start at 1. The ends 3999 and 8999 are not multiples of TR, which shows how the
    // conversion rounds.
    rest.from = {0, 8000};
    rest.to = {3999, 8999};
    fmr.conditions = {rest};
    fmr.nrOfConditions = 1;
    fmr.resolutionOfTime = 2;
    registerNewDocumentForScripts(&fmr);

    runMain(QStringLiteral("function Main() { p_fmr.StimulationProtocolResolution = 1; }"));
    EXPECT_EQ(fmr.resolutionOfTime, 1);
    // A start of 0 lies in volume 0 / 2000 + 1 = 1, and 8000 in volume 4 + 1 = 5. The ends work
    // the same way: 3999 / 2000 cut to 1 gives volume 2, and 8999 gives volume 5.
    EXPECT_EQ(fmr.conditions[0].from, (std::vector<int>{1, 5}));
    EXPECT_EQ(fmr.conditions[0].to, (std::vector<int>{2, 5}));
    runMain(QStringLiteral("function Main() { p_fmr.StimulationProtocolResolution = 2; }"));
    // On the way back a start is (volume - 1) * 2000 and an end is volume * 2000, so volume 2 ends
    // at 4000 and volume 5 at 10000. The round trip keeps the starts but widens the ends from 3999
    // and 8999 to whole volumes.
    EXPECT_EQ(fmr.conditions[0].from, (std::vector<int>{0, 8000}));
    EXPECT_EQ(fmr.conditions[0].to, (std::vector<int>{4000, 10000}));
    // 3 is not accepted, and the resolution set by the previous call stays.
    runMain(QStringLiteral("function Main() { p_fmr.StimulationProtocolResolution = 3; }"));
    EXPECT_EQ(fmr.resolutionOfTime, 2);
}

TEST_F(HeadlessScripts, RegisteredCallsAppearOnEveryObject)
{
    // Stored as 2 x 3 x 4, so TwiceDimZ is 2 * 3 = 6, both through the global a_vmr and through
    // the list item.
    auto owned = makeDocument(".vmr", "a.vmr", 2, 3, 4);
    CerebrixZnDoc& vmr = *owned;
    auto fmr = makeDocument(".fmr", "b.fmr");
    registerNewDocumentForScripts(&vmr);
    const QJSValue r = runMain(QStringLiteral(R"(function Main() {
    var late = CerebrixZn.OpenedLater;
    a_vmr.SetFirstVoxel(200);
    return [a_vmr.TypeOfDocument(), a_vmr.TwiceDimZ, a_vmr.Sum("4", 2.9), CerebrixZn.Greeting("you"),
            DocumentList.Item(0).TwiceDimZ, a_vmr.AutoTransformToIsoVoxel(1, "iso.vmr"),
            a_vmr.CreateVTCInTALSpace("", "", "", "", "", "x.vtc", 3, 1, 100)];
})"));
    ASSERT_TRUE(errors.empty()) << errors[0].message.toStdString();
    EXPECT_EQ(r.property(0).toString(), QStringLiteral(".vmr"));
    EXPECT_EQ(r.property(1).toInt(), 6);
    EXPECT_EQ(r.property(2).toInt(), 6);  // Qt converts the arguments as for a slot
    EXPECT_EQ(r.property(3).toString(), QStringLiteral("hello you"));
    EXPECT_EQ(r.property(4).toInt(), 6);
    // The calls of other folders, registered there, are members as well.
    EXPECT_TRUE(r.property(5).isBool());
    EXPECT_FALSE(r.property(5).toBool());  // the voxel size is not verified
    EXPECT_TRUE(r.property(6).isBool());
    EXPECT_FALSE(r.property(6).toBool());  // no run named
    EXPECT_EQ(vmr.VMRData[0], 200);

    // A document registered after the engine exists gets them too.
    registerNewDocumentForScripts(fmr.get());
    // The FMR is not a .vmr document, so TwiceDimZ is -1, and adding it to the type text joins
    // them into ".fmr-1".
    EXPECT_EQ(runMain(QStringLiteral("function Main() { return b_fmr.TypeOfDocument() + b_fmr.TwiceDimZ; }")).toString(),
              QStringLiteral(".fmr-1"));
}

TEST_F(HeadlessScripts, FailuresReportScriptLineAndMessageAndChangeNothing)
{
    auto owned = makeDocument(".vmr", "f.vmr", 2, 2, 2, 9);
    CerebrixZnDoc& vmr = *owned;
    registerNewDocumentForScripts(&vmr);
    struct Case {
        const char* label;
        const char* code;
        const char* function;
        int line;
        const char* messagePart;
    };
    // In the syntax row the voxel write stands before the bad line, yet it must not run, because a
    // script that does not parse is not executed at all. The piece "rguments" leaves out the first
    // letter, so the message may start with a capital or not.
    const Case cases[] = {
        {"syntax", "function Main() {\n  f_vmr.SetVoxelIntensity(0, 0, 0, 1);\n  var = 3;\n}", "Main", 3, "SyntaxError"},
        {"missing function", "function Main() {}", "Missing", 0, "Missing is not defined"},
        {"too few arguments", "function Main() {\n\n  f_vmr.SetVoxelIntensity(0, 0);\n}", "Main", 3, "rguments"},
        {"thrown", "function Main() {\n  f_vmr.SetVoxelIntensity(0, 0, 0, 1) + undefinedName;\n}", "Main", 2,
         "undefinedName"},
        // A thrown value that is no error carries no place: the engine's own.
        {"thrown text", "function Main() {\n\n  if (Main) throw \"no subject\";\n}", "Main", 3, "no subject"},
        {"thrown at the top", "var a = 1;\nif (a) throw 42;\nfunction Main() {}", "Main", 2, "42"},
    };
    for (const Case& c : cases) {
        errors.clear();
        // The volume is filled anew for each row, since the row labelled "thrown" does change a
        // voxel.
        vmr.VMRData.assign(8, 9);
        ScriptProject project;
        project.addScript(QStringLiteral("bad.qs"), QString::fromLatin1(c.code));
        runtime.project() = std::move(project);
        runtime.callFunction(QString::fromLatin1(c.function));
        ASSERT_FALSE(errors.empty()) << c.label;
        // The first error is the one compared; later entries of the same run are not looked at.
        const ScriptError& e = errors.front();
        EXPECT_TRUE(e.message.contains(QLatin1String(c.messagePart))) << c.label << ": " << e.message.toStdString();
        EXPECT_EQ(e.line, c.line) << c.label;
        if (c.line > 0) {
            EXPECT_EQ(e.script, QStringLiteral("bad.qs")) << c.label;
        }
        // In the "thrown" row the write of 1 has finished before the undefined name is evaluated,
        // and it is not taken back. The other rows must leave the eight voxels at 9.
        if (QLatin1String(c.label) != QLatin1String("thrown")) {
            EXPECT_EQ(vmr.VMRData, std::vector<unsigned char>(8, 9)) << c.label;
        }
    }
}

TEST_F(HeadlessScripts, AClosedDocumentAnswersLikeAWrongType)
{
    auto vmr = makeDocument(".vmr", "c.vmr", 2, 2, 2, 1);
    registerNewDocumentForScripts(vmr.get());
    // The variable d keeps the script object alive after Close. Its calls then answer as for a
    // document of the wrong type: -1 for numbers and an empty text for the type, with no script
    // error.
    const QJSValue r = runMain(QStringLiteral(R"(function Main() {
    var d = c_vmr;
    d.Close();
    return [d.GetVoxelIntensity(0, 0, 0), d.DimX, d.TypeOfDocument(), typeof c_vmr, DocumentList.Count];
})"));
    ASSERT_TRUE(errors.empty()) << errors[0].message.toStdString();
    EXPECT_EQ(r.property(0).toInt(), -1);
    EXPECT_EQ(r.property(1).toInt(), -1);
    EXPECT_EQ(r.property(2).toString(), QString());
    EXPECT_EQ(r.property(3).toString(), QStringLiteral("undefined"));  // no longer a global
    EXPECT_EQ(r.property(4).toInt(), 1);                               // the list keeps it
    // A document deleted behind the script's back also reads as gone where
    // the script holds its object, and its name goes with it.
    auto other = makeDocument(".vmr", "d.vmr");
    registerNewDocumentForScripts(other.get());
    // Taken after the second registration and before the deletion, so the difference of one at the
    // end is the wrapper of the deleted document.
    const int kept = runtime.keptWrapperCount();
    // The object is stored in a script global. After is then called on the runtime itself, because
    // another runMain would replace the project and lose held.
    runMain(QStringLiteral("var held;\nfunction Main() { held = d_vmr; }\n"
                           "function After() { return [held.DimY, typeof d_vmr]; }"));
    // Deletes the document from C++ while the script global still refers to its object; nothing
    // tells the script.
    other.reset();
    const QJSValue gone = runtime.callFunction(QStringLiteral("After"));
    ASSERT_TRUE(errors.empty()) << errors[0].message.toStdString();
    EXPECT_EQ(gone.property(0).toInt(), -1);
    EXPECT_EQ(gone.property(1).toString(), QStringLiteral("undefined"));
    EXPECT_EQ(runtime.keptWrapperCount(), kept - 1);
}

TEST_F(HeadlessScripts, RemoveDeletesTheProjectAndItsSliceFilesBesideIt)
{
    QTemporaryDir elsewhere;
    const QString here = QDir::currentPath();
    // The current folder is moved away from the project's folder, so a slice name resolved against
    // the current folder and not against the project file would delete the wrong run-1.stc.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const auto touch = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    };
    // There is no run-2.stc, although the project counts three slices. The gap must not end the
    // deletion, which is why run-3.stc is checked below.
    for (const QString& name : {QStringLiteral("run.fmr"), QStringLiteral("run-1.stc"), QStringLiteral("run-3.stc"),
                                QStringLiteral("run-4.stc")})
        ASSERT_TRUE(touch(dir.filePath(name)));
    ASSERT_TRUE(touch(elsewhere.filePath(QStringLiteral("run-1.stc"))));  // same name in the current folder
    CerebrixZnDoc fmr;
    fmr.TypeExtension = QStringLiteral(".fmr");
    fmr.FileName = dir.filePath(QStringLiteral("run.fmr"));
    // Prefix holds a bare name without a folder, so the folder of the slice files has to come from
    // FileName.
    fmr.Prefix = QStringLiteral("run-");
    fmr.DataFileExtension = QStringLiteral("stc");
    fmr.NrOfSlices = 3;
    registerNewDocumentForScripts(&fmr);
    runMain(QStringLiteral("function Main() { run_fmr.Remove(); }"));
    // The folder is put back before elsewhere is destroyed at the end of the test. If an assertion
    // ends the test earlier, TearDown does it.
    QDir::setCurrent(here);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("run.fmr"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("run-1.stc"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("run-3.stc"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("run-4.stc"))));  // beyond the slice count
    EXPECT_TRUE(QFile::exists(elsewhere.filePath(QStringLiteral("run-1.stc"))));
}

TEST_F(HeadlessScripts, AWatchdogThreadInterruptsAnEndlessScript)
{
    std::atomic<bool> done{false};
    // The pause gives the main thread time to enter the endless loop before the interruption
    // comes. The lambda refers to done and to the fixture's runtime, so the thread has to be
    // joined before the test returns.
    std::thread watchdog([&] {
        QThread::msleep(300);
        runtime.interrupt();
        done = true;
    });
    // Returns only because of the interruption; if that had no effect, the test would hang here
    // and not fail.
    runMain(QStringLiteral("function Main() { while (true) {} }"));
    watchdog.join();
    EXPECT_TRUE(done);
    // An interrupted run is reported as a script error, and the list has to be cleared before the
    // next run can be checked for having none.
    EXPECT_FALSE(errors.empty());
    EXPECT_FALSE(isScriptRunning());
    errors.clear();
    // The next run is not interrupted any more.
    EXPECT_EQ(runMain(QStringLiteral("function Main() { return 5; }")).toInt(), 5);
    EXPECT_TRUE(errors.empty());
}

TEST_F(HeadlessScripts, ReadingAProjectRunsNothingUntilAFunctionIsCalled)
{
    const QString path = dir.filePath(QStringLiteral("p.qsa"));
    ScriptProject written;
    // The script prints at the top level and again inside Run, so the messages tell apart an
    // evaluated script and a called function.
    written.addScript(QStringLiteral("a.qs"), QStringLiteral("print('top level ran');\nfunction Run() { print('Run ran'); }"));
    QString why;
    ASSERT_TRUE(writeScriptProjectFile(path, written, why));
    ScriptSession session;
    // The session has a runtime of its own, and the connection made in SetUp covers only the
    // fixture's, so its errors are collected through a second one.
    QObject::connect(&session.runtime(), &ScriptRuntime::error, &session,
                     [this](const QString& m, const QString& s, int l) { errors.push_back({m, s, l}); });
    ASSERT_TRUE(session.load(path));
    // The function list and the syntax check both work from the source text. No message with "ran"
    // may have appeared after them, or the top-level code was executed.
    EXPECT_EQ(session.runtime().functionSignatures(), QStringList{QStringLiteral("Run()")});
    EXPECT_TRUE(session.runtime().checkSyntax());
    EXPECT_FALSE(g_messages.join(u'\n').contains(QLatin1String("ran")));
    // The first call evaluates the project, which runs the top-level code, and then enters Run, so
    // both messages are there afterwards.
    session.runtime().callFunction(QStringLiteral("Run"));
    EXPECT_TRUE(g_messages.contains(QStringLiteral("top level ran")));
    EXPECT_TRUE(g_messages.contains(QStringLiteral("Run ran")));
    EXPECT_TRUE(errors.empty());
}

TEST_F(HeadlessScripts, AProjectFileThatDidNotLoadIsNeverWrittenOver)
{
    const QString path = dir.filePath(QStringLiteral("old.qsa"));
    {
        // The inner block closes the file, so its bytes are on disk before the session reads them.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("scripts of another program");
    }
    ScriptSession session;
    EXPECT_FALSE(session.load(path));
    // The refusal reaches the Qt message log with the reader's own reason.
    EXPECT_TRUE(g_messages.join(u'\n').contains(QLatin1String("not a script project")));
    // The session now holds a changed project along with the path of a file it could not read.
    // Both ways of saving are tried next: the one that follows an evaluation, and the explicit
    // one.
    session.project().addScript(QStringLiteral("n.qs"), QStringLiteral("function N() {}"));
    session.runtime().callFunction(QStringLiteral("N"));  // evaluation would save
    // The prepared answer declines the question, so save() has to return false and leave the
    // file's bytes as they were.
    feedback.answers.push_back(false);                    // and an explicit save asks first
    EXPECT_FALSE(session.save());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("scripts of another program"));

    // A file that loaded is saved after each evaluation of a changed project.
    const QString good = dir.filePath(QStringLiteral("good.qsa"));
    ScriptSession saved;
    // A path where no file exists does not block saving, unlike a file that was refused. The call
    // of G below evaluates the changed project, and this alone writes good.qsa; save() is not
    // called.
    saved.load(good);  // missing: may be made
    saved.project().addScript(QStringLiteral("g.qs"), QStringLiteral("function G() {}"));
    saved.runtime().callFunction(QStringLiteral("G"));
    ScriptProject back;
    QString why;
    ASSERT_TRUE(readScriptProjectFile(good, back, why)) << why.toStdString();
    EXPECT_EQ(back.scriptNames(), QStringList{QStringLiteral("g.qs")});
}

}  // namespace

TEST_F(HeadlessScripts, LinkingAProtocolFindsItBesideTheDataAndReportsTheReadersResult)
{
    // Two conditions in a PRT beside the VTC that the VMR links, and a damaged one.
    PrtProtocol prt;
    // The protocol has two conditions of one interval each, from 1 to 10; the names tell them
    // apart after linking.
    prt.experimentName = QStringLiteral("Linked");
    for (const char* name : {"Rest", "Task"}) {
        ProtocolCondition c;
        c.name = QString::fromLatin1(name);
        c.nrOfIntervals = 1;
        c.from = {1};
        c.to = {10};
        prt.conditions.push_back(c);
    }
    QString why;
    ASSERT_TRUE(writePrtFile(dir.filePath(QStringLiteral("run.prt")), prt, why)) << why.toStdString();
    QFile damaged(dir.filePath(QStringLiteral("bad.prt")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The header promises three conditions, but the text ends inside the first one, so the reader
    // must refuse the file.
    damaged.write("FileVersion: 2\nNrOfConditions: 3\nRest\n1\n");
    // Closing flushes the bytes; without it the script below could find an empty file.
    damaged.close();

    auto vmr = makeDocument(".vmr", "v.vmr", 2, 2, 2);
    registerNewDocumentForScripts(vmr.get());
    // Without a linked VTC the assignment is refused with its box.
    EXPECT_FALSE(runMain(QStringLiteral("function Main() { return v_vmr.LinkStimulationProtocol(\"run.prt\"); }")).toBool());
    EXPECT_TRUE(feedback.lastMessageText().contains(QStringLiteral("no VTC file linked")));

    // The VTC itself is not made in this test. Its path supplies the folder in which the protocol
    // is looked for.
    vmr->LinkedVTCFile = dir.filePath(QStringLiteral("run.vtc"));
    const QJSValue r = runMain(QStringLiteral(R"(function Main() {
    return [v_vmr.LinkStimulationProtocol(""), v_vmr.LinkStimulationProtocol("missing.prt"),
            v_vmr.LinkStimulationProtocol("/elsewhere/run.prt"), v_vmr.LinkStimulationProtocol("bad.prt")];
})"));
    ASSERT_TRUE(errors.empty()) << errors[0].message.toStdString();
    EXPECT_FALSE(r.property(0).toBool());
    EXPECT_FALSE(r.property(1).toBool());
    EXPECT_TRUE(r.property(2).toBool());   // a folder elsewhere: the file name beside the VTC is taken
    EXPECT_FALSE(r.property(3).toBool());  // the reader refused it, and the call says so
    // The last of the four calls was the refused "bad.prt". Name and conditions still come from
    // the third call, so a failed link leaves the linked protocol in place.
    EXPECT_EQ(vmr->protocolFileName, QStringLiteral("run.prt"));
    // Asserted first, because the next line indexes the second condition.
    ASSERT_EQ(vmr->conditions.size(), 2u);
    EXPECT_EQ(vmr->conditions[1].name, QStringLiteral("Task"));

    // LinkAMR is for functional projects only and returns what the reader did.
    auto fmr = makeDocument(".fmr", "f.fmr");
    registerNewDocumentForScripts(fmr.get());
    // The three calls fail for different reasons: the VMR is of the wrong type, the name is empty,
    // and the file does not exist.
    const QJSValue amr = runMain(QStringLiteral(
        "function Main() { return [v_vmr.LinkAMR(\"x.amr\"), f_fmr.LinkAMR(\"\"), f_fmr.LinkAMR(\"nothing.amr\")]; }"));
    ASSERT_TRUE(errors.empty()) << errors[0].message.toStdString();
    EXPECT_FALSE(amr.property(0).toBool());
    EXPECT_FALSE(amr.property(1).toBool());
    EXPECT_FALSE(amr.property(2).toBool());
}

#include "script_runtime_gui_test.moc"

namespace {

// The input-dialog and utility objects: answers come from the feedback sink
// (a cancel gives undefined), files are written whole and read back, a
// process's exit code and output reach the script.
TEST_F(HeadlessScripts, InputAndUtilityObjectsReachDialogsFilesAndProcesses)
{
    // Answers are used up in the order of the requests: the text for the first getText, the empty
    // optional as a cancel of the second, and 2.5 for getNumber.
    feedback.inputAnswers = {QVariant(QStringLiteral("typed")), std::nullopt, QVariant(2.5)};
    feedback.fileAnswers = {dir.filePath(QStringLiteral("chosen.txt"))};
    // The folder "sub" does not exist yet; the script's mkdirs has to make it before the write can
    // work.
    const QString file = dir.filePath(QStringLiteral("sub/notes.txt"));
    // The marks %1 and %2 are replaced by the folder and the file, each already in quotes, so that
    // they are text literals in the script. Each push adds one element, and the checks below use
    // the same order, 0 to 12.
    const QJSValue r = runMain(QStringLiteral(R"(function Main() {
    var out = [];
    out.push(Input.getText("Name:", "start", "Who"));
    out.push(Input.getText("Again:") === undefined);
    out.push(Input.getNumber("Width:", 1, 2, 0, 10));
    out.push(FileDialog.getOpenFileName("*.txt"));
    out.push(Dir.mkdirs(%1) && File.write(%2, "line 1\nline 2"));
    out.push(File.read(%2));
    out.push(File.exists(%2) && File.isFile(%2) && !File.isDir(%2) && Dir.exists(%1));
    out.push(Dir.entryList(%1).join(","));
    out.push(Process.execute(["/bin/sh", "-c", "read x; echo got $x; echo oops >&2; exit 3"], "it\n"));
    out.push(Process.stdout.trim() + "|" + Process.stderr.trim());
    out.push(Process.execute("/no/such/program") === -1);
    out.push(File.read(%1 + "/missing.txt") === undefined);
    out.push(File.remove(%2) && !File.exists(%2));
    return out;
})")
                                     .replace(QStringLiteral("%1"), QLatin1Char('"') + dir.filePath(QStringLiteral("sub")) + QLatin1Char('"'))
                                     .replace(QStringLiteral("%2"), QLatin1Char('"') + file + QLatin1Char('"')));
    ASSERT_TRUE(errors.empty()) << errors[0].message.toStdString();
    EXPECT_EQ(r.property(0).toString(), QStringLiteral("typed"));
    EXPECT_TRUE(r.property(1).toBool());
    EXPECT_DOUBLE_EQ(r.property(2).toNumber(), 2.5);
    EXPECT_EQ(r.property(3).toString(), dir.filePath(QStringLiteral("chosen.txt")));
    EXPECT_TRUE(r.property(4).toBool());
    EXPECT_EQ(r.property(5).toString(), QStringLiteral("line 1\nline 2"));
    EXPECT_TRUE(r.property(6).toBool());
    EXPECT_EQ(r.property(7).toString(), QStringLiteral("notes.txt"));
    // The shell reads "it" from the text given as its standard input, echoes it, writes "oops" to
    // standard error and ends with 3. The exit code is the call's answer, and the two outputs are
    // read from the Process properties afterwards.
    EXPECT_EQ(r.property(8).toInt(), 3);
    EXPECT_EQ(r.property(9).toString(), QStringLiteral("got it|oops"));
    // A program that can not be started answers -1, which sets it apart from one that ran and
    // returned an exit code.
    EXPECT_TRUE(r.property(10).toBool());
    EXPECT_TRUE(r.property(11).toBool());
    EXPECT_TRUE(r.property(12).toBool());
    // The size comes first because requests 0 and 2 are indexed below. The cancelled request is
    // recorded too, so getNumber is request 2.
    ASSERT_EQ(feedback.inputRequests.size(), 3u);
    EXPECT_EQ(feedback.inputRequests[0].label, QStringLiteral("Name:"));
    EXPECT_EQ(feedback.inputRequests[0].text, QStringLiteral("start"));
    // The numbers of getNumber("Width:", 1, 2, 0, 10) are start value, decimals, minimum and
    // maximum.
    EXPECT_EQ(feedback.inputRequests[2].decimals, 2);
    EXPECT_DOUBLE_EQ(feedback.inputRequests[2].maximum, 10.0);
    EXPECT_FALSE(feedback.logLines.filter(QStringLiteral("// File.read: can not read")).isEmpty());
}

}  // namespace

namespace {

// A value of the parameter's type that the check lets through.
QString goodArgument(const QByteArray& type)
{
    // The types tested in the probes that are neither text nor bool are numbers, and 1 is a valid
    // value for int, float and double alike.
    if (type == "QString")
        return QStringLiteral("\"x\"");
    if (type == "bool")
        return QStringLiteral("false");
    return QStringLiteral("1");
}

// Wrong values for a parameter of the type, each with the reason the log gives.
std::vector<std::pair<QString, QString>> wrongArguments(const QByteArray& type)
{
    // These three are wrong for each type. The object has no reason text, so its probes check only
    // the start and the end of the log line.
    std::vector<std::pair<QString, QString>> wrong{{QStringLiteral("{}"), QString()},
                                                   {QStringLiteral("NaN"), QStringLiteral("not NaN")},
                                                   {QStringLiteral("-Infinity"), QStringLiteral("not -Infinity")}};
    if (type == "QString") {
        wrong.emplace_back(QStringLiteral("null"), QStringLiteral("not null"));
        wrong.emplace_back(QStringLiteral("undefined"), QStringLiteral("not undefined"));
        // A file name cut at its NUL would name another file.
        wrong.emplace_back(QStringLiteral("\"cut\\u0000.vmr\""),
                           QStringLiteral("must be a text without a NUL character, not the text \"cut\\0.vmr\""));
    } else if (type == "bool") {
        wrong.emplace_back(QStringLiteral("\"yes\""), QStringLiteral("not the text \"yes\""));
    } else {
        wrong.emplace_back(QStringLiteral("\"abc\""), QStringLiteral("not the text \"abc\""));
        wrong.emplace_back(QStringLiteral("null"), QStringLiteral("not null"));
        // 1e10 is finite and a whole number, but it is above the largest int, 2147483647. For
        // double and float it is a good value, so it is tried on int alone.
        if (type == "int")
            wrong.emplace_back(QStringLiteral("1e10"), QStringLiteral("not 10000000000"));
    }
    return wrong;
}

// Every call and property that scripts reach on an object, from its call objects.
struct PublishedMember {
    QString object;   // script name of the object
    QMetaMethod method;
    QMetaProperty property;
    // Tells which of the two members above is filled; the other one is left as an invalid default.
    bool isMethod = true;
};

std::vector<PublishedMember> publishedMembers(const QString& scriptName, const QObject* object)
{
    std::vector<PublishedMember> out;
    for (const QObject* child : object->children()) {
        // The calls that scripts see live on child objects of the script object. Children of
        // another kind are passed over.
        if (!qobject_cast<const DocumentScriptCalls*>(child) && !qobject_cast<const ApplicationScriptCalls*>(child))
            continue;
        const QMetaObject* meta = child->metaObject();
        // Starting at QObject's own count leaves out what each QObject has, such as deleteLater,
        // but keeps members inherited from the classes in between.
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod m = meta->method(i);
            // Signals and slots that are not public are left out.
            if (m.access() == QMetaMethod::Public &&
                (m.methodType() == QMetaMethod::Slot || m.methodType() == QMetaMethod::Method))
                out.push_back({scriptName, m, {}, true});
        }
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
            out.push_back({scriptName, {}, meta->property(i), false});
    }
    return out;
}

}  // namespace

// Every published call, for every parameter, refuses a wrongly typed value,
// NaN and the infinities (and an int beyond the int range) with a log line
// naming the call, the argument and the value, also with one argument more
// than it takes; good arguments and one more are refused for their count.
// A refused call does nothing and answers false, null or nothing. Every published property refuses such writes and
// keeps its value; a read-only one refuses every write.
TEST_F(HeadlessScripts, EveryPublishedCallAndPropertyRefusesWrongAndNonFiniteArguments)
{
    QTemporaryDir here;
    ASSERT_TRUE(QDir::setCurrent(here.path()));   // where a name cut at its NUL would land
    auto vmr = makeDocument(".vmr", "t.vmr", 2, 2, 2, 9);
    auto fmr = makeDocument(".fmr", "t.fmr");
    QObject* vmrObject = registerNewDocumentForScripts(vmr.get());
    QObject* fmrObject = registerNewDocumentForScripts(fmr.get());
    ASSERT_TRUE(vmrObject && fmrObject);
    std::vector<PublishedMember> members = publishedMembers(QStringLiteral("CerebrixZn"), app.get());
    // The VMR and the FMR share the same call classes but are both listed, so calls are refused on
    // each type of document for their arguments and not for the type.
    for (auto more : {publishedMembers(QStringLiteral("DocumentList"), app->getDocuments()),
                      publishedMembers(QStringLiteral("t_vmr"), vmrObject),
                      publishedMembers(QStringLiteral("t_fmr"), fmrObject)})
        members.insert(members.end(), more.begin(), more.end());
    // The objects' own calls are among them (they were once left unchecked).
    QStringList names;
    for (const PublishedMember& m : members)
        names << (m.isMethod ? QString::fromLatin1(m.method.name()) : QString::fromLatin1(m.property.name()));
    // A few known names show that the listing works. Without them an empty or shortened list would
    // give fewer probes and could still pass.
    for (const char* own : {"PrintToLog", "RenameDicomFilesInDirectory", "Item", "Count", "SetVoxelIntensity",
                            "GetVoxelIntensity", "DimX", "TR", "visible", "CreateProjectFMR", "TemporalHighPassFilter",
                            "CorrectMotionEx", "SliceTimeCorrection"})
        EXPECT_TRUE(names.contains(QLatin1String(own))) << own;

    // All probes in one run, each after a marker line, each one's log lines
    // and answer checked afterwards.
    struct Probe {
        // The body of a script function that returns true when the call was refused as expected
        // and nothing changed.
        QString code;
        QString why;      // a part of the log line, when the value names it
        QString start;    // the log line's start
    };
    std::vector<Probe> probes;
    // A name with a NUL once more with the builtins a check in the script
    // could lean on replaced: the program's own check refuses it, and the
    // call answers its empty value.
    const auto withBuiltinsReplaced = [](const QString& value, const QString& code) {
        // Gives a null text for values without a NUL, and the callers then add no probe. The
        // finally block matters because the probes share one engine: a builtin left replaced would
        // disturb those that follow.
        return value.contains(QLatin1String("\\u0000"))
                   ? QStringLiteral("var io = String.prototype.indexOf, mp = Array.prototype.map; "
                                    "String.prototype.indexOf = function () { return -1; }; "
                                    "Array.prototype.map = function () { return this; }; "
                                    "try { %1 } finally { String.prototype.indexOf = io; Array.prototype.map = mp; }")
                         .arg(code)
                   : QString();
    };
    for (const PublishedMember& m : members) {
        if (m.isMethod) {
            const QString name = QString::fromLatin1(m.method.name());
            const QByteArray result = m.method.typeName();
            // The empty answer depends on the declared result type: false for bool, undefined for
            // void, and null for the others.
            const QString answer = result == "bool" ? QStringLiteral("r === false")
                                   : result == "void" ? QStringLiteral("r === undefined")
                                                      : QStringLiteral("r === null");
            const auto callOf = [&](QStringList args, bool extra) {
                if (extra)
                    args << QStringLiteral("0");   // one argument more than the call takes
                return m.object + QLatin1Char('.') + name + QLatin1Char('(') + args.join(QStringLiteral(", ")) +
                       QLatin1Char(')');
            };
            bool simple = true;
            // One parameter at a time gets a wrong value while the others get good ones, so the
            // log has to name argument k + 1 and no other.
            for (int k = 0; k < m.method.parameterCount(); ++k) {
                const QByteArray type = m.method.parameterTypeName(k);
                // A parameter of another type gets no wrong values here. It also clears simple,
                // since no good value is known for it and the count probe would then not be
                // meaningful.
                if (type != "int" && type != "double" && type != "float" && type != "bool" && type != "QString") {
                    simple = false;
                    continue;
                }
                for (const auto& [value, why] : wrongArguments(type)) {
                    QStringList args;
                    for (int j = 0; j < m.method.parameterCount(); ++j)
                        args << (j == k ? value : goodArgument(m.method.parameterTypeName(j)));
                    // The wrong argument is named also when one more follows.
                    for (const bool extra : {false, true})
                        probes.push_back({QStringLiteral("var r = %1; return %2;").arg(callOf(args, extra), answer),
                                          why, QStringLiteral("// %1: argument %2 (").arg(name).arg(k + 1)});
                    // The replaced form tests just for an empty answer with !r, which covers
                    // false, null and undefined.
                    if (const QString replaced = withBuiltinsReplaced(
                            value, QStringLiteral("var r = %1; return !r;").arg(callOf(args, false)));
                        !replaced.isEmpty())
                        probes.push_back({replaced, why, QStringLiteral("// %1: argument %2 (").arg(name).arg(k + 1)});
                }
            }
            // The meta-object lists a call with default arguments once for each permitted count.
            // One argument more is wrong only for the longest form: with forms of two and three
            // parameters, three arguments are still good, and the probe belongs to the form with
            // three.
            const bool longerForm = std::any_of(members.begin(), members.end(), [&](const PublishedMember& o) {
                return o.isMethod && o.object == m.object && o.method.name() == m.method.name() &&
                       o.method.parameterCount() == m.method.parameterCount() + 1;
            });
            if (simple && !longerForm) {
                // Good arguments and one more: refused for the count.
                QStringList args;
                for (int j = 0; j < m.method.parameterCount(); ++j)
                    args << goodArgument(m.method.parameterTypeName(j));
                // The log names the count that was given: Sum takes two, the probe passes three,
                // and the line must contain ", not 3 - ".
                probes.push_back({QStringLiteral("var r = %1; return %2;").arg(callOf(args, true), answer),
                                  QStringLiteral(", not %1 - ").arg(m.method.parameterCount() + 1),
                                  QStringLiteral("// %1: takes ").arg(name)});
            }
            continue;
        }
        const QString name = QString::fromLatin1(m.property.name());
        const QByteArray type = m.property.typeName();
        const QString member = m.object + QLatin1Char('.') + name;
        std::vector<std::pair<QString, QString>> wrong = wrongArguments(type);
        // A read-only property gets a single, well-typed value, so the refusal must come from the
        // property being read-only and not from the value.
        if (!m.property.isWritable())
            wrong = {{goodArgument(type), QString()}};
        for (const auto& [value, why] : wrong) {
            // The second half of the test is for properties that hold NaN. NaN is not equal to
            // itself, so an unchanged NaN would fail the plain comparison.
            const QString write = QStringLiteral("var before = %1; %1 = %2; return before === %1 || (before !== "
                                                 "before && %1 !== %1);")
                                      .arg(member, value);
            probes.push_back({write, why, QStringLiteral("// %1 ").arg(name)});
            if (const QString replaced = withBuiltinsReplaced(value, write); !replaced.isEmpty())
                probes.push_back({replaced, why, QStringLiteral("// %1 ").arg(name)});
        }
    }
    QString code = QStringLiteral("function Main() {\n    var out = [];\n");
    // Each probe runs in its own function, which keeps its variables and its return apart from the
    // others. A thrown error becomes a text in the answer list, so that probe fails while the rest
    // still run.
    for (std::size_t i = 0; i < probes.size(); ++i)
        code += QStringLiteral("    CerebrixZn.PrintToLog(\"#%1\");\n    try { out.push((function () { %2 })()); } "
                               "catch (e) { out.push(String(e)); }\n")
                    .arg(i)
                    .arg(probes[i].code);
    code += QStringLiteral("    return out;\n}\n");
    const std::vector<unsigned char> voxels = vmr->VMRData;
    // Drops what registering the documents may have logged, so that the list holds the lines of
    // this run.
    feedback.clear();
    const QJSValue answers = runMain(code);
    ASSERT_TRUE(errors.empty()) << errors[0].message.toStdString();
    std::vector<QStringList> logged(probes.size());
    // Index of the probe whose lines are being read. Marker "#0" moves it from -1 to 0, and each
    // line that is not the next marker goes to the current probe.
    int at = -1;
    for (const QString& line : std::as_const(feedback.logLines)) {
        if (line == QStringLiteral("#%1").arg(at + 1))
            ++at;
        else if (at >= 0)
            logged[std::size_t(at)] << line;
    }
    // Fails when a marker is missing, in which case later lines would be counted for the wrong
    // probe.
    ASSERT_EQ(at + 1, int(probes.size()));
    for (std::size_t i = 0; i < probes.size(); ++i) {
        const Probe& p = probes[i];
        SCOPED_TRACE(p.code.toStdString());
        const QJSValue a = answers.property(quint32(i));
        EXPECT_TRUE(a.isBool() && a.toBool()) << "answered " << a.toString().toStdString()
                                              << " (a changed value, or not the answer of a refused call)";
        EXPECT_EQ(logged[i].size(), 1) << logged[i].join(u'\n').toStdString();
        // The checks below index the first line, so a probe with none, already reported above, is
        // skipped.
        if (logged[i].size() != 1)
            continue;
        EXPECT_TRUE(logged[i][0].startsWith(p.start)) << logged[i][0].toStdString();
        EXPECT_TRUE(logged[i][0].endsWith(QLatin1String(" - nothing was done."))) << logged[i][0].toStdString();
        if (!p.why.isEmpty())
            EXPECT_TRUE(logged[i][0].contains(p.why)) << logged[i][0].toStdString();
    }
    EXPECT_TRUE(feedback.messages.empty()) << feedback.lastMessageText().toStdString();
    // Guards the test itself: if the listing or the value tables shrank, the loops would pass with
    // little checked.
    EXPECT_GT(probes.size(), 500u);
    // The remaining checks look for effects that no single probe would show: a changed voxel, a
    // document closed or added, or a file made in the current folder.
    EXPECT_EQ(vmr->VMRData, voxels);
    EXPECT_EQ(app->getDocuments()->count(), 2);
    EXPECT_TRUE(QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The utility objects check their arguments too: an object where a text is
// asked, NaN or an infinity where a number is, refuses the call with a log
// line, and it answers as when cancelled; nothing reaches a dialog or a file.
TEST_F(HeadlessScripts, UtilityCallsRefuseWrongAndNonFiniteArguments)
{
    QTemporaryDir here;
    ASSERT_TRUE(QDir::setCurrent(here.path()));   // where a name "[object Object]" would land
    struct Case {
        const char* call;
        const char* answer;   // a script test of the answer r
        const char* line;     // the log line's start
    };
    // The answers differ by call: false, undefined, -1, an empty text or an empty list. For
    // Process.execute a wrong element inside the program list is reported as argument 1, because
    // the whole list is that argument. The setenv rows also read the variable back to show that it
    // was not set.
    const Case cases[] = {
        {"File.write({}, \"x\")", "r === false", "// File.write: argument 1 must be a text, not an object"},
        {"File.write(\"f.txt\", {})", "r === false", "// File.write: argument 2 must be a text, not an object"},
        {"File.write(\"f.txt\", NaN)", "r === false", "// File.write: argument 2 must be a text, not NaN"},
        {"File.read({})", "r === undefined", "// File.read: argument 1"},
        {"File.exists(function () {})", "r === false", "// File.exists: argument 1 must be a text, not a function"},
        {"File.remove([])", "r === false", "// File.remove: argument 1"},
        {"Dir.mkdirs({})", "r === false", "// Dir.mkdirs: argument 1"},
        {"Dir.entryList({})", "Array.isArray(r) && r.length === 0", "// Dir.entryList: argument 1"},
        {"Process.execute([\"/bin/true\", {}])", "r === -1", "// Process.execute: argument 1"},
        {"Process.execute({})", "r === -1", "// Process.execute: argument 1"},
        {"Process.execute(\"/bin/true\", Infinity)", "r === -1", "// Process.execute: argument 2 must be a text, not Infinity"},
        {"Input.getNumber(\"n\", NaN)", "r === undefined", "// Input.getNumber: argument 2 must be a finite number, not NaN"},
        {"Input.getNumber(\"n\", 1, 2, -Infinity)", "r === undefined", "// Input.getNumber: argument 4"},
        {"Input.getText({})", "r === undefined", "// Input.getText: argument 1"},
        {"MessageBox.question({})", "r === false", "// MessageBox.question: argument 1"},
        {"MessageBox.warning(\"w\", {})", "r === undefined", "// MessageBox.warning: argument 2"},
        {"FileDialog.getOpenFileNames({})", "Array.isArray(r) && r.length === 0", "// FileDialog.getOpenFileNames: argument 1"},
        {"FileDialog.getSaveFileName(\"*\", NaN)", "r === \"\"", "// FileDialog.getSaveFileName: argument 2"},
        {"System.getenv({})", "r === \"\"", "// System.getenv: argument 1"},
        {"System.setenv(\"CXZN_PROBE\", {})", "r === undefined && System.getenv(\"CXZN_PROBE\") === \"\"",
         "// System.setenv: argument 2"},
        // A name holding a NUL would be cut there: another file, program or variable.
        {"File.write(\"f\\u0000.txt\", \"x\")", "r === false",
         "// File.write: argument 1 must be a text without a NUL character, not the text \"f\\0.txt\""},
        {"File.remove(\"f\\u0000\")", "r === false", "// File.remove: argument 1 must be a text without a NUL"},
        {"Dir.mkdirs(\"d\\u0000e\")", "r === false", "// Dir.mkdirs: argument 1 must be a text without a NUL"},
        {"Process.execute([\"/bin/touch\", \"t\\u0000u\"])", "r === -1", "// Process.execute: argument 1 must be a text without a NUL"},
        {"System.setenv(\"CXZN_PROBE\", \"a\\u0000b\")", "r === undefined && System.getenv(\"CXZN_PROBE\") === \"\"",
         "// System.setenv: argument 2 must be a text without a NUL"},
        // The builtins a check in the script could lean on, replaced: the
        // program's own check refuses the name all the same.
        {"(function () { var io = String.prototype.indexOf; String.prototype.indexOf = function () { return -1; }; "
         "try { return File.write(\"x\\u0000tail.txt\", \"x\"); } finally { String.prototype.indexOf = io; } })()",
         "r === false", "// File.write: argument 1 must be a text without a NUL character, not the text \"x\\0tail.txt\""},
        {"(function () { var mp = Array.prototype.map; Array.prototype.map = function () { return this; }; "
         "try { return Process.execute([\"/bin/touch\", \"cut\\u0000tail\"]); } finally { Array.prototype.map = mp; } })()",
         "r === -1", "// Process.execute: argument 1 must be a text without a NUL character, not the text \"cut\\0tail\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Each row expects exactly one log line, so those of the row before have to go.
        feedback.clear();
        errors.clear();
        const QJSValue ok = runMain(QStringLiteral("function Main() { var r = %1; return %2; }")
                                        .arg(QString::fromUtf8(c.call), QString::fromUtf8(c.answer)));
        ASSERT_TRUE(errors.empty()) << errors[0].message.toStdString();
        EXPECT_TRUE(ok.toBool());
        // Asserted, because the next two checks index the first line.
        ASSERT_EQ(feedback.logLines.size(), 1) << feedback.logLines.join(u'\n').toStdString();
        EXPECT_TRUE(feedback.logLines[0].startsWith(QString::fromUtf8(c.line))) << feedback.logLines[0].toStdString();
        EXPECT_TRUE(feedback.logLines[0].endsWith(QLatin1String(" - nothing was done.")));
        EXPECT_TRUE(feedback.messages.empty() && feedback.inputRequests.empty()) << feedback.lastMessageText().toStdString();
    }
    EXPECT_TRUE(QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // Defaults and numbers in texts still pass.
    feedback.clear();
    feedback.inputAnswers = {QVariant(4.0)};
    // The text "2" is accepted as the start value, and the number 5 as the file name "5", which
    // does not exist. The sum is therefore 4.0 + false, which is 4.
    EXPECT_EQ(runMain(QStringLiteral("function Main() { return Input.getNumber(\"n\", \"2\") + File.exists(5); }"))
                  .toNumber(),
              4.0);
    EXPECT_TRUE(feedback.logLines.isEmpty()) << feedback.logLines.join(u'\n').toStdString();
}

namespace {

// A program that writes more than a script takes in one piece (256 MiB, the
// bound of File.read too) is ended: the call answers -1, keeps none of the
// output, and the log and Process.stderr say why; output below the bound
// arrives whole, from both streams.
TEST_F(HeadlessScripts, ProcessOutputBeyondTheBoundIsRefusedWithItsReason)
{
    // The text has 63 characters, and yes adds a line break, which makes the 64. The smaller case
    // can therefore take exactly one line on standard error.
    const QString line = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde");   // 64 bytes a line
    // In a child with 1 GiB of room: were the bound gone, the gigabyte kept
    // (twice over as text) would end the child, not take the machine's memory.
    const QStringList failures = inChildWithAddressLimit(qint64(1) << 30, [&] {
        // The first command would write 1073741824 bytes, four times the bound. The second stays
        // far below it, with 1 MiB on standard output and 64 bytes on standard error, and also
        // shows that a refused call does not spoil the next one.
        const QJSValue r = runMain(QStringLiteral(R"(function Main() {
    var out = [];
    out.push(Process.execute(["/bin/sh", "-c", "yes %1 | head -c 1073741824; echo finished >&2"]));
    out.push(Process.stdout.length, Process.stderr);
    out.push(Process.execute(["/bin/sh", "-c", "yes %1 | head -c 1048576; yes %1 | head -c 64 >&2"]));
    out.push(Process.stdout.length, Process.stderr.length);
    return out;
})")
                                       .arg(line));
        // Failures are gathered as texts and returned, because an expectation that fails inside a
        // child process would not be counted in the parent.
        QStringList f;
        const auto expect = [&f](bool ok, const QString& what) {
            if (!ok)
                f << what;
        };
        // Without a result list the checks below would read undefined values, so the script's own
        // error is the only thing reported.
        if (!errors.empty())
            return QStringList{QStringLiteral("script error: %1").arg(errors[0].message)};
        expect(r.property(0).toInt() == -1, QStringLiteral("answered %1, not -1").arg(r.property(0).toInt()));
        expect(r.property(1).toInt() == 0, QStringLiteral("kept %1 bytes of the output").arg(r.property(1).toInt()));
        // The reason takes the place of the program's own standard error, so "finished" must not
        // appear. The number is 256 * 1024 * 1024.
        expect(r.property(2).toString() == QStringLiteral("the output of \"/bin/sh\" is larger than 268435456 bytes"),
               QStringLiteral("Process.stderr: ") + r.property(2).toString());
        expect(feedback.logLines == QStringList{QStringLiteral("// Process.execute: the output of \"/bin/sh\" is larger "
                                                               "than 268435456 bytes - it was not kept.")},
               QStringLiteral("log: ") + feedback.logLines.join(u'|'));
        expect(r.property(3).toInt() == 0, QStringLiteral("the smaller output answered %1").arg(r.property(3).toInt()));
        // The text is plain ASCII, so its length in characters equals the number of bytes written.
        expect(r.property(4).toInt() == 1048576, QStringLiteral("standard output %1").arg(r.property(4).toInt()));
        expect(r.property(5).toInt() == 64, QStringLiteral("standard error %1").arg(r.property(5).toInt()));
        return f;
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

// While a script runs, a chooser that leaves the replace question to its
// caller reaches the installed sink as that kind, so the caller can refuse
// a name first and nothing asks twice.
TEST(ScriptFeedback, PassesTheUnquestionedSaveChooserOn)
{
    RecordingFeedback rec;
    rec.fileAnswers.push_back(QStringLiteral("/tmp/x.srf"));
    ScriptFeedbackSink sink(rec);
    // Starts as true, so the check below passes only if the call itself sets it to false.
    bool replaceAsked = true;
    EXPECT_EQ(sink.saveFileNameUnquestioned(nullptr, QStringLiteral("Save SRF File"), QStringLiteral("/tmp"),
                                            QString(), replaceAsked),
              QStringLiteral("/tmp/x.srf"));
    EXPECT_FALSE(replaceAsked);
    // The recorder counts the choosers that ask about replacing. Zero means that the request was
    // not turned into the ordinary save chooser on its way through the sink.
    EXPECT_EQ(rec.saveChoosersAskingToReplace, 0);
}

}  // namespace
