// Tests of the file player on a fake MCI and sound player: the MP3's quoted open, play, restart
// and stop, and the looped WAV.
#include <string>
#include <vector>

#include "tests/music/music_fixture.h"

namespace {

// Sends the file player's MCI commands and wave sounds to the fake platform, then compares what it
// recorded with the expected list. Device answers are looked up by the exact command text, so a
// changed blank or quote in a command would miss its prepared answer. Table tests call Restart()
// for each row so that no calls, answers or player buffers carry over. Several tests preset
// ApiResult to 42 to show whether a call writes it: the MP3 start and stop leave it alone, while
// the sound player's result replaces it.
class FilePlayerTest : public MusicTest {};

// The quotes keep the blanks of the path inside one argument. The same text is also the key for
// the failing answer below.
const char kOpenBlankPath[] = "open \"C:\\My Music\\tone a.mp3\" type MPEGVideo Alias MP3Play";

TEST_F(FilePlayerTest, StartOpensTheQuotedPathAndPlays) {
  state.BgmFile = "C:\\My Music\\tone a.mp3";
  state.ApiResult = 42;
  file().Mp3Start();
  EXPECT_EQ(platform.calls, (std::vector<MciCall>{{kOpenBlankPath, 0}, {"play MP3Play", 0}}));
  EXPECT_EQ(state.ApiResult, 42);
}

TEST_F(FilePlayerTest, StartSendsNoPlayWhenTheOpenFails) {
  state.BgmFile = "C:\\My Music\\tone a.mp3";
  // A non-zero result fails the open, and std::nullopt means that the device writes no reply. The
  // play must then not be sent, since the alias it names was never opened.
  platform.answers[kOpenBlankPath] = {277, std::nullopt};
  file().Mp3Start();
  EXPECT_EQ(platform.Commands(), (std::vector<std::string>{kOpenBlankPath}));
}

TEST_F(FilePlayerTest, StartRefusesAPathWithAQuote) {
  // Would send: open "C:\a" type waveaudio alias x" type MPEGVideo Alias MP3Play
  for (const char* path : {"C:\\a\" type waveaudio alias x", "\"", "C:\\x.mp3\""}) {
    Restart();
    state.BgmFile = path;
    file().Mp3Start();
    EXPECT_TRUE(platform.calls.empty()) << path;
  }
}

TEST_F(FilePlayerTest, IsPlayingReadsTheFirstSevenBytesOfTheModeBuffer) {
  struct Step {
    MciAnswer answer;
    bool playing;
  };
  // The steps of one case share a player, so its mode buffer lives on between them. After
  // "playing", the bytes "pla" without a NUL leave "playing" in place, still true; "pla" with its
  // NUL gives "pla", NUL, "ing", and the seven bytes no longer match.
  const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
      {"no successful query yet", {{{263, std::nullopt}, false}}},
      {"playing", {{{0, "playing"}, true}}},
      {"playing and more", {{{0, "playing\xE2\x80\xA6 at 3"}, true}}},
      {"playing without NUL filling the buffer", {{{0, std::string("playing") + std::string(40, 'x'), false}, true}}},
      {"Playing", {{{0, "Playing"}, false}}},
      {"stopped", {{{0, "stopped"}, false}}},
      {"play", {{{0, "play"}, false}}},
      {"old reply stays when the device writes nothing",
       {{{0, "playing"}, true}, {{263, std::nullopt}, true}}},
      {"shorter reply over an old one", {{{0, "playing"}, true}, {{0, "pla", false}, true},
                                         {{0, "pla"}, false}}},
  };
  for (const auto& [name, steps] : cases) {
    SCOPED_TRACE(name);
    Restart();
    for (const Step& step : steps) {
      platform.answers["status MP3Play mode"] = step.answer;
      EXPECT_EQ(file().Mp3IsPlaying(), step.playing);
    }
    EXPECT_EQ(platform.calls.back(), (MciCall{"status MP3Play mode", 30}));
  }
}

TEST_F(FilePlayerTest, KeepPlayingRestartsFromZeroUnlessPlaying) {
  struct Case {
    std::optional<std::string> mode;
    std::vector<std::string> sent;
  };
  // The order matters: the query decides, the stop comes before the play, and "from 0" rewinds. No
  // open is sent, so a restart relies on the alias of an earlier Mp3Start().
  const std::vector<std::string> restart{"status MP3Play mode", "stop MP3Play", "play MP3Play from 0"};
  const Case cases[] = {
      {"playing", {"status MP3Play mode"}},
      {"stopped", restart},
      {"paused", restart},
      {"seeking", restart},
      {std::nullopt, restart},  // no alias: the query writes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode.value_or("(nothing)"));
    Restart();
    // The row without a mode fails with 263 and writes nothing. It counts as not playing only
    // because Restart() gave it a fresh buffer; an old "playing" would still be believed.
    platform.answers["status MP3Play mode"] = {c.mode ? 0 : 263, c.mode};
    file().Mp3KeepPlaying();
    EXPECT_EQ(platform.Commands(), c.sent);
  }
}

TEST_F(FilePlayerTest, StopStopsAndClosesEvenWithoutAlias) {
  // Both commands fail, which shows that a failed stop does not keep the close from being sent.
  platform.answers["stop MP3Play"] = {263, std::nullopt};
  platform.answers["close MP3Play"] = {263, std::nullopt};
  state.ApiResult = 42;
  file().Mp3Stop();
  EXPECT_EQ(platform.calls, (std::vector<MciCall>{{"stop MP3Play", 0}, {"close MP3Play", 0}}));
  EXPECT_EQ(state.ApiResult, 42);
}

TEST_F(FilePlayerTest, WavStartLoopsTheFileWhenThereIsADevice) {
  state.BgmFile = "C:\\My Music\\loop a.wav";
  platform.play_sound_result = 1;
  file().WavStart();
  // The path goes to the sound player bare, without the quotes that the MCI open needs.
  EXPECT_EQ(platform.sounds, (std::vector<SoundCall>{{"C:\\My Music\\loop a.wav", 9}}));
  EXPECT_EQ(state.ApiResult, 1);
  EXPECT_TRUE(platform.calls.empty());
}

TEST_F(FilePlayerTest, WavStartWithoutDeviceDoesNotCallTheSoundPlayer) {
  state.BgmFile = "C:\\loop.wav";
  platform.wave_devices = 0;
  state.ApiResult = 42;
  file().WavStart();
  EXPECT_TRUE(platform.sounds.empty());
  EXPECT_EQ(state.ApiResult, 42);
}

TEST_F(FilePlayerTest, WavStopSilencesAnyWaveSound) {
  platform.play_sound_result = 0;
  // Starting from 42 proves that the 0 expected below was written by WavStop().
  state.ApiResult = 42;
  file().WavStop();
  EXPECT_EQ(platform.sounds, (std::vector<SoundCall>{{std::nullopt, 0}}));
  EXPECT_EQ(state.ApiResult, 0);
}

}  // namespace
