// The settings dialog: its event handlers, over the view of its window. The window side
// turns messages into calls of these; the banner's handlers are in banner.cpp.
#pragma once

#include <cstdint>

#include "host/settings_dialog/settings_dialog_view.h"

// The maker's home page that the banner opens (a build setting).
extern const char HomePageUrl[];

class SettingsDialog {
 public:
  explicit SettingsDialog(SettingsDialogView& view) : view_(view) {}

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
  std::int16_t banner_step_ = 0;
};
