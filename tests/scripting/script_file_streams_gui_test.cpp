// A script's File.write into a pipe (a stand-in for a device such as the
// null device, which no test may touch) and through a link: the pipe is
// written in place while a reader waits and refused at once while none
// does, the link stays a link; neither is ever replaced by a regular file.
#include "foundation/recording_feedback.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/script_runtime.h"
#include "scripting/script_state.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJSValue>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

bool isFifo(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

QString quoted(const QString& path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

} // namespace

TEST(ScriptFileStreams, FileWriteFillsAPipeInPlaceAndFollowsALink)
{
    resetScriptState();
    RecordingFeedback feedback;
    ScriptRuntime runtime;
    auto app = std::make_unique<CerebrixZnInterface>(nullptr);
    app->setScriptRuntime(&runtime);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("out.pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString file = dir.filePath(QStringLiteral("notes.txt")), link = dir.filePath(QStringLiteral("notes.link"));
    ASSERT_TRUE(QFile::link(file, link));

    const auto run = [&](const QString& target, const QString& text) {
        ScriptProject project;
        project.addScript(
            QStringLiteral("test.qs"),
            QStringLiteral("function Main() { return File.write(%1, %2); }").arg(quoted(target), quoted(text)));
        runtime.project() = std::move(project);
        return runtime.callFunction(QStringLiteral("Main")).toBool();
    };

    // Nobody reads: refused at once with the pipe named in the log.
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(run(pipe, QStringLiteral("lost")));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(isFifo(pipe));
    EXPECT_FALSE(feedback.logLines.filter(QStringLiteral("// File.write: can not write")).filter(pipe).isEmpty())
        << feedback.logLines.join(QLatin1Char('\n')).toStdString();

    // A reader waits: the text arrives through the pipe, which stays a pipe.
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    QByteArray received;
    const QByteArray expected("through the pipe");
    std::thread drain([&] {
        // Until the text is there: before the writer opens, the pipe reads as ended.
        char buffer[256];
        QElapsedTimer waited;
        waited.start();
        while (received.size() < expected.size() && waited.elapsed() < 10000) {
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, qsizetype(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const bool written = run(pipe, QStringLiteral("through the pipe"));
    drain.join();
    ::close(reader);
    EXPECT_TRUE(written);
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(isFifo(pipe));

    // Through a link: the file it names is written, the link stays.
    EXPECT_TRUE(run(link, QStringLiteral("by the link")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("by the link"));
    app.reset();
    resetScriptState();
}
