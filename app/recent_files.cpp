#include "app/recent_files.h"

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
    const QString filePart = fullFileName.mid(fullFileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = filePart.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return -1;
    const QString extension = filePart.mid(dot + 1).toLower();
    for (int type = 0; type < kRecentFileTypeCount; ++type) {
        if (extension == QString::fromLatin1(kTags[static_cast<size_t>(type)]).toLower())
            return type;
    }
    return -1;
}

void addRecentFile(QStringList& list, const QString& fullFileName)
{
    list.removeAll(fullFileName);
    list.append(fullFileName);
}

bool removeRecentFile(QStringList& list, const QString& fullFileName)
{
    return list.removeAll(fullFileName) > 0;
}
