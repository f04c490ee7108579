// TRF matrix files that read but could not be saved and read again: their
// parameters come out infinite. Each is refused with the reader's message and
// the document keeps its transformation. The first fixture is the input the
// fuzzer found; the zero column is the same fault in its simplest form.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "spatial/trf_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(TrfRefusal, MatrixWithInfiniteParametersIsRefusedAndChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString zeroColumn = dir.filePath(QStringLiteral("zero_column.trf"));
    {
        QFile f(zeroColumn);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("FileVersion: 5\nDataFormat: Matrix\n"
                "1 0 0 0\n0 1 0 0\n0 0 0 0\n0 0 0 1\n"
                "TransformationType: 1\nCoordinateSystem: 0\nNSlicesFMRVMR: 1\nSlThickFMRVMR: 3\n"
                "SlGapFMRVMR: 0\nCreateFMR3DMethod: 0\nAlignmentStep: 0\nExtraVMRTransf: 0\n"
                "SourceFile: \"a.fmr\"\nTargetFile: \"b.vmr\"\n");
    }
    const QString files[] = {QStringLiteral(CXZN_TEST_DATA_DIR "/trf_matrix_huge_value.trf"), zeroColumn};
    for (const QString& file : files) {
        RecordingFeedback rec;
        CerebrixZnDoc doc;
        doc.translationX = 9.0f;
        doc.scaleZ = 240.0f;
        doc.trfMatrix(0, 3) = 4.0f;
        EXPECT_FALSE(doc.loadTransformation(file, false)) << file.toStdString();
        EXPECT_TRUE(rec.lastMessageText().contains(QStringLiteral("the matrix is not a usable transformation")))
            << rec.lastMessageText().toStdString();
        EXPECT_EQ(doc.translationX, 9.0f);
        EXPECT_EQ(doc.scaleZ, 240.0f);
        EXPECT_EQ(doc.trfMatrix(0, 3), 4.0f);
    }
}
