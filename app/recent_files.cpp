/*
 * Maps file names to recent-file types and edits the per-type lists. A position in kTags is the
 * RecentFileType value, so both must keep the same order and length.
 */
#include "app/recent_files.h"

#include "foundation/path_helpers.h"

#include <array>

namespace {

const std::array<const char*, kRecentFileTypeCount> kTags = {"FMR", "DMR", "VMR", "AMR", "SRF", "VTC"};

}  // namespace

QString recentFileTypeTag(int type)
{
    if (type < 0 || type >= kRecentFileTypeCount)
        return QString();
    return QString::fromLatin1(kTags[static_cast<size_t>(type)]);
}

int recentFileTypeOf(const QString& fullFileName)
{
    const QString extension = getExtension(fullFileName);
    for (int type = 0; type < kRecentFileTypeCount; ++type) {
        if (extension == QString::fromLatin1(kTags[static_cast<size_t>(type)]).toLower())
            return type;
    }
    return -1;
}

void addRecentFile(QStringList& list, const QString& fullFileName)
{
    // Removing first moves a known name to the end: adding a to the list a, b gives b, a.
    list.removeAll(fullFileName);
    list.append(fullFileName);
}

bool removeRecentFile(QStringList& list, const QString& fullFileName)
{
    return list.removeAll(fullFileName) > 0;
}
