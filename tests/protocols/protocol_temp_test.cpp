// The temporary protocol of another run: read from the referenced file, or for
// an anatomical document from beside the run's data file; failures keep it.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "protocols/prt_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

class ProtocolTempTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("run")));
        PrtProtocol p;
        p.ResolutionOfTime = 2;
        p.ExperimentName = QStringLiteral("Other run");
        p.TextColorB = 9;
        ProtocolCondition c;
        c.Name = QStringLiteral("Faces");
        c.NrOfIntervals = 1;
        c.IntervalStart = {0};
        c.IntervalEnd = {2000};
        p.ConditionArray = {c};
        QString why;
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
    EXPECT_EQ(doc.NrOfConditionsTemp, 1);
    EXPECT_EQ(doc.ConditionArrayTemp[0].IntervalEnd, std::vector<int>{2000});
    EXPECT_EQ(doc.ResolutionOfTimeTemp, 2);
    EXPECT_EQ(doc.ExperimentNameTemp, QStringLiteral("Other run"));
    EXPECT_EQ(doc.TextColorBTemp, 9);
    EXPECT_EQ(doc.ProtocolFormatTemp, 2);
    EXPECT_EQ(doc.NrOfConditions, 0);   // the document's own protocol is untouched
    EXPECT_TRUE(rec.messages.empty());
    doc.deleteProtocolTemp();
    EXPECT_EQ(doc.NrOfConditionsTemp, 0);
    EXPECT_TRUE(doc.ConditionArrayTemp.empty());
}

TEST_F(ProtocolTempTest, MovedProtocolIsFoundBesideTheDataOnlyForAnAnatomicalDocument)
{
    CerebrixZnDoc vmr;
    vmr.TypeExtension = QStringLiteral(".vmr");
    ASSERT_TRUE(vmr.loadStimulationProtocolTemp(vtc(), moved()));
    EXPECT_EQ(vmr.NrOfConditionsTemp, 1);
    ASSERT_EQ(rec.statusTexts.size(), 1);
    EXPECT_EQ(rec.statusTexts[0], QStringLiteral("Could not read protocol file > other.prt < from referenced location. "
                                                 "Used instead directory from loaded VTC."));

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
        doc.NrOfConditionsTemp = 4;
        rec.clear();
        EXPECT_FALSE(doc.loadStimulationProtocolTemp(c.data, moved())) << c.type;
        EXPECT_EQ(rec.lastMessageText().toStdString(), c.message.toStdString());
        EXPECT_EQ(doc.NrOfConditionsTemp, 4);
    }
}

TEST_F(ProtocolTempTest, DamagedFileKeepsTheTemporaryProtocol)
{
    QFile f(beside());
    ASSERT_TRUE(f.resize(f.size() - 12));   // the last colour is cut
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".fmr");
    doc.ExperimentNameTemp = QStringLiteral("kept");
    EXPECT_FALSE(doc.loadStimulationProtocolTemp(vtc(), beside()));
    EXPECT_EQ(doc.ExperimentNameTemp, QStringLiteral("kept"));
    EXPECT_TRUE(rec.lastMessageText().contains(QStringLiteral("colour of condition 1")));
}

}   // namespace
