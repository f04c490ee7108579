#pragma once
// Installs the option dialogs behind the Options buttons of the design and
// the reference editors.
//
//   installGLMOptionsHooks();   // at start-up

void installGLMOptionsHooks();
