/*
 * Turns project text into a ProjectFileRecord and a record back into text. A read resets the
 * record, loads the whole file, settles the version from the first words and then moves a
 * KeywordText cursor forward, so each step relies on the one before having consumed exactly its
 * own words. Failures go through one Failure object that fills the caller's error and reason.
 * While reading, counts are checked against fixed limits or the text still left before they drive
 * a loop or an allocation. The writers build the complete text in memory, in the order the readers
 * expect, and save it in one piece.
 */
#include "document/project_file.h"

#include "foundation/regular_file.h"

#include "foundation/keyword_text.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "foundation/string_helpers.h"

#include <QFile>

#include <charconv>
#include <cmath>

namespace {

// The call operator returns false, so a reader can set the error, the reason and its own result
// with one "return fail(...)". The members are references to the caller's variables: that lets the
// const operator store into them, and both variables must outlive the object.
struct Failure {
    ProjectReadError& error;
    QString& why;
    bool operator()(ProjectReadError e, const QString& text) const
    {
        error = e;
        why = text;
        return false;
    }
    bool tokens() const { return (*this)(ProjectReadError::UnexpectedTokens, QStringLiteral("unexpected tokens")); }
    // The keyword is passed with its colon, so a volume count of 0 gives the text "NrOfVolumes:" 0
    // is out of range.
    bool invalid(const char* keyword, long long value) const
    {
        return (*this)(ProjectReadError::InvalidValue,
                       QStringLiteral("\"%1\" %2 is out of range").arg(QLatin1String(keyword)).arg(value));
    }
};

// Both bounds count as inside: for DataStorageFormat 1 and 4 pass, 0 and 5 do not.
bool inRange(long long v, long long lo, long long hi) { return v >= lo && v <= hi; }

// Counts and sizes that later code allocates or indexes by.
bool checkSizes(const ProjectFileRecord& r, const Failure& fail)
{
    // Only the first field out of range is reported. The readers call this after all the fields
    // tested here are set, and before the gradient table is sized by NrOfVolumes.
    if (!inRange(r.NrOfVolumes, 1, kMaxProjectVolumes))
        return fail.invalid("NrOfVolumes:", r.NrOfVolumes);
    if (!inRange(r.NrOfSlices, 1, kMaxProjectSlices))
        return fail.invalid("NrOfSlices:", r.NrOfSlices);
    if (!inRange(r.ResolutionX, 1, kMaxProjectImageSide))
        return fail.invalid("ResolutionX:", r.ResolutionX);
    if (!inRange(r.ResolutionY, 1, kMaxProjectImageSide))
        return fail.invalid("ResolutionY:", r.ResolutionY);
    if (!inRange(r.DataStorageFormat, 1, 4))
        return fail.invalid("DataStorageFormat:", r.DataStorageFormat);
    // Zero is valid here, unlike in the other fields; a version-1 FMR gets 0 from the reader
    // itself.
    if (!inRange(r.NrOfSkippedVolumes, 0, kMaxProjectVolumes))
        return fail.invalid("NrOfSkippedVolumes:", r.NrOfSkippedVolumes);
    return true;
}

bool readPositionBlock(KeywordText& t, PositionBlock& p)
{
    // The chain stops at the first pair that fails and leaves the later fields as they were. Each
    // call is given only its destination, so the place in this sequence decides which field a
    // value lands in. Keep it in step with the order in writeTrailer.
    return t.pair(p.PosInfosVerified) && t.pair(p.CoordinateSystem) && t.pair(p.Slice1CenterX)
           && t.pair(p.Slice1CenterY) && t.pair(p.Slice1CenterZ) && t.pair(p.SliceNCenterX) && t.pair(p.SliceNCenterY)
           && t.pair(p.SliceNCenterZ) && t.pair(p.RowDirX) && t.pair(p.RowDirY) && t.pair(p.RowDirZ)
           && t.pair(p.ColDirX) && t.pair(p.ColDirY) && t.pair(p.ColDirZ) && t.pair(p.NRows) && t.pair(p.NCols)
           && t.pair(p.FoVRows) && t.pair(p.FoVCols) && t.pair(p.SliceThickness) && t.pair(p.GapThickness);
}

// From "PositionInformationFromImageHeaders" through the radiological convention.
bool readPositionAndTransformations(KeywordText& t, ProjectFileRecord& r, const Failure& fail)
{
    // The heading is a single word without a value, so it is compared by name. This catches a
    // reader that lost its place in the lines above before any position value is stored.
    QString w;
    if (!t.word(w) || w != QLatin1String("PositionInformationFromImageHeaders"))
        return fail.tokens();
    if (!readPositionBlock(t, r.position))
        return fail.tokens();
    int n = 0;
    if (!t.pair(n))
        return fail.tokens();
    // Each entry takes at least four lines of text.
    if (n < 0 || qsizetype(n) * 8 > t.remaining())
        return fail.invalid("NrOfPastSpatialTransformations:", n);
    // The count was bounded by the text left, at 8 characters an entry: an n of 100 gets here only
    // with at least 800 remaining. A damaged count therefore ends in an error, not in a very long
    // loop.
    for (int i = 0; i < n; ++i) {
        QString name, applied;
        int type = 0, m = 0;
        if (!t.word() || !t.restOfLine(name) || !t.pair(type) || !t.word() || !t.restOfLine(applied) || !t.pair(m))
            return fail.tokens();
        // A value takes at least one digit and a separator, and the last one may end the text
        // without a separator, hence the + 1. Three values fit in the 5 characters of "1 2 3" (6 >
        // 6 is false) but not in 4 (6 > 5).
        if (m < 0 || qsizetype(m) * 2 > t.remaining() + 1)
            return fail.invalid("NrOfTransformationValues:", m);
        // The lists grow together, one element an entry, while the values of all entries share one
        // flat vector. The stored counts are the only way to find where an entry starts: with
        // counts 12 and 16, the second entry begins at index 12.
        r.transformationNames << name;
        r.transformationTypes.push_back(type);
        r.appliedToFileNames << applied;
        r.transformationValueCounts.push_back(m);
        for (int k = 0; k < m; ++k) {
            float v = 0.0f;
            if (!t.number(v))
                return fail.tokens();
            r.transformationValues.push_back(v);
        }
    }
    QString value;
    if (!t.word() || !t.word(value))
        return fail.tokens();
    // Case does not matter, and a word other than YES reads as false without an error.
    r.RadiologicalConvention = value.toUpper() == QLatin1String("YES");
    return true;
}

// An unquoted name of the older versions. The current versions write names
// in double quotes, so a name holding one could be read here but never read
// back once saved: refused.
bool plainName(KeywordText& t, QString& out)
{
    return t.restOfLine(out) && !out.contains(QLatin1Char('"'));
}

// "LoadAMRFile:" with its value and the "ShowAMRFile:" pair.
bool readAmrLink(KeywordText& t, ProjectFileRecord& r, bool quotedValue)
{
    // Returns plain false and leaves the error to the caller, which reports unexpected tokens. The
    // name is quoted from FMR version 5 on and in a DMR; before that it is the rest of the line.
    QString name;
    if (!t.word() || !(quotedValue ? t.quoted(name) : plainName(t, name)))
        return false;
    int show = 0;
    if (!t.pair(show))
        return false;
    if (name.isEmpty() || name == QLatin1String("<none>")) {
        r.LoadAMRFile.clear();
        r.ShowAMRFile = false;
    } else {
        r.LoadAMRFile = name;
        r.ShowAMRFile = show != 0;
    }
    return true;
}

// An empty string can also come from an empty file, so success is reported through opened. Latin-1
// maps each byte to one character, which keeps the bytes of names intact until LineWriter converts
// them back the same way.
QString textOfFile(const QString& path, bool& opened)
{
    QFile f(path);
    opened = openRegularFile(f, kMaxProjectTextFileSize);
    return opened ? QString::fromLatin1(f.readAll()) : QString();
}

// FMR steps after the version: from "NrOfSlices:" to the end.
bool readFmrBody(KeywordText& t, ProjectFileRecord& r, const Failure& fail)
{
    // The version picks which lines are expected below. Fields whose lines a version lacks mostly
    // keep the defaults of the freshly reset record.
    const int v = r.version;
    QString w;
    if (!t.word(w) || w != QLatin1String("NrOfSlices:") || !t.integer(r.NrOfSlices))
        return fail.tokens();
    if (v >= 2) {
        if (!t.pair(r.NrOfSkippedVolumes))
            return fail.tokens();
    } else {
        // Version 1 has two lines here where later versions have one. Both values are kept in the
        // record under neutral names, and no volumes count as skipped.
        if (!t.pair(r.Version1Value1) || !t.pair(r.Version1Value2))
            return fail.tokens();
        r.NrOfSkippedVolumes = 0;
    }
    QString prefix;
    if (!t.word() || !(v >= 5 ? t.quoted(prefix) : plainName(t, prefix)))
        return fail.tokens();
    r.Prefix = prefix == QLatin1String("<none>") ? QString() : prefix;
    // Files before version 5 have no line for this, so format 1 is set and the range check in
    // checkSizes still has a valid value.
    r.DataStorageFormat = 1;
    if (v >= 5 && !t.pair(r.DataStorageFormat))
        return fail.tokens();

    if (!t.word(w))
        return fail.tokens();
    // Some files have a "FileType:" line in this place. Its value is passed over and TR becomes
    // 3000. Otherwise the word just read is taken as the keyword of TR, whatever its name, and the
    // number after it is stored.
    if (w == QLatin1String("FileType:")) {
        r.TR = 3000.0f;
        if (!t.word())
            return fail.tokens();
    } else if (!t.number(r.TR)) {
        return fail.tokens();
    }
    if (!t.word(w))
        return fail.tokens();
    // The same choice for the next line: "Delimiter:" has its value passed over and gives an
    // InterSliceTime of 100, any other keyword is followed by the number itself.
    if (w == QLatin1String("Delimiter:")) {
        r.InterSliceTime = 100.0f;
        if (!t.word())
            return fail.tokens();
    } else if (!t.number(r.InterSliceTime)) {
        return fail.tokens();
    }
    if (v >= 2 && !t.flagPair(r.TimeResolutionVerified))
        return fail.tokens();
    if (v >= 5 && !t.pair(r.TE))
        return fail.tokens();
    if (v >= 4 && (!t.pair(r.SliceAcquisitionOrder) || !t.flagPair(r.SliceAcquisitionOrderVerified)))
        return fail.tokens();
    // Checking the keyword by name makes this a fixed point after the lines that vary by version.
    // A file with a line too many or too few above fails here instead of storing a wrong
    // resolution.
    if (!t.word(w) || w != QLatin1String("ResolutionX:") || !t.integer(r.ResolutionX))
        return fail.tokens();
    if (!t.word(w) || w != QLatin1String("ResolutionY:") || !t.integer(r.ResolutionY))
        return fail.tokens();
    if (!checkSizes(r, fail))
        return false;
    if (!readAmrLink(t, r, v >= 5))
        return fail.tokens();
    // The last call reads one keyword ahead, because the SegmentOffset line may be missing and
    // only the next word tells.
    if (!t.pair(r.ImageIndex) || !t.pair(r.LayoutNColumns) || !t.pair(r.LayoutNRows) || !t.pair(r.LayoutZoomLevel)
        || !t.pair(r.SegmentSize) || !t.word(w))
        return fail.tokens();
    r.hasSegmentOffset = w == QLatin1String("SegmentOffset:");
    // When the offset line is there, its number and one more word are consumed. On both paths w
    // then holds the word that follows the segment lines, which the protocol branches below depend
    // on.
    if (r.hasSegmentOffset && (!t.integer(r.SegmentOffset) || !t.word(w)))
        return fail.tokens();

    // The word in hand is the keyword of the protocol lines.
    r.ProtocolFiles.clear();
    if (v >= 5) {
        if (!t.integer(r.NrOfLinkedProtocols))
            return fail.tokens();
        // A link needs at least a keyword and a pair of quotes, counted here as 4 characters: 10
        // links are refused when fewer than 40 characters remain.
        if (r.NrOfLinkedProtocols < 0 || qsizetype(r.NrOfLinkedProtocols) * 4 > t.remaining())
            return fail.invalid("NrOfLinkedProtocols:", r.NrOfLinkedProtocols);
        for (int i = 0; i < r.NrOfLinkedProtocols; ++i) {
            QString name;
            if (!t.word() || !t.quoted(name))
                return fail.tokens();
            r.ProtocolFiles << name;
        }
    } else if (w == QLatin1String("ProtocolVersion:")) {
        // The value decides what follows: 1 has one more word to pass over and names no file, 2
        // has a keyword and an unquoted file name. For other values nothing more is consumed.
        // NrOfLinkedProtocols keeps its default of 1 in the versions before 5.
        int p = 0;
        if (!t.integer(p))
            return fail.tokens();
        if (p == 1) {
            if (!t.word())
                return fail.tokens();
        } else if (p == 2) {
            QString name;
            if (!t.word() || !plainName(t, name))
                return fail.tokens();
            r.ProtocolFiles << name;
        }
    } else if (w == QLatin1String("NrOfConditions:")) {
        r.embeddedProtocolKeyword = true;   // only the keyword is used; its count is passed over
        if (!t.word())
            return fail.tokens();
    }

    // The has flags record what the file contained. When a block is absent its fields stay at the
    // record's defaults, for example 3 for InplaneResolutionX, so they can be used without testing
    // the flag.
    r.hasVoxelBlock = v >= 2;
    if (v >= 2
        && (!t.pair(r.InplaneResolutionX) || !t.pair(r.InplaneResolutionY) || !t.pair(r.SliceThickness)
            || !t.pair(r.SliceGap) || !t.flagPair(r.VoxelResolutionVerified)))
        return fail.tokens();
    r.hasPositionBlock = v >= 3;
    // A plain false is returned because the callee has already filled in the error; fail.tokens()
    // here would replace an InvalidValue with UnexpectedTokens.
    if (v >= 3 && !readPositionAndTransformations(t, r, fail))
        return false;
    r.hasFirstDataSource = v >= 4;
    if (v >= 4 && (!t.word() || !t.quoted(r.FirstDataSourceFile)))
        return fail.tokens();
    return true;
}

// The DMR layout has few variants: names are quoted in both versions, and only DisplayVolume
// depends on the version. Most lines are taken by position; "NrOfSlices:" and the two resolution
// keywords are compared by name and show when the reader is out of step.
bool readDmrBody(KeywordText& t, ProjectFileRecord& r, const Failure& fail)
{
    QString w;
    if (!t.pair(r.NrOfVolumes) || !t.word(w) || w != QLatin1String("NrOfSlices:") || !t.integer(r.NrOfSlices))
        return fail.tokens();
    QString prefix;
    if (!t.pair(r.NrOfSkippedVolumes) || !t.word() || !t.quoted(prefix))
        return fail.tokens();
    r.Prefix = prefix == QLatin1String("<none>") ? QString() : prefix;
    if (!t.pair(r.DataStorageFormat) || !t.pair(r.TR) || !t.pair(r.InterSliceTime)
        || !t.flagPair(r.TimeResolutionVerified) || !t.pair(r.TE) || !t.pair(r.SliceAcquisitionOrder)
        || !t.flagPair(r.SliceAcquisitionOrderVerified))
        return fail.tokens();
    if (!t.word(w) || w != QLatin1String("ResolutionX:") || !t.integer(r.ResolutionX))
        return fail.tokens();
    if (!t.word(w) || w != QLatin1String("ResolutionY:") || !t.integer(r.ResolutionY))
        return fail.tokens();
    if (!checkSizes(r, fail))
        return false;
    if (!readAmrLink(t, r, true))
        return fail.tokens();
    if (!t.pair(r.ImageIndex) || !t.pair(r.LayoutNColumns) || !t.pair(r.LayoutNRows) || !t.pair(r.LayoutZoomLevel)
        || !t.pair(r.SegmentSize) || !t.pair(r.SegmentOffset))
        return fail.tokens();
    // Version 1 has no such line, so the first volume stands in for it.
    r.DisplayVolume = 0;
    if (r.version >= 2 && !t.pair(r.DisplayVolume))
        return fail.tokens();
    QString protocol;
    if (!t.word() || !t.quoted(protocol))
        return fail.tokens();
    r.NrOfLinkedProtocols = 1;
    r.ProtocolFiles = QStringList{protocol};
    if (!t.pair(r.InplaneResolutionX) || !t.pair(r.InplaneResolutionY) || !t.pair(r.SliceThickness)
        || !t.pair(r.SliceGap) || !t.flagPair(r.VoxelResolutionVerified))
        return fail.tokens();
    if (!readPositionAndTransformations(t, r, fail))
        return false;
    if (!t.word() || !t.quoted(r.FirstDataSourceFile))
        return fail.tokens();

    QString value;
    if (!t.word() || !t.word(value))
        return fail.tokens();
    // Only YES, in any case, sets the flag. The variable is reused for the availability word
    // further down, so it must be evaluated before that read.
    r.GradientDirectionsVerified = value.toUpper() == QLatin1String("YES");
    if (!t.pair(r.GradientXDirInterpretation) || !t.pair(r.GradientYDirInterpretation)
        || !t.pair(r.GradientZDirInterpretation) || !t.word() || !t.word(value))
        return fail.tokens();
    r.hasGradientTable = value.toUpper() == QLatin1String("YES");
    r.gradientDirections.clear();
    r.bValues.clear();
    if (r.hasGradientTable) {
        // Four numbers a volume, each at least two characters with its separator.
        if (qsizetype(r.NrOfVolumes) * 8 > t.remaining() + 1)
            return fail(ProjectReadError::UnexpectedTokens, QStringLiteral("gradient table is shorter than NrOfVolumes"));
        // NrOfVolumes has passed checkSizes, so it is at least 1, and the text left was found long
        // enough for the table. At 8 characters a volume less the last separator, 2 volumes need
        // 15 characters: 16 > 15 + 1 is false.
        r.gradientDirections.resize(size_t(r.NrOfVolumes));
        r.bValues.resize(size_t(r.NrOfVolumes));
        // Every value must be a finite number, as in a GRB file: a word read as 0
        // would turn every tensor.
        for (int i = 0; i < r.NrOfVolumes; ++i) {
            GradientDirection& d = r.gradientDirections[size_t(i)];
            // The pointer list fixes the order within a row: three direction components, then the
            // b value of the same volume.
            for (float* value : {&d.x, &d.y, &d.z, &r.bValues[size_t(i)]}) {
                // The word is read as text, not with t.number(), so that the message can quote it.
                QString word;
                if (!t.word(word))
                    return fail(ProjectReadError::UnexpectedTokens,
                                QStringLiteral("gradient table is shorter than NrOfVolumes"));
                bool ok = false;
                *value = word.toFloat(&ok);
                // The second test is needed because toFloat accepts words such as "nan" and "inf"
                // as valid. The message counts volumes from 1 and cuts a long word to 40
                // characters.
                if (!ok || !std::isfinite(*value))
                    return fail(ProjectReadError::InvalidValue,
                                QStringLiteral("line %1 (gradient table, volume %2) holds \"%3\", which is no number")
                                    .arg(t.lineOfLastWord())
                                    .arg(i + 1)
                                    .arg(word.left(40)));
            }
        }
    }
    return true;
}

// ---- writing ----

QString num(int v) { return QString::number(v); }
// The stream's default notation: six significant digits, the shorter of fixed and scientific.
QString num(float v) { return QString::number(double(v), 'g', 6); }
// Flags are written as digits here, whereas a few DMR and trailer lines use YES and NO.
QString flag(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
// Nothing is escaped, so the text must not hold a double quote itself.
QString quote(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }
QString noneIfEmpty(const QString& s) { return s.isEmpty() || s == QLatin1String("<none>") ? QStringLiteral("<none>") : s; }

class LineWriter {
public:
    void line(const char* keyword, int width, const QString& value)
    {
        // Padding does not cut a longer keyword, so the width must exceed the longest one or the
        // value would touch it. "SliceAcquisitionOrderVerified:" has 30 characters and just gets
        // its blank from the width of 31 in main().
        m_text += QString::fromLatin1(keyword).leftJustified(width) + value + QLatin1Char('\n');
    }
    void main(const char* keyword, const QString& value) { line(keyword, 31, value); }
    void raw(const QString& text) { m_text += text; }
    QByteArray bytes() const { return m_text.toLatin1(); }

private:
    QString m_text;
};

// From "NrOfVolumes:" to "SegmentOffset:".
void writeMainBlock(LineWriter& w, const ProjectFileRecord& r)
{
    // Shared by both formats. The readers take most of these lines by position, so a line added,
    // dropped or moved here needs the same change in readFmrBody and readDmrBody.
    w.main("NrOfVolumes:", num(r.NrOfVolumes));
    w.main("NrOfSlices:", num(r.NrOfSlices));
    w.main("NrOfSkippedVolumes:", num(r.NrOfSkippedVolumes));
    w.main("Prefix:", quote(noneIfEmpty(r.Prefix)));
    w.main("DataStorageFormat:", num(r.DataStorageFormat));
    // Times use projectTimeText because num() keeps six digits only: 1234567 would come out as
    // 1.23457e+06.
    w.main("TR:", projectTimeText(r.TR));
    w.main("InterSliceTime:", projectTimeText(r.InterSliceTime));
    w.main("TimeResolutionVerified:", flag(r.TimeResolutionVerified));
    w.main("TE:", projectTimeText(r.TE));
    w.main("SliceAcquisitionOrder:", num(r.SliceAcquisitionOrder));
    w.main("SliceAcquisitionOrderVerified:", flag(r.SliceAcquisitionOrderVerified));
    w.main("ResolutionX:", num(r.ResolutionX));
    w.main("ResolutionY:", num(r.ResolutionY));
    w.main("LoadAMRFile:", quote(noneIfEmpty(r.LoadAMRFile)));
    w.main("ShowAMRFile:", flag(r.ShowAMRFile));
    // The stored ImageIndex is not written; a saved project starts at image 0.
    w.main("ImageIndex:", num(0));
    w.main("LayoutNColumns:", num(r.LayoutNColumns));
    w.main("LayoutNRows:", num(r.LayoutNRows));
    w.main("LayoutZoomLevel:", num(r.LayoutZoomLevel));
    w.main("SegmentSize:", num(r.SegmentSize));
    // Written whatever hasSegmentOffset says, so a project read without the line gains it on
    // saving.
    w.main("SegmentOffset:", num(r.SegmentOffset));
}

void writeVoxelBlock(LineWriter& w, const ProjectFileRecord& r)
{
    // Whole values lose their decimals, so 3.0 is written as 3.
    w.main("InplaneResolutionX:", num(r.InplaneResolutionX));
    w.main("InplaneResolutionY:", num(r.InplaneResolutionY));
    w.main("SliceThickness:", num(r.SliceThickness));
    w.main("SliceGap:", num(r.SliceGap));
    w.main("VoxelResolutionVerified:", flag(r.VoxelResolutionVerified));
}

// Position block, past transformations, radiological convention and first data source.
void writeTrailer(LineWriter& w, const ProjectFileRecord& r)
{
    const PositionBlock& p = r.position;
    // readPositionAndTransformations compares this heading by name, so the spelling must stay the
    // same in both places.
    w.raw(QStringLiteral("\n\nPositionInformationFromImageHeaders\n\n"));
    // Width 18 leaves one blank after the longest keywords, such as "PosInfosVerified:" with 17
    // characters.
    const auto pos = [&w](const char* k, const QString& v) { w.line(k, 18, v); };
    pos("PosInfosVerified:", num(p.PosInfosVerified));
    pos("CoordinateSystem:", num(p.CoordinateSystem));
    pos("Slice1CenterX:", num(p.Slice1CenterX));
    pos("Slice1CenterY:", num(p.Slice1CenterY));
    pos("Slice1CenterZ:", num(p.Slice1CenterZ));
    pos("SliceNCenterX:", num(p.SliceNCenterX));
    pos("SliceNCenterY:", num(p.SliceNCenterY));
    pos("SliceNCenterZ:", num(p.SliceNCenterZ));
    pos("RowDirX:", num(p.RowDirX));
    pos("RowDirY:", num(p.RowDirY));
    pos("RowDirZ:", num(p.RowDirZ));
    pos("ColDirX:", num(p.ColDirX));
    pos("ColDirY:", num(p.ColDirY));
    pos("ColDirZ:", num(p.ColDirZ));
    pos("NRows:", num(p.NRows));
    pos("NCols:", num(p.NCols));
    pos("FoVRows:", num(p.FoVRows));
    pos("FoVCols:", num(p.FoVCols));
    pos("SliceThickness:", num(p.SliceThickness));
    pos("GapThickness:", num(p.GapThickness));

    // The names decide how many entries are written; the parallel lists may be shorter and are
    // filled up below.
    const qsizetype n = r.transformationNames.size();
    w.raw(QStringLiteral("\n\nNrOfPastSpatialTransformations: %1\n").arg(n));
    // Index into the flat value vector. It is not reset between entries, so each entry continues
    // where the one before ended.
    size_t start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // Gives a fallback past the end of a list, so an entry with a name but no type, count or
        // file still yields a complete block: type 0, no values and an empty file name.
        const auto at = [](const auto& list, qsizetype k, auto fallback) {
            return k < qsizetype(list.size()) ? list[k] : fallback;
        };
        const int m = at(r.transformationValueCounts, i, 0);
        w.raw(QStringLiteral("\n"));
        w.line("NameOfSpatialTransformation:", 29, r.transformationNames[i]);
        w.line("TypeOfSpatialTransformation:", 29, num(at(r.transformationTypes, i, 0)));
        w.line("AppliedToFileName:", 29, at(r.appliedToFileNames, i, QString()));
        w.line("NrOfTransformationValues:", 29, num(m));
        QStringList values;
        // Exactly m numbers must follow the count, or the reader would lose its place. With counts
        // 2 and 3 but only 4 stored values, the second entry gets values 2 and 3 and a zero.
        for (int k = 0; k < m; ++k, ++start)
            values << num(start < r.transformationValues.size() ? r.transformationValues[start] : 0.0f);
        w.raw(values.join(QStringLiteral("  ")) + QLatin1Char('\n'));
    }
    w.raw(QStringLiteral("\n\nRadiologicalConvention: %1\n").arg(r.RadiologicalConvention ? "YES" : "NO"));
    // The folder is dropped here, so a record read back holds the bare file name.
    w.raw(QStringLiteral("\n\nFirstDataSourceFile: ") + quote(getFileNameFromFullFileName(r.FirstDataSourceFile))
          + QLatin1Char('\n'));
}

}   // namespace

QString projectTimeText(float ms)
{
    // 2000.0 gives "2000", while 66.5 goes on to the decimal form. The bound keeps the cast within
    // the range of long long.
    if (std::isfinite(ms) && ms == std::trunc(ms) && std::fabs(ms) < 1e15f)
        return QString::number(static_cast<long long>(ms));
    char buffer[64];
    // Without a format argument to_chars gives the shortest text that reads back as the same
    // float. It writes no terminating zero, so the length is taken from result.ptr. A float in
    // this form is far shorter than the buffer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, ms);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

bool readFmrFile(const QString& path, ProjectFileRecord& out, ProjectReadError& error, QString& why)
{
    const Failure fail{error, why};
    error = ProjectReadError::None;
    // Resetting the record first means that nothing of an earlier project survives, and that lines
    // missing from older versions leave defined defaults.
    out = ProjectFileRecord{};
    bool opened = false;
    KeywordText t(textOfFile(path, opened));
    if (!opened)
        return fail(ProjectReadError::CannotOpen, QStringLiteral("can not open \"%1\"").arg(path));
    QString w;
    int n = 0;
    if (!t.word(w) || !t.integer(n))
        return fail.tokens();
    // Only the first letter of the first keyword is looked at. F means a version line followed by
    // the volume count. N means a file without a version line that opens with the volume count:
    // "NrOfVolumes: 120" gives version 1 and 120 volumes.
    if (w.startsWith(QLatin1Char('F'), Qt::CaseInsensitive)) {
        if (n > 5)
            return fail(ProjectReadError::UnsupportedVersion, QStringLiteral("version %1").arg(n));
        // A version of 0 or below is read as 1.
        out.version = std::max(n, 1);
        if (!t.pair(out.NrOfVolumes))
            return fail.tokens();
    } else if (w.startsWith(QLatin1Char('N'), Qt::CaseInsensitive)) {
        out.version = 1;
        out.NrOfVolumes = n;
    } else {
        return fail.tokens();
    }
    return readFmrBody(t, out, fail);
}

bool readDmrFile(const QString& path, ProjectFileRecord& out, ProjectReadError& error, QString& why)
{
    const Failure fail{error, why};
    error = ProjectReadError::None;
    out = ProjectFileRecord{};
    // Must come after the reset, which sets the flag to false.
    out.diffusion = true;
    bool opened = false;
    KeywordText t(textOfFile(path, opened));
    if (!opened)
        return fail(ProjectReadError::CannotOpen, QStringLiteral("can not open \"%1\"").arg(path));
    if (!t.pair(out.version))
        return fail.tokens();
    // Only versions above 2 are refused; a number below 2 is read without the DisplayVolume line.
    if (out.version > 2)
        return fail(ProjectReadError::UnsupportedVersion, QStringLiteral("version %1").arg(out.version));
    return readDmrBody(t, out, fail);
}

QByteArray fmrFileText(const ProjectFileRecord& r)
{
    LineWriter w;
    w.raw(QStringLiteral("\n"));
    // The version is fixed, whatever version the record was read from, and the lines that follow
    // are those readFmrBody expects for 5.
    w.main("FileVersion:", num(5));
    writeMainBlock(w, r);
    w.main("NrOfLinkedProtocols:", num(r.NrOfLinkedProtocols));
    // Every line names the document's one protocol.
    const QString protocol = r.ProtocolFiles.isEmpty() ? QStringLiteral("<none>") : r.ProtocolFiles.last();
    for (int i = 0; i < r.NrOfLinkedProtocols; ++i)
        w.main("ProtocolFile:", quote(protocol));
    // The has flags for the voxel and position blocks are not consulted, since version 5 requires
    // both. A version-1 project is thus saved with the record's defaults in them.
    writeVoxelBlock(w, r);
    writeTrailer(w, r);
    return w.bytes();
}

QByteArray dmrFileText(const ProjectFileRecord& r)
{
    LineWriter w;
    w.raw(QStringLiteral("\n"));
    w.main("FileVersion:", num(2));
    writeMainBlock(w, r);
    w.main("DisplayVolume:", num(r.DisplayVolume));
    w.main("ProtocolFile:", quote(r.ProtocolFiles.isEmpty() ? QStringLiteral("<none>") : r.ProtocolFiles.last()));
    writeVoxelBlock(w, r);
    writeTrailer(w, r);
    w.raw(QStringLiteral("\n"));
    // The answer YES obliges the reader to find a full table, so a record with the flag set but an
    // empty list is written as NO.
    const bool table = r.hasGradientTable && !r.gradientDirections.empty();
    w.line("GradientDirectionsVerified:", 30, r.GradientDirectionsVerified ? QStringLiteral("YES") : QStringLiteral("NO"));
    w.line("GradientXDirInterpretation:", 30, num(r.GradientXDirInterpretation));
    w.line("GradientYDirInterpretation:", 30, num(r.GradientYDirInterpretation));
    w.line("GradientZDirInterpretation:", 30, num(r.GradientZDirInterpretation));
    w.line("GradientInformationAvailable:", 30, table ? QStringLiteral("YES") : QStringLiteral("NO"));
    if (table) {
        // One line a volume, as the reader expects; a shorter table is padded with zeros.
        for (size_t i = 0; i < size_t(std::max(r.NrOfVolumes, 0)); ++i) {
            // With 32 volumes and 30 directions the last two rows are zeros; with 40 directions
            // the last 8 are left out.
            const GradientDirection d = i < r.gradientDirections.size() ? r.gradientDirections[i] : GradientDirection{};
            const float b = i < r.bValues.size() ? r.bValues[i] : 0.0f;
            w.raw(num(d.x) + '\t' + num(d.y) + '\t' + num(d.z) + '\t' + num(b) + "\t\n");
        }
    }
    return w.bytes();
}

bool writeFmrFile(const QString& path, const ProjectFileRecord& record, QString& why)
{
    // The text is complete before the save begins, so building it does not touch the old file.
    return saveBytesSafely(path, fmrFileText(record), why);
}

bool writeDmrFile(const QString& path, const ProjectFileRecord& record, QString& why)
{
    return saveBytesSafely(path, dmrFileText(record), why);
}
