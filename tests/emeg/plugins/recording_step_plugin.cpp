// A source-analysis step for the suite tests: appends the parameter block it
// finds (strings 0-2, integers 0-5, floats 0-6) as one line to the file named
// by CXZN_STEP_RECORD and reports output k as "out<k>:" and its string 0.
#include "plugins/sdk/cxzn_plugin_sdk.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class RecordingStep : public CXZNPluginInterface
{
public:
    int execute() override
    {
        if (!startPluginRun(1, 10, 4, "too old"))
            return 0;
        std::string line;
        char text[1024];
        for (int i = 0; i < 3; ++i) {
            znGetDlgStringParameter(i, text, sizeof text);
            line += std::string(i ? "|" : "") + text;
        }
        for (int i = 0; i < 6; ++i)
            line += (i ? "," : ";") + std::to_string(znGetDlgIntegerParameter(i));
        for (int i = 0; i < 7; ++i) {
            std::snprintf(text, sizeof text, "%s%g", i ? "," : ";", double(znGetDlgFloatParameter(i)));
            line += text;
        }
        if (const char* path = std::getenv("CXZN_STEP_RECORD")) {
            if (FILE* f = std::fopen(path, "a")) {
                std::fprintf(f, "%s\n", line.c_str());
                std::fclose(f);
            }
        }
        znGetDlgStringParameter(0, text, sizeof text);
        for (int k = 0; k < 3; ++k)
            znSetDlgStringOutputParameter(k, ("out" + std::to_string(k) + ":" + text).c_str());
        return 1;
    }
    bool isAvailable() const override { return true; }
};

}  // namespace

CXZN_PLUGIN_ENTRY_POINTS(RecordingStep, "Recording Step", "Records the suite's parameters.", "Tests")
