/*
 * Reads and writes VOI definitions as text and guards a modified list against being replaced
 * unasked. Loading reads the whole file, walks it with VoiCursor and builds the new list aside, so
 * a refused file leaves the VOIs as they were. The parser steps over keywords without comparing
 * them, so the order of entries written by voiFileText has to match the order parseVoiText reads.
 * A successful save clears voiModified, the mark that mayReplaceVOIs looks at before it lets a
 * list go.
 */
#include "roi/voi_file.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <climits>
#include <utility>
#include <vector>

namespace {

const char* const kCannotOpen = "WARNING: Can not open Volume-Of-Interest (.VOI) file: %1";

// Whitespace tokens and line rests of the file text; a word that is no
// number reads as 0, running past the end is reported.
class VoiCursor
{
public:
    // Keeps bare pointers into the text, so the byte array has to outlive the cursor and stay
    // unchanged.
    explicit VoiCursor(const QByteArray& text) : m_p(text.constData()), m_end(text.constData() + text.size()) {}

    // The parser holds announced counts against this before it takes memory for them.
    qint64 left() const { return m_end - m_p; }

    bool word(QByteArray* out = nullptr)
    {
        skipSpace();
        if (m_p >= m_end)
            return false;
        const char* s = m_p;
        while (m_p < m_end && !isSpace(*m_p))
            ++m_p;
        if (out)
            *out = QByteArray(s, m_p - s);
        return true;
    }
    bool integer(qint64& v)
    {
        QByteArray w;
        if (!word(&w))
            return false;
        bool ok = false;
        v = w.toLongLong(&ok);
        if (!ok)
            v = 0;
        return true;
    }
    // Fast path for voxel triples: optional sign and digits, else a word.
    bool int32(int& v)
    {
        skipSpace();
        if (m_p >= m_end)
            return false;
        const char* s = m_p;
        bool negative = false;
        if (*m_p == '-' || *m_p == '+')
            negative = *m_p++ == '-';
        qint64 n = 0;
        bool digits = false;
        // The bound is tested before each digit, so n grows to at most 21,474,836,479 and cannot
        // overflow 64 bits.
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9' && n < qint64(INT_MAX) + 1) {
            n = n * 10 + (*m_p++ - '0');
            digits = true;
        }
        // The number has to end at white space or the end of the text. "12.5" fails here and reads
        // as 0 on the slow path, while -2147483648, whose digits exceed INT_MAX, is read correctly
        // there.
        if (digits && (m_p >= m_end || isSpace(*m_p)) && n <= qint64(INT_MAX)) {
            v = negative ? -int(n) : int(n);
            return true;
        }
        // Back to the start of the token, so the slow path sees the whole word with its sign.
        m_p = s;
        qint64 w = 0;
        if (!integer(w))
            return false;
        // A number outside the int range reads as 0, like a word that is no number.
        v = (w >= INT_MIN && w <= INT_MAX) ? int(w) : 0;
        return true;
    }
    // Rest of the current line as it stands (without its line end).
    QByteArray restOfLine()
    {
        // After word() the cursor stands on the blank behind the keyword, so the line starts with
        // white space that callers trim. A '\r' left by Windows line ends is cut.
        const char* s = m_p;
        while (m_p < m_end && *m_p != '\n')
            ++m_p;
        QByteArray line(s, m_p - s);
        if (m_p < m_end)
            ++m_p;
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    }
    // Steps over white space, line ends included.
    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }
    bool atEnd() const { return m_p >= m_end; }

private:
    // isspace is undefined for negative values, which a plain char can hold for bytes above 127.
    static bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
    const char* m_p;
    const char* m_end;
};

VoiLoadResult refused(const QString& text)
{
    return {VoiLoadStatus::Refused, text};
}

QString shortFile()
{
    return QStringLiteral("ERROR: The VOI file ends before the data it announces.");
}

// Keyword, then the first word of the rest of its line (empty when none):
// an empty value stays empty instead of taking the next keyword.
QByteArray lineValue(VoiCursor& c)
{
    c.word();
    // "   TAL  extra" gives "TAL". Since the rest of the line is consumed, the next read starts on
    // a new line.
    return c.restOfLine().simplified().split(' ').value(0);
}

QString resolvedVtcPath(QString path, const QString& folder)
{
    // Slashes are converted first so that the relative test and the join see the final form. A
    // relative path is taken from the VOI file's folder, an absolute one stays.
    convertWinDirSlashes2UnixSlashes(path);
    if (!folder.isEmpty() && QFileInfo(path).isRelative())
        path = QDir(folder).filePath(path);
    return path;
}

}  // namespace

VoiLoadResult parseVoiText(const QByteArray& text, const QString& folder, bool appendRequested, VoiList& list)
{
    // Appending to a list without VOIs is treated as a plain load.
    const bool append = appendRequested && list.nrOfVOIs >= 1;
    VoiCursor c(text);
    qint64 version = 0;
    if (!c.word() || !c.integer(version))
        return refused(shortFile());
    if (version < 0 || version > 3)
        return refused(QStringLiteral("ERROR: Unknown VOI file version."));
    const QByteArray type = lineValue(c).toUpper();
    // Only the first letter counts: "CX" means internal coordinates, and anything else, an empty
    // value included, means Talairach.
    const bool fileTal = !(type.size() > 0 && type.at(0) == 'C');
    if (append && fileTal != list.voiCoordsTAL)
        return refused(QStringLiteral("ERROR - Unable to add VOIs, incompatible coordinate systems."));
    // Files below version 3 have no naming line, so the list's present convention stays.
    bool fileNaming = list.voiNamingVOISubj;
    if (version == 3) {
        fileNaming = lineValue(c) == "<VOI>_<SUBJ>";
        // The conventions have to agree only when createVOIsSubjectsRepresentation returns true
        // for the existing list.
        if (append && createVOIsSubjectsRepresentation(list) && fileNaming != list.voiNamingVOISubj)
            return refused(QStringLiteral(
                "ERROR - Unable to add VOIs, incompatible \"VOI - SUBJ\" naming convention."));
    }
    qint64 n = 0;
    if (!c.word() || !c.integer(n))
        return refused(shortFile());
    if (n == 0)
        return {VoiLoadStatus::Empty, QStringLiteral("INFO - \"Number of VOIs\" value in file equals \"0\" - empty file?")};
    // Each VOI takes at least a name keyword and a voxel count.
    if (n < 0 || n > c.left() / 4)
        return refused(shortFile());
    // New names go to the end, so a name list of another length would pair them with the wrong
    // VOIs.
    if (append && list.voiNames.size() != list.nrOfVOIs)
        return refused(QStringLiteral("INTERNAL ERROR - Number of VOI names does not equal number of existing VOIs."));

    // Build the new list aside; the caller's list changes only on success.
    VoiList out = list;
    // The colour tables are not cleared: files of version 0 and 1 have no colour lines and keep
    // the present colours.
    if (!append) {
        out.voiNames.clear();
        out.voiVTCFiles.clear();
        out.voiNrOfVoxels.clear();
        out.voiFirstVoxel.clear();
        out.voiVoxels.clear();
        out.nrOfVOIs = 0;
    }
    const int k = out.nrOfVOIs;
    // The first free voxel position, kept in 64 bits so that the limit test on next + m below
    // cannot overflow.
    qint64 next = k > 0 ? qint64(out.voiFirstVoxel[size_t(k - 1)]) + out.voiNrOfVoxels[size_t(k - 1)] : 0;
    for (qint64 i = k; i < k + n; ++i) {
        if (!c.word())
            return refused(shortFile());
        // The name is the whole rest of the line, so it may contain blanks.
        out.voiNames.append(QString::fromLocal8Bit(c.restOfLine().trimmed()));
        if (version >= 2) {
            qint64 rgb[3];
            if (!c.word() || !c.integer(rgb[0]) || !c.integer(rgb[1]) || !c.integer(rgb[2]))
                return refused(shortFile());
            // Colours of VOIs from index 256 on are read to keep the cursor in step, then dropped.
            // Values are cut to their low byte, so 300 becomes 44.
            if (i < 256) {
                out.overlayColorsR[size_t(i)] = std::uint8_t(rgb[0] & 0xff);
                out.overlayColorsG[size_t(i)] = std::uint8_t(rgb[1] & 0xff);
                out.overlayColorsB[size_t(i)] = std::uint8_t(rgb[2] & 0xff);
            }
        }
        // Read in 64 bits and bounded before the array grows, so a wrong count cannot ask for huge
        // memory. The last number needs no separator: the 11 bytes of "1 2 3 4 5 6" allow (11 + 1)
        // / 6 = 2 voxels.
        qint64 m = 0;
        if (!c.word() || !c.integer(m))
            return refused(shortFile());
        // Three numbers per voxel, each at least one digit and a separator.
        if (m < 0 || m > (c.left() + 1) / 6 || next + m > INT_MAX / 3)
            return refused(shortFile());
        out.voiNrOfVoxels.push_back(std::int32_t(m));
        out.voiFirstVoxel.push_back(std::int32_t(next));
        const size_t at = out.voiVoxels.size();
        out.voiVoxels.resize(at + size_t(m) * 3);
        for (size_t v = 0; v < size_t(m) * 3; ++v)
            if (!c.int32(out.voiVoxels[at + v]))
                return refused(shortFile());
        next += m;
    }
    out.nrOfVOIs = int(k + n);
    out.voiCoordsTAL = fileTal;
    out.voiNamingVOISubj = fileNaming;
    // An appended file's VTC entries are not read; the list keeps its own. The list counts as
    // modified because it now differs from its file.
    if (append) {
        out.voiModified = true;
    } else {
        // The VTC part is optional: a text that ends here still loads.
        qint64 vtcs = 0;
        if (c.word() && c.integer(vtcs)) {
            c.skipSpace();
            for (qint64 v = 0; v < vtcs && !c.atEnd(); ++v) {
                const QByteArray line = c.restOfLine();
                if (line.isEmpty())
                    continue;
                const QString path = resolvedVtcPath(QString::fromLocal8Bit(line), folder);
                // Paths that fail tryOpen are left out without a message, so nrOfVOIVTCs can be
                // lower than the number in the file.
                if (tryOpen(path))
                    out.voiVTCFiles.append(path);
            }
        }
        out.nrOfVOIVTCs = int(out.voiVTCFiles.size());
        out.voiModified = false;
    }
    list = std::move(out);
    return {VoiLoadStatus::Loaded, QString()};
}

bool loadVOIFile(VoiList& list, const QString& fileName, bool append)
{
    // Far above the voxels of many whole-brain regions.
    constexpr qint64 kMaxVoiFileSize = qint64(1) << 30;
    // The same rule as in parseVoiText. If the two differed, a modified list could be replaced
    // without the question.
    const bool replacing = !(append && list.nrOfVOIs >= 1);
    // Asked before the file is read; a list that is being added to loses nothing and needs no
    // question.
    if (replacing && !mayReplaceVOIs(list))
        return false;   // the user kept the list
    QByteArray text;
    QString reason;
    if (fileName.isEmpty() || !readRegularFile(fileName, text, reason, kMaxVoiFileSize)) {
        showWarningMessageBox(withOpenReason(QString::fromLatin1(kCannotOpen).arg(fileName), fileName, reason));
        return false;
    }
    const QString folder = selectPath(fileName);
    // Done before parsing, so the current directory changes even when the content is refused.
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    const VoiLoadResult r = parseVoiText(text, folder, append, list);
    switch (r.status) {
    case VoiLoadStatus::Loaded:
        // After an append the list keeps its own file name.
        if (replacing)
            list.voiFileName = fileName;
        return true;
    // A file with zero VOIs counts as handled: the user is informed and the list stays as it was.
    case VoiLoadStatus::Empty:
        showInfoMessageBox(r.message);
        return true;
    case VoiLoadStatus::Refused:
        break;
    }
    showWarningMessageBox(r.message);
    return false;
}

QByteArray voiFileText(const VoiList& list)
{
    // The longest key has 27 characters, so a width of 28 still leaves the blank that the parser
    // needs between key and value.
    auto padded = [](const char* key, int width) { return QByteArray(key).leftJustified(width, ' '); };
    QByteArray t;
    t.reserve(256 + list.voiVoxels.size() * 5);
    t += "\n";
    // Version 3 commits the text to both the naming line and the colour lines below, because the
    // parser expects them at fixed places.
    t += padded("FileVersion:", 28) + "3\n\n";
    t += padded("CoordsType:", 28) + (list.voiCoordsTAL ? "TAL" : "CX") + "\n\n";
    t += padded("SubjectVOINamingConvention:", 28) + (list.voiNamingVOISubj ? "<VOI>_<SUBJ>" : "<SUBJ>_<VOI>") +
         "\n\n\n";
    t += padded("NrOfVOIs:", 28) + QByteArray::number(list.nrOfVOIs) + "\n\n";
    for (int i = 0; i < list.nrOfVOIs; ++i) {
        const size_t e = size_t(VoiList::colourEntry(i));
        t += "NameOfVOI:  " + list.voiNames.value(i).toLocal8Bit() + "\n";
        t += "ColorOfVOI: " + QByteArray::number(list.overlayColorsR[e]) + ' ' +
             QByteArray::number(list.overlayColorsG[e]) + ' ' + QByteArray::number(list.overlayColorsB[e]) + "\n\n";
        // A VOI that fails validVoi is still written, with 0 voxels, so the number of entries
        // matches NrOfVOIs.
        const bool valid = list.validVoi(i);
        const int m = valid ? list.voiNrOfVoxels[size_t(i)] : 0;
        t += "NrOfVoxels: " + QByteArray::number(m) + "\n";
        const int* v = valid ? list.voiVoxels.data() + size_t(list.voiFirstVoxel[size_t(i)]) * 3 : nullptr;
        for (int k = 0; k < m; ++k, v += 3)
            t += QByteArray::number(v[0]) + ' ' + QByteArray::number(v[1]) + ' ' + QByteArray::number(v[2]) + '\n';
        t += "\n";
    }
    // Counted from the paths themselves, so the number agrees with the lines that follow.
    t += "\nNrOfVOIVTCs: " + QByteArray::number(list.voiVTCFiles.size()) + "\n";
    for (const QString& path : list.voiVTCFiles)
        t += path.toLocal8Bit() + "\n";
    return t;
}

bool saveVOIFileAs(VoiList& list)
{
    QString name = chooseSaveFileName(nullptr, QStringLiteral("Save VOI File"), list.voiFileName,
                                      QStringLiteral("VOI definition files (*.voi)"));
    if (name.isEmpty())
        return false;
    if (getExtension(name) != QLatin1String("voi"))
        name += QStringLiteral(".voi");
    // The mark goes only with a file written whole (the writer says why not).
    return saveVOIFile(list, name);
}

ModifiedItem unsavedVoisItem(const QString& ending, std::function<bool()> save)
{
    ModifiedItem item;
    item.name = QStringLiteral("VOI definitions");
    item.what = QStringLiteral("the VOI definitions");
    // The ending completes the sentence: "replacing them" gives "save them before replacing
    // them?".
    item.question =
        QStringLiteral("The VOI definitions have been modified.\nDo you want to save them before %1?").arg(ending);
    item.save = std::move(save);
    return item;
}

void VoisReplace::clearVois() const
{
    if (m_list)
        m_list->clearVois();
}

VoisReplace mayReplaceVOIs(VoiList& list)
{
    // No question is needed for an unmodified list or while a VoisReplaceGranted holds it.
    if (!list.voiModified || VoisReplaceGranted::holds(&list))
        return VoisReplace(list);
    VoiList* kept = &list;
    // Saving goes through the file dialog, and cancelling that returns false, the same as a failed
    // write. The lambda keeps a pointer, so the list has to outlive the question.
    const ModifiedItem item = unsavedVoisItem(QStringLiteral("replacing them"), [kept] { return saveVOIFileAs(*kept); });
    if (!askToSaveModifiedItems({item}, QStringLiteral(" Saving \"%1\" failed - nothing was replaced.")))
        return {};
    return VoisReplace(list);
}

bool saveVOIFile(VoiList& list, const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    QString why;
    if (!saveBytesSafely(fileName, voiFileText(list), why)) {
        showWarningMessageBox(withOpenReason(QString::fromLatin1(kCannotOpen).arg(fileName), fileName, why));
        return false;
    }
    // Name and mark change only after the write succeeded. After a failure the list still counts
    // as modified, and the question comes up again at the next replacement.
    list.voiFileName = fileName;
    list.voiModified = false;
    return true;
}
