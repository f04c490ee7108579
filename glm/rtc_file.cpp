#include "glm/rtc_file.h"

#include "foundation/feedback.h"
#include "glm/design_files.h"

bool readRTCFirstTimeCourse(const QString& path, int expected, std::vector<float>& out, QString& why)
{
    RtcRecord header;
    if (!readRtcFile(path, header, why, true))
        return false;
    if (header.nrOfDataPoints != expected) {
        why = QStringLiteral("ERROR: Different number of time course values expected!");
        return false;
    }
    RtcRecord rtc;
    if (!readRtcFile(path, rtc, why))
        return false;
    if (rtc.courses.empty()) {
        why = QString::fromLatin1(kRtcUnknownFormat);
        return false;
    }
    out.swap(rtc.courses.front());
    return true;
}

bool readFileRTC(const QString& path, int mode, std::vector<float>& values, int n)
{
    if (mode != 3)
        return true;
    QString why;
    if (!readRTCFirstTimeCourse(path, n, values, why)) {
        showWarningMessageBox(why);
        return false;
    }
    return true;
}
