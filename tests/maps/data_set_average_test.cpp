// The averaging path list and the voxel-wise averages of VMRs and VTCs,
// judged by numpy on files from an independent writer.
#include "maps/dialogs/data_set_average.h"
#include "maps/dialogs/data_set_path_list.h"
#include "tests/support/golden_files_test.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QFileInfo>

namespace {

inline constexpr char kAverageInputs[] = "average_inputs.py";

class DataSetAverage : public GoldenFilesTest<kAverageInputs>
{
protected:
    QStringList inputs(std::initializer_list<const char*> names)
    {
        QStringList list;
        for (const char* n : names)
            list << golden(n);
        return list;
    }
    // Values of out that numpy's rounded mean of the inputs disagrees with (-1: other shape).
    int mismatches(const QString& out, const char* kind, const QStringList& in)
    {
        QFile script(testDataPath(QStringLiteral("average_inputs.py")));
        EXPECT_TRUE(script.open(QIODevice::ReadOnly));
        const std::vector<double> n =
            referenceNumbers(QString::fromUtf8(script.readAll()),
                             QStringList{QStringLiteral("--check"), out, QLatin1String(kind)} + in);
        return n.size() == 1 ? int(n[0]) : -2;
    }
};

}  // namespace

TEST(DataSetPathList, KeepsEachRowsPathSortedByName)
{
    DataSetPathList list;
    EXPECT_EQ(list.add({"/x/b.vtc", "/y/a.vtc", "/x/b.vtc"}), 2);   // the same path once
    EXPECT_EQ(list.rowNames(), QStringList({"a.vtc", "b.vtc"}));
    EXPECT_EQ(list.folder(), QStringLiteral("/x"));                // the first added, not the first row
    EXPECT_EQ(list.add({"/z/a.vtc"}), 1);                          // same name, other folder: its own row
    EXPECT_EQ(list.rowPaths(), QStringList({"/y/a.vtc", "/z/a.vtc", "/x/b.vtc"}));

    list.removeRows({0});   // the first "a.vtc" goes, the other keeps its folder
    EXPECT_EQ(list.paths(), QStringList({"/z/a.vtc", "/x/b.vtc"}));
    EXPECT_EQ(list.folder(), QStringLiteral("/z"));
    list.removeRows({0, 1});
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(list.folder().isEmpty());
}

TEST_F(DataSetAverage, VmrAndVtcAveragesEqualNumpysRoundedMean)
{
    SKIP_WITHOUT_PYTHON("numpy");
    struct Case {
        const char* kind;
        QStringList in;
    };
    const std::vector<Case> cases = {
        {"vmr", inputs({"a1.vmr", "a2.vmr", "a3.vmr"})},
        {"vmr", inputs({"a1_v3.vmr", "a2.vmr"})},   // halves round up
        {"vtc", inputs({"t1.vtc", "t2.vtc", "t3.vtc"})},
        {"vtc", inputs({"t1.vtc", "t2.vtc"})},      // -2.5 becomes -2
    };
    for (const Case& c : cases) {
        const QString out = golden("out.") + QLatin1String(c.kind);
        QFile::remove(out);
        QString why;
        const bool ok = QLatin1String(c.kind) == QLatin1String("vmr") ? averageVmrFileList(c.in, out, why)
                                                                      : averageVtcFileList(c.in, out, why);
        ASSERT_TRUE(ok) << why.toStdString();
        EXPECT_EQ(mismatches(out, c.kind, c.in), 0) << c.in.join(' ').toStdString();
    }
}

TEST_F(DataSetAverage, RefusalsWriteNothing)
{
    struct Case {
        bool vmr;
        QStringList in;
        const char* message;
    };
    const std::vector<Case> cases = {
        {true, inputs({"a1.vmr", "wide.vmr"}), "ERROR - Unequal dimensions of VMR's not supported."},
        {false, inputs({"t1.vtc", "res2.vtc"}), "ERROR - Unequal dimensions of VTC's not supported."},
        {false, inputs({"t1.vtc", "short.vtc"}), "short.vtc"},   // the reader's reason, not the old buffer
        {true, inputs({"a1.vmr", "missing.vmr"}), "missing.vmr"},
        {false, {}, "No VTC files"},
    };
    const QString out = golden("refused.out");
    for (const Case& c : cases) {
        QString why;
        const bool ok = c.vmr ? averageVmrFileList(c.in, out, why) : averageVtcFileList(c.in, out, why);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(why.contains(QLatin1String(c.message))) << why.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}
