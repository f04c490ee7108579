/*
 * Turns the status of readMtcFileHeader into a bool with a message: CannotOpen and Damaged get a
 * new text, while NewerVersion keeps the reason that call left in why.
 */
#include "surface/mtc/mtc_header.h"

#include "surface/maps/mtc_file.h"

bool readMtcHeader(const QString& path, MtcHeader& out, QString& why)
{
    switch (readMtcFileHeader(path, out, why)) {
    case MtcStatus::Ok:
        return true;
    case MtcStatus::CannotOpen:
        why = QStringLiteral("ERROR: Unable to open referenced MTC file > %1 <").arg(path);
        return false;
    case MtcStatus::NewerVersion:
        return false;
    case MtcStatus::Damaged:
        why = QStringLiteral("ERROR: The MTC file \"%1\" is damaged: %2").arg(path, why);
        return false;
    }
    return false;
}
