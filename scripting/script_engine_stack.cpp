/*
 * Sizes the script engine's value stack through an environment variable and, after an overrun,
 * finds the script line that was running. setScriptEngineStackSize() comes first and records in
 * g_stack who owns the size; fitScriptEngineStack() then shrinks the program's own value to the
 * process limits before an engine is made. Engines are kept in a small table of atomic slots,
 * which scriptPlaceAtStackOverrun() walks once isScriptStackGuard() has recognised the faulting
 * address. The text of the size is formatted ahead of time into a fixed buffer, so that a fault
 * handler only has to read it.
 */
#include "scripting/script_engine_stack.h"

#include <QByteArray>
#include <QJSEngine>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

// The engine's own account of its frames, for debuggers: a text of
// frame={...,file="...",...,line="..."} entries, innermost first (malloc'ed).
extern "C" char* qt_v4StackTraceForEngine(void* executionEngine);

namespace {

constexpr char kStackSizeVariable[] = "QV4_JS_MAX_STACK_SIZE";
// The name the engine gives its stack's memory.
constexpr std::string_view kStackMapping = "JSVMStack";

// A null slot is free. The slots are atomic, so they are claimed, cleared and read without a lock.
std::array<std::atomic<QJSEngine*>, 8> g_engines{};

// Whether the program sets the stack (and fits it to the limits) or the environment gave it.
enum class Stack { NotSet, Given, Fitted };
Stack g_stack = Stack::NotSet;
long long g_lastSaid = 0;   // the smaller size the log was told last
char g_stackValues[64] = "about 524288 values";

// "about N values" of the stack the next engine gets.
void noteStackValues();

// Calls line(text) for each line of a file of /proc; stops when it answers false.
template <typename F>
void forEachLine(const char* path, F&& line)
{
    // Plain open and read with buffers on the stack, because isScriptStackGuard() runs this in a
    // fault handler. A file that does not open yields no lines.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char buffer[8192];
    char text[512];
    size_t used = 0;
    bool more = true;
    ssize_t n = 0;
    while (more && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n && more; ++i) {
            if (buffer[i] != '\n') {
                // A line longer than 511 characters is cut, not split: the rest is dropped up to
                // the line break.
                if (used < sizeof text - 1)
                    text[used++] = buffer[i];
                continue;
            }
            text[used] = 0;
            // The view points into text, which the next line overwrites, so the callback must not
            // keep it.
            more = line(std::string_view(text, used));
            used = 0;
        }
    }
    ::close(fd);
}

unsigned long long hexAt(std::string_view text, size_t& at)
{
    // Leaves `at` on the first character that is no lower-case hex digit: "7f00-" gives 32512 and
    // `at` moves on by 4. Without a digit the result is 0 and `at` stays.
    unsigned long long value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            break;
        value = value * 16 + unsigned(digit);
    }
    return value;
}

unsigned long long decimalAt(std::string_view text, size_t& at)
{
    unsigned long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value * 10 + unsigned(text[at] - '0');
    return value;
}

void noteStackValues()
{
    std::snprintf(g_stackValues, sizeof g_stackValues, "about %lld values", scriptEngineStackValues());
}

// The value of key="..." in a frame's text, from `from` on.
std::string_view quotedValue(std::string_view frame, std::string_view key)
{
    // The key includes the opening quote: line=" finds 12 in line="12". A missing key or closing
    // quote gives an empty view.
    const size_t at = frame.find(key);
    if (at == std::string_view::npos)
        return {};
    const size_t start = at + key.size();
    const size_t end = frame.find('"', start);
    return end == std::string_view::npos ? std::string_view() : frame.substr(start, end - start);
}

}  // namespace

long long scriptStackBytesFor(unsigned long long limit, unsigned long long mapped)
{
    constexpr unsigned long long kMiB = 1024 * 1024;
    // A process already over its limit has no room; the plain difference would wrap to a huge
    // number.
    const unsigned long long room = limit > mapped ? limit - mapped : 0;
    // Dividing and multiplying by kMiB rounds down to whole MiB. A limit of 1024 MiB with 300
    // mapped leaves 724, a quarter of which is 181 MiB; a limit of 100 with 90 mapped gives 2,
    // which is raised to the least size of 4.
    const unsigned long long share = room / 4 / kMiB * kMiB;
    return share >= unsigned(kScriptStackBytes) ? kScriptStackBytes
           : share <= unsigned(kMinScriptStackBytes) ? kMinScriptStackBytes
                                                     : static_cast<long long>(share);
}

void setScriptEngineStackSize()
{
    // A second call would find the variable set by the first one and take it for the
    // environment's.
    if (g_stack != Stack::NotSet)
        return;
    if (qEnvironmentVariableIsSet(kStackSizeVariable)) {
        g_stack = Stack::Given;
    } else {
        // Set once here, before any thread starts: a later value only replaces this one in place.
        qputenv(kStackSizeVariable, QByteArray::number(kScriptStackBytes));
        g_stack = Stack::Fitted;
    }
    noteStackValues();
}

QString fitScriptEngineStack()
{
    if (g_stack != Stack::Fitted)
        return {};
    // What the process maps now counts against its limits: its address
    // space against RLIMIT_AS, its data against RLIMIT_DATA.
    unsigned long long size = 0, data = 0;
    // The file counts in kB: "VmSize: 204800 kB" becomes 209715200 bytes. If it can not be read
    // both sizes stay 0, and the whole limit counts as room.
    forEachLine("/proc/self/status", [&](std::string_view line) {
        const auto kilobytes = [&line](std::string_view key, unsigned long long& out) {
            if (line.substr(0, key.size()) != key)
                return;
            size_t at = key.size();
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
                ++at;
            out = decimalAt(line, at) * 1024;
        };
        kilobytes("VmSize:", size);
        kilobytes("VmData:", data);
        return true;
    });
    long long bytes = kScriptStackBytes;
    unsigned long long limitShown = 0, mappedShown = 0;
    const char* limitName = "";
    for (const auto& [resource, name, mapped] :
         {std::tuple{RLIMIT_AS, "address-space", size}, std::tuple{RLIMIT_DATA, "data", data}}) {
        rlimit limit{};
        if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
            continue;
        const long long fits = scriptStackBytesFor(limit.rlim_cur, mapped);
        // The tighter of the two limits decides and is the one named in the log line; when both
        // allow the same size, the address space is named.
        if (fits < bytes) {
            bytes = fits;
            limitShown = limit.rlim_cur;
            mappedShown = mapped;
            limitName = name;
        }
    }
    const QByteArray value = QByteArray::number(bytes);
    if (qgetenv(kStackSizeVariable) != value)
        qputenv(kStackSizeVariable, value);
    noteStackValues();
    if (bytes == kScriptStackBytes || bytes == g_lastSaid)
        return {};
    g_lastSaid = bytes;
    return QStringLiteral("// The script engine's stack holds %1 MiB (not %2 MiB): the process's %3 limit is %4 MiB, "
                          "and %5 MiB are mapped already.")
        .arg(bytes >> 20)
        .arg(kScriptStackBytes >> 20)
        .arg(QLatin1String(limitName))
        .arg(limitShown >> 20)
        .arg(mappedShown >> 20);
}

long long scriptEngineStackValues()
{
    bool ok = false;
    const int bytes = qEnvironmentVariableIntValue(kStackSizeVariable, &ok);
    // A value takes 8 bytes, so 256 MiB hold 33554432. A missing, unreadable or non-positive
    // setting counts as the least size, 524288 values, the same number g_stackValues starts with.
    return (ok && bytes > 0 ? bytes : kMinScriptStackBytes) / 8;
}

const char* scriptEngineStackValuesText()
{
    return g_stackValues;
}

void noteScriptEngine(QJSEngine* engine)
{
    for (std::atomic<QJSEngine*>& slot : g_engines) {
        // Set anew for each slot, because a failed exchange writes the slot's engine into it. When
        // all eight slots are taken the engine is not recorded, and scriptPlaceAtStackOverrun()
        // does not look at it.
        QJSEngine* empty = nullptr;
        if (slot.compare_exchange_strong(empty, engine))
            return;
    }
}

void forgetScriptEngine(QJSEngine* engine)
{
    if (!engine)
        return;
    for (std::atomic<QJSEngine*>& slot : g_engines) {
        // Has to be renewed for the same reason as in noteScriptEngine(): after a failed exchange
        // it holds another slot's content, and the next exchange would clear the wrong engine.
        QJSEngine* known = engine;
        slot.compare_exchange_strong(known, nullptr);
    }
}

bool isScriptStackGuard(const void* address)
{
    const auto fault = reinterpret_cast<unsigned long long>(address);
    bool guard = false;
    unsigned long long stackEnd = 0;   // the end of the mapping before, when it is an engine's stack
    forEachLine("/proc/self/maps", [&](std::string_view line) {
        size_t at = 0;
        const unsigned long long start = hexAt(line, at);
        // Steps over the "-" between the two addresses of a mapping.
        ++at;
        const unsigned long long end = hexAt(line, at);
        if (fault >= start && fault < end) {
            // The page behind the stack, closed to every access.
            guard = start == stackEnd && line.substr(at + 1, 3) == "---";
            return false;
        }
        // Only the mapping directly before counts, so any other one resets this to 0. With a stack
        // at 7f10-7f20, a fault in a closed mapping that starts at 7f20 is a guard hit.
        stackEnd = line.find(kStackMapping) != std::string_view::npos ? end : 0;
        // The kernel lists mappings by rising address, so past the fault there is nothing left to
        // find.
        return start <= fault;
    });
    return guard;
}

std::string scriptPlaceAtStackOverrun(const void* address)
{
    // The engine's look at its frames puts a few values on its stack too.
    const long page = ::sysconf(_SC_PAGESIZE);
    // mprotect() wants the start of a page: with pages of 4096 bytes, 0x7f20123 becomes 0x7f20000.
    const auto guard = reinterpret_cast<unsigned long long>(address) & ~static_cast<unsigned long long>(page - 1);
    ::mprotect(reinterpret_cast<void*>(guard), size_t(page), PROT_READ | PROT_WRITE);
    for (std::atomic<QJSEngine*>& slot : g_engines) {
        QJSEngine* engine = slot.load();
        if (!engine)
            continue;
        char* trace = qt_v4StackTraceForEngine(engine->handle());
        if (!trace)
            continue;
        const std::string_view text(trace);
        std::string place;
        // Frames come innermost first, so the first one that names a file gives the place, and
        // frames without a file are passed over.
        for (size_t at = text.find("frame={"); at != std::string_view::npos && place.empty();
             at = text.find("frame={", at + 1)) {
            const std::string_view frame = text.substr(at, text.find('}', at) - at);
            std::string_view file = quotedValue(frame, "file=\"");
            if (file.substr(0, 7) == "file://")
                file.remove_prefix(7);
            else if (file.substr(0, 5) == "file:")
                file.remove_prefix(5);
            if (!file.empty())
                place = "\"" + std::string(file) + "\", line " + std::string(quotedValue(frame, "line=\""));
        }
        // The views point into the trace; place holds its own copy, so the trace can go now.
        std::free(trace);
        if (!place.empty())
            return place;
    }
    return {};
}
