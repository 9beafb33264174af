// The banner: 24 frames, first in the left box, then in the right one, one idle tick, 49 ticks a
// cycle at the banner timer's 100 ms; a click on either box opens the home page.
#include "host/settings_dialog/settings_dialog.h"

#ifndef VELMORA_HOME_PAGE_URL
#error "VELMORA_HOME_PAGE_URL is a build setting"
#endif

const char HomePageUrl[] = VELMORA_HOME_PAGE_URL;

namespace {

constexpr int kFrames = 24;
constexpr int kIdleTick = 2 * kFrames + 1;  // 49

}  // namespace

void SettingsDialog::BannerTick() {
  ++banner_step_;
  if (banner_step_ >= 1 && banner_step_ <= kFrames) view_.ShowBannerFrame(0, banner_step_);
  if (banner_step_ > kFrames && banner_step_ <= 2 * kFrames) {
    view_.ShowBannerFrame(1, banner_step_ - kFrames);
  }
  if (banner_step_ == kIdleTick) banner_step_ = 0;
}

void SettingsDialog::BannerClick() {
  view_.SetMousePointer(MousePointer::Hourglass);
  view_.ShellOpen(HomePageUrl);
  view_.SetMousePointer(MousePointer::Default);
}
