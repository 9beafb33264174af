// Tests of the CD player on a fake MCI: the commands it sends, the poll's decisions from the
// track and the mode, and a drive that is missing or a reply that cannot be read.
#include <string>
#include <vector>

#include "tests/music/music_fixture.h"

namespace {

// Drives the CD player against scripted MCI answers and checks the exact commands that go out. A
// test fills platform.answers with a result code and reply text for each command, calls CdOpen,
// CdPoll or CdStop, then compares platform.calls and the shared state. The poll asks for the
// current track, the track count and the mode in that order, and an early failure cuts the
// sequence short. CdPollActive tells afterwards whether polling goes on.
class CdPlayerTest : public MusicTest {};

// ApiResult ends up with the code of the last command sent: 266 comes from the time format command
// that follows the open, 263 from the close that follows the stop.
TEST_F(CdPlayerTest, OpenAndStopSendTheirCommandsWithoutReplyBuffer) {
  platform.answers["set cdaudio time format tmsf"] = {266, std::nullopt};
  cd().CdOpen();
  EXPECT_EQ(state.ApiResult, 266);
  platform.answers["close cdaudio"] = {263, std::nullopt};
  cd().CdStop();
  EXPECT_EQ(state.ApiResult, 263);
  EXPECT_EQ(platform.calls, (std::vector<MciCall>{{"open cdaudio", 0},
                                                  {"set cdaudio time format tmsf", 0},
                                                  {"stop cdaudio", 0},
                                                  {"close cdaudio", 0}}));
}

// The second value is the size of the reply buffer. It takes part in the comparison of calls, so a
// changed buffer size fails these tests too.
const MciCall kCurrentTrack{"status cdaudio current track", 512};
const MciCall kTrackCount{"status cdaudio number of tracks", 512};
const MciCall kMode{"status cdaudio mode", 255};

struct PollCase {
  const char* name;
  std::int16_t repeat;
  MciAnswer current;
  MciAnswer count;
  MciAnswer mode;
  int queries;                      // how many of the three status queries go out
  std::vector<MciCall> after_mode;  // what the poll sends after the mode query
  bool active;
};

// With repeat 0, a stopped mode brings a plain play. With repeat 3, a restart follows when another
// track is current or the mode is stopped. The mode counts as stopped by its beginning and exact
// case: "stopped!?" does, "Stopped" does not. The track text matters only when a track is
// repeated, so an empty one is harmless at repeat 0 but ends polling at repeat 3. A reply
// containing "err", such as "overrun", counts as a failure even with code 0.
TEST_F(CdPlayerTest, PollDecidesFromTrackAndMode) {
  const MciAnswer ok_count{0, "12"};
  const MciAnswer stopped{0, "stopped"};
  const MciAnswer playing{0, "playing"};
  const MciAnswer no_drive{266, std::nullopt};
  const MciCall play{"play cdaudio", 512};
  const MciCall position3{"status cdaudio position track 3", 512};
  const MciCall play_track3{"play cdaudio from 03:00:00:00", 512};
  const std::vector<MciCall> restart3{position3, play_track3};
  const std::vector<MciCall> none;

  const PollCase cases[] = {
      {"whole disc, stopped", 0, {0, "1"}, ok_count, stopped, 3, {play}, true},
      {"whole disc, playing", 0, {0, "1"}, ok_count, playing, 3, none, true},
      {"whole disc, stopped and more", 0, {0, "1"}, ok_count, {0, "stopped!?"}, 3, {play}, true},
      {"whole disc, Stopped", 0, {0, "1"}, ok_count, {0, "Stopped"}, 3, none, true},
      {"whole disc, paused", 0, {0, "1"}, ok_count, {0, "paused"}, 3, none, true},
      {"whole disc, unreadable track is not read", 0, {0, ""}, ok_count, stopped, 3, {play}, true},
      {"track 3 while 4 plays", 3, {0, "4"}, ok_count, playing, 3, restart3, true},
      {"track 3 while 3 plays", 3, {0, "3"}, ok_count, playing, 3, none, true},
      {"track 3 while 3 plays, blanks", 3, {0, " 3 "}, ok_count, playing, 3, none, true},
      {"track 3 stopped at 3", 3, {0, "3"}, ok_count, stopped, 3, restart3, true},
      {"track 3, Stopped at 3", 3, {0, "3"}, ok_count, {0, "Stopped"}, 3, none, true},
      {"track 3 stopped at 1", 3, {0, "1"}, ok_count, stopped, 3, restart3, true},
      {"track 3, unreadable track", 3, {0, ""}, ok_count, stopped, 3, none, false},
      {"track 3, track not a number", 3, {0, "3x"}, ok_count, playing, 3, none, false},
      {"first query fails", 0, no_drive, ok_count, stopped, 1, none, false},
      {"track count fails", 3, {0, "4"}, no_drive, stopped, 2, none, false},
      {"reply holding err", 0, {0, "overrun"}, ok_count, stopped, 1, none, false},
      {"mode query fails silently", 0, {0, "1"}, ok_count, {266, std::nullopt}, 3, none, true},
  };
  for (const PollCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs a fresh start, because its expected calls are counted from here and mode text
    // can outlive a poll.
    Restart();
    state.RepeatTrack = c.repeat;
    platform.answers[kCurrentTrack.command] = c.current;
    platform.answers[kTrackCount.command] = c.count;
    platform.answers[kMode.command] = c.mode;
    // Only rows that restart track 3 ask for this position; its text becomes the start point in
    // play_track3.
    platform.answers[position3.command] = {0, "03:00:00:00"};
    cd().CdPoll();
    EXPECT_EQ(state.CdPollActive, c.active);

    const std::vector<MciCall> queries{kCurrentTrack, kTrackCount, kMode};
    // A row with 2 queries expects just the current track and track count, since the poll gave up
    // before the mode.
    std::vector<MciCall> expected(queries.begin(), queries.begin() + c.queries);
    expected.insert(expected.end(), c.after_mode.begin(), c.after_mode.end());
    EXPECT_EQ(platform.calls, expected);
  }
}

// Track 20 of 12 is not refused up front. The failed position query yields the text "Error:289",
// which goes into the play command as if it were a position; that play fails with 274, and polling
// still stays active.
TEST_F(CdPlayerTest, TrackBeyondTheDiscKeepsPollingWithRefusedPlays) {
  state.RepeatTrack = 20;
  platform.answers[kCurrentTrack.command] = {0, "2"};
  platform.answers[kTrackCount.command] = {0, "12"};
  platform.answers[kMode.command] = {0, "playing"};
  platform.answers["status cdaudio position track 20"] = {289, std::nullopt};
  platform.answers["play cdaudio from Error:289"] = {274, std::nullopt};
  for (int tick = 0; tick < 3; ++tick) {
    cd().CdPoll();
    EXPECT_TRUE(state.CdPollActive);
  }
  std::vector<MciCall> one_poll{kCurrentTrack, kTrackCount, kMode,
                                {"status cdaudio position track 20", 512},
                                {"play cdaudio from Error:289", 512}};
  // Three ticks of five calls each make fifteen, so no tick skips or adds a command.
  std::vector<MciCall> expected;
  for (int tick = 0; tick < 3; ++tick) expected.insert(expected.end(), one_poll.begin(), one_poll.end());
  EXPECT_EQ(platform.calls, expected);
}

TEST_F(CdPlayerTest, ReplyWithoutNulEndsThePoll) {
  // The reply fills all 512 characters and the false leaves out its terminator, so the poll stops
  // before the track count query.
  platform.answers[kCurrentTrack.command] = {0, std::string(512, '1'), false};
  cd().CdPoll();
  EXPECT_FALSE(state.CdPollActive);
  EXPECT_EQ(platform.calls, (std::vector<MciCall>{kCurrentTrack}));
}

TEST_F(CdPlayerTest, ModeBufferKeepsItsContentBetweenPolls) {
  platform.answers[kCurrentTrack.command] = {0, "1"};
  platform.answers[kMode.command] = {0, "stopped"};
  cd().CdPoll();
  platform.answers[kMode.command] = {0, std::nullopt};  // a later mode query writes nothing
  // Clearing the log leaves only the second poll's commands. Its play comes from the "stopped"
  // that the first poll left in the buffer.
  platform.calls.clear();
  cd().CdPoll();
  EXPECT_EQ(platform.Commands(), (std::vector<std::string>{kCurrentTrack.command, kTrackCount.command,
                                                           kMode.command, "play cdaudio"}));
}

// A failed open does not keep CdOpen from sending the time format command; it is the failed first
// status query that ends the poll.
TEST_F(CdPlayerTest, NoDriveMeansNoPlayCommandEver) {
  // What a machine without a drive answers: every command fails.
  for (const char* command : {"open cdaudio", "set cdaudio time format tmsf",
                              "status cdaudio current track"}) {
    platform.answers[command] = {266, std::nullopt};
  }
  cd().CdOpen();
  cd().CdPoll();
  EXPECT_FALSE(state.CdPollActive);
  EXPECT_EQ(platform.Commands(), (std::vector<std::string>{"open cdaudio", "set cdaudio time format tmsf",
                                                           "status cdaudio current track"}));
}

TEST(ReadTrackNumberTest, ReadsNumbersAndRefusesTheRest) {
  const std::pair<std::string, double> numbers[] = {
      {"3", 3}, {" 3 ", 3}, {"\t3", 3}, {"+3", 3}, {"-2", -2}, {"03", 3}, {"3.0", 3}, {"3.5", 3.5},
      {".5", 0.5}, {"1e1", 10}};
  for (const auto& [text, value] : numbers) EXPECT_EQ(ReadTrackNumber(text), value) << text;
  // The whole text must be one decimal number, so trailing characters, inf, nan and hexadecimal
  // all throw.
  for (const char* text : {"", " ", "3x", "x3", "3 4", "inf", "nan", "0x3", "+", "-", "03:00"}) {
    EXPECT_THROW(ReadTrackNumber(text), CdTrackNotNumber) << text;
  }
}

}  // namespace
