#include "host/win32/run_mode_form.h"

#include "host/host_texts.h"

namespace {
constexpr RunTimer kTimers[] = {RunTimer::Timer1, RunTimer::Timer2, RunTimer::Timer3};
}

bool RunModeForm::Load() {
  if (!Create(velmora::host_text::kRunModeTitle, RGB(0, 0, 0))) return false;
  for (RunTimer timer : kTimers) {
    const int index = static_cast<int>(timer);
    timers_[index].emplace(*this, static_cast<UINT_PTR>(index + 1),
                           static_cast<UINT>(OrvaneS::Interval(timer)),
                           OrvaneS::EnabledAtCreation(timer));
  }
  if (!TimerOf(RunTimer::Timer3).Enabled()) return false;
  handlers_.Load();
  return true;
}

forms::Timer& RunModeForm::TimerOf(RunTimer timer) { return *timers_[static_cast<int>(timer)]; }

void RunModeForm::OnTimer(UINT_PTR id) {
  // A tick that was already queued when its timer was switched off does not count.
  if (id < 1 || id > 3 || !timers_[id - 1] || !timers_[id - 1]->Enabled()) return;
  switch (id) {
    case 1: handlers_.Timer1Tick(); break;
    case 2: handlers_.Timer2Tick(); break;
    case 3: handlers_.Timer3Tick(); break;
  }
}
