// What the script context tells the message windows: a new scenario is in
// force, so each window drops the wait it was holding for the old one.
#pragma once

namespace engine {

class IScenarioNotice {
 public:
  virtual ~IScenarioNotice() = default;
  virtual void OnNewScenario() = 0;
};

}  // namespace engine
