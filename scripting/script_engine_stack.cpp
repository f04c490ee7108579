#include "scripting/script_engine_stack.h"

#include <QByteArray>
#include <QJSEngine>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// The engine's own account of its frames, for debuggers: a text of
// frame={...,file="...",...,line="..."} entries, innermost first (malloc'ed).
extern "C" char* qt_v4StackTraceForEngine(void* executionEngine);

namespace {

constexpr char kStackSizeVariable[] = "QV4_JS_MAX_STACK_SIZE";
// The name the engine gives its stack's memory.
constexpr std::string_view kStackMapping = "JSVMStack";

std::array<std::atomic<QJSEngine*>, 8> g_engines{};

// Calls line(text) for each line of /proc/self/maps; stops when it answers false.
template <typename F>
void forEachMapping(F&& line)
{
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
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
                if (used < sizeof text - 1)
                    text[used++] = buffer[i];
                continue;
            }
            text[used] = 0;
            more = line(std::string_view(text, used));
            used = 0;
        }
    }
    ::close(fd);
}

unsigned long long hexAt(std::string_view text, size_t& at)
{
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

// The value of key="..." in a frame's text, from `from` on.
std::string_view quotedValue(std::string_view frame, std::string_view key)
{
    const size_t at = frame.find(key);
    if (at == std::string_view::npos)
        return {};
    const size_t start = at + key.size();
    const size_t end = frame.find('"', start);
    return end == std::string_view::npos ? std::string_view() : frame.substr(start, end - start);
}

}  // namespace

void setScriptEngineStackSize()
{
    if (!qEnvironmentVariableIsSet(kStackSizeVariable))
        qputenv(kStackSizeVariable, QByteArray::number(kScriptStackBytes));
}

long long scriptEngineStackValues()
{
    bool ok = false;
    const int bytes = qEnvironmentVariableIntValue(kStackSizeVariable, &ok);
    return (ok && bytes > 0 ? bytes : 4 * 1024 * 1024) / 8;
}

void noteScriptEngine(QJSEngine* engine)
{
    for (std::atomic<QJSEngine*>& slot : g_engines) {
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
        QJSEngine* known = engine;
        slot.compare_exchange_strong(known, nullptr);
    }
}

bool isScriptStackGuard(const void* address)
{
    const auto fault = reinterpret_cast<unsigned long long>(address);
    bool guard = false;
    unsigned long long stackEnd = 0;   // the end of the mapping before, when it is an engine's stack
    forEachMapping([&](std::string_view line) {
        size_t at = 0;
        const unsigned long long start = hexAt(line, at);
        ++at;
        const unsigned long long end = hexAt(line, at);
        if (fault >= start && fault < end) {
            // The page behind the stack, closed to every access.
            guard = start == stackEnd && line.substr(at + 1, 3) == "---";
            return false;
        }
        stackEnd = line.find(kStackMapping) != std::string_view::npos ? end : 0;
        return start <= fault;
    });
    return guard;
}

std::string scriptPlaceAtStackOverrun(const void* address)
{
    // The engine's look at its frames puts a few values on its stack too.
    const long page = ::sysconf(_SC_PAGESIZE);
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
        std::free(trace);
        if (!place.empty())
            return place;
    }
    return {};
}
