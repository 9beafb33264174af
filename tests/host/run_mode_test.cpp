// The run-mode window's handlers over a scripted platform and recorded music procedures.
#include "host/run_mode.h"

#include <gtest/gtest.h>

#include "fake_host_platform.h"
#include "host/host_state.h"

namespace {

using Log = std::vector<std::string>;

class RunModeTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetHostState(); }
  // A window loaded for a host started with `arguments`, its log cleared after the load.
  void Load(const std::string& arguments = "/s") {
    fake_.arguments = arguments;
    window_.Load();
  }
  FakeHostPlatform fake_;
  RunModeSupervisor window_{fake_, fake_};
};

TEST(MusicFileTypeTest, LastThreeCharactersUpperCased) {
  EXPECT_EQ(MusicFileType("C:\\music\\a.Mp3"), "MP3");
  EXPECT_EQ(MusicFileType("C:\\music\\a.wav"), "WAV");
  EXPECT_EQ(MusicFileType("C:\\music\\mywav"), "WAV");
  EXPECT_EQ(MusicFileType("C:\\music\\a.ogg"), "OGG");
  EXPECT_EQ(MusicFileType("av"), "AV");
}

TEST_F(RunModeTest, TimersAsCreated) {
  EXPECT_FALSE(RunModeSupervisor::EnabledAtCreation(RunTimer::Mp3KeepAlive));
  EXPECT_FALSE(RunModeSupervisor::EnabledAtCreation(RunTimer::CdPoll));
  EXPECT_TRUE(RunModeSupervisor::EnabledAtCreation(RunTimer::RendererWatch));
  EXPECT_EQ(RunModeSupervisor::Interval(RunTimer::Mp3KeepAlive), 1000);
  EXPECT_EQ(RunModeSupervisor::Interval(RunTimer::CdPoll), 200);
  EXPECT_EQ(RunModeSupervisor::Interval(RunTimer::RendererWatch), 500);
}

// The renderer starts first, then the music that BgmKind and the file type choose; the close
// handler undoes exactly that, in order, and ends the host.
TEST_F(RunModeTest, LoadAndCloseForEachMusicSource) {
  struct Case {
    std::int16_t kind;
    const char* file;
    Log load;   // after "start ..."
    Log close;  // before the cursor and the end
  } cases[] = {
      {0, "", {}, {}},
      {3, "C:\\m\\a.mp3", {}, {}},
      {-1, "C:\\m\\a.wav", {}, {}},
      {1, "", {"CdOpen", "CdPoll on"}, {"CdPoll off", "CdStop"}},
      {2, "C:\\m\\a.Mp3", {"Mp3Start", "Mp3KeepAlive on"}, {"Mp3KeepAlive off", "Mp3Stop"}},
      {2, "C:\\m\\a.wav", {"WavStart"}, {"WavStop"}},
      {2, "C:\\m\\mywav", {"WavStart"}, {"WavStop"}},
      {2, "C:\\m\\a.ogg", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.file);
    ResetHostState();
    fake_ = FakeHostPlatform();
    // A folder name outside the ANSI code page: the renderer starts by the full spelling.
    fake_.folder = "C:\\Program Files\\????";
    fake_.folder_utf8 = "C:\\Program Files\\\u30d9\u30eb\u30e2\u30e9";
    const std::string renderer = fake_.folder_utf8 + "\\Velmora.dll";
    BgmKind = c.kind;
    BgmFile = c.file;
    SavedCursorCount = -1;
    Load("/s");
    Log load = {"start " + renderer};
    load.insert(load.end(), c.load.begin(), c.load.end());
    EXPECT_EQ(fake_.log, load);
    EXPECT_EQ(window_.RendererPath(), renderer);

    fake_.log.clear();
    window_.QueryUnload();
    Log close = c.close;
    close.push_back("ShowCursor -1");
    close.push_back("end");
    EXPECT_EQ(fake_.log, close);
  }
}

TEST_F(RunModeTest, Mp3TimerEvenWhenTheFileFailsToOpen) {
  BgmKind = 2;
  BgmFile = "C:\\gone.mp3";
  Load();
  EXPECT_TRUE(fake_.TimerEnabled(RunTimer::Mp3KeepAlive));
  fake_.log.clear();
  window_.Mp3KeepAliveTick();
  EXPECT_EQ(fake_.log, Log{"Mp3KeepPlaying"});
}

// A failed poll stops the polling for good, and then the CD is neither stopped nor closed.
TEST_F(RunModeTest, CdPollingStopsAtTheFirstFailure) {
  BgmKind = 1;
  Load();
  window_.CdPollTick();
  EXPECT_TRUE(fake_.TimerEnabled(RunTimer::CdPoll));
  fake_.cd_poll_result = false;
  window_.CdPollTick();
  EXPECT_FALSE(fake_.TimerEnabled(RunTimer::CdPoll));
  fake_.log.clear();
  window_.QueryUnload();
  EXPECT_EQ(fake_.log, (Log{"ShowCursor 0", "end"}));  // saved count 0 from ResetHostState
}

// The cursor goes back only for a run-switch start; the count that call returns is kept.
TEST_F(RunModeTest, CursorHandedBackForTheRunSwitchOnly) {
  struct Case {
    const char* arguments;
    bool shows;
  } cases[] = {{"/s", true}, {"-S", true}, {"", false}, {"/c", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ResetHostState();
    fake_ = FakeHostPlatform();
    SavedCursorCount = -1;
    Load(c.arguments);
    fake_.log.clear();
    window_.QueryUnload();
    EXPECT_EQ(fake_.Has("ShowCursor -1"), c.shows);
    EXPECT_EQ(SavedCursorCount, c.shows ? 0 : -1);
    EXPECT_EQ(fake_.log.back(), "end");
  }
}

// The watch ends the host once the renderer's window has gone, and waits for a renderer that is
// still starting: until its window is first seen, only its end, a failed start or the grace
// period lets a tick close the host.
TEST_F(RunModeTest, RendererWatch) {
  struct Case {
    const char* what;
    ProcessId process;
    bool ended;
    std::int64_t at;
    bool seen_before;
    bool closes;
  } cases[] = {
      {"window there", 42, false, 500, false, false},
      {"not open yet, running", 42, false, 500, false, false},
      {"not open yet, 9.9 s", 42, false, 9900, false, false},
      {"not open after the grace period", 42, false, 10000, false, true},
      {"renderer ended before its window", 42, true, 500, false, true},
      {"renderer could not start", 0, false, 500, false, true},
      {"window gone after it was seen", 42, false, 1500, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetHostState();
    fake_ = FakeHostPlatform();
    RunModeSupervisor window(fake_, fake_);
    fake_.next_process = c.process;
    fake_.now = 1000;
    fake_.arguments = "/s";
    window.Load();
    if (c.seen_before) {
      fake_.windows = {"Orvane_VC"};
      window.RendererWatchTick();
    }
    fake_.windows.clear();
    if (std::string(c.what) == "window there") fake_.windows = {"Orvane_VC"};
    fake_.process_ended = c.ended;
    fake_.now = 1000 + c.at;
    fake_.log.clear();
    window.RendererWatchTick();
    EXPECT_EQ(fake_.ended, c.closes);
    if (c.closes) {
      ASSERT_GE(fake_.log.size(), 3u);
      EXPECT_EQ(fake_.log.front(), "find Orvane_VC");
      EXPECT_EQ(fake_.log[1], "RendererWatch off");
      EXPECT_EQ(fake_.log.back(), "end");
    } else {
      EXPECT_EQ(fake_.log, Log{"find Orvane_VC"});
    }
  }
}

}  // namespace
