// The temporary protocol of another run: read from the referenced file (a
// bare name beside the run's data file), or for an anatomical document from
// beside the run's data file; failures keep it.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "protocols/prt_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// Checks how CerebrixZnDoc loads a second protocol into its separate Temp fields. The fixture
// writes one small PRT file into the folder run of a scratch directory before each test. The tests
// then pass a data path and a protocol path, and only the folder of the data path matters, since
// no VTC file is ever written. Each test makes its own documents, and rec collects the messages
// and status texts that a load produces.
class ProtocolTempTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only run is created. The folder gone used by moved() does not exist, so a path into it
        // can not be opened.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("run")));
        PrtProtocol p;
        p.resolutionOfTime = 2;
        p.experimentName = QStringLiteral("Other run");
        p.textColor[2] = 9;
        ProtocolCondition c;
        c.name = QStringLiteral("Faces");
        // The count is kept apart from the two lists and has to agree with their lengths, here one
        // interval from 0 to 2000.
        c.nrOfIntervals = 1;
        c.from = {0};
        c.to = {2000};
        p.conditions = {c};
        QString why;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // file.
        ASSERT_TRUE(writePrtFile(beside(), p, why)) << why.toStdString();
    }
    QString beside() const { return dir.filePath(QStringLiteral("run/other.prt")); }
    QString vtc() const { return dir.filePath(QStringLiteral("run/other.vtc")); }
    QString moved() const { return dir.filePath(QStringLiteral("gone/other.prt")); }

    QTemporaryDir dir;
    RecordingFeedback rec;
};

TEST_F(ProtocolTempTest, ReadsTheReferencedFileIntoTheTemporaryProtocolOnly)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".fmr");
    ASSERT_TRUE(doc.loadStimulationProtocolTemp(vtc(), beside()));
    EXPECT_EQ(doc.nrOfConditionsTemp, 1);
    EXPECT_EQ(doc.conditionsTemp[0].to, std::vector<int>{2000});
    EXPECT_EQ(doc.resolutionOfTimeTemp, 2);
    EXPECT_EQ(doc.experimentNameTemp, QStringLiteral("Other run"));
    EXPECT_EQ(doc.textColorTemp[2], 9);
    // SetUp sets no version, so this is the record's default after being written and read back.
    EXPECT_EQ(doc.prtFileVersionTemp, 2);
    EXPECT_EQ(doc.nrOfConditions, 0);   // the document's own protocol is untouched
    EXPECT_TRUE(rec.messages.empty());
    // Deleting has to reset both the count and the list, which are separate fields.
    doc.deleteProtocolTemp();
    EXPECT_EQ(doc.nrOfConditionsTemp, 0);
    EXPECT_TRUE(doc.conditionsTemp.empty());
}

TEST_F(ProtocolTempTest, MovedProtocolIsFoundBesideTheDataOnlyForAnAnatomicalDocument)
{
    CerebrixZnDoc vmr;
    vmr.TypeExtension = QStringLiteral(".vmr");
    // The folder of the protocol path is dropped and its file name is looked up in the data's
    // folder: gone/other.prt with run/other.vtc gives run/other.prt.
    ASSERT_TRUE(vmr.loadStimulationProtocolTemp(vtc(), moved()));
    EXPECT_EQ(vmr.nrOfConditionsTemp, 1);
    // Finding the file by the fallback is a success, so it is told as a status text. The fatal
    // check guards the index on the next line.
    ASSERT_EQ(rec.statusTexts.size(), 1);
    EXPECT_EQ(rec.statusTexts[0], QStringLiteral("Could not read protocol file > other.prt < from referenced location. "
                                                 "Used instead directory from loaded VTC."));

    // Three ways to fail, each with its own text: a type without the fallback, a data path without
    // a folder to look in, and a data folder that does not hold the protocol either.
    struct Case {
        const char* type;
        QString data;
        QString message;
    } cases[] = {
        {".fmr", vtc(), QStringLiteral("ERROR: Unable to open referenced protocol file > %1 < for reading!").arg(moved())},
        {".vmr", QStringLiteral("other.vtc"), QStringLiteral("ERROR: Unable to open protocol file!")},
        {".vmr", dir.filePath(QStringLiteral("gone/other.vtc")),
         QStringLiteral("ERROR: Unable to open referenced protocol file > %1 < for reading!\n Tried to read from VTC path.")
             .arg(moved())},
    };
    for (const Case& c : cases) {
        CerebrixZnDoc doc;
        doc.TypeExtension = QLatin1String(c.type);
        // A marker no file here could give, as the only protocol has one condition. It must still
        // be 4 after the failure.
        doc.nrOfConditionsTemp = 4;
        rec.clear();
        EXPECT_FALSE(doc.loadStimulationProtocolTemp(c.data, moved())) << c.type;
        EXPECT_EQ(rec.lastMessageText().toStdString(), c.message.toStdString());
        EXPECT_EQ(doc.nrOfConditionsTemp, 4);
    }
}

// A run naming its protocol without a folder finds it beside its data file
// whatever folder is current, for either kind of document.
TEST_F(ProtocolTempTest, ABareNameIsFoundBesideTheRunsDataFile)
{
    // The current folder belongs to the whole process, so it is put back at the end for the tests
    // that follow.
    const QString before = QDir::currentPath();
    // No other.prt lies directly in this folder, so a bare name resolved against the current
    // folder would not be found.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));   // another folder than the run's
    for (const char* type : {".fmr", ".vmr"}) {
        SCOPED_TRACE(type);
        CerebrixZnDoc doc;
        doc.TypeExtension = QLatin1String(type);
        rec.clear();
        EXPECT_TRUE(doc.loadStimulationProtocolTemp(vtc(), QStringLiteral("other.prt")));
        EXPECT_EQ(doc.nrOfConditionsTemp, 1);
        EXPECT_TRUE(rec.messages.empty());
        // Unlike the fallback for a moved file, this lookup gives no status text, for the
        // anatomical type too.
        EXPECT_TRUE(rec.statusTexts.isEmpty());
    }
    QDir::setCurrent(before);
}

TEST_F(ProtocolTempTest, DamagedFileKeepsTheTemporaryProtocol)
{
    QFile f(beside());
    ASSERT_TRUE(f.resize(f.size() - 12));   // the last colour is cut
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".fmr");
    // The experiment name stands in the header, ahead of the cut colour. Had the load filled the
    // document while reading, "Other run" would have replaced this marker.
    doc.experimentNameTemp = QStringLiteral("kept");
    EXPECT_FALSE(doc.loadStimulationProtocolTemp(vtc(), beside()));
    EXPECT_EQ(doc.experimentNameTemp, QStringLiteral("kept"));
    EXPECT_TRUE(rec.lastMessageText().contains(QStringLiteral("colour of condition 1")));
}

}   // namespace
