// The settings dialog: its event handlers, over the view of its window and the host state whose
// music settings it shows and changes. The window side turns messages into calls of these; the
// banner's handlers are in banner.cpp.
#pragma once

#include <cstdint>

#include "host/host_state.h"
#include "host/settings_dialog/settings_dialog_view.h"

// The maker's home page that the banner opens (a build setting).
extern const char HomePageUrl[];

class SettingsDialog {
 public:
  SettingsDialog(SettingsDialogView& view, HostState& state) : view_(view), state_(state) {}

  void Load();                        // before the window is shown
  void SelectorMouseDown(int index);  // a selector marker or label, any button, on the press
  void FileButtonClick();
  void SetClick();
  void CancelClick();
  void QueryUnload();                 // every close: Set, Cancel, the close box, the system close
  void Unload();

  // The banner (banner.cpp).
  void BannerTick();
  void BannerClick();  // either box
  std::int16_t BannerStep() const { return banner_step_; }

 private:
  void ShowSelectors(int selected);

  SettingsDialogView& view_;
  HostState& state_;
  std::int16_t banner_step_ = 0;
};
