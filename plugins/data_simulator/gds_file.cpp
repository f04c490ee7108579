/*
 * Turns the text of a design file into a GdsDesign, or into one message for the user saying why it
 * can not. readGdsFile loads the bytes and hands them to parseGds, which runs readDesign over a
 * single forward-moving Reader. The entries carry no usable keys, so the order of the reads is the
 * format itself: adding, dropping or swapping one shifts the meaning of what follows. Failed
 * checks throw a Refusal, which parseGds turns into its false return. The GdsDesign methods derive
 * cell, trial and volume counts, and readDesign already relies on them while the design is still
 * being filled.
 */
#include "plugins/data_simulator/gds_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxLabel = 100;
constexpr size_t kMaxSkipBeforeQuote = 99;

// Carries the message for the user from any depth of the parse up to parseGds. It does not derive
// from std::exception, so a handler for that type would not catch it.
class Refusal
{
public:
    explicit Refusal(std::string text) : m_text(std::move(text)) {}
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

[[noreturn]] void refuse(std::string text)
{
    throw Refusal(std::move(text));
}

[[noreturn]] void unreadable(const std::string& what)
{
    refuse("The GDS file can not be read: " + what + " is missing or malformed.");
}

// Compares against fixed characters, so the result depends neither on the locale nor on whether
// char is signed.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

class Reader
{
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    // One entry's label word, skipped unread.
    void label(const std::string& what)
    {
        // At the end of the text the word is empty and passes here; the read of the value that
        // follows then refuses.
        if (word().size() > kMaxLabel)
            unreadable("the label of " + what);
    }

    int integer(const std::string& what)
    {
        const std::string w = word();
        if (w.empty())
            unreadable(what);
        // strtol sets errno on overflow but does not clear it on success, so an older ERANGE would
        // otherwise refuse a good number.
        errno = 0;
        char* end = nullptr;
        const long v = std::strtol(w.c_str(), &end, 10);
        // A word like "12px" stops at the "p" and is refused. The lower bound leaves out
        // -2147483648, so a value that is read can be negated without overflow.
        if (*end != 0 || errno == ERANGE || v < -2147483647L || v > 2147483647L)
            unreadable(what);
        return int(v);
    }

    float number(const std::string& what)
    {
        const std::string w = word();
        if (w.empty())
            unreadable(what);
        char* end = nullptr;
        const double v = std::strtod(w.c_str(), &end);
        // strtod also accepts "inf" and "nan", which isfinite turns away. The limit of 3.0e38 lies
        // just below the largest float, so the narrowing cast stays finite.
        if (*end != 0 || !std::isfinite(v) || std::fabs(v) > 3.0e38)
            unreadable(what);
        return float(v);
    }

    bool answer(const std::string& what)
    {
        const std::string w = word();
        if (w.empty())
            unreadable(what);
        // The test is case-sensitive: "Yes" and "Y" mean yes, while "yes", "No" or another word
        // counts as no.
        return w[0] == 'Y';
    }

    // Unlike the other values a name may contain blanks and line breaks, or be empty, so it is cut
    // at the quotes and not by word().
    std::string quoted(const std::string& what, size_t maxLength)
    {
        size_t skipped = 0;
        // Up to 99 characters, blanks included, may stand before the opening quote. The limit
        // keeps a missing name from silently taking the quoted text of a much later entry.
        while (m_at < m_text.size() && m_text[m_at] != '"') {
            if (++skipped > kMaxSkipBeforeQuote)
                unreadable(what);
            ++m_at;
        }
        if (m_at >= m_text.size())
            unreadable(what);
        const size_t start = ++m_at;
        while (m_at < m_text.size() && m_text[m_at] != '"')
            ++m_at;
        if (m_at >= m_text.size())
            unreadable(what);
        const std::string name(m_text.substr(start, m_at - start));
        // Steps over the closing quote, which word() would otherwise return as part of the next
        // label.
        ++m_at;
        if (name.size() > maxLength)
            refuse("The GDS file can not be read: " + what + " is longer than " + std::to_string(maxLength) +
                   " characters.");
        return name;
    }

    int labelledInteger(const std::string& what)
    {
        label(what);
        return integer(what);
    }

private:
    // Returns an empty string only when nothing but blanks is left, which is how the callers
    // recognise a file that ends too early.
    std::string word()
    {
        while (m_at < m_text.size() && isBlank(m_text[m_at]))
            ++m_at;
        const size_t start = m_at;
        while (m_at < m_text.size() && !isBlank(m_text[m_at]))
            ++m_at;
        return std::string(m_text.substr(start, m_at - start));
    }

    // A view, not a copy: the caller's text must outlive the Reader.
    std::string_view m_text;
    size_t m_at = 0;
};

// Both bounds are inclusive. Counts are checked here before they drive a loop or an allocation.
void requireRange(long long value, long long low, long long high, const std::string& what)
{
    if (value < low || value > high)
        refuse("The GDS file can not be read: " + what + " must lie between " + std::to_string(low) + " and " +
               std::to_string(high) + ".");
}

// Reads one factor: its name, its level count, then for each level a label, three colour values
// and a quoted name. The number counts from 1 and serves only the messages.
GdsFactor readFactor(Reader& r, const std::string& kind, int number)
{
    const std::string which = "the name of " + kind + " factor " + std::to_string(number);
    GdsFactor f;
    r.label(which);
    f.name = r.quoted(which, 199);
    const std::string levelsOf = "the number of levels of " + kind + " factor " + std::to_string(number);
    const int levels = r.labelledInteger(levelsOf);
    requireRange(levels, 1, GdsDesign::kMaxLevels, levelsOf);
    for (int l = 1; l <= levels; ++l) {
        const std::string level = "level " + std::to_string(l) + " of " + kind + " factor " + std::to_string(number);
        GdsLevel v;
        r.label(level);
        v.red = r.integer("the red value of " + level);
        v.green = r.integer("the green value of " + level);
        v.blue = r.integer("the blue value of " + level);
        requireRange(v.red, 0, 255, "the red value of " + level);
        requireRange(v.green, 0, 255, "the green value of " + level);
        requireRange(v.blue, 0, 255, "the blue value of " + level);
        v.name = r.quoted("the name of " + level, 99);
        f.levels.push_back(std::move(v));
    }
    return f;
}

// Fills d entry by entry and throws at the first bad one, leaving d half filled; parseGds
// therefore passes a scratch design.
void readDesign(std::string_view text, GdsDesign& d)
{
    Reader r(text);
    d.version = r.labelledInteger("the format version");
    // Checked before anything else is read, because the entries after it are interpreted by this
    // version's layout.
    if (d.version > 1)
        refuse("INFO - New GDS File Format, use updated plugin.");
    const int within = r.labelledInteger("the number of within factors");
    const int between = r.labelledInteger("the number of between factors");
    // The value is not kept, but it must still be an integer, and reading it moves the cursor on
    // to the next entry.
    r.labelledInteger("entry 4");
    // These two tests come before the range checks so that too large a count gets its own fixed
    // text; the ranges below then catch negative counts.
    if (within > GdsDesign::kMaxWithinFactors)
        refuse("Too many within factors!");
    if (between > GdsDesign::kMaxBetweenFactors)
        refuse("In this version of the plugin, only 1 between factor is supported!");
    requireRange(within, 0, GdsDesign::kMaxWithinFactors, "the number of within factors");
    requireRange(between, 0, GdsDesign::kMaxBetweenFactors, "the number of between factors");

    r.label("the experiment name");
    d.experiment = r.quoted("the experiment name", 299);
    for (int f = 1; f <= within; ++f)
        d.within.push_back(readFactor(r, "within", f));
    for (int f = 1; f <= between; ++f)
        d.between.push_back(readFactor(r, "between", f));
    // Needs all within factors in place. Each may have 20 levels, so three could give 20 * 20 * 20
    // = 8000 cells, far over the limit of 100.
    requireRange(d.withinCells(), 1, GdsDesign::kMaxCells, "the number of within cells");

    r.label("the balanced-design answer");
    d.balanced = r.answer("the balanced-design answer");
    if (!d.balanced)
        refuse("Unbalanced designs not yet supported!");
    r.label("the rest-periods answer");
    d.restPeriods = r.answer("the rest-periods answer");
    // The duration entry is present only after a yes. Reading it after a no would consume the
    // subjects entry instead and shift all later ones.
    d.restDuration = d.restPeriods ? r.labelledInteger("the rest duration") : 0;
    d.subjectsPerGroup = r.labelledInteger("the number of subjects per group");
    r.labelledInteger("entry 12");
    d.trialDuration = r.labelledInteger("the trial duration");
    d.repetitions = r.labelledInteger("the number of repetitions");
    d.volumesBefore = r.labelledInteger("the volumes before the first trial");
    d.volumesAfter = r.labelledInteger("the volumes after the last trial");
    requireRange(d.restDuration, 0, GdsDesign::kMaxVolumes, "the rest duration");
    requireRange(d.subjectsPerGroup, 0, 10000, "the number of subjects per group");
    requireRange(d.trialDuration, 1, GdsDesign::kMaxVolumes, "the trial duration");
    requireRange(d.repetitions, 1, GdsDesign::kMaxTrials, "the number of repetitions");
    requireRange(d.volumesBefore, 0, GdsDesign::kMaxVolumes, "the volumes before the first trial");
    requireRange(d.volumesAfter, 0, GdsDesign::kMaxVolumes, "the volumes after the last trial");
    // Comes after the checks of cells and repetitions, which hold the product to at most 100 * 100
    // and so well inside an int.
    requireRange(d.trialsPerSubject(), 1, GdsDesign::kMaxTrials, "the number of trials per subject");

    r.label("the Z range");
    d.zStart = r.integer("the Z start"), d.zEnd = r.integer("the Z end");
    r.label("the X range");
    d.xStart = r.integer("the X start"), d.xEnd = r.integer("the X end");
    r.label("the Y range");
    d.yStart = r.integer("the Y start"), d.yEnd = r.integer("the Y end");
    d.resolution = r.labelledInteger("the resolution");
    d.tr = r.labelledInteger("the TR");
    requireRange(d.resolution, 1, 256, "the resolution");
    for (int v : {d.zStart, d.zEnd, d.xStart, d.xEnd, d.yStart, d.yEnd})
        requireRange(v, 0, 256, "the time-course box");
    // Uses the trial, rest and margin values, so it must follow their own range checks.
    requireRange(d.nrOfVolumes(), 1, GdsDesign::kMaxVolumes, "the number of volumes");

    d.meanLevel = r.labelledInteger("the mean signal level");
    r.label("the standard deviation of the subject level");
    d.sdSubjectLevel = r.number("the standard deviation of the subject level");
    r.label("the standard deviation of the spatial noise");
    d.sdSpatialNoise = r.number("the standard deviation of the spatial noise");
    r.label("the standard deviation of the temporal noise");
    d.sdTemporalNoise = r.number("the standard deviation of the temporal noise");

    const int regions = r.labelledInteger("the number of regions");
    requireRange(regions, 0, GdsDesign::kMaxRegions, "the number of regions");
    // Sized up front because centres, radii and jitters come as three separate runs over all
    // regions, each filling one field.
    d.regions.assign(size_t(regions), GdsRegion());
    for (int i = 0; i < regions; ++i) {
        const std::string what = "the centre of region " + std::to_string(i + 1);
        r.label(what);
        for (int& c : d.regions[size_t(i)].centre)
            c = r.integer(what);
        for (int c : d.regions[size_t(i)].centre)
            requireRange(c, -256, 256, what);
    }
    for (int i = 0; i < regions; ++i) {
        const std::string what = "the radius of region " + std::to_string(i + 1);
        d.regions[size_t(i)].radius = r.labelledInteger(what);
        requireRange(d.regions[size_t(i)].radius, 0, 255, what);
    }
    for (int i = 0; i < regions; ++i) {
        const std::string what = "the jitter of region " + std::to_string(i + 1);
        d.regions[size_t(i)].jitter = r.labelledInteger(what);
        requireRange(d.regions[size_t(i)].jitter, 0, 255, what);
    }
    r.label("entry 30");
    r.answer("entry 30");
    r.label("the standard deviation of the subject effect");
    d.sdSubjectEffect = r.number("the standard deviation of the subject effect");
    r.label("entry 32");
    r.answer("entry 32");

    // One effect per group and within cell: 2 groups with 4 within cells give 8 numbers after each
    // region's label. effect() depends on this order.
    const int cells = d.betweenCells() * d.withinCells();
    for (int i = 0; i < regions; ++i) {
        const std::string what = "the effects of region " + std::to_string(i + 1);
        r.label(what);
        for (int c = 0; c < cells; ++c)
            d.effects.push_back(r.number(what));
    }
}

} // namespace

int GdsDesign::withinCells() const
{
    long long cells = 1;
    for (const GdsFactor& f : within)
        cells *= (long long)f.levels.size();
    // The cap of 1048576 keeps the cast to int in range for a product beyond the limits that
    // readDesign enforces.
    return int(std::min<long long>(cells, 1 << 20));
}

int GdsDesign::betweenCells() const
{
    return between.empty() ? 1 : int(between.front().levels.size());
}

// With rest periods, n trials have n + 1 rests, one on either side of every trial. For example, 4
// trials of 10 volumes, rests of 5, 2 volumes before and 3 after give 40 + 25 + 5 = 70.
int GdsDesign::nrOfVolumes() const
{
    const long long n = trialsPerSubject();
    const long long v = n * trialDuration + (restPeriods ? (n + 1) * (long long)restDuration : 0) + volumesBefore +
                        volumesAfter;
    // The sum is formed in long long and clamped. A negative total becomes -1, which still fails
    // the lower bound of 1 in readDesign.
    return int(std::clamp<long long>(v, -1, 2147483647LL));
}

float GdsDesign::effect(int region, int betweenCell, int withinCell) const
{
    // With 2 groups and 4 within cells, region 1, group 1, cell 2 is at (1 * 2 + 1) * 4 + 2 = 14.
    // Only this final position is checked, so each index must lie in its own range, counted from
    // 0.
    const size_t at = (size_t(region) * size_t(betweenCells()) + size_t(betweenCell)) * size_t(withinCells()) +
                      size_t(withinCell);
    return at < effects.size() ? effects[at] : 0.0f;
}

bool parseGds(std::string_view text, GdsDesign& design, std::string& message)
{
    // Parsing goes into a scratch design, so the caller's design keeps its old contents when the
    // text is refused.
    GdsDesign d;
    try {
        readDesign(text, d);
    } catch (const Refusal& r) {
        message = r.text();
        return false;
    }
    design = std::move(d);
    message.clear();
    return true;
}

bool readGdsFile(const char* path, GdsDesign& design, std::string& message)
{
    // A null path becomes an empty name, which open() rejects, so it ends in the ordinary message.
    const std::string name = path ? path : "";
    const std::string cannotOpen = "Unable to open the GDS file \"" + name + "\" for reading!";
    // Opened without waiting, so that a pipe with no writer can not block, and
    // read only when it is a regular file of a size a design can have.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        message = cannotOpen;
        return false;
    }
    struct stat st {};
    // Asks the open descriptor and not the path, so the answer concerns the very file that is read
    // below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        message = cannotOpen + " It is not a regular file.";
        return false;
    }
    // Tested before the buffer is allocated, since the buffer takes its size from st_size.
    if (st.st_size > kMaxGdsFileSize) {
        ::close(fd);
        message = cannotOpen + " It holds " + std::to_string((long long)st.st_size) + " bytes, more than the " +
                  std::to_string(kMaxGdsFileSize) + " a design file can.";
        return false;
    }
    std::string text(std::size_t(st.st_size), '\0');
    std::size_t done = 0;
    // read() may deliver fewer bytes than asked for, so it is repeated from where it stopped. An
    // interrupted call is retried; an error or an early end of file leaves the loop.
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    ::close(fd);
    // Catches a read error as well as a file that became shorter after fstat. An empty file passes
    // and is refused by parseGds for its missing format version.
    if (done != text.size()) {
        message = "Unable to read the GDS file \"" + name + "\"!";
        return false;
    }
    return parseGds(text, design, message);
}
