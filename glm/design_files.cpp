/*
 * Parses and formats three kinds of text design files: SDM, RTC and CTR. Each reader loads the
 * file's bytes, walks them token by token through a GlmTextReader, checks the header counts
 * against the file size before it allocates by them, and fills a local record. That record is
 * moved to the caller's only at the end, so a failed read leaves the caller's record as it was and
 * puts a reason in `why`. The text functions lay the fields out in the order in which the readers
 * expect them; for SDM, writeSdmFile checks the record before it stores that text.
 */
#include "glm/design_files.h"
#include "foundation/regular_file.h"

#include "foundation/safe_write.h"
#include "glm/glm_text.h"

namespace {

// A count read from a file of `size` bytes: each entry takes at least two bytes.
bool plausibleCount(long long count, qsizetype size)
{
    // The + 1 covers a last entry without a separator: the 5 bytes "1 2 3" allow 5 / 2 + 1 = 3
    // entries. This is a coarse upper bound that keeps a wrong count from driving a huge
    // allocation; a file that is slightly too short shows up only when its values are read.
    return count >= 0 && count <= (long long)size / 2 + 1;
}

QString sdmDamaged(const QString& path)
{
    return QStringLiteral("ERROR: The design matrix file \"%1\" ends early or holds an unreadable value.").arg(path);
}

}  // namespace

bool readSdmFile(const QString& path, SdmRecord& out, QString& why, bool headerOnly)
{
    QByteArray bytes;
    QString reason;
    if (!readGlmTextFile(path, bytes, reason)) {
        why = withOpenReason(QStringLiteral("WARNING: Can not open single-run design matrix (.SDM) file: %1").arg(path),
                             path, reason);
        return false;
    }
    // Taken before the move below gives the buffer away; the count checks still need it.
    const qsizetype size = bytes.size();
    GlmTextReader in(std::move(bytes));
    SdmRecord r;
    int flag = 0;
    // The pairs are read by position, so this order must match the header that sdmText writes. The
    // chain stops at the first pair that fails.
    if (!in.pair(r.version) || !in.pair(r.nrOfPredictors) || !in.pair(r.nrOfDataPoints) || !in.pair(flag) ||
        !in.pair(r.firstConfoundPredictor)) {
        why = sdmDamaged(path);
        return false;
    }
    r.includesConstant = flag > 0;
    // Without predictors the file holds no values, only the time points' empty
    // lines: then the count of time points is not one of entries in the file.
    const long long P = r.nrOfPredictors, T = r.nrOfDataPoints;
    // The writer puts a line end for each time point: so many at least.
    if (!plausibleCount(P, size) || T < 0 || T > size || (P > 0 && !plausibleCount(T, size)) ||
        !plausibleCount(P * T, size)) {
        why = sdmDamaged(path);
        return false;
    }
    // 1-based; one past the last predictor: the design has no confounds.
    if (r.firstConfoundPredictor < 1 || r.firstConfoundPredictor > P + 1) {
        why = QStringLiteral("ERROR: The design matrix file \"%1\" gives %2 as its first confound predictor; it "
                             "must lie in 1 .. %3 (the predictor count + 1).")
                  .arg(path)
                  .arg(r.firstConfoundPredictor)
                  .arg(P + 1);
        return false;
    }
    // A header-only read has passed the same count and confound checks, but leaves colors, names
    // and values empty.
    if (!headerOnly) {
        r.colors.resize(size_t(P));
        for (auto& c : r.colors)
            if (!in.integer(c[0]) || !in.integer(c[1]) || !in.integer(c[2])) {
                why = sdmDamaged(path);
                return false;
            }
        for (long long p = 0; p < P; ++p) {
            QString name;
            if (!in.quoted(name)) {
                why = sdmDamaged(path);
                return false;
            }
            r.names.append(name);
        }
        // P and T are long long, so their product does not overflow int, and the check above has
        // bounded it by the file size.
        r.values.assign(size_t(P * T), 0.0f);
        // The file holds one row per time point, the record one run per predictor. With P = 2 and
        // T = 3 the fourth number read is t = 1, p = 1 and goes to index 1 * 3 + 1 = 4.
        for (long long t = 0; t < T; ++t)
            for (long long p = 0; p < P; ++p)
                if (!in.number(r.values[size_t(p * T + t)])) {
                    why = sdmDamaged(path);
                    return false;
                }
    }
    out = std::move(r);
    return true;
}

// values must hold nrOfPredictors x nrOfDataPoints entries, as they are indexed without a
// fallback; colors and names may be shorter. The version line is fixed and does not follow
// sdm.version.
QByteArray sdmText(const SdmRecord& sdm)
{
    const int P = sdm.nrOfPredictors, T = sdm.nrOfDataPoints;
    QByteArray text;
    // Only an estimate to save reallocations: 11 bytes per entry, with two extra rows for the
    // colours and names. The array still grows if the text is longer.
    text.reserve(200 + qsizetype(P) * (T + 2) * 11);
    text += "FileVersion:            1\n\n";
    text += "NrOfPredictors:         " + intText(P) + "\n";
    text += "NrOfDataPoints:         " + intText(T) + "\n";
    text += sdm.includesConstant ? "IncludesConstant:       1\n" : "IncludesConstant:       0\n";
    text += "FirstConfoundPredictor: " + intText(sdm.firstConfoundPredictor) + "\n\n";
    for (int p = 0; p < P; ++p) {
        // A predictor without a colour is written as 0 0 0, because the reader expects three
        // integers for each predictor.
        const std::array<int, 3> c = size_t(p) < sdm.colors.size() ? sdm.colors[size_t(p)] : std::array<int, 3>{};
        if (p > 0)
            text += "   ";
        text += intText(c[0]) + " " + intText(c[1]) + " " + intText(c[2]);
    }
    text += "\n";
    for (int p = 0; p < P; ++p) {
        if (p > 0)
            text += " ";
        // A missing name becomes "", which keeps the number of quoted names equal to the predictor
        // count.
        text += "\"" + sdm.names.value(p).toLatin1() + "\"";
    }
    text += "\n";
    for (int t = 0; t < T; ++t) {
        for (int p = 0; p < P; ++p) {
            if (p > 0)
                text += " ";
            text += fixedText(sdm.values[size_t(p) * size_t(T) + size_t(t)], 10, 6);
        }
        text += "\n";
    }
    return text;
}

bool writeSdmFile(const QString& path, const SdmRecord& sdm, QString& why)
{
    // Both checks run before anything is saved, so a refused record does not touch a file already
    // at this path.
    for (int p = 0; p < sdm.nrOfPredictors; ++p)
        if (!quotableName(sdm.names.value(p))) {
            why = QStringLiteral("ERROR: The name \"%1\" holds a double quote and can not be written to the file.")
                      .arg(sdm.names.value(p));
            return false;
        }
    if (!allFinite(sdm.values)) {
        why = QString::fromLatin1(kNotFiniteValue);
        return false;
    }
    return saveBytesSafely(path, sdmText(sdm), why);
}

bool readRtcFile(const QString& path, RtcRecord& out, QString& why, bool headerOnly)
{
    QByteArray bytes;
    QString reason;
    if (!readGlmTextFile(path, bytes, reason)) {
        why = withOpenReason(QStringLiteral("ERROR: Can not open file !"), path, reason);
        return false;
    }
    const qsizetype size = bytes.size();
    GlmTextReader in(std::move(bytes));
    RtcRecord r;
    QByteArray first;
    // The result is not needed: an empty `first` matches neither label below and ends as an
    // unknown format.
    in.token(first);
    bool ok = true;
    if (first == "FileVersion:") {
        QByteArray type;
        // The label before the type is skipped and only the type word is kept; the count follows
        // as a pair.
        ok = in.integer(r.version) && in.skip() && in.token(type) && in.pair(r.count);
        r.type = QString::fromLatin1(type);
    } else if (first == "NrOfRTCs:") {
        // A file that opens with its count has no version line and is taken as version 1. The
        // label is already consumed, so only the integer is left to read.
        r.version = 1;
        ok = in.integer(r.count);
    } else {
        ok = false;
    }
    // The number of data points is read only if the header has parsed so far. Zero data points
    // pass, zero courses do not. The type is compared only when the version is not 1.
    if (!ok || !in.pair(r.nrOfDataPoints) || r.count < 1 || !plausibleCount(r.count, size) ||
        !plausibleCount(r.nrOfDataPoints, size) ||
        (r.version != 1 && r.type != QLatin1String("DesignMatrix") &&
         r.type != QLatin1String("CorrelationReference"))) {
        why = QString::fromLatin1(kRtcUnknownFormat);
        return false;
    }
    const long long T = r.nrOfDataPoints;
    // Three courses of 100 points need 300 <= size / 2 + 1, so at least 598 bytes. A header-only
    // read skips this and can succeed on a file whose values are cut off.
    if (!plausibleCount(T * r.count, size) && !headerOnly) {
        why = QString::fromLatin1(kRtcShortFile);
        return false;
    }
    if (!headerOnly) {
        // A value that is there but no number is named; a missing one is the file's end.
        QByteArray unreadable;
        // Only values pass through here, so a failure in a name or a block header leaves
        // `unreadable` empty and is reported as a short file.
        auto value = [&](float& v) {
            if (in.number(v))
                return true;
            unreadable = in.lastToken();
            return false;
        };
        auto readValues = [&](std::vector<float>& course) {
            course.assign(size_t(T), 0.0f);
            for (float& v : course)
                if (!value(v))
                    return false;
            return true;
        };
        if (r.version == 1) {
            // Version 1 stores course after course, each behind its own small header; `ok` in the
            // loop conditions ends the reading at the first failure.
            for (int k = 0; k < r.count && ok; ++k) {
                int unused = 0;
                ok = in.skip() && in.skip();
                // Slice or cluster, pixel count and the corner coordinates; a seventh pair when present.
                for (int pair = 0; ok && pair < 6; ++pair)
                    ok = in.pair(unused);
                // Peeked, not read: a token ending in ':' is one more label, anything else is the
                // first value and must stay for readValues.
                QByteArray next;
                if (ok && in.peek(next) && next.endsWith(':'))
                    ok = in.pair(unused);
                r.courses.emplace_back();
                ok = ok && readValues(r.courses.back());
            }
        } else if (r.type == QLatin1String("DesignMatrix")) {
            for (int k = 0; k < r.count && ok; ++k) {
                QString name;
                ok = in.quoted(name, 256);
                r.names.append(name);
            }
            // Here a row holds one value of each course, so all courses need their full length
            // before the first row is read.
            r.courses.assign(size_t(r.count), std::vector<float>(size_t(T), 0.0f));
            for (long long t = 0; t < T && ok; ++t)
                for (int k = 0; k < r.count && ok; ++k)
                    ok = value(r.courses[size_t(k)][size_t(t)]);
        } else {
            // This form reads one name and one course whatever r.count says, so loops over the
            // result should go by courses.size().
            QString name;
            ok = in.quoted(name, 256);
            r.names.append(name);
            r.courses.emplace_back();
            ok = ok && readValues(r.courses.back());
        }
        if (!ok) {
            // The offending token is cut to 40 characters, so a long run of garbage does not fill
            // the message.
            why = unreadable.isEmpty() ? QString::fromLatin1(kRtcShortFile)
                                       : QString::fromLatin1(kRtcUnreadableValue).arg(QString::fromLatin1(unreadable.left(40)));
            return false;
        }
    }
    out = std::move(r);
    return true;
}

QByteArray rtcText(const QStringList& names, const std::vector<std::vector<float>>& courses, int nrOfDataPoints,
                   bool correlationReference)
{
    const int T = nrOfDataPoints;
    const int count = correlationReference ? std::min<int>(1, int(courses.size())) : int(courses.size());
    QByteArray text;
    text.reserve(200 + qsizetype(count) * (T + 1) * 10);
    text += "FileVersion:     2\n";
    if (correlationReference) {
        text += "Type:            CorrelationReference\n";
        text += "NrOfRTCs:        1\n";
    } else {
        text += "Type:            DesignMatrix\n";
        text += "NrOfPredictors:  " + intText(count) + "\n";
    }
    text += "NrOfDataPoints:  " + intText(T) + "\n\n";
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            text += " ";
        text += "\"" + names.value(k).toLatin1() + "\"";
    }
    text += "\n";
    for (int t = 0; t < T; ++t) {
        for (int k = 0; k < count; ++k) {
            if (k > 0)
                text += " ";
            const std::vector<float>& c = courses[size_t(k)];
            // A course shorter than nrOfDataPoints is padded with zeros: 3 values and T = 5 give 0
            // in the last two rows. Values past T are not written.
            text += fixedText(size_t(t) < c.size() ? c[size_t(t)] : 0.0f, 8, 6);
        }
        text += "\n";
    }
    return text;
}

bool readCtrFile(const QString& path, CtrRecord& out, QString& why)
{
    QByteArray bytes;
    QString reason;
    if (!readGlmTextFile(path, bytes, reason)) {
        why = withOpenReason(QStringLiteral("ERROR: Can not open file \"%1\".").arg(path), path, reason);
        return false;
    }
    const qsizetype size = bytes.size();
    GlmTextReader in(std::move(bytes));
    QByteArray first;
    int version = 0;
    CtrRecord r;
    if (!in.token(first) || first != "FileVersion:" || !in.integer(version)) {
        why = QStringLiteral("ERROR: Unknown file format!");
        return false;
    }
    // Built once here because the counts, the names and the weights share it as their failure
    // message.
    const QString damaged = QStringLiteral("ERROR: The contrast file \"%1\" ends early or holds an unreadable value.").arg(path);
    // Without contrasts a value row is an empty line: its line end is all the
    // file holds of it, as the writer writes it.
    if (!in.pair(r.nrOfContrasts) || !in.pair(r.nrOfValues) || !plausibleCount(r.nrOfContrasts, size) ||
        r.nrOfValues < 0 || r.nrOfValues > size ||
        (r.nrOfContrasts > 0 && !plausibleCount(r.nrOfValues, size)) ||
        !plausibleCount((long long)r.nrOfContrasts * r.nrOfValues, size)) {
        why = damaged;
        return false;
    }
    for (int c = 0; c < r.nrOfContrasts; ++c) {
        QString name;
        if (!in.quoted(name)) {
            why = damaged;
            return false;
        }
        r.names.append(name);
    }
    // The checks above bound this product by the file size; the casts come before the
    // multiplication so that it is not done in int.
    r.weights.assign(size_t(r.nrOfContrasts) * size_t(r.nrOfValues), 0);
    // Rows in the file are values and columns are contrasts, while the record keeps each contrast
    // together. With 2 contrasts and 4 values, row 1, column 1 goes to 1 * 4 + 1 = 5.
    for (int p = 0; p < r.nrOfValues; ++p)
        for (int c = 0; c < r.nrOfContrasts; ++c)
            if (!in.integer(r.weights[size_t(c) * size_t(r.nrOfValues) + size_t(p)])) {
                why = damaged;
                return false;
            }
    out = std::move(r);
    return true;
}

// weights must hold nrOfContrasts x nrOfValues entries. Missing names are written as "", so the
// reader still finds one per contrast.
QByteArray ctrText(const CtrRecord& ctr)
{
    QByteArray text;
    text += "\n";
    text += "FileVersion:    1\n";
    text += "NrOfContrasts:  " + intText(ctr.nrOfContrasts) + "\n";
    text += "NrOfValues:     " + intText(ctr.nrOfValues) + "\n\n";
    for (int c = 0; c < ctr.nrOfContrasts; ++c) {
        if (c > 0)
            text += " ";
        text += "\"" + ctr.names.value(c).toLatin1() + "\"";
    }
    text += "\n";
    // Turns the record back into rows of values; with no contrasts each row is just its line end,
    // which readCtrFile accepts.
    for (int p = 0; p < ctr.nrOfValues; ++p) {
        for (int c = 0; c < ctr.nrOfContrasts; ++c) {
            if (c > 0)
                text += " ";
            text += intText(ctr.weights[size_t(c) * size_t(ctr.nrOfValues) + size_t(p)], 3);
        }
        text += "\n";
    }
    return text;
}
