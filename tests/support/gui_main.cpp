// Test entry for widget tests: a widget application on the offscreen platform
// (or the X display for OpenGL tests) and a recording feedback sink.
#include "foundation/recording_feedback.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
#ifndef CXZN_GL_TESTS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QApplication app(argc, argv);
    RecordingFeedback silent;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
