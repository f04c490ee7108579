/*
 * Reads the opening part of an FMR or DMR project text file into a probe struct, entry by entry in
 * the order of the file. readMainEntries goes up to the linked protocols and hands back a keyword
 * it read too far; probeFmrDmrHeader continues with the voxel resolutions and, when asked, the
 * position block, past transformations and gradients. The readers share one KeywordText, so each
 * has to consume exactly its own entries before the next one runs. The file version decides which
 * entries are expected.
 */
#include "preprocessing/fmr_dmr_probe.h"

#include "foundation/regular_file.h"

#include "foundation/keyword_text.h"
#include "foundation/path_helpers.h"
#include "foundation/string_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Largest counts taken from a probed header; beyond them the file is damaged.
constexpr int kMaxProbeProtocols = 4096;
constexpr int kMaxProbeTransformations = 100000;

QString noneAsEmpty(const QString& s)
{
    return s == QLatin1String("<none>") ? QString() : s;
}

bool namesFile(const QString& s)
{
    return !s.isEmpty() && s != QLatin1String("<none>");
}

// One word is consumed ahead of the pairs; after it the chain follows the order of the file, so
// its members cannot be rearranged. It stops at the first failed read.
bool readPosition(KeywordText& t, PositionBlock& p)
{
    return t.word() && t.pair(p.PosInfosVerified) && t.pair(p.CoordinateSystem) && t.pair(p.Slice1CenterX) &&
           t.pair(p.Slice1CenterY) && t.pair(p.Slice1CenterZ) && t.pair(p.SliceNCenterX) &&
           t.pair(p.SliceNCenterY) && t.pair(p.SliceNCenterZ) && t.pair(p.RowDirX) && t.pair(p.RowDirY) &&
           t.pair(p.RowDirZ) && t.pair(p.ColDirX) && t.pair(p.ColDirY) && t.pair(p.ColDirZ) &&
           t.pair(p.NRows) && t.pair(p.NCols) && t.pair(p.FoVRows) && t.pair(p.FoVCols) &&
           t.pair(p.SliceThickness) && t.pair(p.GapThickness);
}

// Past transformations as the project file lays them out; only passed over.
bool skipTransformations(KeywordText& t, QString& why)
{
    int n = 0;
    if (!t.pair(n))
        return false;
    // A count above the characters left cannot be true, as an entry takes at least one. Testing
    // this first keeps a damaged count from starting a long loop.
    if (n < 0 || n > kMaxProbeTransformations || n > t.remaining()) {
        why = QStringLiteral("ERROR - Can not read FMR file - %1 past spatial transformations can not be!").arg(n);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        QString ignored;
        int m = 0;
        // One transformation is a line of text, a pair, a second line of text, and a count m
        // followed by m values. They have to be passed over to reach the gradient entries behind
        // them.
        if (!t.word() || !t.restOfLine(ignored) || !t.skipPair() || !t.word() || !t.restOfLine(ignored) ||
            !t.pair(m))
            return false;
        if (m < 0 || m > t.remaining()) {
            why = QStringLiteral("ERROR - Can not read FMR file - %1 transformation values can not be!").arg(m);
            return false;
        }
        for (int k = 0; k < m; ++k)
            if (!t.word())
                return false;
    }
    return t.skipPair();   // RadiologicalConvention
}

bool readGradients(KeywordText& t, FmrDmrProbe& p, QString& why)
{
    QString ignored, value;
    if (!t.word() || !t.quoted(ignored))   // FirstDataSourceFile
        return false;
    if (!t.word() || !t.word(value))
        return false;
    p.gradientDirectionsVerified = value.toUpper() == QLatin1String("YES");
    if (!t.pair(p.gradientXDirInterpretation) || !t.pair(p.gradientYDirInterpretation) ||
        !t.pair(p.gradientZDirInterpretation) || !t.word() || !t.word(value))
        return false;
    p.gradientInformationAvailable = value.toUpper() == QLatin1String("YES");
    // Set before the table is read: a file that declares no table still counts as having gradient
    // entries, with both vectors left empty.
    p.hasGradientInfo = true;
    if (!p.gradientInformationAvailable)
        return true;
    // Four numbers a volume, each at least two characters with its blank.
    if (p.probeNrOfVolumes < 0 || qint64(p.probeNrOfVolumes) * 8 > t.remaining() + 1) {
        why = QStringLiteral("ERROR - Can not read DMR file - the gradient table of %1 volumes is incomplete!")
                  .arg(p.probeNrOfVolumes);
        return false;
    }
    // The check above bounds these allocations by the text that is left. Two volumes need 16
    // characters less the blank after the last number, so 15 are enough and 14 are refused.
    p.gradientDirections.resize(size_t(p.probeNrOfVolumes));
    p.gradientBValues.resize(size_t(p.probeNrOfVolumes));
    for (int v = 0; v < p.probeNrOfVolumes; ++v) {
        GradientDirection& d = p.gradientDirections[size_t(v)];
        if (!t.number(d.x) || !t.number(d.y) || !t.number(d.z) || !t.number(p.gradientBValues[size_t(v)]))
            return false;
    }
    return true;
}

// Steps 3 to 11: the entries up to and including the linked protocols.
bool readMainEntries(KeywordText& t, bool dmr, FmrDmrProbe& p, QString& pushedKeyword, QString& why)
{
    const auto tokens = [&why] {
        why = QStringLiteral("ERROR - Can not read FMR file - unexpected tokens encountered!");
        return false;
    };
    QString keyword;
    if (!t.word(keyword))
        return tokens();
    // The first letter of the first keyword decides: F introduces a version number followed by the
    // volume count, while N is the volume count itself and stands for version 1.
    if (keyword.startsWith(QLatin1Char('F'), Qt::CaseInsensitive)) {
        int version = 0;
        if (!t.number(version))
            return tokens();
        if (dmr) {
            p.probeDMRVersion = version;
            if (version > 2) {
                why = QStringLiteral("ERROR - Unsupported DMR file version\n\nOnly file version \"2\" supported!");
                return false;
            }
        } else {
            p.probeFMRVersion = version;
            if (version > 5) {
                why = QStringLiteral("ERROR - Unsupported FMR file version\n\nOnly file versions \"1\" - \"5\" supported!");
                return false;
            }
        }
        if (!t.pair(p.probeNrOfVolumes))
            return tokens();
    } else if (keyword.startsWith(QLatin1Char('N'), Qt::CaseInsensitive)) {
        p.probeFMRVersion = 1;
        if (!t.number(p.probeNrOfVolumes))
            return tokens();
    } else {
        return tokens();
    }
    // For a DMR with a version entry this is still -1, so the version tests below are joined with
    // fmr or dmr; a bare fv <= 4 would also catch such files.
    const int fv = p.probeFMRVersion;   // FMR version; 0 reads like 1
    const bool fmr = !dmr;
    if (!t.pair(p.probeNrOfSlices))
        return tokens();
    if (fmr && fv <= 1 && !t.skipPair())
        return tokens();
    if (!t.skipPair())   // NrOfSkippedVolumes
        return tokens();

    p.probeDataStorageFormat = 0;
    p.probeTE = -1;
    p.probeDataFileExtension = dmr ? QStringLiteral("dwi") : QStringLiteral("stc");
    QString prefix;
    if (!t.word())
        return tokens();
    // Up to FMR version 4 the prefix is unquoted and runs to the end of the line, and no format
    // entry follows, so format 1 is set. Version 5 and DMR files quote it and state the format.
    if (fmr && fv <= 4) {
        if (!t.restOfLine(prefix))
            return tokens();
        p.probeDataStorageFormat = 1;
    } else if (!t.quoted(prefix) || !t.pair(p.probeDataStorageFormat)) {
        return tokens();
    }
    p.probePrefix = noneAsEmpty(prefix);

    if (!t.word(keyword))
        return tokens();
    // A FileType: entry may stand where the TR is expected; then 3000 ms is assumed and the
    // entry's value passed over. Delimiter: below is treated the same way, with 100 for the
    // inter-slice time.
    if (keyword == QLatin1String("FileType:")) {
        p.probeTR = 3000.0f;
        t.word();
    } else if (!t.number(p.probeTR)) {
        return tokens();
    }
    if (!t.word(keyword))
        return tokens();
    if (keyword == QLatin1String("Delimiter:")) {
        p.probeInterSliceTime = 100.0f;
        t.word();
    } else if (!t.number(p.probeInterSliceTime)) {
        return tokens();
    }
    int flag = 0;
    if (dmr || fv >= 2) {
        if (!t.pair(flag))
            return tokens();
        p.probeTimeResolutionVerified = flag != 0;
    }
    if ((dmr || fv == 5) && !t.pair(p.probeTE))
        return tokens();
    if (dmr || fv >= 4) {
        if (!t.pair(p.probeSliceAcquisitionOrder) || !t.pair(flag))
            return tokens();
        p.probeSliceAcquisitionOrderVerified = flag != 0;
    }
    if (!t.pair(p.probeResolutionX) || !t.pair(p.probeResolutionY))
        return tokens();

    QString amr;
    if (!t.word() || !(fmr && fv <= 4 ? t.restOfLine(amr) : t.quoted(amr)))
        return tokens();
    p.probeLoadAMRFile = noneAsEmpty(amr);
    for (int i = 0; i < 6; ++i)
        if (!t.skipPair())
            return tokens();
    if (!t.word(keyword))
        return tokens();
    // This entry is optional. With or without it, keyword holds the first keyword of the protocol
    // part when the block is left.
    if (keyword == QLatin1String("SegmentOffset:")) {
        if (!t.word())
            return tokens();
        if (dmr && p.probeDMRVersion >= 2 && !t.skipPair())   // DisplayVolume
            return tokens();
        if (!t.word(keyword))
            return tokens();
    }

    // Linked protocol.
    p.namesProtocol = false;
    if (fmr && fv <= 4) {
        if (keyword == QLatin1String("ProtocolVersion:")) {
            int version = 0;
            if (!t.number(version))
                return tokens();
            if (version == 1 && !t.word())
                return tokens();
            if (version == 2) {
                QString name;
                if (!t.word() || !t.restOfLine(name))
                    return tokens();
                p.probeProtocolFile = name;
                p.namesProtocol = namesFile(name);
            }
        } else if (keyword == QLatin1String("NrOfConditions:")) {
            if (!t.word())   // an embedded protocol of older files: only its keyword counts
                return tokens();
        } else {
            // Handed back so that probeFmrDmrHeader does not read another word before the in-plane
            // resolution; that word would be the number itself.
            pushedKeyword = keyword;   // no protocol entry: that was the next keyword
        }
    } else if (fmr) {
        int n = 0;
        if (!t.number(n))
            return tokens();
        if (n < 0 || n > kMaxProbeProtocols || n > t.remaining()) {
            why = QStringLiteral("ERROR - Can not read FMR file - %1 linked protocols can not be!").arg(n);
            return false;
        }
        p.probeNrOfLinkedProtocols = n;
        p.probeProtocolFile.clear();
        for (int i = 0; i < n; ++i) {
            QString name;
            if (!t.word() || !t.quoted(name))
                return tokens();
            p.probeProtocolFile = name;
            if (i == 0)
                p.namesProtocol = namesFile(name);
        }
    } else {
        QString name;
        if (!t.quoted(name))
            return tokens();
        p.probeProtocolFile = name;
        p.namesProtocol = namesFile(name);
        p.probeNrOfLinkedProtocols = p.namesProtocol ? 1 : 0;
    }
    return true;
}

}   // namespace

bool probeFmrDmrHeader(const QString& fileName, const QString& projectDir, bool readPositionAndGradients,
                       FmrDmrProbe& out, QString& why)
{
    QFile file(fileName);
    QString reason;
    if (!openRegularFile(file, reason, kMaxProjectTextFileSize, QIODevice::Text)) {
        why = withOpenReason(QStringLiteral("ERROR - Can not open FMR file: \"%1\" !").arg(fileName), fileName, reason);
        return false;
    }
    const bool dmr = QFileInfo(fileName).suffix().toLower() == QLatin1String("dmr");
    // Filled step by step and moved into out at the two successful exits, so a failure midway
    // leaves the caller's probe as it was.
    FmrDmrProbe p;
    p.probeFileName = fileName;
    if (!fileName.contains(QLatin1Char('/')))
        p.probeFileName =
            combinePathAndFileName(projectDir.isEmpty() ? QDir::currentPath() : projectDir, fileName);

    KeywordText t(QString::fromUtf8(file.readAll()));
    QString pushed;
    if (!readMainEntries(t, dmr, p, pushed, why))
        return false;
    const bool fmr = !dmr;
    const int fv = p.probeFMRVersion;
    // For FMR version 1 the probe ends here: the voxel resolutions keep their zeros, and
    // hasPosition stays false even when the position was asked for.
    if (fmr && fv <= 1) {
        out = std::move(p);
        return true;
    }
    const auto early = [&why] {
        why = QStringLiteral("ERROR - Can not read FMR file - the file ends early!");
        return false;
    };
    int verified = 0;
    // A pushed keyword is already the one in front of this number, so no word is read then.
    if (!(pushed.isEmpty() ? t.word() : true) || !t.number(p.probeInplaneResolutionX) ||
        !t.pair(p.probeInplaneResolutionY) || !t.pair(p.probeSliceThickness) || !t.pair(p.probeSliceGap) ||
        !t.pair(verified))
        return early();
    p.probeVoxelResolutionVerified = verified != 0;

    if (readPositionAndGradients && (dmr || fv >= 3)) {
        if (!readPosition(t, p.position))
            return early();
        p.hasPosition = true;
        // Bad counts bring their own message, while a plain read failure leaves why untouched and
        // gets the general one. Telling them apart needs why to be empty on entry.
        if (!skipTransformations(t, why))
            return why.isEmpty() ? early() : false;
        if (dmr && !readGradients(t, p, why))
            return why.isEmpty() ? early() : false;
    }
    out = std::move(p);
    return true;
}

StcLocation stcLocationOfProbe(const FmrDmrProbe& p)
{
    // The braces fill StcLocation by position, so this order has to match its declaration.
    return {getPathFromFullFileName(p.probeFileName), p.probePrefix, p.probeDataFileExtension,
            p.probeDataStorageFormat};
}

StcGeometry stcGeometryOfProbe(const FmrDmrProbe& p)
{
    // Rows come before columns, so Y is passed before X: 64 columns and 58 rows give 58, 64.
    return {p.probeResolutionY, p.probeResolutionX, p.probeNrOfSlices, p.probeNrOfVolumes};
}
