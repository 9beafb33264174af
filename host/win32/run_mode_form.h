// The run-mode window on Windows: the hidden window titled "Orvane_Main" whose timers and close request call
// the run-mode handlers.
#pragma once

#include <optional>

#include "host/host_platform.h"
#include "host/run_mode.h"
#include "host/win32/forms.h"

class RunModeForm final : public forms::Form {
 public:
  explicit RunModeForm(HostPlatform& platform) : handlers_(platform, RealMusicPlayers()) {}

  // Creates the window with its timers, then runs the load handler. False, with the load handler
  // not run, when the window or the renderer watch's timer could not be created.
  bool Load();
  forms::Timer& TimerOf(RunTimer timer);

 private:
  void OnTimer(UINT_PTR id) override;
  void OnClose() override { handlers_.QueryUnload(); }

  RunModeSupervisor handlers_;
  std::optional<forms::Timer> timers_[3];
};
