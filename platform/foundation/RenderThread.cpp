#include "platform/foundation/RenderThread.h"

namespace Platform::RenderThread {

namespace {

// Initial-exec, as the plug-in's render calls look it up: see ScopedFlushDenormals.
[[gnu::tls_model("initial-exec")]] thread_local bool insideRenderCall = false;

} // namespace

bool inside() { return insideRenderCall; }

Scope::Scope() : inside_(&insideRenderCall), outer_(!*inside_) { *inside_ = true; }

} // namespace Platform::RenderThread
