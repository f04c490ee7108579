/*
 * Makes the record for a stimulation target, turns target lists into .TGP text and back, and
 * measures how far a coil and its axis are from a target. Writing builds the whole text before the
 * file is touched; reading loads the file within a size limit and parses it into a local list, so
 * the caller's list changes only on success. Reasons for failure come back through why, and
 * showing them is left to the caller.
 */
#include "emeg/neuronavigation/target_point.h"

#include "emeg/text_tokens.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

namespace {

constexpr qint64 kMaxTgpFileSize = qint64(1) << 20;

QByteArray n(float v)
{
    return pointFileNumber(v);
}

}  // namespace

DipoleRecord targetPointRecord(const C3dVector& position)
{
    DipoleRecord t;
    t.position = position;
    t.orientation = C3dVector(0.f, 0.f, 0.f);
    t.size = 2.0f;
    // Nonzero flags are needed for the target to be drawn.
    t.flags = 1;
    t.red = 255;
    t.green = 20;
    t.blue = 60;
    t.name = QStringLiteral("TargetPoint");
    t.nearestVertex = -1;
    return t;
}

QByteArray tgpText(const std::vector<DipoleRecord>& targets, const C3dVector& origin)
{
    QByteArray t = "FileVersion: 1\nCoordsType:  CXI\nOrigin:      " + pointFileTriple(origin) + '\n';
    t += "NrOfTargetPoints: " + QByteArray::number(qsizetype(targets.size())) + '\n';
    for (const DipoleRecord& d : targets)
        t += '"' + d.name.toLatin1() + "\"   " + pointFileTriple(d.position) + "   " + pointFileTriple(d.orientation) +
             "   " + QByteArray::number(d.red) + ' ' + QByteArray::number(d.green) + ' ' + QByteArray::number(d.blue) +
             "   " + QByteArray::number(d.flags) + "   " + n(d.size) + "   " + QByteArray::number(d.nearestVertex) +
             '\n';
    return t;
}

TgpRead parseTgp(const QByteArray& text, const QString& fileName, std::vector<DipoleRecord>& out, QString& why)
{
    TextTokens t(text);
    QByteArray word;
    int version = 0, count = 0;
    C3dVector origin;
    const auto shortFile = [&] {
        why = QStringLiteral("ERROR - The target point file \"%1\" ends early.").arg(fileName);
        return TgpRead::Failed;
    };
    if (!t.word(word) || !t.integer(version))
        return shortFile();
    if (version > 1) {
        why = QStringLiteral("Unknown .TGP file version");
        return TgpRead::UnknownVersion;
    }
    // Labels are read as words and not compared. Three words precede the origin and one precedes
    // the count; the origin is read past and not handed on.
    if (!t.word(word) || !t.word(word) || !t.word(word) || !t.vector(origin) || !t.word(word) || !t.integer(count))
        return shortFile();
    if (count < 0) {
        why = QStringLiteral("ERROR - The target point file \"%1\" gives %2 target points.").arg(fileName).arg(count);
        return TgpRead::Failed;
    }
    // At most one record is read: a count of 3 gives one target and leaves the remaining text
    // unread.
    std::vector<DipoleRecord> read(size_t(count > 0 ? 1 : 0));
    for (DipoleRecord& d : read) {
        QByteArray name;
        if (!t.quoted(name) || !t.vector(d.position) || !t.vector(d.orientation) || !t.integer(d.red) ||
            !t.integer(d.green) || !t.integer(d.blue) || !t.integer(d.flags) || !t.real(d.size) ||
            !t.integer(d.nearestVertex))
            return shortFile();
        d.name = QString::fromLatin1(name).left(kDipoleNameLength);
    }
    out = std::move(read);
    return TgpRead::Read;
}

TgpRead readTgpFile(const QString& fileName, std::vector<DipoleRecord>& out, QString& why)
{
    QByteArray bytes;
    if (!readRegularFile(fileName, bytes, why, kMaxTgpFileSize)) {
        why = QStringLiteral("ERROR - Can not open target point file \"%1\" !").arg(fileName);
        return TgpRead::Failed;
    }
    return parseTgp(bytes, fileName, out, why);
}

bool writeTgpFile(const QString& fileName, const std::vector<DipoleRecord>& targets, const C3dVector& origin,
                  QString& why)
{
    if (saveBytesSafely(fileName, tgpText(targets, origin), why))
        return true;
    why = QStringLiteral("ERROR - Can not write target point file \"%1\": %2").arg(fileName, why);
    return false;
}

TargetDistances targetDistances(const C3dVector& target, const C3dMatrix& coil, float coilThickness)
{
    const C3dVector q(coil(0, 3), coil(1, 3), coil(2, 3));
    const C3dVector a(coil(0, 2), coil(1, 2), coil(2, 2));
    const C3dVector d = target - q;
    TargetDistances r;
    // With a coil at the origin facing along z, a thickness of 10 and a target at (3, 4, 50), coil
    // is 50.25 - 10 = 40.25 and beam, the sideways distance from the axis, is 5. The axis must
    // have unit length, and coil turns negative for a target nearer than the thickness.
    r.coil = d.Mag() - coilThickness;
    r.beam = (d - a * d.Dot(a)).Mag();
    return r;
}
