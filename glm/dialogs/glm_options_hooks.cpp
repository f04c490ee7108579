/*
 * Hands both editors their option runners; it must run before a single-study editor is built,
 * whose Options button otherwise stays disabled.
 */
#include "glm/dialogs/glm_options_hooks.h"

#include "glm/dialogs/correlation_test_dlg.h"
#include "glm/dialogs/correlation_test_options_dlg.h"
#include "glm/dialogs/glm_single_study_dlg.h"
#include "glm/dialogs/glm_single_study_options_dlg.h"

void installGLMOptionsHooks()
{
    GLMSingleStudyDlg::setOptionsHook(&runGLMSingleStudyOptions);
    CorrelationTestDlg::setOptionsHook(&runCorrelationTestOptions);
}
