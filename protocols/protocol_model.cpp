/*
 * Finds, appends and recolours the conditions of a protocol held as plain data, and tells by a
 * hash whether it differs from what was last saved. Names go through one normalisation before they
 * are stored or searched for, so lookup and append agree. Colour lists given as text end in the
 * same index and colour functions as direct calls. Two process-wide hooks let a change made
 * elsewhere refresh an open dialog.
 */
#include "protocols/protocol_model.h"

#include "protocols/prt_file.h"

#include <QStringList>

#include <QHashFunctions>

#include <algorithm>

// Each hash seeds the next, so the order of conditions and intervals counts as well as their
// values. File name, display settings and the temporary protocol stay out: changing them does not
// make a protocol unsaved.
std::size_t protocolStamp(const ProtocolState& p)
{
    std::size_t h = qHashMulti(0, p.experimentName, p.resolutionOfTime, p.nrOfConditions, p.conditions.size());
    for (const ProtocolCondition& c : p.conditions) {
        h = qHashMulti(h, c.name, c.nrOfIntervals, c.red, c.green, c.blue);
        h = qHashRange(c.from.begin(), c.from.end(), h);
        h = qHashRange(c.to.begin(), c.to.end(), h);
    }
    return h;
}

bool hasUnsavedProtocol(const ProtocolState& p)
{
    // An empty optional differs from every stamp, so a protocol with conditions that was never
    // stamped counts as unsaved.
    return !p.conditions.empty() && p.protocolSavedStamp != protocolStamp(p);
}

std::array<int, 3> defaultConditionColor(int conditionsBefore)
{
    static constexpr std::array<std::array<int, 3>, 7> kColors{{
        {128, 128, 128},
        {255, 0, 0},
        {0, 255, 0},
        {0, 0, 255},
        {255, 255, 0},
        {255, 0, 255},
        {0, 255, 255},
    }};
    if (conditionsBefore < 0)
        conditionsBefore = 0;
    // The seventh and all later conditions share the last colour: with 9 before it, the index is
    // min(9, 6) = 6, which is 0,255,255.
    return kColors[std::size_t(std::min(conditionsBefore, 6))];
}

QString conditionNameFromText(const QString& name)
{
    // Cutting and the Latin-1 round trip lose information, so two names that differ only after
    // character 255 find the same condition.
    return QString::fromLatin1(name.left(kMaxPrtNameLength).toLatin1());
}

int getExistingConditionIndex(const ProtocolState& protocol, const QString& name)
{
    const QString wanted = conditionNameFromText(name);
    for (std::size_t i = 0; i < protocol.conditions.size(); ++i)
        if (protocol.conditions[i].name == wanted)
            return int(i);
    return -1;
}

int getConditionIndex(ProtocolState& protocol, const QString& name)
{
    const int found = getExistingConditionIndex(protocol, name);
    if (found >= 0)
        return found;
    ProtocolCondition c;
    c.name = conditionNameFromText(name);
    // The colour is taken before push_back, while the size still counts only the conditions ahead
    // of the new one.
    const auto rgb = defaultConditionColor(int(protocol.conditions.size()));
    c.red = rgb[0];
    c.green = rgb[1];
    c.blue = rgb[2];
    protocol.conditions.push_back(std::move(c));
    protocol.nrOfConditions = int(protocol.conditions.size());
    return protocol.nrOfConditions - 1;
}

void addIntervalAndAllocMem(ProtocolState& protocol, int condition, int from, int to)
{
    // An interval is stored as given, neither sorted nor merged, and from may lie after to.
    if (condition < 0 || std::size_t(condition) >= protocol.conditions.size())
        return;
    ProtocolCondition& c = protocol.conditions[std::size_t(condition)];
    c.from.push_back(from);
    c.to.push_back(to);
    c.nrOfIntervals = int(c.from.size());
}

void setConditionColor(ProtocolState& protocol, int condition, int r, int g, int b)
{
    // Both the count and the vector are checked, so a count that is out of step cannot lead past
    // the end. Values are stored unclamped; readers clamp or mask them.
    if (condition < 0 || condition >= protocol.nrOfConditions || std::size_t(condition) >= protocol.conditions.size())
        return;
    ProtocolCondition& c = protocol.conditions[std::size_t(condition)];
    c.red = r;
    c.green = g;
    c.blue = b;
}

namespace {

// Value of the leading decimal number (sign allowed, blanks before it), 0 when none.
int leadingInt(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    const int digitsFrom = i;
    // Ten digits are the limit. Ten that exceed int, such as 9999999999, make toInt fail and give
    // 0, while "-12abc" gives -12.
    while (i < t.size() && t[i].isDigit() && i - digitsFrom < 10)
        ++i;
    bool ok = false;
    const int v = t.left(i).toInt(&ok);
    return ok ? v : 0;
}

} // namespace

void parseConditionColors(const QString& text, int& r, int& g, int& b)
{
    const qsizetype first = text.indexOf(u',');
    if (first < 0)
        return;
    r = leadingInt(text.left(first));
    const qsizetype second = text.indexOf(u',', first + 1);
    if (second < 0)
        return;
    // In "12,34,56" the commas are at 2 and 5, so this reads 2 characters from position 3, "34".
    g = leadingInt(text.mid(first + 1, second - first - 1));
    b = leadingInt(text.mid(second + 1));
}

void setProtocolConditionColors(ProtocolState& protocol, const QString& text)
{
    const QStringList entries = text.split(u';');
    for (const QString& entry : entries) {
        if (entry.isEmpty())
            continue;
        const qsizetype colon = entry.indexOf(u':');
        const QString name = colon < 0 ? entry : entry.left(colon);
        // An entry without a colon still finds or appends its condition and sets it to black.
        // Missing parts count as 0, so "Faces:255" gives 255,0,0.
        const QStringList parts = colon < 0 ? QStringList() : entry.mid(colon + 1).split(u',');
        const int r = parts.size() > 0 ? leadingInt(parts[0]) : 0;
        const int g = parts.size() > 1 ? leadingInt(parts[1]) : 0;
        const int b = parts.size() > 2 ? leadingInt(parts.mid(2).join(u',')) : 0;
        setConditionColor(protocol, getConditionIndex(protocol, name), r, g, b);
    }
}

std::optional<std::uint32_t> getConditionColorFromLinkedProtocol(const ProtocolState& protocol, const QString& name)
{
    for (const ProtocolCondition& c : protocol.conditions) {
        // The first match in list order wins: "Face" ahead of "Faces" also takes "Faces left". An
        // empty condition name is contained in every name. Colour 255,128,0 packs to 0xFFFF8000.
        if (name.contains(c.name, Qt::CaseSensitive))
            return 0xFF000000u + (std::uint32_t(c.red) & 0xFFu) * 65536u + (std::uint32_t(c.green) & 0xFFu) * 256u
                + (std::uint32_t(c.blue) & 0xFFu);
    }
    return std::nullopt;
}

ProtocolState clearedProtocolOf(const ProtocolState& from)
{
    ProtocolState p = from;
    // Swapping with an empty vector also releases the storage, which clear() would keep.
    std::vector<ProtocolCondition>().swap(p.conditions);
    p.nrOfConditions = 0;
    p.experimentName = QStringLiteral("Untitled");
    return p;
}

namespace {

std::function<void()>& editorRefreshHook()
{
    // A function-local static is built on first use, so a hook can be installed even during static
    // initialisation.
    static std::function<void()> hook;
    return hook;
}

std::function<void()>& infoRefreshHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void setProtocolEditorRefreshHook(std::function<void()> refresh)
{
    editorRefreshHook() = std::move(refresh);
}

void refreshProtocolEditor()
{
    if (editorRefreshHook())
        editorRefreshHook()();
}

void setProtocolInfoRefreshHook(std::function<void()> refresh)
{
    infoRefreshHook() = std::move(refresh);
}

void refreshProtocolInfo()
{
    if (infoRefreshHook())
        infoRefreshHook()();
}
