// Main over a scripted platform: which switch does what, the single-instance marks, the renderer
// test, the cursor and the screen size written before the run-mode window loads.
#include "host/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fake_host_platform.h"
#include "host/command_line.h"
#include "host/host_state.h"
#include "host/texts/text_ids.h"
#include "host/twips.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

const std::string kDialogMark = "\u25A0Velmora\u25A0";
// The missing-renderer box as the fake platform notes it: its caption, then its text's number.
const std::string kMissingRendererMessage =
    "message Velmora: text " + std::to_string(IDS_RENDERER_MISSING);

class MainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_files::MakeTestFolder("startup_test");
    settings_ = (root_ / "Velmora.ini").string();
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Settings() const { return test_files::ReadBytes(settings_); }
  void Run(const std::string& arguments) {
    fake_.arguments = arguments;
    Main(fake_, fake_.state, settings_);
  }

  fs::path root_;
  std::string settings_;
  FakeHostPlatform fake_;
};

TEST(SwitchLetterTest, SecondCharacterUpperCased) {
  struct Case {
    const char* arguments;
    const char* letter;
  } cases[] = {
      {"/s", "S"},   {"/S", "S"},   {"-s", "S"},    {"/c", "C"},     {"/c:123", "C"},
      {"/p 123", "P"}, {"/P:123", "P"}, {"/a 1", "A"}, {"s", ""},     {"", ""},
      {"xsy", "S"},  {"/\u00e9x", "\u00e9"},
  };
  for (const Case& c : cases) EXPECT_EQ(SwitchLetter(c.arguments), c.letter) << c.arguments;
}

// What Main does for each switch, with the renderer in place and no other instance.
TEST_F(MainTest, SwitchTable) {
  struct Case {
    const char* arguments;
    bool prepares;        // folder created, settings loaded, renderer tested
    bool dialog;
    bool hides_cursor;
    bool runs;            // sizes written, run-mode window loaded
    bool preview;
    bool ends;
  } cases[] = {
      {"/s", true, false, true, true, false, false},
      {"/S", true, false, true, true, false, false},
      {"-s", true, false, true, true, false, false},
      {"", true, false, false, true, false, false},
      {"/c", true, true, false, false, false, true},
      {"/c:123", true, true, false, false, false, true},
      {"/p 123", false, false, false, false, true, false},
      {"/p:123", false, false, false, false, true, false},
      {"/a 1", true, false, false, false, false, true},
      {"s", true, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("arguments \"") + c.arguments + "\"");
    fs::remove(settings_);
    fake_ = FakeHostPlatform();
    Run(c.arguments);
    EXPECT_EQ(fake_.Has("mkdir C:\\vorel_temp"), c.prepares);
    EXPECT_EQ(fake_.Has("dialog"), c.dialog);
    EXPECT_EQ(fake_.Has("ShowCursor 0"), c.hides_cursor);
    EXPECT_EQ(fake_.Has("load run-mode window"), c.runs);
    EXPECT_EQ(Settings().find("Width= 1280") != std::string::npos, c.runs);
    EXPECT_EQ(fake_.Has("show preview window"), c.preview);
    if (c.preview) {
      EXPECT_TRUE(fake_.Has("parent 123"));
    }
    EXPECT_EQ(fake_.ended, c.ends);
    if (c.ends) {
      EXPECT_EQ(fake_.log.back(), "end");
    }
    EXPECT_FALSE(fake_.Has(kMissingRendererMessage));
  }
}

// Either mark ends the host silently, both look-ups are made, before anything else; a second
// configure start brings the open dialog to the front first.
TEST_F(MainTest, AnotherInstanceEndsSilently) {
  const std::vector<std::set<std::string>> existing = {
      {"Orvane_Main"}, {kDialogMark}, {"Orvane_Main", kDialogMark}};
  for (const char* arguments : {"/s", "/p 123", "/c", "/c:77", ""}) {
    for (const auto& windows : existing) {
      SCOPED_TRACE(std::string("arguments \"") + arguments + "\", " + *windows.begin());
      fake_ = FakeHostPlatform();
      fake_.windows = windows;
      Run(arguments);
      std::vector<std::string> expected = {"find Orvane_Main", "find " + kDialogMark};
      if (SwitchLetter(arguments) == "C" && windows.count(kDialogMark)) {
        expected.push_back("front " + kDialogMark);
      }
      expected.push_back("end");
      EXPECT_EQ(fake_.log, expected);
    }
  }
  // Other windows do not count.
  fake_ = FakeHostPlatform();
  fake_.windows = {"Orvane_VC", "Velmora"};
  Run("/s");
  EXPECT_FALSE(fake_.ended);
  EXPECT_TRUE(fake_.Has("load run-mode window"));
}

TEST_F(MainTest, MissingRendererIsReportedExceptInPreview) {
  const std::string message = kMissingRendererMessage;
  for (const char* arguments : {"/s", "/c", "", "/a 1", "s"}) {
    SCOPED_TRACE(std::string("arguments \"") + arguments + "\"");
    fake_ = FakeHostPlatform();
    fake_.files.clear();
    Run(arguments);
    const std::vector<std::string> tail(fake_.log.end() - 2, fake_.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{message, "end"}));
    EXPECT_FALSE(fake_.Has("dialog"));
    EXPECT_FALSE(fake_.Has("ShowCursor 0"));
    EXPECT_TRUE(fake_.Has("mkdir C:\\vorel_temp"));
  }
  fake_ = FakeHostPlatform();
  fake_.files.clear();
  Run("/p 5");
  EXPECT_FALSE(fake_.Has(message));
  EXPECT_TRUE(fake_.Has("show preview window"));
}

// A folder name outside the ANSI code page: its ANSI spelling has stand-ins and names no folder.
// The renderer is looked up by the full spelling; the music chooser keeps the ANSI one.
TEST_F(MainTest, RendererLookedUpByTheFolderFullSpelling) {
  const std::string ansi = "Z:\\???? test dir";
  const std::string full = "Z:\\\u30d9\u30eb\u30e2\u30e9 test dir";
  const std::string missing = kMissingRendererMessage;
  struct Case {
    const char* arguments;
    std::string renderer;  // the one path that opens
    const char* outcome;
  } cases[] = {
      {"/c", full + "\\Velmora.dll", "dialog"},
      {"/s", full + "\\Velmora.dll", "load run-mode window"},
      {"/c", ansi + "\\Velmora.dll", missing.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arguments) + " with " + c.renderer);
    fake_ = FakeHostPlatform();
    fake_.folder = ansi;
    fake_.folder_utf8 = full;
    fake_.files = {c.renderer};
    Run(c.arguments);
    EXPECT_TRUE(fake_.Has(c.outcome));
    EXPECT_EQ(fake_.state.BgmFolder, ansi);
  }
}

TEST_F(MainTest, RunSwitchSavesTheCursorCount) {
  fake_.cursor_count_after_hide = -1;
  Run("/s");
  EXPECT_EQ(fake_.state.SavedCursorCount, -1);

  fake_ = FakeHostPlatform();
  fake_.cursor_count_after_hide = -3;
  Run("");
  EXPECT_EQ(fake_.state.SavedCursorCount, 0);
  EXPECT_FALSE(fake_.Has("ShowCursor 0"));
}

// The size reaches the file, in its number form, before the renderer can start.
TEST_F(MainTest, ScreenSizeWrittenBeforeTheRunModeWindow) {
  struct Case {
    std::int32_t width_twips, height_twips, twips_per_pixel;
    const char* width;
    const char* height;
  } cases[] = {
      {1280 * 15, 1024 * 15, 15, "Width= 1280", "Height= 1024"},
      {1024 * 12, 768 * 12, 12, "Width= 1024", "Height= 768"},
      {19214, 15359, 15, "Width= 1280", "Height= 1023"},  // quotient cut
      {19200, 15360, 0, "Width= 0", "Height= 0"},         // no size: stays 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    fs::remove(settings_);
    fake_ = FakeHostPlatform();
    fake_.screen_width_twips = c.width_twips;
    fake_.screen_height_twips = c.height_twips;
    fake_.twips_per_pixel = c.twips_per_pixel;
    std::string at_load;
    fake_.on_load_run_mode = [&] { at_load = Settings(); };
    Run("/s");
    EXPECT_NE(at_load.find("[Settings]"), std::string::npos) << at_load;
    EXPECT_NE(at_load.find(std::string(c.width) + "\r\n"), std::string::npos) << at_load;
    EXPECT_NE(at_load.find(std::string(c.height) + "\r\n"), std::string::npos) << at_load;
  }
}

// Without its window the host would never end: it ends at once.
TEST_F(MainTest, RunModeWindowThatCannotBeCreatedEndsTheHost) {
  for (const char* arguments : {"/s", ""}) {
    SCOPED_TRACE(std::string("arguments \"") + arguments + "\"");
    fake_ = FakeHostPlatform();
    fake_.folder = (root_ / "bin").string();
    fake_.run_mode_window_created = false;
    Run(arguments);
    const std::vector<std::string> tail(fake_.log.end() - 2, fake_.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"load run-mode window", "end"}));
  }
}

TEST(TwipsPerPixelTest, WholeAndNeverZero) {
  struct Case {
    std::int32_t pixels_per_inch, twips;
  } cases[] = {{96, 15}, {120, 12}, {144, 10}, {1440, 1}, {1441, 1}, {4000, 1}, {0, 15}, {-5, 15}};
  for (const Case& c : cases) EXPECT_EQ(TwipsPerPixelAt(c.pixels_per_inch), c.twips) << c.pixels_per_inch;
}

// The music settings are loaded before the run-mode window, from the host's folder.
TEST_F(MainTest, SettingsLoadedBeforeTheRunModeWindow) {
  const std::string music = (root_ / "song.mp3").string();
  std::ofstream(music) << "ID3";
  std::ofstream(settings_, std::ios::binary)
      << "[Settings]\r\nBGM\x8B\xE6\x95\xAA= 2\r\nBGM\xCC\xA7\xB2\xD9=" << music << "\r\n";
  std::int16_t kind_at_load = -99;
  fake_.on_load_run_mode = [&] { kind_at_load = fake_.state.BgmKind; };
  Run("");
  EXPECT_EQ(kind_at_load, 2);
  EXPECT_EQ(fake_.state.BgmFile, music);
}

}  // namespace
