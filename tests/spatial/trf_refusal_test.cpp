// TRF files that read but could not be saved and read again: the parameters
// of a matrix file or the matrix of a parameter file come out infinite. Each
// is refused with the reader's message and the document keeps its
// transformation. The two fixtures are inputs the fuzzer found; the zero
// column and the zero scale are the same faults in their simplest form.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "spatial/trf_file.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

TEST(TrfRefusal, FilesTurningIntoInfiniteValuesAreRefusedAndChangeNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray tail = "TransformationType: 1\nCoordinateSystem: 0\nNSlicesFMRVMR: 1\nSlThickFMRVMR: 3\n"
                            "SlGapFMRVMR: 0\nCreateFMR3DMethod: 0\nAlignmentStep: 0\nExtraVMRTransf: 0\n"
                            "SourceFile: \"a.fmr\"\nTargetFile: \"b.vmr\"\n";
    const struct {
        const char* name;
        QByteArray text;
    } written[] = {
        {"zero_column.trf", "FileVersion: 5\nDataFormat: Matrix\n1 0 0 0\n0 1 0 0\n0 0 0 0\n0 0 0 1\n" + tail},
        {"zero_scale.trf", "FileVersion: 5\nDataFormat: TRSValues\nxTranslation: 0\nyTranslation: 0\n"
                           "zTranslation: 0\nxRotation: 0\nyRotation: 0\nzRotation: 0\nxScaleAsFoV: 256\n"
                           "yScaleAsFoV: 0\nzScaleAsFoV: 256\nOrderOfRotations: XYZ\n" + tail},
    };
    QStringList files = {testDataPath(QStringLiteral("trf_matrix_huge_value.trf")),
                         testDataPath(QStringLiteral("trf_params_zero_scale.trf")),
                         // parameters finite, but written with six digits a scale becomes 0
                         testDataPath(QStringLiteral("trf_matrix_tiny_column.trf")),
                         // a huge scale: its matrix, written with sixteen decimals, has a zero column
                         testDataPath(QStringLiteral("trf_params_huge_scale.trf"))};
    for (const auto& w : written) {
        QFile f(dir.filePath(QString::fromLatin1(w.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(w.text);
        files << f.fileName();
    }
    for (const QString& file : files) {
        RecordingFeedback rec;
        CerebrixZnDoc doc;
        doc.translationX = 9.0f;
        doc.scaleZ = 240.0f;
        doc.trfMatrix(0, 3) = 4.0f;
        EXPECT_FALSE(doc.loadTransformation(file, false)) << file.toStdString();
        EXPECT_TRUE(rec.lastMessageText().contains(QStringLiteral("the file holds no usable transformation")))
            << rec.lastMessageText().toStdString();
        EXPECT_EQ(doc.translationX, 9.0f);
        EXPECT_EQ(doc.scaleZ, 240.0f);
        EXPECT_EQ(doc.trfMatrix(0, 3), 4.0f);
    }
}
