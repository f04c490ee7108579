#pragma once
// A small functional run on disk for the document's preprocessing steps: the
// samples are a function of volume, slice, row and column, written in any
// storage format, and a document that points at them.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/curve_sink.h"
#include "preprocessing/stc_files.h"
#include "tests/support/functional_project.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <map>

using SampleFunction = FunctionalSample;

class PreprocessingRunTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes the run as prefix in `format` and points doc at it.
    void makeRun(CerebrixZnDoc& doc, const StcGeometry& g, int format, const SampleFunction& f,
                 const QString& prefix = QStringLiteral("run1"))
    {
        const FunctionalDataSet data = sampledDataSet(g, f);
        ASSERT_EQ(qint64(data.samples.size()), g.totalSamples());
        QString why;
        const QString filePrefix = format == 1 ? prefix + QLatin1Char('-') : prefix;
        ASSERT_TRUE(writeStcDataSet({dir.path(), filePrefix, QStringLiteral("stc"), format}, g, data, why))
            << why.toStdString();
        describeProject(doc, dir.path(), QStringLiteral("run1"), QStringLiteral(".fmr"), g, format);
        doc.Prefix = filePrefix;
        doc.newSTCPrefix = format == 1 ? prefix + QStringLiteral("_STEP-") : prefix + QStringLiteral("_STEP");
    }

    // The data written under the document's new prefix, volume-major.
    FunctionalDataSet output(const CerebrixZnDoc& doc, int format)
    {
        FunctionalDataSet data;
        QString why;
        EXPECT_TRUE(readStcDataSetAs({dir.path(), doc.newSTCPrefix, QStringLiteral("stc"), format}, doc.stcGeometry(),
                                     kLayoutVolumeMajor, data, why))
            << why.toStdString();
        return data;
    }

    // Every file of the folder with its bytes.
    std::map<QString, QByteArray> snapshot() const
    {
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                files[name] = f.readAll();
        }
        return files;
    }

    QTemporaryDir dir;
    RecordingFeedback rec;
    RecordingCurveSink curves;
};
