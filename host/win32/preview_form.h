// The preview window on Windows: black, with the still drawn at its natural size at the top-left
// corner of the picture's place, clipped to that place.
#pragma once

#include "host/host_platform.h"
#include "host/win32/forms.h"

class PreviewForm final : public forms::Form {
 public:
  explicit PreviewForm(HostPlatform& platform) : platform_(platform) {}
  ~PreviewForm() override;

  bool Load();
  // The picture's place: position and size in pixels.
  void PlaceImage(int left, int top, int width, int height);

 private:
  void OnClose() override;
  void OnPaint(HDC dc) override;

  HostPlatform& platform_;
  HBITMAP still_ = nullptr;
  int still_width_ = 0;
  int still_height_ = 0;
  RECT image_ = {0, 0, 0, 0};
};
