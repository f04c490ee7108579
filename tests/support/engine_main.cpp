// Test entry for engine tests: a core application and a recording feedback sink.
#include "foundation/recording_feedback.h"
#include "pluginhost/plugin_probe.h"
#include "tests/support/child_routine.h"
#include "tests/support/python_reference.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A test program also test-loads plug-in libraries for the tests it runs.
    if (const int probed = runPluginProbeIfAsked(argc, argv); probed >= 0)
        return probed;
    oneBlasThreadForReferences();
    QCoreApplication app(argc, argv);
    RecordingFeedback silent;  // nothing in a test may block on a box
    // Started again by one of its tests as a second process.
    if (const int routine = runChildRoutineIfAsked(argc, argv); routine >= 0)
        return routine;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
