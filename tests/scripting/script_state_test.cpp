// Registration of new documents for scripts and the weak document link of
// registered call objects.
#include "scripting/script_calls.h"
#include "scripting/script_state.h"

#include "document/cerebrix_zn_doc.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the global state that decides whether a new document is registered for scripts, and what
// call objects see once their document is gone. Hook, running depth and call flag are shared by
// the whole process, so each test starts and ends with a reset.
class ScriptStateTest : public ::testing::Test {
protected:
    void SetUp() override { resetScriptState(); }
    void TearDown() override { resetScriptState(); }
};

TEST_F(ScriptStateTest, UnsetHookRegistersNothing)
{
    CerebrixZnDoc doc;
    EXPECT_EQ(registerDocumentForScripts(&doc), nullptr);
    EXPECT_EQ(registerNewDocumentForScripts(&doc), nullptr);
}

TEST_F(ScriptStateTest, OpenersRegisterOnlyOutsideScriptsAndScriptCalls)
{
    struct Case {
        int depth;
        bool scriptCall;
        bool registered;
    };
    // Either a running script or an active script call is enough to keep the opener from
    // registering.
    const Case cases[] = {{0, false, true}, {1, false, false}, {0, true, false}, {2, true, false}};
    for (const Case& c : cases) {
        int calls = 0;
        QObject object;
        g_RegisterDocumentForScripts = [&](CerebrixZnDoc*) {
            ++calls;
            return &object;
        };
        g_ScriptRunningDepth = c.depth;
        scriptCallActive = c.scriptCall;
        CerebrixZnDoc doc;
        QObject* made = registerNewDocumentForScripts(&doc);
        EXPECT_EQ(made != nullptr, c.registered) << c.depth << " " << c.scriptCall;
        EXPECT_EQ(calls, c.registered ? 1 : 0);
        // Must come before the end of the pass: the hook refers to calls and object, which die
        // there.
        resetScriptState();
    }
}

TEST_F(ScriptStateTest, ScopesNestAndRestore)
{
    {
        ScriptRunScope outer;
        ScriptCallScope call;
        {
            // Leaving the inner pair takes the depth from 2 back to 1, not to 0.
            ScriptRunScope inner;
            ScriptCallScope nested;
            EXPECT_EQ(g_ScriptRunningDepth, 2);
        }
        EXPECT_TRUE(isScriptRunning());
        EXPECT_TRUE(scriptCallActive);  // the outer call is still active
    }
    EXPECT_FALSE(isScriptRunning());
    EXPECT_FALSE(scriptCallActive);
}

TEST_F(ScriptStateTest, CallsOfAGoneDocumentSeeNoDocument)
{
    auto doc = std::make_unique<CerebrixZnDoc>();
    doc->TypeExtension = QStringLiteral(".VMR");
    DocumentScriptCalls calls;
    calls.setDocument(doc.get());
    // The extension is compared without regard to case: ".VMR" matches ".vmr".
    EXPECT_EQ(calls.documentOfType({".fmr", ".vmr"}), doc.get());
    EXPECT_EQ(calls.documentOfType({".fmr"}), nullptr);
    // Destroys the document while calls still points to it.
    doc.reset();
    EXPECT_EQ(calls.document(), nullptr);
    EXPECT_EQ(calls.documentOfType({".vmr"}), nullptr);
    EXPECT_TRUE(calls.documentType().isEmpty());
}

}  // namespace
