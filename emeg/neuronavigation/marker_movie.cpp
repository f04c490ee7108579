/*
 * Turns the text of a recorded marker movie into a MarkerMovie and computes smoothed marker
 * positions from it. readDmpFile loads the bytes under a size limit and hands them to parseDmp,
 * which walks the text token by token: header, fiducial samples for version 2, then the coordinate
 * triples. An unusable coordinate is stored as kMarkerNotSeen, and averagedMarker later leaves
 * such triples out of its mean. The caller's record is replaced on success alone.
 */
#include "emeg/neuronavigation/marker_movie.h"

#include "emeg/neuronavigation/digitizer_setup.h"
#include "emeg/text_tokens.h"
#include "foundation/regular_file.h"

#include <algorithm>

namespace {

// A recording of an hour at a hundred samples a second of eight channels is
// far below this.
constexpr qint64 kMaxDmpFileSize = qint64(1) << 31;

// A coordinate token: the characters around the number removed ("(12.5," -> 12.5).
float coordinate(const QByteArray& token, bool leading)
{
    // The first token of a triple has a character to drop at both ends, the other two just at the
    // end: "7.5)" gives 7.5.
    const qsizetype from = leading ? 1 : 0;
    const qsizetype length = token.size() - from - 1;
    if (length <= 0)
        return kMarkerNotSeen;
    bool ok = false;
    const float v = token.mid(from, length).toFloat(&ok);
    return ok && v != 0.0f ? v : kMarkerNotSeen;
}

// One unusable axis drops the whole triple: (0, 12, 30) is stored as (9999, 12, 30) and fails
// here.
bool seen(const C3dVector& p)
{
    return markerSeen(p.x) && markerSeen(p.y) && markerSeen(p.z);
}

}  // namespace

bool parseDmp(const QByteArray& text, MarkerMovie& out, QString& why)
{
    why.clear();
    TextTokens t(text);
    QByteArray word;
    MarkerMovie m;
    if (!t.word(word) || !t.integer(m.version)) {
        why = QStringLiteral("ERROR: The DMP file has no version.");
        return false;
    }
    if (m.version > 2) {
        why = QStringLiteral("ERROR: Unknown DMP file version.");
        return false;
    }
    if (!t.word(word) || !t.integer(m.channels) || !t.word(word) || !t.integer(m.samples)) {
        why = QStringLiteral("ERROR: The DMP file ends inside its header.");
        return false;
    }
    if (m.version == 2)
        for (int& s : m.fiducialSamples)
            if (!t.word(word) || !t.integer(s)) {
                why = QStringLiteral("ERROR: The DMP file ends inside its fiducial sample numbers.");
                return false;
            }
    if (m.channels <= 0) {
        why = QStringLiteral("ERROR: The DMP file holds no channels.");
        return false;
    }
    if (m.samples <= 0) {
        why = QStringLiteral("ERROR: The DMP file holds no samples (NrOfSamples: %1).").arg(m.samples);
        return false;
    }
    if (m.channels > kMaxDigitizerChannels) {
        why = QStringLiteral("ERROR: The DMP file holds %1 channels; at most %2 are supported.")
                  .arg(m.channels)
                  .arg(kMaxDigitizerChannels);
        return false;
    }
    // Grown as the triples come: the header's count alone allocates nothing.
    const size_t perSample = size_t(m.channels) * 3;
    // A token needs at least a character and a separator, so the remaining text bounds the count
    // too: 100 left reserve at most 51 floats, whatever the header claims.
    m.data.reserve(std::min(size_t(m.samples) * perSample, size_t(t.remaining() / 2 + 1)));
    int complete = 0;
    QByteArray x, y, z;
    for (; complete < m.samples; ++complete) {
        bool whole = true;
        for (int c = 0; c < m.channels && whole; ++c) {
            whole = t.word(x) && t.word(y) && t.word(z);
            if (whole) {
                m.data.push_back(coordinate(x, true));
                m.data.push_back(coordinate(y, false));
                m.data.push_back(coordinate(z, false));
            }
        }
        if (!whole)
            break;
    }
    // Cuts off the channels already stored for a broken last sample. With 2 channels and 3
    // triples, one sample is complete and 9 floats shrink to 6.
    m.data.resize(size_t(complete) * perSample);
    m.samples = complete;
    if (m.samples == 0) {
        why = QStringLiteral("ERROR: The DMP file ends before its first complete sample.");
        return false;
    }
    out = std::move(m);
    return true;
}

bool readDmpFile(const QString& fileName, MarkerMovie& out, QString& why)
{
    QByteArray bytes;
    QString reason;
    if (!readRegularFile(fileName, bytes, reason, kMaxDmpFileSize)) {
        why = withOpenReason(QStringLiteral("WARNING: Can not open digitized points (.DMP) file: %1").arg(fileName),
                             fileName, reason);
        return false;
    }
    return parseDmp(bytes, out, why);
}

C3dVector averagedMarker(const MarkerMovie& movie, int sample, int channel)
{
    C3dVector sum(0.f, 0.f, 0.f);
    int n = 0;
    // The window is shorter at the start: sample 0 uses itself, sample 1 two samples. Seen x
    // values 10 and 14 around an unseen one give 12. raw() checks no bounds, so sample and channel
    // must lie inside the movie.
    for (int s = std::max(sample - 2, 0); s <= sample; ++s) {
        const C3dVector p = movie.raw(s, channel);
        if (seen(p)) {
            sum += p;
            ++n;
        }
    }
    if (n == 0)
        return movie.raw(sample, channel);
    return sum * (1.0f / float(n));
}
