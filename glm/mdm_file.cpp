/*
 * Converts between the text of a multi-study list and an MdmRecord. Reading goes strictly from top
 * to bottom: the version decides which header values follow, the header gives the study count, and
 * the count drives the loop over the quoted paths. Writing puts out the same sequence in its
 * version 3 form, so a change to the order on one side needs the same change on the other.
 */
#include "glm/mdm_file.h"
#include "document/functional_data_type.h"
#include "foundation/regular_file.h"

#include "foundation/path_helpers.h"
#include "glm/glm_text.h"

bool readMdmFile(const QString& path, int dataType, MdmRecord& out, QString& why)
{
    QByteArray bytes;
    QString reason;
    if (!readGlmTextFile(path, bytes, reason)) {
        why = withOpenReason(QStringLiteral("ERROR: Can not open MDM file \"%1\" !").arg(path), path, reason);
        return false;
    }
    // Taken before the buffer is moved into the reader, because the study count is checked against
    // it further down.
    const qsizetype size = bytes.size();
    GlmTextReader in(std::move(bytes));
    const QString damaged = QStringLiteral("ERROR: The MDM file \"%1\" ends early or holds an unreadable value.").arg(path);
    MdmRecord r;
    if (!in.pair(r.version)) {
        why = damaged;
        return false;
    }
    if (r.version >= 2) {
        QByteArray type;
        if (!in.skip() || !in.token(type)) {
            why = damaged;
            return false;
        }
        r.typeWord = QString::fromLatin1(type);
        const char* const words[] = {"FMR", "VTC", "MTC"};
        // Codes start at 1 and the array at 0, hence code - 1. A file saying VTC opened with data
        // type 3 matches at code 2, which differs from 3, and is refused.
        for (int code = FunctionalDataType::FMR; code <= FunctionalDataType::MTC; ++code)
            if (type == words[code - 1] && dataType != code) {
                why = QStringLiteral("ERROR: Incompatible functional data type (%1) found in MDM file.").arg(r.typeWord);
                return false;
            }
    } else if (dataType == FunctionalDataType::MTC) {
        why = QStringLiteral("ERROR: Incompatible functional data. Old MDM file format (1) does not support MTC-based "
                             "design matrices.");
        return false;
    }
    r.hasRfxAndPsc = r.version >= 3;
    // Both stay 0 for versions 1 and 2, so those lists come out with rfx and psc false. In version
    // 3 a value other than 0 counts as true.
    int rfx = 0, psc = 0;
    if (r.hasRfxAndPsc && (!in.pair(rfx) || !in.pair(psc))) {
        why = damaged;
        return false;
    }
    r.rfx = rfx != 0;
    r.psc = psc != 0;
    // A study takes at least two quoted paths, thus four quote characters, so a 100-byte file can
    // not list more than 25. This stops a damaged count before the loop starts.
    if (!in.pair(r.zTransformation) || !in.pair(r.separatePredictors) || !in.pair(r.nrOfStudies) ||
        r.nrOfStudies < 0 || r.nrOfStudies > size / 4) {
        why = damaged;
        return false;
    }
    for (int i = 0; i < r.nrOfStudies; ++i) {
        QString ssm, functional, design;
        if ((dataType == FunctionalDataType::MTC && !in.quoted(ssm)) || !in.quoted(functional) || !in.quoted(design)) {
            why = damaged;
            return false;
        }
        for (QString* p : {&ssm, &functional, &design})
            convertWinDirSlashes2UnixSlashes(*p);
        if (dataType == FunctionalDataType::MTC)
            r.ssmFiles.append(ssm);
        r.functionalFiles.append(functional);
        r.designFiles.append(design);
    }
    // Assigned only after the last study was read; a failed read leaves the caller's record as it
    // was and sets just the message.
    out = std::move(r);
    return true;
}

QByteArray mdmText(const MdmRecord& mdm, int dataType)
{
    if (dataType < FunctionalDataType::FMR || dataType > FunctionalDataType::MTC)
        return {};
    static const char* const words[] = {"FMR", "VTC", "MTC"};
    QByteArray text;
    text += "\n";
    text += "FileVersion:          3\n";
    text += QByteArray("TypeOfFunctionalData: ") + words[dataType - 1] + "\n\n";
    text += "RFX-GLM:              " + intText(mdm.rfx ? 1 : 0) + "\n\n";
    text += "PSCTransformation:    " + intText(mdm.psc ? 1 : 0) + "\n";
    text += "zTransformation:      " + intText(mdm.zTransformation) + "\n";
    text += "SeparatePredictors:   " + intText(mdm.separatePredictors) + "\n\n";
    text += "NrOfStudies:          " + intText(mdm.nrOfStudies) + "\n";
    // Runs to the count written above, not to the list lengths. An index past the end of a list
    // gives an empty quoted path, which keeps the number of lines equal to NrOfStudies.
    for (int i = 0; i < mdm.nrOfStudies; ++i) {
        if (dataType == FunctionalDataType::MTC)
            text += "\"" + mdm.ssmFiles.value(i).toLatin1() + "\" ";
        text += "\"" + mdm.functionalFiles.value(i).toLatin1() + "\" \"" + mdm.designFiles.value(i).toLatin1() + "\"\n";
    }
    return text;
}
