/*
 * Edits a working copy of a stimulation protocol: takeFrom fills it from a document's or mesh's
 * state, the edit methods change it, and applyTo writes it back, while toPrt and takePrt exchange
 * it with the PRT form. Conditions are indexed from 0, intervals numbered from 1. In volume
 * resolution the first volume is 1 and both ends belong to the interval; in milliseconds time
 * starts at 0 and an interval stops where the next may begin. from and to are parallel lists, and
 * nrOfIntervals has to be set again when their length changes. applyButtonState stands apart and
 * uses no editor state.
 */
#include "protocols/protocol_editor.h"

#include "document/document_kind.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kUntitled = QStringLiteral("<untitled>");

QString trTooSmall()
{
    return QStringLiteral("ERROR: The TR must be a whole number of milliseconds of at least 1.");
}

// Nearest whole number of TRs, as the unit conversion rounds (single precision).
int nearestVolume(int ms, int tr)
{
    return int(float(ms) / float(tr) + 0.5f);
}

// The count is stored beside the lists, so it is refreshed after each change of their length.
void setCount(ProtocolCondition& c)
{
    c.nrOfIntervals = int(c.from.size());
}

struct Span {
    int from;
    int to;
};

// In milliseconds touching intervals are apart: 0-2000 and 2000-4000 do not overlap. In volumes
// both ends count, so 1-5 and 5-8 share volume 5 and do overlap.
bool overlaps(const Span& a, const Span& b, bool ms)
{
    return ms ? (a.from < b.to && a.to > b.from) : (a.from <= b.to && a.to >= b.from);
}

}   // namespace

// Gives 0 without a current condition, so the test of k against this count in the interval methods
// rejects a missing condition too, and they can index conditions without another check.
int ProtocolEditor::currentIntervalCount() const
{
    return hasCurrentCondition() ? int(copy.conditions[size_t(currentCondition)].from.size()) : 0;
}

std::array<int, 3> ProtocolEditor::addedConditionColor(int index)
{
    static const std::array<int, 3> kColours[] = {
        {195, 195, 195}, {75, 255, 165}, {40, 150, 255}, {68, 84, 107}, {122, 107, 79},
        {117, 58, 68},   {72, 130, 72},  {34, 42, 107},  {120, 130, 20}, {117, 40, 68},
    };
    // Indices past the table keep its last colour, so the tenth condition and those after it look
    // alike until recoloured.
    return kColours[std::clamp(index, 0, 9)];
}

void ProtocolEditor::addCondition()
{
    ProtocolCondition c;
    c.name = kUntitled;
    // The count is read before the new condition is appended, so the first one gets colour 0.
    const auto rgb = addedConditionColor(nrOfConditions());
    c.red = rgb[0];
    c.green = rgb[1];
    c.blue = rgb[2];
    copy.conditions.push_back(std::move(c));
    currentCondition = nrOfConditions() - 1;
}

bool ProtocolEditor::insertCondition()
{
    // Also true for an empty protocol, where -1 equals 0 - 1, so inserting works without a current
    // condition there. At the last condition the new one goes after it, not before.
    if (currentCondition == nrOfConditions() - 1) {
        addCondition();
        return true;
    }
    if (!hasCurrentCondition())
        return false;
    ProtocolCondition c;
    c.name = kUntitled;
    c.red = 50;
    c.green = 50;
    c.blue = 200;
    // currentCondition keeps its value and so now names the new condition: with 1 current, the new
    // one becomes 1 and the old one moves to 2.
    copy.conditions.insert(copy.conditions.begin() + currentCondition, std::move(c));
    return true;
}

bool ProtocolEditor::deleteCondition()
{
    if (!hasCurrentCondition())
        return false;
    copy.conditions.erase(copy.conditions.begin() + currentCondition);
    // The index stays, so the following condition becomes current. After deleting the last of
    // three, min(2, 1) selects the new last one.
    currentCondition = copy.conditions.empty() ? -1 : std::min(currentCondition, nrOfConditions() - 1);
    return true;
}

// An empty name is refused and the old one kept; a longer one is cut to kMaxPrtNameLength.
bool ProtocolEditor::renameCondition(const QString& name)
{
    if (!hasCurrentCondition() || name.isEmpty())
        return false;
    copy.conditions[size_t(currentCondition)].name = name.left(kMaxPrtNameLength);
    return true;
}

bool ProtocolEditor::setConditionColor(int r, int g, int b)
{
    if (!hasCurrentCondition())
        return false;
    ProtocolCondition& c = copy.conditions[size_t(currentCondition)];
    c.red = r;
    c.green = g;
    c.blue = b;
    return true;
}

// Returns the number of the new interval, counted from 1, so 0 can stand for no current condition.
int ProtocolEditor::addInterval()
{
    if (!hasCurrentCondition())
        return 0;
    ProtocolCondition& c = copy.conditions[size_t(currentCondition)];
    // The earliest time in either unit. In volumes 1-1 already covers one volume, whereas 0-0 in
    // milliseconds has no length until its end is set.
    const int start = inMilliseconds() ? 0 : 1;
    c.from.push_back(start);
    c.to.push_back(start);
    setCount(c);
    return c.nrOfIntervals;
}

bool ProtocolEditor::deleteInterval(int k)
{
    if (k < 1 || k > currentIntervalCount())
        return false;
    ProtocolCondition& c = copy.conditions[size_t(currentCondition)];
    c.from.erase(c.from.begin() + (k - 1));
    c.to.erase(c.to.begin() + (k - 1));
    setCount(c);
    return true;
}

bool ProtocolEditor::setIntervalFrom(int k, int from)
{
    if (k < 1 || k > currentIntervalCount())
        return false;
    ProtocolCondition& c = copy.conditions[size_t(currentCondition)];
    c.from[size_t(k - 1)] = from;
    // In volumes the end follows the start: with a block duration of 5, a start of 10 gives 10-14,
    // hence the - 1. In milliseconds the end is left alone.
    if (!inMilliseconds())
        c.to[size_t(k - 1)] = from + blockDuration - 1;
    return true;
}

// The end is stored as given, even before the start; checkProtocol copes with such intervals.
bool ProtocolEditor::setIntervalTo(int k, int to)
{
    if (k < 1 || k > currentIntervalCount())
        return false;
    copy.conditions[size_t(currentCondition)].to[size_t(k - 1)] = to;
    return true;
}

// Here volume counts from 0, as in volumeAndOffsetOf: with a TR of 2000, volume 3 and offset 500
// give 6500 ms. In millisecond resolution the end moves along to from + eventDuration, with no - 1
// because the end is not part of the interval.
bool ProtocolEditor::setFromVolumeAndOffset(int k, int volume, int offset, QString& why)
{
    if (k < 1 || k > currentIntervalCount())
        return false;
    if (copy.tr < 1) {
        why = trTooSmall();
        return false;
    }
    ProtocolCondition& c = copy.conditions[size_t(currentCondition)];
    const int from = offset + copy.tr * volume;
    c.from[size_t(k - 1)] = from;
    if (inMilliseconds())
        c.to[size_t(k - 1)] = from + eventDuration;
    return true;
}

bool ProtocolEditor::setToVolumeAndOffset(int k, int volume, int offset, QString& why)
{
    if (k < 1 || k > currentIntervalCount())
        return false;
    if (copy.tr < 1) {
        why = trTooSmall();
        return false;
    }
    copy.conditions[size_t(currentCondition)].to[size_t(k - 1)] = offset + copy.tr * volume;
    return true;
}

// Sets the length used by later changes of a start, separately for each unit; existing intervals
// keep their ends.
void ProtocolEditor::setDuration(int value)
{
    (inMilliseconds() ? eventDuration : blockDuration) = value;
}

// With nothing to convert this succeeds without touching the resolution, so an empty protocol
// keeps its unit. A TR below 1 fails before any interval is changed.
bool ProtocolEditor::toMilliseconds(QString& why)
{
    if (copy.conditions.empty() || inMilliseconds())
        return true;
    if (copy.tr < 1) {
        why = trTooSmall();
        return false;
    }
    for (ProtocolCondition& c : copy.conditions)
        for (size_t i = 0; i < c.from.size(); ++i) {
            // Only the start loses 1, since the inclusive last volume ends where the next one
            // begins: with a TR of 2000, volumes 3-5 become 4000-10000 ms.
            c.from[i] = (c.from[i] - 1) * copy.tr;
            c.to[i] = c.to[i] * copy.tr;
        }
    copy.resolutionOfTime = 2;
    return true;
}

bool ProtocolEditor::toVolumes(QString& why)
{
    if (copy.conditions.empty() || !inMilliseconds())
        return true;
    if (copy.tr < 1) {
        why = trTooSmall();
        return false;
    }
    for (ProtocolCondition& c : copy.conditions)
        for (size_t i = 0; i < c.from.size(); ++i) {
            // The start is converted first because the end is held against the new value. With a
            // TR of 2000, 4000-10000 ms gives 3-5 again, while 4000-4500 would give 3-2 and is
            // raised to 3-3, so a short event keeps one volume. Times between volumes are rounded,
            // so converting back need not restore them.
            c.from[i] = nearestVolume(c.from[i], copy.tr) + 1;
            c.to[i] = std::max(c.from[i], nearestVolume(c.to[i], copy.tr));
        }
    copy.resolutionOfTime = 1;
    return true;
}

// Splits a time into whole TRs from 0 and the rest: 6500 ms with a TR of 2000 is volume 3, offset
// 500. Without a valid TR both are 0, which avoids a division by zero.
void ProtocolEditor::volumeAndOffsetOf(int ms, int& volume, int& offset) const
{
    volume = copy.tr >= 1 ? ms / copy.tr : 0;
    offset = copy.tr >= 1 ? ms % copy.tr : 0;
}

// True if no two intervals overlap, whichever conditions they belong to; an empty protocol passes.
// Intervals without a positive length are set apart because the sweep relies on ends that do not
// lie before their starts.
bool ProtocolEditor::checkProtocol() const
{
    const bool ms = inMilliseconds();
    std::vector<Span> proper, improper;
    for (const ProtocolCondition& c : copy.conditions)
        for (size_t i = 0; i < c.from.size() && i < c.to.size(); ++i) {
            const Span s{c.from[i], c.to[i]};
            (ms ? s.to > s.from : s.to >= s.from) ? proper.push_back(s) : improper.push_back(s);
        }
    // Proper intervals by a sweep over their starts; the few others pairwise.
    std::sort(proper.begin(), proper.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    // The first interval has no predecessor; comparing it with the initial maxTo of 0 would reject
    // a volume interval that starts at 0.
    bool first = true;
    int maxTo = 0;
    for (const Span& s : proper) {
        if (!first && (ms ? maxTo > s.from : maxTo >= s.from))
            return false;
        maxTo = first ? s.to : std::max(maxTo, s.to);
        first = false;
    }
    for (size_t i = 0; i < improper.size(); ++i) {
        for (const Span& p : proper)
            if (overlaps(improper[i], p, ms))
                return false;
        // j stays below i, so each pair is tested once and no interval against itself. In
        // milliseconds two zero-length events at the same time do not count as overlapping.
        for (size_t j = 0; j < i; ++j)
            if (overlaps(improper[i], improper[j], ms))
                return false;
    }
    return true;
}

int ProtocolEditor::maxIntervalTimePoint() const
{
    int m = 0;
    for (const ProtocolCondition& c : copy.conditions)
        for (const int to : c.to)
            m = std::max(m, to);
    // Gives volumes in both units, dropping a started TR: 10500 ms with a TR of 2000 is 5. With a
    // TR below 1 the value stays in milliseconds.
    if (inMilliseconds() && copy.tr >= 1)
        m /= copy.tr;
    return m;
}

// Without conditions the spin box decides; otherwise the larger of the last interval end and the
// data length does.
int ProtocolEditor::maxTimePoint(int dataLength, int spinBoxValue) const
{
    if (copy.conditions.empty())
        return spinBoxValue;
    return std::max(maxIntervalTimePoint(), dataLength);
}

// Moves the intervals of all conditions by n volumes and cuts or drops what leaves the range. This
// loses information: shifting back by -n restores neither dropped intervals nor cut ends. A
// condition that loses all its intervals stays in the protocol.
bool ProtocolEditor::shift(int n, int maxTimePoint, QString& why)
{
    if (inMilliseconds()) {
        why = QStringLiteral("INFO - Shifting of protocol intervals works at present only for protocols in "
                             "\"volume\" resolution.");
        return false;
    }
    const int m = maxTimePoint;
    for (ProtocolCondition& c : copy.conditions) {
        // Survivors are moved forward within the same lists. kept never exceeds i, so no entry is
        // overwritten before it was read.
        size_t kept = 0;
        for (size_t i = 0; i < c.from.size(); ++i) {
            int from = c.from[i] + n;
            int to = c.to[i] + n;
            bool keep = true;
            if (from >= 1) {
                // With a maximum of 100, 94-98 shifted by 5 becomes 99-103 and is cut to 99-100.
                if (from <= m)
                    to = std::min(to, m);
                else if (to > m)
                    keep = false;
            } else if (to >= 1) {
                // Cut at the front: 3-8 shifted by -5 becomes -2-3 and then 1-3.
                from = 1;
            } else {
                keep = false;
            }
            if (keep) {
                c.from[kept] = from;
                c.to[kept] = to;
                ++kept;
            }
        }
        c.from.resize(kept);
        c.to.resize(kept);
        setCount(c);
    }
    return true;
}

// Turns each stretch of neighbouring marks into one interval, appended to those the condition
// already has; overlaps are not checked here. Marks without any stretch still count as success.
bool ProtocolEditor::addIntervalsFromMarks(const std::vector<float>& marks, QString& why)
{
    if (!hasCurrentCondition())
        return false;
    if (inMilliseconds() && copy.tr < 1) {
        why = trTooSmall();
        return false;
    }
    ProtocolCondition& c = copy.conditions[size_t(currentCondition)];
    // Zero counts as marked too; values outside 0 to 1, and NaN, do not.
    const auto marked = [&marks](size_t i) { return marks[i] >= 0.0f && marks[i] <= 1.0f; };
    for (size_t i = 0; i < marks.size();) {
        if (!marked(i)) {
            ++i;
            continue;
        }
        size_t e = i;
        while (e + 1 < marks.size() && marked(e + 1))
            ++e;
        // Positions in marks count from 0. With positions 1 and 2 marked, the interval is 2-3 in
        // volumes, or 2000-6000 ms with a TR of 2000, where e + 1 is the end of the last marked
        // volume.
        if (inMilliseconds()) {
            c.from.push_back(int(i) * copy.tr);
            c.to.push_back(int(e + 1) * copy.tr);
        } else {
            c.from.push_back(int(i) + 1);
            c.to.push_back(int(e) + 1);
        }
        i = e + 1;
    }
    setCount(c);
    return true;
}

void ProtocolEditor::takeFrom(const ProtocolState& s, float tr)
{
    clear();
    copy.experimentName = s.experimentName;
    copy.conditions = s.conditions;
    for (ProtocolCondition& c : copy.conditions) {
        // Surplus entries of the longer list are cut off, since the editing methods index both
        // lists with the same number.
        const size_t n = std::min(c.from.size(), c.to.size());
        c.from.resize(n);
        c.to.resize(n);
        setCount(c);
    }
    copy.timeCourseThick = s.timeCourseThick;
    copy.timeCourseColor = s.timeCourseColor;
    copy.referenceFuncThick = s.referenceFuncThick;
    copy.referenceFuncColor = s.referenceFuncColor;
    copy.backgroundColor = s.backgroundColor;
    copy.textColor = s.textColor;
    copy.protocolFileName = s.protocolFileName;
    // The fraction is dropped, so a TR below 1 ms becomes 0 and the methods that need a TR refuse
    // to work. applyTo then writes back the whole number.
    copy.tr = int(tr);
    copy.resolutionOfTime = s.resolutionOfTime;
}

void ProtocolEditor::applyTo(ProtocolState& s, float& tr) const
{
    s.experimentName = copy.experimentName;
    s.conditions = copy.conditions;
    // The state keeps its own condition count beside the list, so both are written together.
    s.nrOfConditions = int(s.conditions.size());
    s.timeCourseThick = copy.timeCourseThick;
    s.timeCourseColor = copy.timeCourseColor;
    s.referenceFuncThick = copy.referenceFuncThick;
    s.referenceFuncColor = copy.referenceFuncColor;
    s.backgroundColor = copy.backgroundColor;
    s.textColor = copy.textColor;
    s.protocolFileName = copy.protocolFileName;
    tr = float(copy.tr);
    s.resolutionOfTime = copy.resolutionOfTime;
}

// Neither the TR nor the protocol file name is passed on, and takePrt accordingly leaves the
// editor's own values for both in place.
PrtProtocol ProtocolEditor::toPrt() const
{
    PrtProtocol p;
    p.resolutionOfTime = copy.resolutionOfTime;
    p.experimentName = copy.experimentName;
    p.backgroundColor = copy.backgroundColor;
    p.textColor = copy.textColor;
    p.timeCourseColor = copy.timeCourseColor;
    p.timeCourseThick = copy.timeCourseThick;
    p.referenceFuncColor = copy.referenceFuncColor;
    p.referenceFuncThick = copy.referenceFuncThick;
    p.conditions = copy.conditions;
    return p;
}

void ProtocolEditor::takePrt(const PrtProtocol& p)
{
    copy.conditions = p.conditions;
    for (ProtocolCondition& c : copy.conditions)
        setCount(c);
    copy.resolutionOfTime = p.resolutionOfTime;
    copy.experimentName = p.experimentName;
    copy.backgroundColor = p.backgroundColor;
    copy.textColor = p.textColor;
    copy.timeCourseColor = p.timeCourseColor;
    copy.timeCourseThick = p.timeCourseThick;
    copy.referenceFuncColor = p.referenceFuncColor;
    copy.referenceFuncThick = p.referenceFuncThick;
}

// Empties only the conditions and the selection; colours, names, TR and resolution stay.
void ProtocolEditor::clear()
{
    copy.conditions.clear();
    currentCondition = -1;
}

// Decides how the Apply button appears for the window in front. The default state is for windows
// that cannot take a protocol, off for those that could but are not the target shown or, for a
// VMR, have no VTC volumes. The type is tested before the target, so an unsuitable document gets
// the default state either way.
ApplyButtonState applyButtonState(ActiveWindowKind2D3D kind, bool showsTarget, const QString& docType,
                                  int nrOfVTCVolumes, bool hasCurrentMesh)
{
    const ApplyButtonState off{true, false, QStringLiteral("Apply")};
    switch (kind) {
    case ActiveWindowKind2D3D::None:
        return off;
    case ActiveWindowKind2D3D::Scene3D:
        if (!hasCurrentMesh)
            return {};
        return showsTarget ? ApplyButtonState{true, true, QStringLiteral("Apply To SRF")} : off;
    case ActiveWindowKind2D3D::Document2D: {
        const QString type = docType.toLower();
        if (!isDocumentKind(type, DocumentKind::VMR) && !isDocumentKind(type, DocumentKind::FMR))
            return {};
        if (!showsTarget)
            return off;
        if (isDocumentKind(type, DocumentKind::FMR))
            return {true, true, QStringLiteral("Apply To FMR")};
        // A VMR has no time course of its own, so it also needs at least one VTC volume; an FMR
        // does not.
        return nrOfVTCVolumes >= 1 ? ApplyButtonState{true, true, QStringLiteral("Apply To VMR")} : off;
    }
    case ActiveWindowKind2D3D::Other:
        break;
    }
    return {};
}
