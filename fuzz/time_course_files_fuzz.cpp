// Single time-course files: RTC reference courses and DAT region courses.

#include "fuzz/fuzz_support.h"
#include "glm/rtc_file.h"
#include "protocols/region_time_courses.h"

// Runs the RTC and DAT readers on the same bytes and asks for a reason whenever one refuses; the
// courses themselves are not compared.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".rtc");
    checkHostileInputs(".rtc", [](const QString& p, QString& w) {
        std::vector<float> c;
        return readRTCFirstTimeCourse(p, 10, c, w);
    });
    checkHostileInputs(".dat", [](const QString& p, QString& w) {
        std::vector<float> c;
        return readDatTimeCourse(p, c, w);
    });
    // Each pass has its own vector and reason, so nothing from the read expecting 10 reaches the
    // one expecting 200.
    for (int expected : {10, 200}) {
        std::vector<float> course;
        QString why;
        const bool ok = readRTCFirstTimeCourse(input.path(), expected, course, why);
        input.requireReason(ok, why, "readRTCFirstTimeCourse");
    }
    std::vector<float> dat;
    QString why;
    input.requireReason(readDatTimeCourse(input.path(), dat, why), why, "readDatTimeCourse");
    return 0;
}
