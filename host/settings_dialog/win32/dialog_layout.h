// The settings dialog's layout: its size, its controls' numbers and where each sits, in twips
// (the window turns them into pixels with the screen's twips per pixel).
#pragma once

namespace settings_dialog_window {

constexpr int kClientWidthTwips = 7455;
constexpr int kClientHeightTwips = 3990;
// The music kinds of the three choices from top to bottom, the order the arrow keys go.
constexpr int kChoicesTopDown[3] = {1, 0, 2};

// Control numbers; the selector arrays keep their index in the last digit.
enum ControlId : int {
  kSetButton = 101,
  kCancelButton = 102,
  kFileButton = 103,
  kCreditLabel = 107,
  kRepeatLabel = 114,
  kTitleLabel = 115,
  kBannerBox0 = 110,       // the two banner boxes
  kSelectorMarker0 = 120,  // the three selectors' markers and labels: none, music CD, file
  kSelectorLabel0 = 130,
  kRepeatBox = 140,
  kFileNameLabel = 150,
  kPanel = 160,
};

struct Twips {
  int x, y, w, h;
};

// Where the controls sit, in twips: on the dialog's client area...
constexpr Twips kPanelPlace = {180, 180, 7155, 2595};
constexpr Twips kSetButtonPlace = {2100, 2880, 1575, 495};
constexpr Twips kCancelButtonPlace = {3780, 2880, 1515, 495};
constexpr Twips kBannerBoxPlaces[2] = {{180, 2880, 1845, 780}, {5400, 2880, 1845, 780}};
constexpr Twips kCreditPlace = {2160, 3480, 2475, 195};
// ...and inside the panel.
constexpr Twips kTitleOutlinePlace = {300, 240, 1695, 315};
constexpr Twips kTitlePlace = {300, 300, 1665, 195};
constexpr Twips kSelectorMarkerPlaces[3] = {
    {420, 1080, 195, 195}, {420, 780, 195, 195}, {420, 1380, 195, 195}};
constexpr Twips kSelectorLabelPlaces[3] = {
    {660, 1080, 330, 195}, {660, 780, 645, 195}, {660, 1380, 900, 195}};
constexpr Twips kRepeatBoxPlace = {1440, 720, 615, 300};
constexpr int kRepeatListTwips = 2400;  // the drop-down list below the closed box
constexpr Twips kRepeatLabelPlace = {2100, 780, 990, 195};
constexpr Twips kFileButtonPlace = {360, 1680, 675, 375};
constexpr Twips kFileNamePlace = {1080, 1680, 5595, 495};

}  // namespace settings_dialog_window
