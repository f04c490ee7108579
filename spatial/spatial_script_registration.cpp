// Publishes the spatial script calls on every document script object.
#include "scripting/script_calls.h"
#include "spatial/spatial_script_calls.h"
#include "spatial/vtc_script_calls.h"

namespace {

[[maybe_unused]] const bool kSpatialScriptCalls = registerDocumentScriptCalls<SpatialScriptCalls>();
[[maybe_unused]] const bool kVtcScriptCalls = registerDocumentScriptCalls<VtcScriptCalls>();

}  // namespace
