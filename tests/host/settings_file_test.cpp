// The host's settings operations over settings files in a folder of the test's own.
#include "host/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/settings_names.h"
#include "host/host_state.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using velmora::kKeyBgmFile;
using velmora::kKeyBgmKind;
using velmora::kKeyRepeatTrack;
using velmora::kSettingsSection;

// Gives the settings tests a real folder holding a small music file and the path of a settings
// file that does not exist until a test writes it. Tests put raw bytes there, call the operations
// under test, then check the bytes left behind or the fields of state_. That state is a HostState
// of the fixture's own, new for each test, so loops over several cases must reset it themselves.
class SettingsFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_files::MakeTestFolder("settings_file_test");
    ini_ = (dir_ / "Velmora.ini").string();
    music_ = (dir_ / "song.mp3").string();
    std::ofstream(music_) << "ID3";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Replaces the whole file, byte for byte, so line ends and leading blanks are exactly what the
  // test spells.
  void put(const std::string& bytes) { test_files::WriteBytes(ini_, bytes); }
  std::string contents() const { return test_files::ReadBytes(ini_); }
  // A settings file with the three music values (each line left out when null).
  void put_music(const char* kind, const char* track, const std::string* file) {
    // Values go in unchanged after the "=", so a case passes " 2" with its blank to imitate the
    // form the host writes.
    std::string text = "[Settings]\r\n";
    if (kind) text += std::string(kKeyBgmKind) + "=" + kind + "\r\n";
    if (track) text += std::string(kKeyRepeatTrack) + "=" + track + "\r\n";
    if (file) text += std::string(kKeyBgmFile) + "=" + *file + "\r\n";
    put(text);
  }

  HostState state_;
  fs::path dir_;
  std::string ini_;
  std::string music_;
};

// The blank before 1024 stays in the file but is dropped on reading, and keys match whatever their
// case. A missing key and a missing file both read as an empty string.
TEST_F(SettingsFile, IniWriteThenIniReadInTheFileForm) {
  EXPECT_EQ(IniWrite(kSettingsSection, "Width", " 1024", ini_), 1);
  IniWrite(kSettingsSection, kKeyBgmFile, "", ini_);
  EXPECT_EQ(contents(), "[Settings]\r\nWidth= 1024\r\n" + std::string(kKeyBgmFile) + "=\r\n");
  EXPECT_EQ(IniRead(kSettingsSection, "width", ini_), "1024");
  EXPECT_EQ(IniRead(kSettingsSection, "Height", ini_), "");
  EXPECT_EQ(IniRead(kSettingsSection, "Width", (dir_ / "none.ini").string()), "");
}

// The excess is dropped without any sign to the caller, which matters for long music paths.
TEST_F(SettingsFile, IniReadCutsTo255Bytes) {
  put("[Settings]\r\nK=" + std::string(300, 'x') + "\r\n");
  EXPECT_EQ(IniRead(kSettingsSection, "K", ini_), std::string(255, 'x'));
}

// A section name is cut to 128 bytes and a key ends at its first NUL. The explicit length 8 keeps
// the NUL and "tail" in the string; without it the literal would already end at "Key".
TEST_F(SettingsFile, IniWriteNamesPassThroughTheirFields) {
  IniWrite(std::string(200, 'S'), std::string("Key\0tail", 8), "v", ini_);
  EXPECT_EQ(contents(), "[" + std::string(128, 'S') + "]\r\nKey=v\r\n");
}

TEST_F(SettingsFile, IniWriteFailureShowsOnlyInItsResult) {
  // The folder above the file is not created on the way, so the write gives 0.
  EXPECT_EQ(IniWrite(kSettingsSection, "Width", " 1024", (dir_ / "missing" / "x.ini").string()), 0);
  fs::create_directories(ini_);  // a folder where the file should be
  EXPECT_EQ(IniWrite(kSettingsSection, "Width", " 1024", ini_), 0);
  EXPECT_TRUE(fs::is_directory(ini_));
}

TEST(ParseSettingNumber, FloorOfADecimalWithin16Bits) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {" 2", true, 2},        {"1.9", true, 1},        {"-0.5", true, -1},
      {"-1", true, -1},       {"3", true, 3},          {"+4", true, 4},
      {"0.0", true, 0},       {"-0", true, 0},         {".5", true, 0},
      {"7.", true, 7},        {"32767.9", true, 32767}, {"-32768", true, -32768},
      {"00000000000000000012", true, 12},
      {"-32768.5", false, 0}, {"32768", false, 0},     {"40000", false, 0},
      {"99999999999999999999", false, 0},
      {"abc", false, 0},      {"1a", false, 0},        {"1 2", false, 0},
      {"", false, 0},         {"-", false, 0},         {".", false, 0},
      {"1.2.3", false, 0},    {"0x10", false, 0},      {"1e3", false, 0},
  };
  for (const Case& c : cases) {
    // 99 is no case's result, so it shows that a refused text leaves the output untouched.
    std::int16_t value = 99;
    EXPECT_EQ(ParseSettingNumber(c.text, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 99) << c.text;
  }
}

// With no music file chosen, the folder falls back to the one passed in by the caller.
TEST_F(SettingsFile, NoSettingsFile) {
  LoadSettings(state_, "C:\\Program Files\\Velmora", ini_);
  EXPECT_EQ(state_.BgmKind, 0);
  EXPECT_EQ(state_.RepeatTrack, 0);
  EXPECT_EQ(state_.BgmFile, "");
  EXPECT_EQ(state_.BgmFolder, "C:\\Program Files\\Velmora");
}

TEST_F(SettingsFile, LoadsKindTrackAndFile) {
  put_music(" 2", " 5", &music_);
  LoadSettings(state_, "host", ini_);
  EXPECT_EQ(state_.BgmKind, 2);
  EXPECT_EQ(state_.RepeatTrack, 5);
  EXPECT_EQ(state_.BgmFile, music_);
  EXPECT_EQ(state_.BgmFolder, "");  // no ':' or '\' in a Linux path
}

// Kind 2 needs a file that opens; when it does not, the kind drops to 0 and the folder falls back
// to the host's.
TEST_F(SettingsFile, DeletedFileDropsFileAndKindTwo) {
  const std::string gone = (dir_ / "gone.mp3").string();
  put_music(" 2", " 0", &gone);
  LoadSettings(state_, "host", ini_);
  EXPECT_EQ(state_.BgmKind, 0);
  EXPECT_EQ(state_.BgmFile, "");
  EXPECT_EQ(state_.BgmFolder, "host");
}

TEST_F(SettingsFile, FolderAsFileIsDropped) {
  // The spelling with a backslash matters because FileExists drops one at the end before it tests
  // the path.
  const std::string folders[] = {dir_.string(), dir_.string() + "\\"};
  for (const std::string& folder : folders) {
    state_ = HostState();
    put_music(" 2", nullptr, &folder);
    LoadSettings(state_, "host", ini_);
    EXPECT_EQ(state_.BgmFile, "") << folder;
    EXPECT_EQ(state_.BgmKind, 0) << folder;
  }
}

// Kind 1 plays from the CD and needs no file, so an empty path must not reset it.
TEST_F(SettingsFile, EmptyFileKeepsCdKind) {
  const std::string empty;
  put_music(" 1", nullptr, &empty);
  LoadSettings(state_, "host", ini_);
  EXPECT_EQ(state_.BgmKind, 1);
  EXPECT_EQ(state_.BgmFile, "");
  EXPECT_EQ(state_.BgmFolder, "host");
}

// A kind of 3 or -1 is stored as it is, and the code that uses it must cope. "abc" and "40000"
// give 0 here only because the fresh state held 0.
TEST_F(SettingsFile, NumbersLoadWithoutRangeTestOnKind) {
  struct Case {
    const char* kind;
    const char* track;
    int want_kind;
    int want_track;
  } cases[] = {
      {"abc", "40000", 0, 0}, {"1.9", " 3", 1, 3}, {"-0.5", "-2", -1, -2}, {" 3", "", 3, 0},
  };
  for (const Case& c : cases) {
    state_ = HostState();
    put_music(c.kind, c.track, nullptr);
    LoadSettings(state_, "host", ini_);
    EXPECT_EQ(state_.BgmKind, c.want_kind) << c.kind;
    EXPECT_EQ(state_.RepeatTrack, c.want_track) << c.track;
  }
}

// Text that is no 16-bit number keeps the earlier value, whereas an empty or missing value sets 0.
TEST_F(SettingsFile, NotANumberLeavesTheOldValue) {
  state_.BgmKind = 1;
  state_.RepeatTrack = 4;
  put_music("one", "40000", nullptr);
  LoadSettings(state_, "host", ini_);
  EXPECT_EQ(state_.BgmKind, 1);
  EXPECT_EQ(state_.RepeatTrack, 4);
  put_music("", nullptr, nullptr);  // empty and missing both give 0
  LoadSettings(state_, "host", ini_);
  EXPECT_EQ(state_.BgmKind, 0);
  EXPECT_EQ(state_.RepeatTrack, 0);
}

TEST_F(SettingsFile, PathCutTo255BytesFailsTheOpenTest) {
  // Each name stays under the usual 255-byte limit for one path component, while the whole path
  // goes past 255 bytes.
  fs::path deep = dir_ / std::string(120, 'd') / std::string(120, 'e');
  fs::create_directories(deep);
  std::string long_path = (deep / (std::string(40, 'f') + ".mp3")).string();
  std::ofstream(long_path) << "ID3";
  ASSERT_GT(long_path.size(), 255u);
  put_music(" 2", nullptr, &long_path);
  LoadSettings(state_, "host", ini_);
  EXPECT_EQ(state_.BgmFile, "");
  EXPECT_EQ(state_.BgmKind, 0);
}

// Exactly one trailing backslash is dropped before the test. Folders do not count as files, but a
// file of zero length does.
TEST_F(SettingsFile, FileExists) {
  EXPECT_TRUE(FileExists(music_));
  EXPECT_TRUE(FileExists(music_ + "\\"));
  EXPECT_FALSE(FileExists(music_ + "\\\\"));
  EXPECT_FALSE(FileExists(dir_.string()));
  EXPECT_FALSE(FileExists(dir_.string() + "\\"));
  EXPECT_FALSE(FileExists((dir_ / "none.mp3").string()));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("\\"));
  std::ofstream((dir_ / "empty.wav").string());
  EXPECT_TRUE(FileExists((dir_ / "empty.wav").string()));
}

// Covers a path in the settings that names a pipe: the test for existence must answer without
// waiting for data.
TEST_F(SettingsFile, FileExistsNeverWaitsForAPipeThatSendsNothing) {
  const std::string pipe = (dir_ / "pipe").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Opening for both reading and writing does not block on Linux and keeps a writer present, so a
  // read from the pipe would wait instead of reporting its end.
  int keep_open = open(pipe.c_str(), O_RDWR);  // a writer that never writes
  ASSERT_GE(keep_open, 0);
  // Runs in a child process under an alarm, so a wait ends the child and not the test run. Exit
  // code 0 also requires FileExists to answer true for the pipe.
  int code = child_process::Run([&] { return FileExists(pipe) ? 0 : 1; }, 5);
  close(keep_open);
  EXPECT_EQ(code, 0) << "128 + 14 is the alarm: FileExists waited";
}

TEST_F(SettingsFile, FileExistsKeepsABackslashThatEndsACharacter) {
  // 0x95 0x5C is one character in code page 932; its second byte is not a path separator.
  const std::string name = (dir_ / "\x95\\").string();
  std::ofstream(name) << "x";
  // With the lead-byte test the final 0x5C belongs to the character and stays. Without it the byte
  // is dropped as a trailing backslash, and the shortened name does not exist.
  EXPECT_TRUE(FileExists(name, cp932_lead_byte));
  EXPECT_FALSE(FileExists(name, no_lead_byte));
}

// The cut falls at the last backslash, which is left out, or after a colon, which is kept: both
// "C:\a.mp3" and "C:a.mp3" give "C:". A path with neither gives an empty string.
TEST(FolderOf, Examples) {
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"C:\\Music\\a.mp3", "C:\\Music"}, {"C:\\a.mp3", "C:"}, {"C:a.mp3", "C:"},
      {"a.mp3", ""},                     {"", ""},            {"C:\\Music\\", "C:\\Music"},
      {"\\\\server\\share\\b.wav", "\\\\server\\share"},      {"\\", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderOf(c.path, no_lead_byte), c.folder) << c.path;
}

TEST(FolderOf, SecondByteOfACharacterIsNotASeparator) {
  // "C:\曲\表.mp3": 0x95 0x5C (表) ends in the byte of '\'.
  const std::string path = "C:\\\x8B\xC8\\\x95\\.mp3";
  EXPECT_EQ(FolderOf(path, cp932_lead_byte), "C:\\\x8B\xC8");
  // Without lead bytes the cut lands inside the character and leaves a lone 0x95 at the end of the
  // folder.
  EXPECT_EQ(FolderOf(path, no_lead_byte), "C:\\\x8B\xC8\\\x95");
}

}  // namespace
