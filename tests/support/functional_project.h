#pragma once
// A small functional (FMR) or diffusion (DMR) project on disk for script and
// document tests: write one with computed samples, open it as the main window
// does, and read its slice data back through a fresh document.
//
//   const QString fmr = writeFunctionalProject(dir.path(), {6, 7, 3, 5}, 2, [](int v, int s, int r, int c) { ... });
//   EXPECT_TRUE(functionalProjectData(copy) == functionalProjectData(fmr));
//   const QString dmr = writeDiffusionProject(dir.path(), "dwi", g, sampledDataSet(g, f));

#include "document/cerebrix_zn_doc.h"
#include "preprocessing/stc_files.h"
#include "protocols/prt_file.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using FunctionalSample = std::function<std::int16_t(int v, int s, int r, int c)>;

// Opens the project file of type `extension` into doc; false when it can not be read.
inline bool openProjectAs(CerebrixZnDoc& doc, const QString& path, const QString& extension)
{
    doc.TypeExtension = extension;
    doc.FileName = path;
    doc.ProjectFolder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    doc.DocumentName = QFileInfo(path).fileName();
    return doc.load(path);
}

inline bool openFunctionalProject(CerebrixZnDoc& doc, const QString& path)
{
    return openProjectAs(doc, path, QStringLiteral(".fmr"));
}

inline bool openDiffusionProject(CerebrixZnDoc& doc, const QString& path)
{
    return openProjectAs(doc, path, QStringLiteral(".dmr"));
}

// The samples of geometry g in `layout`, sample(v, s, r, c) each.
inline FunctionalDataSet sampledDataSet(const StcGeometry& g, const FunctionalSample& sample,
                                        int layout = kLayoutVolumeMajor)
{
    FunctionalDataSet data;
    QString why;
    EXPECT_TRUE(allocateFunctionalDataSet(data, layout, g.volumes, g.volumeSamples(), why))
        << why.toStdString();
    if (data.samples.empty())
        return data;
    for (int v = 0; v < g.volumes; ++v)
        for (int s = 0; s < g.slices; ++s)
            for (int r = 0; r < g.rows; ++r)
                for (int c = 0; c < g.columns; ++c)
                    data.setSample(v, (qint64(s) * g.rows + r) * g.columns + c, sample(v, s, r, c));
    return data;
}

// Points doc at folder/name + extension (".fmr" or ".dmr") as a project of
// geometry g in `format`, its data "name-" per slice for format 1, else "name",
// with "stc" or "dwi" as extension; writes nothing.
inline void describeProject(CerebrixZnDoc& doc, const QString& folder, const QString& name, const QString& extension,
                            const StcGeometry& g, int format)
{
    doc.TypeExtension = extension;
    doc.DocumentName = name + extension;
    doc.ProjectFolder = folder + QLatin1Char('/');
    doc.FileName = doc.ProjectFolder + doc.DocumentName;
    doc.Prefix = format == 1 ? name + QLatin1Char('-') : name;
    doc.DataFileExtension = extension == QLatin1String(".dmr") ? QStringLiteral("dwi") : QStringLiteral("stc");
    doc.DataStorageFormat = format;
    doc.ResolutionY = g.rows;
    doc.ResolutionX = g.columns;
    doc.NrOfSlices = g.slices;
    doc.NrOfVolumes = g.volumes;
}

// The project's slice data, volume-major; empty (and a failure) when unreadable.
inline std::vector<std::int16_t> functionalProjectData(const QString& path)
{
    CerebrixZnDoc doc;
    if (!openFunctionalProject(doc, path)) {
        ADD_FAILURE() << "can not open " << path.toStdString();
        return {};
    }
    FunctionalDataSet data;
    QString why;
    EXPECT_TRUE(readStcDataSetAs(doc.stcLocation(), doc.stcGeometry(), kLayoutVolumeMajor, data, why))
        << why.toStdString();
    return data.samples;
}

// Writes folder/run1.fmr (TR 2000 ms) with its data in `format` ("run1-" per
// slice for format 1, else "run1"); `edit` may set further header values.
inline QString writeFunctionalProject(const QString& folder, const StcGeometry& g, int format,
                                      const FunctionalSample& sample,
                                      const std::function<void(CerebrixZnDoc&)>& edit = {})
{
    QDir().mkpath(folder);
    const FunctionalDataSet data = sampledDataSet(g, sample);
    QString why;
    const QString prefix = format == 1 ? QStringLiteral("run1-") : QStringLiteral("run1");
    EXPECT_TRUE(writeStcDataSet({folder, prefix, QStringLiteral("stc"), format}, g, data, why)) << why.toStdString();
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".fmr");
    doc.FileName = folder + QStringLiteral("/run1.fmr");
    doc.Prefix = prefix;
    doc.DataFileExtension = QStringLiteral("stc");
    doc.DataStorageFormat = format;
    doc.ResolutionY = g.rows;
    doc.ResolutionX = g.columns;
    doc.NrOfSlices = g.slices;
    doc.NrOfVolumes = g.volumes;
    doc.TR = 2000;
    if (edit)
        edit(doc);
    EXPECT_NE(doc.saveFMRFile(), 0);
    return doc.FileName;
}

// Writes folder/name.dmr with `data` (volume-major) as name.dwi in format 2;
// `edit` may set further header values.
inline QString writeDiffusionProject(const QString& folder, const QString& name, const StcGeometry& g,
                                     const FunctionalDataSet& data,
                                     const std::function<void(CerebrixZnDoc&)>& edit = {})
{
    QDir().mkpath(folder);
    QString why;
    EXPECT_TRUE(writeStcDataSet({folder, name, QStringLiteral("dwi"), 2}, g, data, why)) << why.toStdString();
    CerebrixZnDoc made;
    made.TypeExtension = QStringLiteral(".dmr");
    made.FileName = folder + QLatin1Char('/') + name + QStringLiteral(".dmr");
    made.Prefix = name;
    made.DataFileExtension = QStringLiteral("dwi");
    made.DataStorageFormat = 2;
    made.ResolutionX = g.columns;
    made.ResolutionY = g.rows;
    made.NrOfSlices = g.slices;
    made.NrOfVolumes = g.volumes;
    if (edit)
        edit(made);
    EXPECT_NE(made.saveDMRFile(), 0);
    return made.FileName;
}

// folder/blocks.prt: one condition "Task" over volumes 2 to 3; false on a failed write.
inline bool writeBlocksProtocol(const QString& folder)
{
    PrtProtocol prt;
    prt.experimentName = QStringLiteral("Blocks");
    ProtocolCondition task;
    task.name = QStringLiteral("Task");
    task.nrOfIntervals = 1;
    task.from = {2};
    task.to = {3};
    prt.conditions.push_back(task);
    QString why;
    const bool written = writePrtFile(folder + QStringLiteral("/blocks.prt"), prt, why);
    EXPECT_TRUE(written) << why.toStdString();
    return written;
}
