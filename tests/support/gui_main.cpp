// Test entry for widget tests: a widget application on the offscreen platform
// (or the X display for OpenGL tests) and a recording feedback sink.
#include "app/cerebrix_zn_application.h"
#include "foundation/recording_feedback.h"
#include "pluginhost/plugin_probe.h"
#include "tests/support/child_routine.h"
#include "tests/support/python_reference.h"


#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A test program also test-loads plug-in libraries for the tests it runs.
    if (const int probed = runPluginProbeIfAsked(argc, argv); probed >= 0)
        return probed;
    oneBlasThreadForReferences();
    // Widget tests draw offscreen; OpenGL tests need an X display (xvfb-run) and
    // fall back to offscreen without one, where they skip.
#ifdef CXZN_GL_TESTS
    const bool useOffscreen = qEnvironmentVariableIsEmpty("DISPLAY");
#else
    const bool useOffscreen = true;
#endif
    if (useOffscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    CerebrixZnApplication app(argc, argv);   // the program's own deliveries (its holds)
    RecordingFeedback silent;
    // Started again by one of its tests as a second process.
    if (const int routine = runChildRoutineIfAsked(argc, argv); routine >= 0)
        return routine;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
