// Header probe of other FMR and DMR projects: the versions, the result flag
// (a linked protocol), the position block and gradient table for anatomical
// documents, and refusal of unreadable headers.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/fmr_dmr_probe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const char* kFmrV5 = R"(
FileVersion:                   5
NrOfVolumes:                   5
NrOfSlices:                    2
NrOfSkippedVolumes:            0
Prefix:                        "run 1"
DataStorageFormat:             3
TR:                            2000
InterSliceTime:                62.5
TimeResolutionVerified:        1
TE:                            30
SliceAcquisitionOrder:         2
SliceAcquisitionOrderVerified: 1
ResolutionX:                   4
ResolutionY:                   3
LoadAMRFile:                   "<none>"
ShowAMRFile:                   1
ImageIndex:                    0
LayoutNColumns:                2
LayoutNRows:                   1
LayoutZoomLevel:               1
SegmentSize:                   10
SegmentOffset:                 0
nrOfLinkedProtocols:           2
ProtocolFile:                  "<none>"
ProtocolFile:                  "second.prt"
InplaneResolutionX:            3.5
InplaneResolutionY:            3.25
SliceThickness:                4
SliceGap:                      1
VoxelResolutionVerified:       1


PositionInformationFromImageHeaders

PosInfosVerified: 1
CoordinateSystem: 1
Slice1CenterX:    -10.5
Slice1CenterY:    2
Slice1CenterZ:    3
SliceNCenterX:    4
SliceNCenterY:    5
SliceNCenterZ:    6
RowDirX:          1
RowDirY:          0
RowDirZ:          0
ColDirX:          0
ColDirY:          1
ColDirZ:          0
NRows:            3
NCols:            4
FoVRows:          9
FoVCols:          14
SliceThickness:   4
GapThickness:     1


NrOfPastSpatialTransformations: 1

NameOfSpatialTransformation: Slice Scan Time Correction
TypeOfSpatialTransformation: 3
AppliedToFileName:           run 1.fmr
NrOfTransformationValues:    2
1  2


RadiologicalConvention: YES


FirstDataSourceFile: "a.dcm"
)";

// The oldest layout has no version line, no storage format and no TE or voxel size, and its
// strings stand without quotes. What is absent has to come from defaults in the probe.
const char* kFmrV1 = R"(
NrOfVolumes:        7
NrOfSlices:         3
NrOfSkippedVolumes: 0
ZeroValue:          0
Prefix:             run1_
TR:                 3000
InterSliceTime:     100
ResolutionX:        64
ResolutionY:        32
LoadAMRFile:        <none>
ShowAMRFile:        0
ImageIndex:         0
LayoutNColumns:     2
LayoutNRows:        2
LayoutZoomLevel:    1
SegmentSize:        10
SegmentOffset:      0
ProtocolVersion:    2
ProtocolFile:       proto.prt
)";

// This layout has FileType and Delimiter where the others have TR and InterSliceTime, so both
// times must come from defaults, 3000 and 100. NrOfConditions stands in the place of a protocol
// name.
const char* kFmrV4 = R"(
FileVersion:                   4
NrOfVolumes:                   9
NrOfSlices:                    4
NrOfSkippedVolumes:            2
Prefix:                        old_
FileType:                      1
Delimiter:                     0
TimeResolutionVerified:        0
SliceAcquisitionOrder:         1
SliceAcquisitionOrderVerified: 0
ResolutionX:                   8
ResolutionY:                   6
LoadAMRFile:                   first.amr
ShowAMRFile:                   1
ImageIndex:                    0
LayoutNColumns:                2
LayoutNRows:                   2
LayoutZoomLevel:               1
SegmentSize:                   10
SegmentOffset:                 0
NrOfConditions:                0
InplaneResolutionX:            2
InplaneResolutionY:            2
SliceThickness:                3
SliceGap:                      0
VoxelResolutionVerified:       0
)";

// Builds a DMR header of 3 volumes. withVersion adds the version line and, further down, the
// DisplayVolume line; table chooses between a gradient table and the answer that there is none.
QString dmrText(bool withVersion, bool table)
{
    QString t = QStringLiteral("\n");
    if (withVersion)
        t += QStringLiteral("FileVersion: 2\n");
    t += QStringLiteral(
        "NrOfVolumes: 3\nNrOfSlices: 2\nNrOfSkippedVolumes: 0\nPrefix: \"dti\"\nDataStorageFormat: 4\n"
        "TR: 8000\nInterSliceTime: 100\nTimeResolutionVerified: 0\nTE: 90\nSliceAcquisitionOrder: 0\n"
        "SliceAcquisitionOrderVerified: 0\nResolutionX: 4\nResolutionY: 3\nLoadAMRFile: \"dti.amr\"\n"
        "ShowAMRFile: 1\nImageIndex: 0\nLayoutNColumns: 1\nLayoutNRows: 1\nLayoutZoomLevel: 1\nSegmentSize: 10\n"
        "SegmentOffset: 0\n");
    if (withVersion)
        t += QStringLiteral("DisplayVolume: 1\n");
    t += QStringLiteral(
        "ProtocolFile: \"<none>\"\nInplaneResolutionX: 2\nInplaneResolutionY: 2\nSliceThickness: 2\nSliceGap: 0\n"
        "VoxelResolutionVerified: 1\n\nPositionInformationFromImageHeaders\n\nPosInfosVerified: 1\n"
        "CoordinateSystem: 1\nSlice1CenterX: 7\nSlice1CenterY: 0\nSlice1CenterZ: 0\nSliceNCenterX: 0\n"
        "SliceNCenterY: 0\nSliceNCenterZ: 0\nRowDirX: 1\nRowDirY: 0\nRowDirZ: 0\nColDirX: 0\nColDirY: 1\n"
        "ColDirZ: 0\nNRows: 3\nNCols: 4\nFoVRows: 6\nFoVCols: 8\nSliceThickness: 2\nGapThickness: 0\n\n"
        "NrOfPastSpatialTransformations: 0\n\nRadiologicalConvention: NO\n\nFirstDataSourceFile: \"x.dcm\"\n\n"
        "GradientDirectionsVerified: yes\nGradientXDirInterpretation: 2\nGradientYDirInterpretation: 4\n"
        "GradientZDirInterpretation: 6\n");
    // Each row is a direction x, y, z and a b-value, with one row for each of the 3 volumes. The
    // last row has fractions in both, so reading them as whole numbers would show. The cut case
    // below relies on this row ending the text.
    t += table ? QStringLiteral("GradientInformationAvailable: YES\n0 0 0 0\n1 0 0 1000\n0 0.6 0.8 1000.5\n")
               : QStringLiteral("GradientInformationAvailable: NO\n");
    return t;
}

// Every test gets a new folder and a new recorder. No document is handed rec, yet its messages
// arrive there, so the recorder has to exist while the documents work.
class ProbeTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QString& text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT and not ASSERT, because the function returns a value. Truncating lets a test
        // write the same name again, as the loops below do.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        // The file is closed and flushed when f goes out of scope here, before the caller can
        // probe the path.
        return path;
    }
    QTemporaryDir dir;
    RecordingFeedback rec;
};

TEST_F(ProbeTest, Version5NamesOnlyALaterProtocol)
{
    FmrDmrProbe p;
    QString why;
    ASSERT_TRUE(probeFmrDmrHeader(write("a.fmr", QLatin1String(kFmrV5)), {}, true, p, why)) << why.toStdString();
    EXPECT_EQ(p.probeFMRVersion, 5);
    // -1 marks the kind of project the header does not belong to.
    EXPECT_EQ(p.probeDMRVersion, -1);
    EXPECT_EQ(p.probeNrOfVolumes, 5);
    EXPECT_EQ(p.probeNrOfSlices, 2);
    EXPECT_EQ(p.probePrefix, QStringLiteral("run 1"));
    EXPECT_EQ(p.probeDataStorageFormat, 3);
    EXPECT_EQ(p.probeDataFileExtension, QStringLiteral("stc"));
    EXPECT_FLOAT_EQ(p.probeTR, 2000.0f);
    EXPECT_FLOAT_EQ(p.probeInterSliceTime, 62.5f);
    EXPECT_TRUE(p.probeTimeResolutionVerified);
    EXPECT_EQ(p.probeTE, 30);
    EXPECT_EQ(p.probeSliceAcquisitionOrder, 2);
    EXPECT_EQ(p.probeResolutionX, 4);
    EXPECT_EQ(p.probeResolutionY, 3);
    EXPECT_TRUE(p.probeLoadAMRFile.isEmpty());
    EXPECT_EQ(p.probeNrOfLinkedProtocols, 2);
    // The later name is still kept, although the flag below stays false. A caller that looks at
    // the flag alone would miss this protocol.
    EXPECT_EQ(p.probeProtocolFile, QStringLiteral("second.prt"));
    EXPECT_FALSE(p.namesProtocol);   // the first name decides
    EXPECT_FLOAT_EQ(p.probeInplaneResolutionY, 3.25f);
    EXPECT_FLOAT_EQ(p.probeSliceGap, 1.0f);
    EXPECT_TRUE(p.probeVoxelResolutionVerified);
    ASSERT_TRUE(p.hasPosition);
    EXPECT_FLOAT_EQ(p.position.Slice1CenterX, -10.5f);
    EXPECT_EQ(p.position.NCols, 4);
    EXPECT_FLOAT_EQ(p.position.GapThickness, 1.0f);
    // The probe must serve to find and read the data: it gives the geometry, and the folder of the
    // header as the place of the data file.
    EXPECT_EQ(stcGeometryOfProbe(p).rows, 3);
    // Both sides are made canonical, since a temporary folder may be reached through a symbolic
    // link or be written with a trailing slash.
    EXPECT_EQ(QDir(stcLocationOfProbe(p).folder).canonicalPath().toStdString(),
              QDir(dir.path()).canonicalPath().toStdString());
}

TEST_F(ProbeTest, OlderVersionsReadTheirOwnLayout)
{
    // The version 0 text is made by replacing an exact piece of kFmrV1, spaces included. If the
    // spacing there changes, nothing is replaced and the case fails, being read as version 1.
    struct Case {
        const char* label;
        QString text;
        int fmrVersion;
        int format;
        // -1 stands for a header without a TE line, as in all three cases.
        int te;
        bool namesProtocol;
        QString prefix;
        float tr;
        // 0 is expected where the header gives no voxel size.
        float inplaneX;
    } cases[] = {
        {"no version line", QLatin1String(kFmrV1), 1, 1, -1, true, QStringLiteral("run1_"), 3000.0f, 0.0f},
        {"version 0", QString::fromLatin1(kFmrV1).replace(QLatin1String("\nNrOfVolumes:        7"),
                                                   QLatin1String("\nFileVersion: 0\nNrOfVolumes:        7")),
         0, 1, -1, true, QStringLiteral("run1_"), 3000.0f, 0.0f},
        {"version 4", QLatin1String(kFmrV4), 4, 1, -1, false, QStringLiteral("old_"), 3000.0f, 2.0f},
    };
    for (const Case& c : cases) {
        FmrDmrProbe p;
        QString why;
        ASSERT_TRUE(probeFmrDmrHeader(write("b.fmr", c.text), {}, false, p, why)) << c.label << why.toStdString();
        EXPECT_EQ(p.probeFMRVersion, c.fmrVersion) << c.label;
        EXPECT_EQ(p.probeDataStorageFormat, c.format) << c.label;
        EXPECT_EQ(p.probeTE, c.te) << c.label;
        EXPECT_EQ(p.namesProtocol, c.namesProtocol) << c.label;
        EXPECT_EQ(p.probePrefix, c.prefix) << c.label;
        EXPECT_FLOAT_EQ(p.probeTR, c.tr) << c.label;
        EXPECT_FLOAT_EQ(p.probeInplaneResolutionX, c.inplaneX) << c.label;
    }
    // Fields that only one of the layouts carries, or that need a value of their own, are checked
    // outside the table.
    FmrDmrProbe v1;
    QString why;
    ASSERT_TRUE(probeFmrDmrHeader(write("c.fmr", QLatin1String(kFmrV1)), {}, false, v1, why));
    EXPECT_EQ(v1.probeProtocolFile, QStringLiteral("proto.prt"));
    EXPECT_EQ(v1.probeNrOfVolumes, 7);
    EXPECT_EQ(v1.probeResolutionX, 64);
    FmrDmrProbe v4;
    ASSERT_TRUE(probeFmrDmrHeader(write("d.fmr", QLatin1String(kFmrV4)), {}, false, v4, why));
    EXPECT_FLOAT_EQ(v4.probeInterSliceTime, 100.0f);   // "Delimiter:" in its place
    EXPECT_EQ(v4.probeLoadAMRFile, QStringLiteral("first.amr"));
    EXPECT_EQ(v4.probeSliceAcquisitionOrder, 1);
}

TEST_F(ProbeTest, DmrGradientTableReachesOnlyAnAnatomicalDocument)
{
    // The extension is in capitals on purpose: the file must be taken as a DMR all the same.
    const QString file = write("dti.DMR", dmrText(true, true));
    CerebrixZnDoc functional;
    functional.TypeExtension = QStringLiteral(".fmr");
    // Seven directions and a centre of 99 can not come from the header, which has 3 directions and
    // a centre of 7. If they are still there after the call, the functional document was left
    // alone.
    functional.gradientDirections.resize(7);
    functional.FunctionalPosition.Slice1CenterX = 99.0f;
    // The result tells whether a protocol is named, not whether reading worked. False is therefore
    // also the answer for a header read without trouble, and only a message tells a failure apart.
    EXPECT_FALSE(functional.getInfosFromFMRDMR(file));   // "<none>": no protocol
    EXPECT_EQ(functional.headerProbe.probeDMRVersion, 2);
    EXPECT_EQ(functional.headerProbe.probeFMRVersion, -1);
    EXPECT_EQ(functional.headerProbe.probeDataFileExtension, QStringLiteral("dwi"));
    EXPECT_EQ(functional.probeNrOfVolumes, 3);
    EXPECT_EQ(functional.gradientDirections.size(), 7u);
    EXPECT_FLOAT_EQ(functional.FunctionalPosition.Slice1CenterX, 99.0f);

    CerebrixZnDoc anatomical;
    // The document's own type decides: the same header now fills the gradients and the position.
    anatomical.TypeExtension = QStringLiteral(".vmr");
    EXPECT_FALSE(anatomical.getInfosFromFMRDMR(file));
    EXPECT_TRUE(anatomical.gradientDirectionsVerified);
    EXPECT_EQ(anatomical.gradientZDirInterpretation, 6);
    ASSERT_EQ(anatomical.gradientDirections.size(), 3u);
    // Index 2 is the third table row, 0 0.6 0.8 1000.5.
    EXPECT_FLOAT_EQ(anatomical.gradientDirections[2].z, 0.8f);
    EXPECT_FLOAT_EQ(anatomical.bValues[2], 1000.5f);
    EXPECT_FLOAT_EQ(anatomical.FunctionalPosition.Slice1CenterX, 7.0f);
    // Both calls returned false, yet nothing was reported, so neither was a failure.
    EXPECT_TRUE(rec.messages.empty());

    // A header without a table empties the 3 directions taken before, so that those of another
    // project do not linger.
    EXPECT_FALSE(anatomical.getInfosFromFMRDMR(write("none.dmr", dmrText(true, false))));
    EXPECT_TRUE(anatomical.gradientDirections.empty());
}

TEST_F(ProbeTest, DmrWithoutVersionIsReadAsDmr)
{
    FmrDmrProbe p;
    QString why;
    ASSERT_TRUE(probeFmrDmrHeader(write("old.dmr", dmrText(false, true)), {}, true, p, why)) << why.toStdString();
    // Without a version line the probe reports FMR version 1 and leaves the DMR version at -1,
    // even for a DMR. The versions alone do not show the kind here; the three gradient rows below
    // show that the DMR layout was read.
    EXPECT_EQ(p.probeFMRVersion, 1);
    EXPECT_EQ(p.probeDMRVersion, -1);
    EXPECT_EQ(p.probeDataStorageFormat, 4);
    EXPECT_EQ(p.gradientDirections.size(), 3u);
}

TEST_F(ProbeTest, UnreadableHeadersAreReportedAndTheProbeKept)
{
    // Kept constant: replace() changes a string in place, so the cases below work on copies.
    const QString v5 = QLatin1String(kFmrV5);
    // Each case breaks a good header in one place. The header cut stops just before the first
    // ResolutionX line. The gradient cut takes off 12 characters, " 0.8 1000.5" and the line end,
    // which leaves the last row with two of its four numbers. Most messages speak of FMR for
    // either kind of file.
    struct Case {
        const char* label;
        const char* name;
        QString text;
        QString message;
    } cases[] = {
        {"bad first token", "a.fmr", QStringLiteral("Hello: 1\n"),
         QStringLiteral("ERROR - Can not read FMR file - unexpected tokens encountered!")},
        {"FMR version 6", "a.fmr", QString(v5).replace(QLatin1String("FileVersion:                   5"), QLatin1String("FileVersion: 6")),
         QStringLiteral("ERROR - Unsupported FMR file version\n\nOnly file versions \"1\" - \"5\" supported!")},
        {"DMR version 3", "a.dmr", dmrText(true, true).replace(QLatin1String("FileVersion: 2"), QLatin1String("FileVersion: 3")),
         QStringLiteral("ERROR - Unsupported DMR file version\n\nOnly file version \"2\" supported!")},
        {"negative protocol count", "a.fmr",
         QString(v5).replace(QLatin1String("nrOfLinkedProtocols:           2"), QLatin1String("nrOfLinkedProtocols: -1")),
         QStringLiteral("ERROR - Can not read FMR file - -1 linked protocols can not be!")},
        {"cut in the header", "a.fmr", v5.left(v5.indexOf(QLatin1String("ResolutionX"))),
         QStringLiteral("ERROR - Can not read FMR file - unexpected tokens encountered!")},
        {"cut in the gradients", "a.dmr", dmrText(true, true).chopped(12),
         QStringLiteral("ERROR - Can not read FMR file - the file ends early!")},
    };
    for (const Case& c : cases) {
        CerebrixZnDoc doc;
        doc.TypeExtension = QStringLiteral(".vmr");
        // No header here has 42 volumes, so the number survives only if a failed read leaves the
        // earlier probe untouched, including a failure as late as the gradient table.
        doc.headerProbe.probeNrOfVolumes = 42;
        // Cleared for each case, or a silent failure could pass on the message of the case before.
        rec.clear();
        EXPECT_FALSE(doc.getInfosFromFMRDMR(write(QLatin1String(c.name), c.text))) << c.label;
        EXPECT_EQ(rec.lastMessageText().toStdString(), c.message.toStdString()) << c.label;
        EXPECT_EQ(doc.headerProbe.probeNrOfVolumes, 42) << c.label;
    }
    CerebrixZnDoc doc;
    rec.clear();
    // A file that is not there is reported with its full path, in words of its own.
    EXPECT_FALSE(doc.getInfosFromFMRDMR(dir.filePath(QStringLiteral("absent.fmr"))));
    EXPECT_EQ(rec.lastMessageText(),
              QStringLiteral("ERROR - Can not open FMR file: \"%1\" !").arg(dir.filePath(QStringLiteral("absent.fmr"))));
}

TEST_F(ProbeTest, VolumesOfTheProbedProjectAreRead)
{
    // A format-3 data file of the probed project: 5 volumes of 2 x 3 x 4.
    QFile data(dir.filePath(QStringLiteral("run 1.stc")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    // Each sample is its own index less 7, so a value tells where it was read from, and the first
    // seven are negative to test the sign.
    for (int i = 0; i < 5 * 24; ++i) {
        const std::int16_t v = std::int16_t(i - 7);
        data.write(reinterpret_cast<const char*>(&v), 2);
    }
    // Closed before the document reads the file, or buffered samples might still be missing from
    // it.
    data.close();
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".fmr");
    doc.ProjectFolder = dir.path();
    doc.getInfosFromFMRDMR(write("a.fmr", QLatin1String(kFmrV5)));
    ASSERT_TRUE(doc.loadSTCVolumeFromSecondaryFMR(3));
    ASSERT_EQ(doc.stcVolume.size(), 24u);
    // Volumes count from 0: sample 5 of volume 3 is 72 + 5 - 7 = 70.
    EXPECT_EQ(doc.stcVolume[5], std::int16_t(3 * 24 + 5 - 7));
    std::vector<std::int16_t> buffer(24);
    // This form writes into memory of the caller, who must provide room for a whole volume, here
    // 24 samples. Volume 4 is the last one, and its last sample is 96 + 23 - 7 = 112.
    ASSERT_TRUE(doc.loadSTCVolumeFromSecondaryFMREx(4, buffer.data()));
    EXPECT_EQ(buffer[23], std::int16_t(4 * 24 + 23 - 7));
    EXPECT_FALSE(doc.loadSTCVolumeFromSecondaryFMREx(5, buffer.data()));   // no such volume
    EXPECT_FALSE(rec.messages.empty());
}

}   // namespace
