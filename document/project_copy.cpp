/*
 * Plans and performs the copying of a project's data and companion files into another folder. The
 * planning step only builds pairs of source and target paths and changes nothing on disk, so the
 * caller can look at the new prefix before anything is copied. The copying step then works through
 * the pairs in order, one file at a time, and undoes its newly made files when one fails. Sources
 * that do not exist are left out of the plan without an error.
 */
#include "document/project_copy.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "preprocessing/stc_files.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A name that lies beside the project: not empty, "<none>" or holding a folder.
bool isBareCompanion(const QString& name)
{
    // Backslashes are tested as well, so a Windows path such as "data\run1.prt" also counts as
    // lying elsewhere and is not copied.
    return !name.isEmpty() && name != QLatin1String("<none>") && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\'));
}

void addIfPresent(ProjectCopyPlan& plan, const QString& from, const QString& to)
{
    // Absolute paths are compared, so a file whose target is itself is skipped, as when the
    // project stays in its folder under the same name.
    if (QFileInfo(from).isFile() && QFileInfo(from).absoluteFilePath() != QFileInfo(to).absoluteFilePath())
        plan.copies.emplace_back(from, to);
}

}  // namespace

ProjectCopyPlan planProjectCopy(const CerebrixZnDoc& doc, const QString& oldFolder, const QString& oldBase,
                                const QString& newFolder, const QString& newBase)
{
    ProjectCopyPlan plan;
    const QString from = addPathSlash(oldFolder);
    const QString to = addPathSlash(newFolder);
    const QString ext = doc.DataFileExtension.isEmpty() ? QStringLiteral("stc") : doc.DataFileExtension;
    if (!doc.Prefix.isEmpty()) {
        // The data take the new project's name: another project's data of
        // the old name in the new folder stay untouched.
        plan.newPrefix = newBase + (doc.DataStorageFormat == 1 ? QStringLiteral("-") : QString());
        // Both lists use the same extension, storage format and slice count, so entry i names the
        // same slice in each. Only folder and prefix differ: with newBase "run2" the new prefix is
        // "run2-" for format 1 and "run2" for the others.
        const QStringList names = stcFileNames({from, doc.Prefix, ext, doc.DataStorageFormat}, doc.NrOfSlices);
        const QStringList targets = stcFileNames({to, plan.newPrefix, ext, doc.DataStorageFormat}, doc.NrOfSlices);
        for (qsizetype i = 0; i < names.size() && i < targets.size(); ++i)
            addIfPresent(plan, names[i], targets[i]);
    }
    // Linked files keep their names, because the project refers to them by these bare names.
    if (isBareCompanion(doc.LoadAMRFile))
        addIfPresent(plan, from + doc.LoadAMRFile, to + doc.LoadAMRFile);
    if (isBareCompanion(doc.protocolFileName))
        addIfPresent(plan, from + doc.protocolFileName, to + doc.protocolFileName);
    const QString pos = isDocumentKind(doc.TypeExtension, DocumentKind::DMR) ? QStringLiteral("_DMR.pos")
                                                                            : QStringLiteral("_FMR.pos");
    addIfPresent(plan, from + oldBase + pos, to + newBase + pos);
    return plan;
}

bool copyFileSafely(const QString& from, const QString& to, QString& why)
{
    QFile source(from);
    // The source is opened before saving starts, so an unreadable source fails without the target
    // being touched.
    if (!source.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("can not read \"%1\"").arg(from);
        return false;
    }
    return saveFileSafely(
        to,
        [&](QIODevice& out, QString& w) {
            constexpr qint64 kChunk = qint64(1) << 22;   // 4 MiB at a time, whatever the file's size
            while (!source.atEnd()) {
                const QByteArray chunk = source.read(kChunk);
                if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
                    w = QStringLiteral("can not read \"%1\"").arg(from);
                    return false;
                }
                if (out.write(chunk) != chunk.size()) {
                    w = QStringLiteral("can not write \"%1\"").arg(to);
                    return false;
                }
            }
            return true;
        },
        why);
}

bool copyProjectFiles(const ProjectCopyPlan& plan, std::vector<QString>& made, QString& why)
{
    made.clear();
    for (const auto& [from, to] : plan.copies) {
        // This must be asked before the copy, since afterwards the target exists in either case.
        const bool existed = QFileInfo::exists(to);
        if (!copyFileSafely(from, to, why)) {
            for (const QString& file : made)
                QFile::remove(file);
            // Emptied so that the caller does not try to remove the same files again.
            made.clear();
            return false;
        }
        if (!existed)
            made.push_back(to);   // a replaced file can not be given back; a new one is removed again
    }
    return true;
}
