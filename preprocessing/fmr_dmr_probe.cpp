#include "preprocessing/fmr_dmr_probe.h"

#include "foundation/path_helpers.h"
#include "foundation/string_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Largest counts taken from a probed header; beyond them the file is damaged.
constexpr int kMaxProbeProtocols = 4096;
constexpr int kMaxProbeTransformations = 100000;

// The header as whitespace-separated words, rest-of-line texts and quoted
// texts, in file order. Every read fails once the text is used up.
class ProbeTokens
{
public:
    explicit ProbeTokens(QString text) : m_text(std::move(text)) {}

    bool word(QString& out)
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !m_text[m_pos].isSpace())
            ++m_pos;
        out = m_text.mid(start, m_pos - start);
        return !out.isEmpty();
    }
    bool skipWord()
    {
        QString w;
        return word(w);
    }
    // A number as a text stream reads it: a word that is no number gives 0.
    template <typename T>
    bool number(T& out)
    {
        QString w;
        if (!word(w))
            return false;
        bool ok = false;
        if constexpr (std::is_same_v<T, float>)
            out = w.toFloat(&ok);
        else
            out = T(w.toInt(&ok));
        if (!ok)
            out = T(0);
        return true;
    }
    // Keyword and value.
    template <typename T>
    bool entry(T& out)
    {
        return skipWord() && number(out);
    }
    bool skipEntry()
    {
        return skipWord() && skipWord();
    }
    // The rest of the current line, at most 1024 characters, cleaned.
    bool restOfLine(QString& out)
    {
        if (m_pos >= m_text.size())
            return false;
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('\n'))
            ++m_pos;
        out = cleanString(m_text.mid(start, std::min<qsizetype>(m_pos - start, 1024)), true);
        if (m_pos < m_text.size())
            ++m_pos;
        return true;
    }
    // The text between the next two double quotes.
    bool quoted(QString& out)
    {
        const qsizetype open = m_text.indexOf(QLatin1Char('"'), m_pos);
        if (open < 0)
            return false;
        const qsizetype close = m_text.indexOf(QLatin1Char('"'), open + 1);
        if (close < 0)
            return false;
        out = m_text.mid(open + 1, close - open - 1);
        m_pos = close + 1;
        return true;
    }
    qsizetype charsLeft() const { return m_text.size() - m_pos; }

private:
    QString m_text;
    qsizetype m_pos = 0;
};

QString noneAsEmpty(const QString& s)
{
    return s == QLatin1String("<none>") ? QString() : s;
}

bool namesFile(const QString& s)
{
    return !s.isEmpty() && s != QLatin1String("<none>");
}

bool readPosition(ProbeTokens& t, PositionBlock& p)
{
    return t.skipWord() && t.entry(p.PosInfosVerified) && t.entry(p.CoordinateSystem) && t.entry(p.Slice1CenterX) &&
           t.entry(p.Slice1CenterY) && t.entry(p.Slice1CenterZ) && t.entry(p.SliceNCenterX) &&
           t.entry(p.SliceNCenterY) && t.entry(p.SliceNCenterZ) && t.entry(p.RowDirX) && t.entry(p.RowDirY) &&
           t.entry(p.RowDirZ) && t.entry(p.ColDirX) && t.entry(p.ColDirY) && t.entry(p.ColDirZ) &&
           t.entry(p.NRows) && t.entry(p.NCols) && t.entry(p.FoVRows) && t.entry(p.FoVCols) &&
           t.entry(p.SliceThickness) && t.entry(p.GapThickness);
}

// Past transformations as the project file lays them out; only passed over.
bool skipTransformations(ProbeTokens& t, QString& why)
{
    int n = 0;
    if (!t.entry(n))
        return false;
    if (n < 0 || n > kMaxProbeTransformations || n > t.charsLeft()) {
        why = QStringLiteral("ERROR - Can not read FMR file - %1 past spatial transformations can not be!").arg(n);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        QString ignored;
        int m = 0;
        if (!t.skipWord() || !t.restOfLine(ignored) || !t.skipEntry() || !t.skipWord() || !t.restOfLine(ignored) ||
            !t.entry(m))
            return false;
        if (m < 0 || m > t.charsLeft()) {
            why = QStringLiteral("ERROR - Can not read FMR file - %1 transformation values can not be!").arg(m);
            return false;
        }
        for (int k = 0; k < m; ++k)
            if (!t.skipWord())
                return false;
    }
    return t.skipEntry();   // RadiologicalConvention
}

bool readGradients(ProbeTokens& t, FmrDmrProbe& p, QString& why)
{
    QString ignored, value;
    if (!t.skipWord() || !t.quoted(ignored))   // FirstDataSourceFile
        return false;
    if (!t.skipWord() || !t.word(value))
        return false;
    p.gradientDirectionsVerified = value.toUpper() == QLatin1String("YES");
    if (!t.entry(p.gradientXDirInterpretation) || !t.entry(p.gradientYDirInterpretation) ||
        !t.entry(p.gradientZDirInterpretation) || !t.skipWord() || !t.word(value))
        return false;
    p.gradientInformationAvailable = value.toUpper() == QLatin1String("YES");
    p.hasGradientInfo = true;
    if (!p.gradientInformationAvailable)
        return true;
    // Four numbers a volume, each at least two characters with its blank.
    if (p.probeNrOfVolumes < 0 || qint64(p.probeNrOfVolumes) * 8 > t.charsLeft() + 1) {
        why = QStringLiteral("ERROR - Can not read DMR file - the gradient table of %1 volumes is incomplete!")
                  .arg(p.probeNrOfVolumes);
        return false;
    }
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
bool readMainEntries(ProbeTokens& t, bool dmr, FmrDmrProbe& p, QString& pushedKeyword, QString& why)
{
    const auto tokens = [&why] {
        why = QStringLiteral("ERROR - Can not read FMR file - unexpected tokens encountered!");
        return false;
    };
    QString keyword;
    if (!t.word(keyword))
        return tokens();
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
        if (!t.entry(p.probeNrOfVolumes))
            return tokens();
    } else if (keyword.startsWith(QLatin1Char('N'), Qt::CaseInsensitive)) {
        p.probeFMRVersion = 1;
        if (!t.number(p.probeNrOfVolumes))
            return tokens();
    } else {
        return tokens();
    }
    const int fv = p.probeFMRVersion;   // FMR version; 0 reads like 1
    const bool fmr = !dmr;
    if (!t.entry(p.probeNrOfSlices))
        return tokens();
    if (fmr && fv <= 1 && !t.skipEntry())
        return tokens();
    if (!t.skipEntry())   // NrOfSkippedVolumes
        return tokens();

    p.probeDataStorageFormat = 0;
    p.probeTE = -1;
    p.probeDataFileExtension = dmr ? QStringLiteral("dwi") : QStringLiteral("stc");
    QString prefix;
    if (!t.skipWord())
        return tokens();
    if (fmr && fv <= 4) {
        if (!t.restOfLine(prefix))
            return tokens();
        p.probeDataStorageFormat = 1;
    } else if (!t.quoted(prefix) || !t.entry(p.probeDataStorageFormat)) {
        return tokens();
    }
    p.probePrefix = noneAsEmpty(prefix);

    if (!t.word(keyword))
        return tokens();
    if (keyword == QLatin1String("FileType:")) {
        p.probeTR = 3000.0f;
        t.skipWord();
    } else if (!t.number(p.probeTR)) {
        return tokens();
    }
    if (!t.word(keyword))
        return tokens();
    if (keyword == QLatin1String("Delimiter:")) {
        p.probeInterSliceTime = 100.0f;
        t.skipWord();
    } else if (!t.number(p.probeInterSliceTime)) {
        return tokens();
    }
    int flag = 0;
    if (dmr || fv >= 2) {
        if (!t.entry(flag))
            return tokens();
        p.probeTimeResolutionVerified = flag != 0;
    }
    if ((dmr || fv == 5) && !t.entry(p.probeTE))
        return tokens();
    if (dmr || fv >= 4) {
        if (!t.entry(p.probeSliceAcquisitionOrder) || !t.entry(flag))
            return tokens();
        p.probeSliceAcquisitionOrderVerified = flag != 0;
    }
    if (!t.entry(p.probeResolutionX) || !t.entry(p.probeResolutionY))
        return tokens();

    QString amr;
    if (!t.skipWord() || !(fmr && fv <= 4 ? t.restOfLine(amr) : t.quoted(amr)))
        return tokens();
    p.probeLoadAMRFile = noneAsEmpty(amr);
    for (int i = 0; i < 6; ++i)
        if (!t.skipEntry())
            return tokens();
    if (!t.word(keyword))
        return tokens();
    if (keyword == QLatin1String("SegmentOffset:")) {
        if (!t.skipWord())
            return tokens();
        if (dmr && p.probeDMRVersion >= 2 && !t.skipEntry())   // DisplayVolume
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
            if (version == 1 && !t.skipWord())
                return tokens();
            if (version == 2) {
                QString name;
                if (!t.skipWord() || !t.restOfLine(name))
                    return tokens();
                p.probeProtocolFile = name;
                p.namesProtocol = namesFile(name);
            }
        } else if (keyword == QLatin1String("NrOfConditions:")) {
            if (!t.skipWord())   // an embedded protocol of older files: only its keyword counts
                return tokens();
        } else {
            pushedKeyword = keyword;   // no protocol entry: that was the next keyword
        }
    } else if (fmr) {
        int n = 0;
        if (!t.number(n))
            return tokens();
        if (n < 0 || n > kMaxProbeProtocols || n > t.charsLeft()) {
            why = QStringLiteral("ERROR - Can not read FMR file - %1 linked protocols can not be!").arg(n);
            return false;
        }
        p.probeNrOfLinkedProtocols = n;
        p.probeProtocolFile.clear();
        for (int i = 0; i < n; ++i) {
            QString name;
            if (!t.skipWord() || !t.quoted(name))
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
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        why = QStringLiteral("ERROR - Can not open FMR file: \"%1\" !").arg(fileName);
        return false;
    }
    const bool dmr = QFileInfo(fileName).suffix().toLower() == QLatin1String("dmr");
    FmrDmrProbe p;
    p.probeFileName = fileName;
    if (!fileName.contains(QLatin1Char('/')))
        p.probeFileName =
            combinePathAndFileName(projectDir.isEmpty() ? QDir::currentPath() : projectDir, fileName);

    ProbeTokens t(QString::fromUtf8(file.readAll()));
    QString pushed;
    if (!readMainEntries(t, dmr, p, pushed, why))
        return false;
    const bool fmr = !dmr;
    const int fv = p.probeFMRVersion;
    if (fmr && fv <= 1) {
        out = std::move(p);
        return true;
    }
    const auto early = [&why] {
        why = QStringLiteral("ERROR - Can not read FMR file - the file ends early!");
        return false;
    };
    int verified = 0;
    if (!(pushed.isEmpty() ? t.skipWord() : true) || !t.number(p.probeInplaneResolutionX) ||
        !t.entry(p.probeInplaneResolutionY) || !t.entry(p.probeSliceThickness) || !t.entry(p.probeSliceGap) ||
        !t.entry(verified))
        return early();
    p.probeVoxelResolutionVerified = verified != 0;

    if (readPositionAndGradients && (dmr || fv >= 3)) {
        if (!readPosition(t, p.position))
            return early();
        p.hasPosition = true;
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
    return {getPathFromFullFileName(p.probeFileName), p.probePrefix, p.probeDataFileExtension,
            p.probeDataStorageFormat};
}

StcGeometry stcGeometryOfProbe(const FmrDmrProbe& p)
{
    return {p.probeResolutionY, p.probeResolutionX, p.probeNrOfSlices, p.probeNrOfVolumes};
}
