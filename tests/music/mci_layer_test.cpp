// Tests of the MCI command layer on a fake platform: the play commands it composes, the replies
// and error markers, and its reply buffer.
#include <iconv.h>

#include <string>

#include "tests/music/music_fixture.h"

namespace {

// Checks how command texts reach the device and how its result, reply and error text come back
// through MciPlay, MciSend and MciQuery. Replies land in a buffer that the layer owns and keeps
// between commands, so the order of queries within a test matters. On a failure MciSend returns
// the code and hands over the error text, while MciQuery returns a marker such as "Error:266" and
// leaves the text to MciReplyText(). The tests at the end exercise the fixed-size text, the marker
// search and the code page 932 messages without the fixture.
class MciLayerTest : public MusicTest {};

// An empty start or end leaves out its "from" or "to" part altogether.
struct PlayCase {
  std::string start;
  std::string end;
  std::string command;
};

TEST_F(MciLayerTest, PlayComposesEachFormAndReturnsTheDeviceResult) {
  const PlayCase cases[] = {
      {"", "", "play cdaudio"},
      {"", "5", "play cdaudio to 5"},
      {"2", "", "play cdaudio from 2"},
      {"2", "5", "play cdaudio from 2 to 5"},
      {" 01:00 ", "", "play cdaudio from  01:00 "},  // passed on untrimmed
      {"Error:-1", "", "play cdaudio from Error:-1"},
  };
  for (const PlayCase& c : cases) {
    SCOPED_TRACE(c.command);
    Restart();
    // Prepared for each row but met only by the one that sends this command. That row shows that
    // an error marker given as a start position is passed on like any other text, and that the
    // device's 274 comes back as the result.
    platform.answers["play cdaudio from Error:-1"] = {274, std::nullopt};
    const std::int32_t expected = c.start == "Error:-1" ? 274 : 0;
    EXPECT_EQ(mci().MciPlay("cdaudio", c.start, c.end), expected);
    EXPECT_EQ(platform.calls, (std::vector<MciCall>{{c.command, 512}}));
  }
}

struct QueryCase {
  const char* name;
  std::string command;
  MciAnswer answer;
  std::optional<std::string> error_text;
  std::string result;
  std::string reply_text;  // what mci().MciReplyText() holds afterwards
  std::int32_t api_result;
  std::size_t sent;
};

TEST_F(MciLayerTest, QueryGivesTheReplyOrAnErrorMarker) {
  const QueryCase cases[] = {
      {"reply", "status cdaudio current track", {0, "4"}, std::nullopt, "4", "4", 0, 1},
      {"empty reply", "status cdaudio current track", {0, ""}, std::nullopt, "", "", 0, 1},
      {"error with text", "status cdaudio current track", {266, std::nullopt}, "no driver",
       "Error:266", "no driver", 266, 1},
      {"error without text", "close cdaudio", {263, std::nullopt}, std::nullopt, "Error:263",
       kMciNoErrorText, 263, 1},
      {"empty command", "", {}, std::nullopt, "Error:-1", kMciNoCommandText, -1, 0},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    // No row expects 77, so each row proves that MciQuery writes ApiResult, even the empty
    // command, which stores -1 without sending anything.
    state.ApiResult = 77;
    platform.answers[c.command] = c.answer;
    platform.error_texts[c.answer.result] = c.error_text;
    EXPECT_EQ(mci().MciQuery(c.command), c.result);
    EXPECT_EQ(mci().MciReplyText(), c.reply_text);
    EXPECT_EQ(state.ApiResult, c.api_result);
    // Has to be an ASSERT: with an empty list, the read of calls[0] below would be out of bounds.
    ASSERT_EQ(platform.calls.size(), c.sent);
    if (c.sent == 1) {
      EXPECT_EQ(platform.calls[0], (MciCall{c.command, 512}));
    }
  }
}

TEST_F(MciLayerTest, SendLooksUpTheErrorTextForTheCode) {
  platform.answers["open cdaudio"] = {266, std::nullopt};
  platform.error_texts[266] = "There is an undetectable problem";
  std::string reply;
  EXPECT_EQ(mci().MciSend("open cdaudio", reply), 266);
  EXPECT_EQ(reply, "There is an undetectable problem");
  EXPECT_EQ(state.ApiResult, 266);
  // One lookup, for the code the device returned, with room for 256 bytes of text.
  EXPECT_EQ(platform.error_lookups, (std::vector<std::pair<std::int32_t, std::uint32_t>>{{266, 256}}));
}

TEST_F(MciLayerTest, EmptyCommandSendsNothingAndLeavesTheResultAlone) {
  // MciSend leaves this 5 in place for an empty command, whereas MciQuery stores -1 in the same
  // case.
  state.ApiResult = 5;
  std::string reply;
  EXPECT_EQ(mci().MciSend("", reply), -1);
  EXPECT_EQ(reply, kMciNoCommandText);
  EXPECT_EQ(state.ApiResult, 5);
  EXPECT_TRUE(platform.calls.empty());
}

TEST_F(MciLayerTest, ReplyBufferKeepsWhatTheDeviceDoesNotOverwrite) {
  platform.answers["first"] = {0, "ABCDEFGH"};
  // Only "AB" is overwritten. The text still ends at the NUL that the first reply left behind "H",
  // which gives "xyCDEFGH".
  platform.answers["second"] = {0, "xy", false};  // two bytes, no NUL of its own
  platform.answers["third"] = {0, std::nullopt};  // writes nothing
  EXPECT_EQ(mci().MciQuery("first"), "ABCDEFGH");
  EXPECT_EQ(mci().MciQuery("second"), "xyCDEFGH");
  EXPECT_EQ(mci().MciReplyText(), "xyCDEFGH");
  EXPECT_EQ(mci().MciQuery("third"), "xyCDEFGH");
}

// Two layers (two runs of the host) share nothing: what one device wrote stays out of the other.
TEST_F(MciLayerTest, EachLayerKeepsItsOwnReplyBufferAndResult) {
  platform.answers["first"] = {0, "ABCDEFGH"};
  FakeMusicPlatform other_platform;
  // This answer fails and still writes "xy", yet the query returns the marker and not those bytes.
  other_platform.answers["second"] = {266, "xy", false};
  other_platform.answers["third"] = {0, "xy", false};
  HostState other_state;
  MciLayer other(other_platform, other_state);
  EXPECT_EQ(mci().MciQuery("first"), "ABCDEFGH");
  EXPECT_EQ(other.MciQuery("second"), "Error:266");
  EXPECT_EQ(other_state.ApiResult, 266);
  EXPECT_EQ(state.ApiResult, 0);
  EXPECT_EQ(other.MciQuery("third"), "xy");  // over its own buffer's NULs, not "xyCDEFGH"
  EXPECT_EQ(mci().MciReplyText(), "ABCDEFGH");
}

TEST_F(MciLayerTest, ABufferWithoutNulCannotBeRead) {
  // 600 bytes fill the whole 512-byte reply buffer, so no NUL marks an end and the query throws
  // instead of returning a cut reply.
  platform.answers["status cdaudio mode"] = {0, std::string(600, 'a'), false};
  EXPECT_THROW(mci().MciQuery("status cdaudio mode"), MciBufferError);

  // The old layer's buffer is still full of 'a'. A new one makes sure that the next throw comes
  // from the error text alone.
  music.emplace(platform, state);  // a fresh layer over the same device
  platform.answers["status cdaudio mode"] = {266, std::nullopt};
  platform.error_texts[266] = std::string(300, 'e');  // cut to 256 bytes: the NUL is lost
  std::string reply = "kept";
  EXPECT_THROW(mci().MciSend("status cdaudio mode", reply), MciBufferError);
  // The caller's string is assigned only after the text has been read, so a throw leaves it as it
  // was.
  EXPECT_EQ(reply, "kept");
}

TEST(FixedTextTest, StoredValuesArePaddedWithBlanksOrCut) {
  // A new text holds NULs, but Store() pads with blanks. Once a value without a NUL has been
  // stored, no end can be found, and TextBeforeNul() throws.
  FixedText<4> text;
  EXPECT_EQ(text.Bytes(), std::string_view("\0\0\0\0", 4));
  text.Store("ab");
  EXPECT_EQ(text.Bytes(), "ab  ");
  text.Store("abcdef");
  EXPECT_EQ(text.Bytes(), "abcd");
  EXPECT_THROW(text.TextBeforeNul(), MciBufferError);
  // The explicit length carries the NUL into the text; a plain literal would end at "a". Prefix(9)
  // then stops at the four bytes there are and, unlike TextBeforeNul(), reads past the NUL.
  text.Store(std::string_view("a\0cd", 4));
  EXPECT_EQ(text.TextBeforeNul(), "a");
  EXPECT_EQ(text.Prefix(9), std::string_view("a\0cd", 4));
}

TEST(ErrorMarkerTest, FoundInTheUpperCasedReply) {
  struct Case {
    std::string reply;
    LeadBytePredicate lead_byte;
    bool marked;
  };
  // With the code page 932 predicate, 0x82 takes the next byte with it: in 0x82 "err" that is the
  // 'e', so only "rr" is left to match, while 0x82 0xA0 is a complete pair and leaves "err" whole.
  // The literals are split because 'e' is a hex digit and would otherwise join the escape.
  const Case cases[] = {
      {"Error:266", no_lead_byte, true},
      {"error", no_lead_byte, true},
      {"xErRx", no_lead_byte, true},
      {"4", no_lead_byte, false},
      {"", no_lead_byte, false},
      {"ER R", no_lead_byte, false},
      // The second byte of a double-byte character is not a letter 'e'.
      {"\x82" "err", cp932_lead_byte, false},
      {"\x82" "err", no_lead_byte, true},
      {"\x82\xA0" "err", cp932_lead_byte, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplyHasErrorMarker(c.reply, c.lead_byte), c.marked) << c.reply;
  }
}

std::string Cp932ToUtf8(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  // iconv takes a pointer to non-const input, hence the copy.
  std::string in = bytes;
  // Four bytes of output for each input byte are ample, since a single-byte katakana already grows
  // to three in UTF-8.
  std::string out(in.size() * 4, '\0');
  char* in_ptr = in.data();
  char* out_ptr = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  EXPECT_NE(iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1));
  iconv_close(cd);
  // iconv has lowered out_left by the bytes it wrote, so the difference is the length of the
  // result.
  out.resize(out.size() - out_left);
  return out;
}

// The constants hold code page 932 bytes, so they are converted before comparing. The expected
// literals need this source to be read as UTF-8.
TEST(FixedMessagesTest, AreTheJapaneseTextsInCodePage932) {
  EXPECT_EQ(Cp932ToUtf8(kMciNoCommandText), "コマンド文字列が指定されていません");
  EXPECT_EQ(Cp932ToUtf8(kMciNoErrorText), "Error (文字列が取れません)");
}

}  // namespace
