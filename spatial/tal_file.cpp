/*
 * Writes and reads the landmark file as text, and checks that landmarks lie in a usable order.
 * Position in the file decides which landmark a line sets, so writer and reader both go through
 * points(), which fixes that order. Reading fills a local set first and hands it over once all
 * eight lines have parsed. The order check is separate: neither reading nor writing calls it, so
 * callers must run it before they rely on the landmarks.
 */
#include "spatial/tal_file.h"

#include "foundation/regular_file.h"

#include "foundation/safe_write.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <array>

namespace {

// The order must match kLabels entry by entry and the overload below, or coordinates would move to
// another landmark. The pointers refer into m and are valid as long as it lives.
std::array<const TalairachPoint*, 8> points(const TalairachLandmarks& m)
{
    return {&m.talAC, &m.talPC, &m.talAP, &m.talPP, &m.talSP, &m.talIP, &m.talRP, &m.talLP};
}

std::array<TalairachPoint*, 8> points(TalairachLandmarks& m)
{
    return {&m.talAC, &m.talPC, &m.talAP, &m.talPP, &m.talSP, &m.talIP, &m.talRP, &m.talLP};
}

// The trailing blank separates the label from the first number; without it the reader would take
// both as one word.
const char* const kLabels[8] = {"AC: ", "PC: ", "AP: ", "PP: ", "SP: ", "IP: ", "RP: ", "LP: "};

}  // namespace

QString talFileText(const TalairachLandmarks& marks, const QString& projectPath)
{
    QString s = QStringLiteral("Project: ") + projectPath + QLatin1Char('\n');
    const auto p = points(marks);
    for (int i = 0; i < 8; ++i)
        s += QString::fromLatin1(kLabels[i]) +
             QStringLiteral("%1 %2 %3\n").arg(p[size_t(i)]->x).arg(p[size_t(i)]->y).arg(p[size_t(i)]->z);
    return s;
}

bool writeTalFile(const QString& path, const TalairachLandmarks& marks, const QString& projectPath, QString& why)
{
    return saveBytesSafely(path, talFileText(marks, projectPath).toUtf8(), why);
}

bool parseTalText(const QString& text, TalairachLandmarks& out, QString& why)
{
    // The stream needs a pointer to a modifiable string, which the const parameter can't give.
    QString copy = text;
    QTextStream in(&copy, QIODevice::ReadOnly);
    QString label;
    in >> label;
    // The label read took just "Project:"; this drops the rest of that line, so a path with blanks
    // can't shift the words that follow.
    in.readLine();   // the project path, which may hold blanks
    TalairachLandmarks read;
    const auto p = points(read);
    for (int i = 0; i < 8; ++i) {
        QString coords[3];
        in >> label >> coords[0] >> coords[1] >> coords[2];
        int values[3] = {0, 0, 0};
        for (int a = 0; a < 3; ++a) {
            bool ok = false;
            // Past the end of the text the words come back empty and fail here, so a short file is
            // reported like a bad number; "12.5" fails too.
            values[a] = coords[a].toInt(&ok);
            if (!ok) {
                why = QStringLiteral("landmark %1 of 8 (%2) is missing or not three integers")
                          .arg(i + 1)
                          .arg(QString::fromLatin1(kLabels[i]).trimmed());
                return false;
            }
        }
        *p[size_t(i)] = TalairachPoint{values[0], values[1], values[2]};
    }
    out = read;
    return true;
}

bool readTalFile(const QString& path, TalairachLandmarks& out, QString& why)
{
    QFile file(path);
    if (!openRegularFile(file)) {
        why = QStringLiteral("ERROR: Can not open TAL file \"%1\" !").arg(path);
        return false;
    }
    // The limit is 1048576 bytes, tested before the whole file is read into memory.
    if (file.size() > (1 << 20)) {
        why = QStringLiteral("ERROR: TAL file \"%1\" is too large to be a landmark file.").arg(path);
        return false;
    }
    QString reason;
    if (!parseTalText(QString::fromUtf8(file.readAll()), out, reason)) {
        why = QStringLiteral("ERROR: Can not read TAL file \"%1\": %2.").arg(QFileInfo(path).fileName(), reason);
        return false;
    }
    return true;
}

bool checkTalairachLandmarkOrder(const TalairachLandmarks& m, QString& why)
{
    // The comparisons are strict, so equal coordinates fail. The default landmarks pass: 58 < 128
    // < 151 < 230 along X, 54 < 128 < 170 along Y, 60 < 128 < 196 along Z.
    const bool ok = m.talAP.x < m.talAC.x && m.talAC.x < m.talPC.x && m.talPC.x < m.talPP.x &&
                    m.talSP.y < m.talAC.y && m.talAC.y < m.talIP.y && m.talRP.z < m.talAC.z && m.talAC.z < m.talLP.z;
    if (!ok)
        why = QStringLiteral(
            "ERROR: The Talairach landmarks must be distinct and in order: AP < AC < PC < PP along X, "
            "SP < AC < IP along Y and RP < AC < LP along Z. Please correct them.");
    return ok;
}
