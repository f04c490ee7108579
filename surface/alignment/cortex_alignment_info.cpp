/*
 * Writes and reads the text table that links subjects to their SSM files, and attaches the record
 * holding it to a mesh. Saving shortens paths below the table's folder, and loading resolves
 * relative paths against the folder the table is read from, so a folder moved as a whole keeps its
 * links.
 */
#include "surface/alignment/cortex_alignment_info.h"

#include "foundation/keyword_text.h"
#include "foundation/path_helpers.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr qint64 kMaxS2SFileSize = 64 << 20;
}

QString s2sFileText(const std::map<QString, QString>& map, const QString& fileName)
{
    // Without a slash lastIndexOf gives -1, so the folder is empty and the paths are written
    // unchanged. For "/d/g.s2s" the folder is "/d/", and "/d/a/S1.ssm" is written as "./a/S1.ssm".
    const QString folder = fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    QString text = QStringLiteral("FileVersion: 1\nNrOfEntries: %1\n\n").arg(map.size());
    for (const auto& [subject, path] : map) {
        QString written = path;
        if (!folder.isEmpty() && written.startsWith(folder))
            written = QStringLiteral("./") + written.mid(folder.size());
        // The two-argument arg() fills both places in one pass, so a "%2" inside a subject ID is
        // not taken for a place holder.
        text += QStringLiteral("\"%1\"  \"%2\"\n").arg(subject, written);
    }
    return text;
}

bool CortexAlignementInfo::saveSubjectsToSSMMappingFile(const QString& fileName, QString& why) const
{
    for (const auto& [subject, path] : m_SubjectToSSMFile) {
        if (subject.contains(QLatin1Char('"')) || path.contains(QLatin1Char('"'))) {
            why = QStringLiteral("subject IDs and SSM paths can not hold a double quote (\"%1\")").arg(subject);
            return false;
        }
    }
    return saveBytesSafely(fileName, s2sFileText(m_SubjectToSSMFile, fileName).toUtf8(), why);
}

int CortexAlignementInfo::loadSubjectsToSSMMappingFile(const QString& fileName)
{
    QByteArray bytes;
    QString why;
    if (!readRegularFile(fileName, bytes, why, kMaxS2SFileSize))
        return NotRead;
    const QString folder = getPathFromFullFileName(fileName);
    // Cleared only after the file was read, which keeps the old map when reading fails.
    m_SubjectToSSMFile.clear();
    KeywordText in(QString::fromUtf8(bytes));
    int version = 0, count = 0;
    if (!in.word() || !in.integer(version) || !in.word() || !in.integer(count))
        return AllTaken;
    bool missing = false;
    // The count is an upper limit: the loop also ends at the first pair that is not two quoted
    // strings, and the entries before it stay.
    for (int k = 0; k < count; ++k) {
        QString subject, path;
        if (!in.quoted(subject) || !in.quoted(path))
            break;
        if (QDir::isRelativePath(path))
            path = QDir::cleanPath(QFileInfo(combinePathAndFileName(folder, path)).absoluteFilePath());
        if (QFileInfo(path).isFile())
            m_SubjectToSSMFile[subject] = path;
        else
            missing = true;
    }
    return missing ? SomeMissing : AllTaken;
}

CortexAlignementInfo& alignmentInfoOf(SurfaceMesh& mesh)
{
    // The cast gives null for an empty slot and for an attachment of another type; in both cases a
    // new record takes the slot.
    if (auto* info = dynamic_cast<CortexAlignementInfo*>(mesh.alignmentInfo.get()))
        return *info;
    auto info = std::make_unique<CortexAlignementInfo>(&mesh);
    CortexAlignementInfo& ref = *info;
    mesh.alignmentInfo = std::move(info);
    return ref;
}
