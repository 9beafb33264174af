// The run-mode window on Windows: creates the hidden "Orvane_Main" window and turns its three
// timers and its close request into the run-mode supervisor's calls.
#include "host/win32/run_mode_form.h"

#include "host/host_texts.h"

namespace {
constexpr RunTimer kTimers[] = {RunTimer::Mp3KeepAlive, RunTimer::CdPoll, RunTimer::RendererWatch};
}

bool RunModeForm::Load() {
  if (!Create(velmora::host_text::kRunModeTitle, RGB(0, 0, 0))) return false;
  for (RunTimer timer : kTimers) {
    const int index = static_cast<int>(timer);
    timers_[index].emplace(*this, static_cast<UINT_PTR>(index + 1),
                           static_cast<UINT>(RunModeSupervisor::Interval(timer)),
                           RunModeSupervisor::EnabledAtCreation(timer));
  }
  // A timer the system could not set reads as disabled, so this stops the load; the other two may
  // fail without stopping it.
  if (!TimerOf(RunTimer::RendererWatch).Enabled()) return false;
  handlers_.Load();
  return true;
}

// Needs the timers that Load creates; before that the optionals are empty.
forms::Timer& RunModeForm::TimerOf(RunTimer timer) { return *timers_[static_cast<int>(timer)]; }

void RunModeForm::OnTimer(UINT_PTR id) {
  // A tick that was already queued when its timer was switched off does not count.
  if (id < 1 || id > 3 || !timers_[id - 1] || !timers_[id - 1]->Enabled()) return;
  switch (id) {
    case 1: handlers_.Mp3KeepAliveTick(); break;
    case 2: handlers_.CdPollTick(); break;
    case 3: handlers_.RendererWatchTick(); break;
  }
}
