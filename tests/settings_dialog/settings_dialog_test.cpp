// Tests of the settings dialog's handlers on a fake view: what loading shows, the choice of a
// source, the file button, what "設定" writes to the settings file, and the banner.
#include "host/settings_dialog/settings_dialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/settings_names.h"
#include "host/host_state.h"
#include "host/texts/text_ids.h"

namespace {

// One IniWrite call. The comparison covers the file as well as the section, key and value, so a
// whole vector of writes can be checked at once, order included.
struct Write {
  std::string section, key, value, file;
  bool operator==(const Write& o) const {
    return section == o.section && key == o.key && value == o.value && file == o.file;
  }
};

// A scripted window: records what the handlers did to it and answers with set values.
class FakeView : public SettingsDialogView {
 public:
  // Sizes are in twips at 15 to the pixel: 15360 / 15 = 1024. The window's 7545 x 4395 is
  // therefore 503 x 293 pixels, the same size as window_rect below.
  double screen_w = 15360, screen_h = 11520;  // 1024 x 768 pixels
  double window_w = 7545, window_h = 4395;
  std::int32_t moved_left = -1, moved_top = -1;
  // Positions of the two outlines, in twips. Both start at the same place, so a move of one
  // against the other shows up in the numbers.
  std::int32_t shape_left[2] = {300, 300}, shape_top[2] = {240, 240};

  int marker[3] = {-1, -1, -1};  // -1 never set, 0 not selected, 1 selected
  // Both controls start enabled, so a test that finds one disabled knows the dialog did it.
  bool repeat_enabled = true, file_enabled = true;
  std::string repeat_text;
  std::vector<std::string> items;
  std::string file_label = "(unset)";
  char decimal_separator = '.';

  std::int32_t cursor_result = 1, cursor_x = 400, cursor_y = 300;
  ScreenRect window_rect{100, 200, 603, 493};
  struct Animation { ScreenRect from, to; };
  std::vector<Animation> animations;

  // ChooseFile takes the front answer without looking whether there is one, so a test queues an
  // answer for each click on the file button beforehand.
  std::deque<std::pair<std::int32_t, std::string>> chooser_answers;  // result, chosen path
  std::vector<OpenFileRecord> chooser_records;
  std::map<std::string, std::string> short_forms;  // the files that have one
  std::map<std::string, std::string> long_forms;   // stored paths whose long form differs
  std::vector<std::string> boxes;                  // "caption: text" of each message box

  std::vector<Write> writes;
  std::vector<std::string> events;  // pointer changes, opens, unloads, in order
  bool timer_enabled = true;
  std::vector<std::pair<int, int>> frames;  // (box, frame) shown

  // Needed by Unload and Tick, which call back into the dialog. It has to be set again whenever a
  // new FakeView is assigned over this one.
  SettingsDialog* dialog = nullptr;

  // The text carries its id, so a test can tell which string the dialog asked for without
  // depending on the wording.
  std::string UserText(int id) override { return "text " + std::to_string(id); }
  double ScreenWidthTwips() override { return screen_w; }
  double ScreenHeightTwips() override { return screen_h; }
  double WindowWidthTwips() override { return window_w; }
  double WindowHeightTwips() override { return window_h; }
  void MoveWindowTwips(std::int32_t l, std::int32_t t) override { moved_left = l; moved_top = t; }
  void OutlinePosition(int i, std::int32_t& l, std::int32_t& t) override {
    l = shape_left[i];
    t = shape_top[i];
  }
  void MoveOutline(int i, std::int32_t l, std::int32_t t) override {
    shape_left[i] = l;
    shape_top[i] = t;
  }
  void ShowSelectorPicture(int i, bool selected) override { marker[i] = selected ? 1 : 0; }
  void EnableRepeatBox(bool e) override { repeat_enabled = e; }
  void EnableFileButton(bool e) override { file_enabled = e; }
  void SetRepeatText(const std::string& t) override { repeat_text = t; }
  std::string RepeatText() override { return repeat_text; }
  void AddRepeatItem(const std::string& t) override { items.push_back(t); }
  void ShowFileName(const std::string& p) override { file_label = p; }
  char DecimalSeparator() override { return decimal_separator; }
  // A result of 0 plays the failing call: x and y are then left as the caller had them.
  std::int32_t GetCursorPos(std::int32_t& x, std::int32_t& y) override {
    if (cursor_result != 0) { x = cursor_x; y = cursor_y; }
    return cursor_result;
  }
  std::int32_t ChooseFile(OpenFileRecord& r) override {
    // The record is copied before the answer is filled in, so chooser_records holds what the
    // dialog passed, not what came back.
    chooser_records.push_back(r);
    auto [result, path] = chooser_answers.front();
    chooser_answers.pop_front();
    // Fills the buffer as a C interface would: the path, then NULs up to max_file. A path of 21
    // characters in a buffer of 255 gets 234 of them, so the dialog has to cut the name at the
    // first NUL. The path must not be longer than max_file, since the subtraction is unsigned. A
    // cancelled choice leaves the buffer alone.
    if (result != 0) r.file = path + std::string(r.max_file - path.size(), '\0');
    return result;
  }
  void MessageBoxOk(const std::string& text, const std::string& caption) override {
    boxes.push_back(caption + ": " + text);
  }
  // The system's code page here spells ASCII only.
  std::optional<std::string> InCodePage(const std::string& path) override {
    // The bytes are read as unsigned char because a plain char may be signed, and then no byte
    // would compare as 0x80 or more.
    for (unsigned char c : path)
      if (c >= 0x80) return std::nullopt;
    return path;
  }
  std::optional<std::string> ShortForm(const std::string& path) override {
    const auto found = short_forms.find(path);
    if (found == short_forms.end()) return std::nullopt;
    return found->second;
  }
  // A path with no entry comes back unchanged, so tests need to list just the paths whose long
  // form differs.
  std::string LongForm(const std::string& path) override {
    const auto found = long_forms.find(path);
    return found == long_forms.end() ? path : found->second;
  }
  std::int32_t IniWrite(const std::string& s, const std::string& k, const std::string& v,
                        const std::string& f) override {
    writes.push_back({s, k, v, f});
    return 1;
  }
  void SetMousePointer(MousePointer p) override {
    events.push_back(p == MousePointer::Hourglass ? "hourglass" : "default");
  }
  void EnableBannerTimer(bool e) override { timer_enabled = e; }
  void ShowBannerFrame(int box, int frame) override { frames.push_back({box, frame}); }
  void ShellOpen(const std::string& a) override { events.push_back("open " + a); }
  // Runs both closing handlers at once, inside the click handler that asked for the unload. The
  // event is logged first, so anything the closing handlers logged would follow "unload" and fail
  // the tests that expect it last.
  void Unload() override {
    events.push_back("unload");
    dialog->QueryUnload();
    dialog->Unload();
  }
  ScreenRect GetWindowRect() override { return window_rect; }
  void DrawAnimatedRects(int ani, const ScreenRect& from, const ScreenRect& to) override {
    EXPECT_EQ(ani, 3);
    animations.push_back({from, to});
  }

  // The banner timer ticks only while it is enabled.
  void Tick(int n) {
    // The flag is looked at before each tick, not once for the whole run, so a tick that turned
    // the timer off would end the ticking there.
    for (int i = 0; i < n; ++i) if (timer_enabled) dialog->BannerTick();
  }
};

bool SameRect(const ScreenRect& a, const ScreenRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The dialog and its view refer to each other: the dialog gets the view when it is built, and
// SetUp gives the view its pointer back. Tests change state and view directly between calls and
// the dialog sees the changes.
class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { view.dialog = &dialog; }
  HostState state;
  FakeView view;
  // Must stay after state and view: members are built in the order they are declared, and the
  // dialog is given both.
  SettingsDialog dialog{view, state};
};

TEST_F(SettingsDialogTest, LoadMarksTheKindAndEnablesItsControl) {
  struct Case { std::int16_t kind; int marked; bool repeat, file; };
  // Kind 3 has no marker of its own: all three must be shown as not selected and both controls
  // disabled.
  for (const Case c : {Case{0, 0, false, false}, Case{1, 1, true, false}, Case{2, 2, false, true},
                       Case{3, -1, false, false}}) {
    SCOPED_TRACE(c.kind);
    // A new view for each kind brings the markers back to -1 and the controls to enabled. A marker
    // that Load left alone would then be -1 and match neither expected value.
    FakeView v;
    SettingsDialog d(v, state);
    v.dialog = &d;
    state.BgmKind = c.kind;
    d.Load();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v.marker[i], i == c.marked ? 1 : 0) << i;
    EXPECT_EQ(v.repeat_enabled, c.repeat);
    EXPECT_EQ(v.file_enabled, c.file);
  }
}

TEST_F(SettingsDialogTest, LoadFillsTrackBoxAndFileLabel) {
  state.BgmFile = "C:\\My Music\\a.mp3";
  dialog.Load();
  EXPECT_EQ(view.repeat_text, "");  // track 0 shows empty
  // The empty item followed by the tracks 1 to 30, so an item's index equals its track number.
  ASSERT_EQ(view.items.size(), 31u);
  EXPECT_EQ(view.items.front(), "");
  EXPECT_EQ(view.items[1], "1");
  EXPECT_EQ(view.items.back(), "30");
  EXPECT_EQ(view.file_label, "C:\\My Music\\a.mp3");

  // A file stored by its short form shows by its long name; the state keeps the short one.
  state.BgmFile = "C:\\____~3XC\\tone.wav";
  view.long_forms[state.BgmFile] = "C:\\\u97F3\u697D\\tone.wav";
  dialog.Load();
  EXPECT_EQ(view.file_label, "C:\\\u97F3\u697D\\tone.wav");
  EXPECT_EQ(state.BgmFile, "C:\\____~3XC\\tone.wav");

  // Load shows a track as it stands, with no range check: -3 appears as "-3", and 0 alone turns
  // into an empty box.
  for (auto [track, text] : {std::pair<std::int16_t, const char*>{7, "7"}, {-3, "-3"}, {30, "30"}}) {
    state.RepeatTrack = track;
    dialog.Load();
    EXPECT_EQ(view.repeat_text, text);
  }
}

TEST_F(SettingsDialogTest, LoadPlacesWindowEtchesTitleAndAnimatesFromThePointer) {
  view.window_w = 7546;  // free width 7814: half is 3907
  view.window_h = 4395;  // free height 7125: a third is 2375
  dialog.Load();
  EXPECT_EQ(view.moved_left, 3907);
  EXPECT_EQ(view.moved_top, 2375);
  // The second outline ends up 15 twips, one pixel, right of and below the first: 300 + 15 and 240
  // + 15.
  EXPECT_EQ(view.shape_left[1], 315);
  EXPECT_EQ(view.shape_top[1], 255);
  EXPECT_EQ(state.AnimPointX, 400);
  EXPECT_EQ(state.AnimPointY, 300);
  ASSERT_EQ(view.animations.size(), 1u);
  // The opening animation grows from a rectangle without width or height at the pointer to the
  // window's own rectangle.
  EXPECT_TRUE(SameRect(view.animations[0].from, ScreenRect{400, 300, 400, 300}));
  EXPECT_TRUE(SameRect(view.animations[0].to, view.window_rect));
  EXPECT_EQ(view.events, std::vector<std::string>{"default"});
}

// The order of the two steps matters. Rounding comes first: 11.5 becomes 12 and gives 6, where
// halving 11.5 and cutting would give 5. Then the half is cut, not rounded: 7 gives 3, where
// rounding 3.5 to even would give 4.
TEST_F(SettingsDialogTest, LoadPlacementRoundsFreeSpaceHalvesToEven) {
  struct Case { double screen, window; std::int32_t left; };
  // free 10.5 -> 10 -> 5; free 11.5 -> 12 -> 6; free 7 -> 3 (the quotient is cut)
  for (const Case c : {Case{110.5, 100, 5}, Case{111.5, 100, 6}, Case{107, 100, 3}}) {
    view.screen_w = c.screen;
    view.window_w = c.window;
    dialog.Load();
    EXPECT_EQ(view.moved_left, c.left) << c.screen;
  }
}

TEST_F(SettingsDialogTest, PointerOutsideSixteenBitsOrFailingKeepsOrZeroesThePoint) {
  // 40000 is above 32767, the largest value of a signed 16-bit number, so x keeps its earlier 11.
  // The two coordinates are handled apart: y still takes the new 5.
  view.cursor_x = 40000;
  view.cursor_y = 5;
  state.AnimPointX = 11;
  dialog.Load();
  EXPECT_EQ(state.AnimPointX, 11);
  EXPECT_EQ(state.AnimPointY, 5);

  // A failing call differs from a value out of range: both coordinates become 0 and the earlier 11
  // and 5 are lost.
  view.cursor_result = 0;
  dialog.Load();
  EXPECT_EQ(state.AnimPointX, 0);
  EXPECT_EQ(state.AnimPointY, 0);
  EXPECT_EQ(state.ApiResult, 0);
}

TEST_F(SettingsDialogTest, SelectorSwitchesKindMarkerAndControlsOnly) {
  state.BgmKind = 1;
  state.RepeatTrack = 5;
  state.BgmFile = "C:\\a.wav";
  dialog.Load();
  dialog.SelectorMouseDown(2);
  EXPECT_EQ(state.BgmKind, 2);
  EXPECT_EQ(view.marker[0], 0);
  EXPECT_EQ(view.marker[1], 0);
  EXPECT_EQ(view.marker[2], 1);
  EXPECT_FALSE(view.repeat_enabled);
  EXPECT_TRUE(view.file_enabled);
  // Changing the source disables the track box but keeps its text, and the chosen file stays too,
  // so switching back loses nothing.
  EXPECT_EQ(view.repeat_text, "5");
  EXPECT_EQ(view.file_label, "C:\\a.wav");
  EXPECT_EQ(state.BgmFile, "C:\\a.wav");

  dialog.SelectorMouseDown(0);
  EXPECT_EQ(state.BgmKind, 0);
  EXPECT_FALSE(view.repeat_enabled);
  EXPECT_FALSE(view.file_enabled);
  // The selector changes the shared state at once, while the settings file waits for SetClick.
  EXPECT_TRUE(view.writes.empty());
}

TEST_F(SettingsDialogTest, SetWritesKindTrackAndFileInOrderThenUnloads) {
  state.BgmKind = 2;
  state.BgmFile = "C:\\My Music\\b.mp3";
  dialog.Load();
  // Typed after Load, so the 3 written below can come from the box alone and not from the state,
  // whose track was 0.
  view.repeat_text = "3";
  dialog.SetClick();
  using namespace velmora;
  // Numbers of zero or more are written with a leading space where a minus sign would stand: " 2",
  // but "-2" for a negative one. The file path is written as it is.
  const std::vector<Write> expected = {
      {kSettingsSection, kKeyBgmKind, " 2", kSettingsFile},
      {kSettingsSection, kKeyRepeatTrack, " 3", kSettingsFile},
      {kSettingsSection, kKeyBgmFile, "C:\\My Music\\b.mp3", kSettingsFile},
  };
  EXPECT_EQ(view.writes, expected);
  EXPECT_EQ(state.RepeatTrack, 3);
  EXPECT_EQ(view.events.back(), "unload");
  EXPECT_FALSE(view.timer_enabled);
  ASSERT_EQ(view.animations.size(), 2u);  // open, then close
  EXPECT_TRUE(SameRect(view.animations[1].from, view.window_rect));
  // Closing plays the opening animation backwards, to the pointer position that Load stored in the
  // state.
  EXPECT_TRUE(SameRect(view.animations[1].to, ScreenRect{400, 300, 400, 300}));
}

// Halves round to even: 7.5 gives 8, 6.5 gives 6, .5 gives 0. Text that is not wholly a number
// gives 0, apart from spaces around it, and so does a value outside 16 bits: 32767.5 would round
// to 32768, one too many, while -32768 just fits. The decimal separator comes from the view, so
// "7.5" is no number where the separator is a comma.
TEST_F(SettingsDialogTest, SetTurnsTypedTrackIntoNumber) {
  struct Case { const char* typed; char separator; const char* written; };
  const Case cases[] = {
      {"", '.', " 0"},      {"abc", '.', " 0"},   {"7.5", '.', " 8"},   {"6.5", '.', " 6"},
      {" 12 ", '.', " 12"}, {"1e1", '.', " 10"},  {"40000", '.', " 0"}, {"-2", '.', "-2"},
      {"-32768", '.', "-32768"}, {"32767.5", '.', " 0"}, {"+4", '.', " 4"}, {".5", '.', " 0"},
      {"1.5", '.', " 2"},   {"7,5", ',', " 8"},   {"7.5", ',', " 0"},   {"1e", '.', " 0"},
      {"-", '.', " 0"},     {"   ", '.', " 0"},   {"1 2", '.', " 0"},   {"1e999", '.', " 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    view.writes.clear();
    // A value that no row expects: if unusable text left the old track in place, " 99" would be
    // written instead of " 0".
    state.RepeatTrack = 99;
    view.decimal_separator = c.separator;
    view.repeat_text = c.typed;
    dialog.SetClick();
    ASSERT_EQ(view.writes.size(), 3u);
    EXPECT_EQ(view.writes[1].value, c.written);
  }
}

TEST_F(SettingsDialogTest, SetWithTheEmptyFirstItemWritesZero) {
  // Starts from a track other than 0, so the 0 below must come from choosing the empty item.
  state.RepeatTrack = 4;
  dialog.Load();
  view.repeat_text = view.items.front();
  dialog.SetClick();
  EXPECT_EQ(view.writes[1].value, " 0");
  EXPECT_EQ(state.RepeatTrack, 0);
}

TEST_F(SettingsDialogTest, CancelWritesNothing) {
  state.BgmKind = 1;
  dialog.Load();
  // Alters the kind before cancelling, so there is a change that could have been written.
  dialog.SelectorMouseDown(2);
  dialog.CancelClick();
  EXPECT_TRUE(view.writes.empty());
  EXPECT_EQ(view.events.back(), "unload");
  EXPECT_FALSE(view.timer_enabled);
}

TEST_F(SettingsDialogTest, FileChooserRecordAndSecondChoiceStartsInFirstFolder) {
  state.BgmFolder = "C:\\Program Files\\Velmora";
  dialog.Load();
  view.chooser_answers = {{1, "C:\\My Music\\first.mp3"}, {0, ""}, {1, "D:\\second.wav"}};

  dialog.FileButtonClick();
  // This reference points into a vector that grows with each click, which may move its elements.
  // It is therefore used before the next FileButtonClick and not after it; later records are
  // fetched anew with at().
  const OpenFileRecord& r = view.chooser_records.at(0);
  EXPECT_EQ(r.initial_dir, "C:\\Program Files\\Velmora");
  EXPECT_EQ(r.filter_name, "text " + std::to_string(IDS_FILTER_NAME));
  EXPECT_EQ(r.filter_pattern, "*.MP3;*.WAV");
  EXPECT_EQ(r.filter_index, 0u);
  // The buffers go in as 255 NULs, matching the lengths given beside them. The previous choice is
  // not offered as a starting name.
  EXPECT_EQ(r.file, std::string(255, '\0'));
  EXPECT_EQ(r.max_file, 255u);
  EXPECT_EQ(r.file_title, std::string(255, '\0'));
  EXPECT_EQ(r.max_file_title, 255u);
  EXPECT_EQ(r.title, "text " + std::to_string(IDS_CHOOSER_TITLE));
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(state.BgmFile, "C:\\My Music\\first.mp3");
  EXPECT_EQ(view.file_label, "C:\\My Music\\first.mp3");
  // The folder is the chosen path up to its last backslash, without it, and the next chooser
  // starts there.
  EXPECT_EQ(state.BgmFolder, "C:\\My Music");

  dialog.FileButtonClick();  // cancelled: nothing changes
  EXPECT_EQ(view.chooser_records.at(1).initial_dir, "C:\\My Music");
  EXPECT_EQ(state.BgmFile, "C:\\My Music\\first.mp3");
  EXPECT_EQ(state.BgmFolder, "C:\\My Music");

  dialog.FileButtonClick();
  EXPECT_EQ(view.chooser_records.at(2).initial_dir, "C:\\My Music");
  // The same cut at the last backslash leaves just the drive and its colon for a file in the root
  // folder.
  EXPECT_EQ(state.BgmFolder, "D:");
  EXPECT_EQ(view.file_label, "D:\\second.wav");
}

// A chosen path the code page cannot spell is stored as its short form; without one the dialog
// says so and the previous choice stays.
TEST_F(SettingsDialogTest, ChosenPathOutsideTheCodePageIsStoredShortOrRefused) {
  const std::string previous = "C:\\My Music\\old.wav";
  const std::string no_short_name = "Velmora: text " + std::to_string(IDS_NO_SHORT_NAME);
  struct Case {
    const char* what;
    std::string chosen;
    std::optional<std::string> short_form;
    std::string stored;  // empty: refused
  };
  // The short form is consulted for paths with characters beyond ASCII. It can fail in two ways,
  // and both are refused: there is none, or it is the long path again, which the code page still
  // cannot spell.
  const Case cases[] = {
      {"spelled as chosen", "C:\\My Music\\song.mp3", std::nullopt, "C:\\My Music\\song.mp3"},
      {"spelled, its short form not used", "C:\\My Music\\Long Name.mp3",
       std::string("C:\\MYMUSI~1\\LONGNA~1.MP3"), "C:\\My Music\\Long Name.mp3"},
      {"short form", "C:\\\u97F3\u697D\\tone.wav", std::string("C:\\____~3XC\\tone.wav"),
       "C:\\____~3XC\\tone.wav"},
      {"no short names on the volume", "C:\\\u97F3\u697D\\tone.mp3",
       std::string("C:\\\u97F3\u697D\\tone.mp3"), ""},
      {"no short form (a typed name that does not exist)", "C:\\\u97F3\u697D\\new.mp3",
       std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state = HostState();
    state.BgmFile = previous;
    state.BgmFolder = "C:\\My Music";
    // Assigned in place, since the dialog goes on using this same object. The new value has no
    // dialog pointer, so the next line sets it again.
    view = FakeView();
    view.dialog = &dialog;
    dialog.Load();
    if (c.short_form) view.short_forms[c.chosen] = *c.short_form;
    view.chooser_answers = {{1, c.chosen}};
    dialog.FileButtonClick();
    if (c.stored.empty()) {
      // A refusal shows one message box and leaves the file, its label and the folder as they
      // were.
      EXPECT_EQ(view.boxes, std::vector<std::string>{no_short_name});
      EXPECT_EQ(state.BgmFile, previous);
      EXPECT_EQ(view.file_label, previous);
      EXPECT_EQ(state.BgmFolder, "C:\\My Music");
    } else {
      EXPECT_TRUE(view.boxes.empty());
      EXPECT_EQ(state.BgmFile, c.stored);
      EXPECT_EQ(view.file_label, c.chosen);  // the name chosen, whatever is stored
      // The folder is cut from the stored path, not the chosen one, so a file stored short gives a
      // short folder too: "C:\____~3XC".
      EXPECT_EQ(state.BgmFolder, c.stored.substr(0, c.stored.rfind('\\')));
    }
  }
}

// A round has 49 ticks. Steps 1 to 24 show that frame in box 0, steps 25 to 48 show frame step -
// 24 in box 1, and tick 49 sets the step back to 0 and shows nothing. Tick 50 starts again with
// frame 1.
TEST_F(SettingsDialogTest, BannerStepsThroughBothBoxesAndAnIdleTick) {
  dialog.Load();
  struct Case { int tick; std::int16_t step; int box, frame; };  // box -1: nothing shown
  const Case cases[] = {{1, 1, 0, 1},   {24, 24, 0, 24}, {25, 25, 1, 1},
                        {48, 48, 1, 24}, {49, 0, -1, 0},  {50, 1, 0, 1}};
  int ticked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tick);
    view.frames.clear();
    // Case.tick counts from Load, so just the difference is run. For tick 49 that is a single
    // tick, which is why an empty frame list there means that this tick drew nothing.
    view.Tick(c.tick - ticked);
    ticked = c.tick;
    EXPECT_EQ(dialog.BannerStep(), c.step);
    if (c.box < 0) {
      EXPECT_TRUE(view.frames.empty());
    } else {
      ASSERT_FALSE(view.frames.empty());
      EXPECT_EQ(view.frames.back(), std::make_pair(c.box, c.frame));
    }
  }
}

TEST_F(SettingsDialogTest, NoBannerStepAfterClosing) {
  dialog.Load();
  view.Tick(5);
  dialog.CancelClick();
  view.frames.clear();
  // Closing turned the timer off, so none of these ticks reaches the dialog and the step stays at
  // 5.
  view.Tick(100);
  EXPECT_TRUE(view.frames.empty());
  EXPECT_EQ(dialog.BannerStep(), 5);
}

TEST_F(SettingsDialogTest, BannerClickOpensHomePageUnderHourglass) {
  dialog.Load();
  view.Tick(30);
  // Drops the "default" that Load logged, so the list below holds the click's events alone.
  view.events.clear();
  dialog.BannerClick();
  EXPECT_EQ(view.events, (std::vector<std::string>{"hourglass", std::string("open ") + HomePageUrl,
                                                    "default"}));
  // The click leaves the banner running from where it was: same step, timer still on.
  EXPECT_EQ(dialog.BannerStep(), 30);
  EXPECT_TRUE(view.timer_enabled);
  EXPECT_EQ(std::string(HomePageUrl).rfind("https://", 0), 0u);
}

}  // namespace
