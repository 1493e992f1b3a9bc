/*
 * Links the live contexts into a list through previous_, newest first from g_current, which the
 * engine's global accessors read.
 */
#include "engine/engine_context.h"

namespace engine {

namespace {
EngineContext* g_current = nullptr;
}

EngineContext::EngineContext(plat::Platform* p, ProgramProfile prof)
    : platform(p), profile(std::move(prof)), previous_(g_current) {
  g_current = this;
}

EngineContext::~EngineContext() {
  // Contexts need not end in the order they were made: unlink this one.
  if (g_current == this) {
    g_current = previous_;
    return;
  }
  // With A, B and C made in that order, ending B finds C and points it at A, so no link to B
  // remains.
  for (EngineContext* c = g_current; c; c = c->previous_) {
    if (c->previous_ == this) {
      c->previous_ = previous_;
      return;
    }
  }
}

EngineContext* EngineContext::Current() { return g_current; }

uint32_t SetFixedPitchMetrics(uint32_t value) {
  EngineContext* c = EngineContext::Current();
  // Without a context the value is dropped; the 0 returned looks the same as an old value of 0.
  if (!c) return 0;
  uint32_t old = c->fixed_pitch_metrics;
  c->fixed_pitch_metrics = value;
  return old;
}

}  // namespace engine
