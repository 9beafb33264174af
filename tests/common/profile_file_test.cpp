// The profile reader and writer over small texts and files. The reading rules are the platform's
// reader's (the Wine peer test checks the same cases against it).
#include "common/profile_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "common/file_replace.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Builds long runs of a multi-byte character, which std::string's fill constructor cannot do. A
// count of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// One lookup: the text of a whole profile, the names asked for and the expected outcome. The
// case's name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique in its table.
struct LookupCase {
  const char* name;
  std::string text;
  std::string section;
  std::string key;
  bool found;
  std::string value;
};

// googletest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes, one of which runs to 100000 characters.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class Lookup : public testing::TestWithParam<LookupCase> {};

// The value is compared only for a found key; that a failed lookup leaves the output alone is
// checked in EncodedRead below.
TEST_P(Lookup, FindsWhatThePlatformFinds) {
  const LookupCase& c = GetParam();
  std::string value = "unchanged";
  EXPECT_EQ(profile_find_value(c.text, c.section, c.key, &value, no_lead_byte), c.found);
  if (c.found) {
    EXPECT_EQ(value, c.value);
  }
}

using namespace std::string_literals;

// Texts with a NUL carry the s suffix, since a plain literal would end at the NUL when made into a
// string. "\x1a" "5" is split because a hex escape takes in every hex digit after it. A name
// without "=" counts as the key but has no value, so it is not found and still hides a later K=5,
// while "K= " is found with an empty value. "[Settings" without its bracket opens no section, so
// W=1 belongs to none and W=2 is the answer.
INSTANTIATE_TEST_SUITE_P(
    Texts, Lookup,
    testing::Values(
        LookupCase{"crlf", "[Settings]\r\nWidth= 1024\r\n", "Settings", "Width", true, "1024"},
        LookupCase{"lf", "[Settings]\nWidth=1\nHeight=2\n", "Settings", "Height", true, "2"},
        LookupCase{"cr_only", "[Settings]\rWidth=1\rHeight=2\r", "Settings", "Height", true, "2"},
        LookupCase{"no_final_line_end", "[Settings]\r\nWidth=77", "Settings", "Width", true, "77"},
        LookupCase{"blanks_and_tabs", "[Settings]\r\n \tWidth \t=\t 800 \t\r\n", "Settings",
                   "Width", true, "800"},
        LookupCase{"ctrl_z_is_a_blank", "[Settings]\r\nA=\x1a" "5\x1a\r\n", "Settings", "A", true,
                   "5"},
        LookupCase{"letter_case", "[sETTINGS]\r\nwIDTH=5\r\n", "Settings", "Width", true, "5"},
        LookupCase{"asked_names_trimmed", "[Settings]\r\nWidth=9\r\n", " Settings\t", " Width ",
                   true, "9"},
        LookupCase{"header_blanks", "  [ Settings ] tail\r\nWidth=9\r\n", "Settings", "Width",
                   true, "9"},
        LookupCase{"header_last_bracket", "[Sett]ings]\r\nA=1\r\n", "Sett]ings", "A", true, "1"},
        LookupCase{"unclosed_header_is_a_key", "[Settings\r\nW=1\r\n[Settings]\r\nW=2\r\n",
                   "Settings", "W", true, "2"},
        LookupCase{"utf8_bom", "\xEF\xBB\xBF[Settings]\r\nWidth=9\r\n", "Settings", "Width",
                   true, "9"},
        LookupCase{"first_of_duplicate_keys", "[S]\r\nK=1\r\nK=2\r\n", "S", "K", true, "1"},
        LookupCase{"only_first_of_duplicate_sections", "[S]\r\nK=1\r\n[T]\r\n[S]\r\nK=2\r\nJ=3\r\n",
                   "S", "J", false, ""},
        LookupCase{"comment_is_a_key", "[S]\r\n;K=5\r\nK=6\r\n", "S", ";K", true, "5"},
        LookupCase{"bare_name_hides_later_key", "[S]\r\nK\r\nK=5\r\n", "S", "K", false, ""},
        LookupCase{"empty_value", "[S]\r\nK= \r\n", "S", "K", true, ""},
        LookupCase{"second_equals_in_value", "[S]\r\nK = = 5\r\n", "S", "K", true, "= 5"},
        LookupCase{"keys_before_first_header", "K=3\r\n[S]\r\nJ=4\r\n", "", "K", true, "3"},
        LookupCase{"not_in_other_section", "[T]\r\nK=3\r\n[S]\r\n", "S", "K", false, ""},
        LookupCase{"nul_ends_name", "[S]\r\nWi\0dth=5\r\n"s, "S", "Wi", true, "5"},
        LookupCase{"nul_ends_value", "[S]\r\nA=3 \0x\r\n"s, "S", "A", true, "3 "},
        LookupCase{"missing_section", "[T]\r\nK=1\r\n", "S", "K", false, ""},
        LookupCase{"empty_text", "", "S", "K", false, ""},
        LookupCase{"long_line_before", "[S]\r\nX=" + std::string(100000, 'x') + "\r\nK=5\r\n", "S",
                   "K", true, "5"}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// 0x41 and 0x61 are "A" and "a" when they stand alone. After the lead byte 0x83 they are halves of
// two different characters, so folding them would mix up two keys. Without lead bytes the same
// pair is a byte and a letter, and the letter does fold.
TEST(LookupCp932, SecondByteOfACharacterIsNotCaseFolded) {
  const std::string text = "[S]\r\n\x83\x41=1\r\n";  // 0x83 0x41 and 0x83 0x61 are two katakana
  std::string value;
  EXPECT_FALSE(profile_find_value(text, "S", "\x83\x61", &value, cp932_lead_byte));
  EXPECT_TRUE(profile_find_value(text, "S", "\x83\x41", &value, cp932_lead_byte));
  EXPECT_TRUE(profile_find_value(text, "S", "\x83\x61", &value, no_lead_byte));  // two characters
}

// Here 0x5D, the "]", is the second half of a character that 0x83 begins. The line is then no
// header, and B still belongs to [S]. Read as single bytes the bracket closes the header and B
// moves into another section.
TEST(LookupCp932, BracketAsSecondByteDoesNotCloseAHeader) {
  const std::string text = "[S]\r\nA=1\r\n[\x83]\r\nB=2\r\n";
  std::string value;
  EXPECT_TRUE(profile_find_value(text, "S", "B", &value, cp932_lead_byte));
  EXPECT_EQ(value, "2");
  EXPECT_FALSE(profile_find_value(text, "S", "B", &value, no_lead_byte));
}

// The first key ends in two double-byte characters, the second in single-byte katakana, and the
// letters around them still match in either case. In the value the backslash after 0x95 is the
// second byte of a character, and it has to come through as it is.
TEST(LookupCp932, JapaneseKeyNames) {
  const std::string text = "[Settings]\r\nBGM\x8B\xE6\x95\xAA= 2\r\nBGM\xCC\xA7\xB2\xD9=C:\\\x95\\.mp3\r\n";
  std::string value;
  ASSERT_TRUE(profile_find_value(text, "settings", "bgm\x8B\xE6\x95\xAA", &value, cp932_lead_byte));
  EXPECT_EQ(value, "2");
  ASSERT_TRUE(profile_find_value(text, "Settings", "BGM\xCC\xA7\xB2\xD9", &value, cp932_lead_byte));
  EXPECT_EQ(value, "C:\\\x95\\.mp3");
}

// One stored value and what a caller gets for it. max_len is the most bytes the answer may have,
// without a terminating NUL: 300 letters at 255 give 255.
struct AnswerCase {
  const char* name;
  std::string value;
  std::size_t max_len;
  std::string answer;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class Answer : public testing::TestWithParam<AnswerCase> {};

// Runs with the cp932 lead bytes for the whole table, so that cuts falling inside a double-byte
// character are covered as well.
TEST_P(Answer, CutsAndUnquotesLikeThePlatform) {
  const AnswerCase& c = GetParam();
  EXPECT_EQ(profile_answer(c.value, c.max_len, cp932_lead_byte), c.answer);
}

// Quotes go only as a matching pair, so a lone or unmatched one stays. A cut never leaves half a
// character: 255 bytes would end inside the 128th two-byte character, so 127 of them, 254 bytes,
// remain. With 256 letters in quotes the cut keeps 255 of them, one more than with 255 letters. In
// number_room the final 1 lies beyond the 29 bytes, and just zeros are left.
INSTANTIATE_TEST_SUITE_P(
    Values, Answer,
    testing::Values(
        AnswerCase{"plain", "abc", 255, "abc"},
        AnswerCase{"double_quotes", "\"x y\"", 255, "x y"},
        AnswerCase{"single_quotes", "' x '", 255, " x "},
        AnswerCase{"lone_quote", "\"", 255, "\""},
        AnswerCase{"unmatched_quote", "\"abc", 255, "\"abc"},
        AnswerCase{"empty_quotes", "\"\"", 255, ""},
        AnswerCase{"cut_to_255", std::string(300, 'a'), 255, std::string(255, 'a')},
        AnswerCase{"quoted_254", "\"" + std::string(254, 'b') + "\"", 255, std::string(254, 'b')},
        // The platform loses the last character when the closing quote falls just outside.
        AnswerCase{"quoted_255", "\"" + std::string(255, 'c') + "\"", 255, std::string(254, 'c')},
        AnswerCase{"quoted_256", "\"" + std::string(256, 'd') + "\"", 255, std::string(255, 'd')},
        AnswerCase{"double_byte_not_split", repeat("\x82\xA0", 200), 255, repeat("\x82\xA0", 127)},
        AnswerCase{"double_byte_at_the_end", std::string(254, 'f') + "\x82\xA0", 255,
                   std::string(254, 'f')},
        AnswerCase{"number_room", "00000000000000000000000000000000001", 29,
                   std::string(29, '0')}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// The default, -7777, is returned for empty text alone; text without digits such as "abc" gives 0.
// Prefixes count in lower case, so "0x10" is 16 but "0X10" stops at the X and gives 0, and a
// leading zero does not mean octal. Numbers too large wrap at 32 bits: 99999999999 less 23 times
// 4294967296 is 1215752191.
TEST(ParseInt, ReadsLikeThePlatform) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"1024", 1024}, {" 768", 768},   {"-5", -5},     {"+7", 7},         {"12abc", 12},
      {"abc", 0},     {"1.9", 1},      {"- 5", 0},     {"0x10", 16},      {"0X10", 0},
      {"0o17", 15},   {"0b101", 5},    {"010", 10},    {"4294967295", -1}, {"99999999999", 1215752191},
      {"", -7777},
  };
  for (const Case& c : cases) EXPECT_EQ(profile_parse_int(c.text, -7777), c.expected) << c.text;
}

// One write into a text: the whole profile before and after it, byte for byte, so that a change to
// any other line shows up.
struct WriteCase {
  const char* name;
  std::string before;
  std::string section;
  std::string key;
  std::string value;
  std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class Write : public testing::TestWithParam<WriteCase> {};

// After the exact comparison the new text is read back, which ties the writer to the reader: what
// one puts down, the other must find under the same names.
TEST_P(Write, ChangesOnlyItsOwnLine) {
  const WriteCase& c = GetParam();
  std::string after = profile_with_value(c.before, c.section, c.key, c.value, no_lead_byte);
  EXPECT_EQ(after, c.after);
  std::string read_back;
  ASSERT_TRUE(profile_find_value(after, c.section, c.key, &read_back, no_lead_byte));
  // The reader drops blanks before a value, so " 1024" is expected back as "1024". For an empty
  // value find_first_not_of gives npos, and the min turns that into the size; substr would throw
  // on npos itself.
  EXPECT_EQ(read_back, c.value.substr(std::min(c.value.find_first_not_of(' '), c.value.size())));
}

// A replacement swaps everything after the "=", the blank at the line's end included, but keeps
// the name's spelling and the line end. A bare name gets "=5" directly behind it, before its
// trailing blanks. A new key goes after the section's last line that is not blank, so the empty
// line before [T] stays a separator. Added lines end in CR LF, and a last line without an end gets
// one first.
INSTANTIATE_TEST_SUITE_P(
    Texts, Write,
    testing::Values(
        WriteCase{"new_file", "", "Settings", "Width", " 1024", "[Settings]\r\nWidth= 1024\r\n"},
        WriteCase{"replace_in_place", "[Other]\r\nA=1\r\n[Settings]\r\n Width = 800 \r\nH=2\r\n",
                  "settings", "WIDTH", " 1024",
                  "[Other]\r\nA=1\r\n[Settings]\r\n Width = 1024\r\nH=2\r\n"},
        WriteCase{"replace_keeps_lf", "[S]\nK=1\nJ=2\n", "S", "K", "3", "[S]\nK=3\nJ=2\n"},
        WriteCase{"replace_first_of_duplicates", "[S]\r\nK=1\r\nK=2\r\n", "S", "K", "3",
                  "[S]\r\nK=3\r\nK=2\r\n"},
        WriteCase{"replace_without_final_line_end", "[S]\r\nK=1", "S", "K", "22", "[S]\r\nK=22"},
        WriteCase{"empty_value", "[S]\r\nK=1\r\n", "S", "K", "", "[S]\r\nK=\r\n"},
        WriteCase{"bare_name_gets_value", "[S]\r\nK  \r\nJ=1\r\n", "S", "K", "5",
                  "[S]\r\nK=5  \r\nJ=1\r\n"},
        WriteCase{"new_key_at_end_of_section", "[S]\r\nA=1\r\n; note\r\n\r\n[T]\r\nB=2\r\n", "S",
                  "K", "v", "[S]\r\nA=1\r\n; note\r\nK=v\r\n\r\n[T]\r\nB=2\r\n"},
        WriteCase{"new_key_in_first_of_duplicate_sections", "[S]\r\n[T]\r\n[S]\r\n", "S", "K", "v",
                  "[S]\r\nK=v\r\n[T]\r\n[S]\r\n"},
        WriteCase{"new_key_in_last_section_without_line_end", "[S]\r\nA=1", "S", "K", "v",
                  "[S]\r\nA=1\r\nK=v\r\n"},
        WriteCase{"new_section_at_end", "[T]\r\nB=2\r\n\r\n", "S", "K", "v",
                  "[T]\r\nB=2\r\n\r\n[S]\r\nK=v\r\n"},
        WriteCase{"new_section_without_final_line_end", "; x", "S", "K", "v",
                  "; x\r\n[S]\r\nK=v\r\n"},
        WriteCase{"bom_kept", "\xEF\xBB\xBF[S]\r\n", "S", "K", "v", "\xEF\xBB\xBF[S]\r\nK=v\r\n"},
        WriteCase{"binary_lines_kept", "\x01\xFF\x80=\x7F\r\n[S]\r\nK=1\r\n\xFE\xFE\r\n"s, "S",
                  "K", "2", "\x01\xFF\x80=\x7F\r\n[S]\r\nK=2\r\n\xFE\xFE\r\n"s}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// A file saved as UTF-16 with its byte-order mark, from UTF-16 text.
std::string utf16_file(std::u16string_view text, bool big_endian = false) {
  // The mark is U+FEFF in the file's own byte order, which is how a reader tells the two orders
  // apart.
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  // Works on 16-bit units without pairing surrogates, so a lone surrogate can be put into a file.
  // "W", 0x0057, becomes 57 00 in little endian and 00 57 in big endian.
  for (char16_t c : text) {
    const char high = static_cast<char>(c >> 8);
    const char low = static_cast<char>(c & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  }
  return out;
}

// Natively the ANSI code page is Latin-1: "\xE9" is é, and 区 has no spelling ("?").
struct EncodedCase {
  const char* name;
  std::string file;
  // In the ANSI code page's bytes whatever the file's encoding: "\xE9" has to find an é stored as
  // one UTF-16 unit or as the UTF-8 bytes C3 A9.
  std::string key;
  bool found;
  std::string value;
};

void PrintTo(const EncodedCase& c, std::ostream* os) { *os << c.name; }

class EncodedRead : public testing::TestWithParam<EncodedCase> {};

// Takes a whole file's bytes, mark included, and no lead-byte function. A key that is not found
// must leave the caller's string as it was.
TEST_P(EncodedRead, ReadsTheFileInItsEncoding) {
  const EncodedCase& c = GetParam();
  std::string value = "unchanged";
  EXPECT_EQ(profile_file_find_value(c.file, "Settings", c.key, &value), c.found);
  EXPECT_EQ(value, c.found ? c.value : "unchanged");
}

// The mark alone decides the encoding. The same UTF-16 bytes without it are read as ANSI, where
// NULs between the letters hide the section, and C3 A9 in a file without a mark stays two
// characters. Letter case is ignored for ASCII only: É=1 does not answer for é. A single byte left
// over at the end of a UTF-16 file does not spoil the value before it.
INSTANTIATE_TEST_SUITE_P(
    Files, EncodedRead,
    testing::Values(
        EncodedCase{"utf16le", utf16_file(u"[Settings]\r\nWidth=5\r\n"), "Width", true, "5"},
        EncodedCase{"utf16be", utf16_file(u"[sETTINGS]\r\n width = 5 \r\n", true), "Width", true,
                    "5"},
        EncodedCase{"utf16_value_beyond_the_code_page", utf16_file(u"[Settings]\r\nJ=é区\r\n"), "J",
                    true, "\xE9?"},
        EncodedCase{"utf16_key_beyond_ascii", utf16_file(u"[Settings]\r\nÉ=1\r\né=2\r\n"), "\xE9",
                    true, "2"},
        EncodedCase{"utf16_odd_last_byte", utf16_file(u"[Settings]\r\nW=5") + "\x0A", "W", true,
                    "5"},
        EncodedCase{"utf16_without_mark_is_bytes",
                    utf16_file(u"[Settings]\r\nWidth=5\r\n").substr(2), "Width", false, ""},
        EncodedCase{"utf8", "\xEF\xBB\xBF[Settings]\r\nJ=\xC3\xA9\r\n\xC3\xA9=3\r\n", "J", true,
                    "\xE9"},
        EncodedCase{"utf8_key", "\xEF\xBB\xBF[Settings]\r\nJ=\xC3\xA9\r\n\xC3\xA9=3\r\n", "\xE9",
                    true, "3"},
        EncodedCase{"utf8_not_utf8_bytes", "\xEF\xBB\xBF[Settings]\r\nJ=\xFF\r\n", "J", true, "?"},
        EncodedCase{"ansi", "[Settings]\r\nJ=\xC3\xA9\r\n", "J", true, "\xC3\xA9"}),
    [](const testing::TestParamInfo<EncodedCase>& info) { return std::string(info.param.name); });

// The J line cannot be spelled in the code page, so a writer that took the whole file through ANSI
// would turn it into question marks. Names and values arrive as ANSI and are widened: "\xE9" ends
// up as the one unit é.
TEST(EncodedWrite, Utf16FileStaysUtf16AndKeepsEveryOtherCharacter) {
  // A lone surrogate and characters beyond the code page in other lines come back unchanged.
  const std::u16string text = u"; \xD800 lone\r\n[Settings]\r\nJ=区分\r\nWidth=5\r\n";
  for (bool big_endian : {false, true}) {
    std::string file = profile_file_with_value(utf16_file(text, big_endian), "Settings", "Width",
                                               " 1024");
    // The second write starts from the first one's result, so it also covers adding a section to a
    // file that is already UTF-16.
    file = profile_file_with_value(file, "New", "K", "\xE9");
    EXPECT_EQ(file, utf16_file(u"; \xD800 lone\r\n[Settings]\r\nJ=区分\r\nWidth= 1024\r\n"
                               u"[New]\r\nK=é\r\n",
                               big_endian));
  }
}

// The extra 0x0A is half a unit, not a line end. It must neither be dropped nor end up in the
// middle of the text, where it would shift every unit after it by a byte.
TEST(EncodedWrite, OddLastByteOfAUtf16FileStays) {
  for (bool big_endian : {false, true}) {
    const std::string file = profile_file_with_value(utf16_file(u"[Settings]\r\nW=5", big_endian) + "\x0A",
                                                     "Settings", "W", "6");
    EXPECT_EQ(file, utf16_file(u"[Settings]\r\nW=6", big_endian) + "\x0A") << big_endian;
  }
}

// The new value is converted from the code page to UTF-8, E9 to C3 A9, while the character already
// in the file, which the code page lacks, keeps its three bytes.
TEST(EncodedWrite, Utf8FileStaysUtf8) {
  std::string file = profile_file_with_value("\xEF\xBB\xBF[Settings]\r\nJ=\xE5\x8C\xBA\r\n",
                                             "Settings", "K", "\xE9");
  EXPECT_EQ(file, "\xEF\xBB\xBF[Settings]\r\nJ=\xE5\x8C\xBA\r\nK=\xC3\xA9\r\n");
}

// Lone surrogates have to survive the trip, which strict UTF-8 would not allow. A round trip would
// also pass if a surrogate pair became two three-byte forms, so the fixed bytes for U+1F600 pin
// the four-byte one. Of the broken bytes, the cut sequence E5 8C gives one U+FFFD, but the
// overlong C0 AF gives two and F4 90 80 80 gives four.
TEST(Utf, EveryUtf16TextComesBackThroughUtf8) {
  for (std::u16string text : {u"", u"a\u00E9\u533A", u"\xD800", u"\xDC00x\xD800", u"\U0001F600",
                              u"\xDBFF\xDFFF\xD800"}) {
    EXPECT_EQ(utf8_to_utf16(utf16_to_utf8(text)), text);
  }
  EXPECT_EQ(utf16_to_utf8(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(utf8_to_utf16("\xC3\xA9\xF0\x9F\x98\x80"), u"\u00E9\U0001F600");
  // Bytes that are no UTF-8: a lone trail byte, an overlong form, a cut sequence, beyond U+10FFFF.
  EXPECT_EQ(utf8_to_utf16("\x80" "a\xC0\xAF" "b\xE5\x8C" "c\xF4\x90\x80\x80"),
            u"\uFFFDa\uFFFD\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFD\uFFFD\uFFFD");
}

// Files: the reader and writer on disk, in a folder of the test's own.
class ProfileFile : public testing::Test {
 protected:
  // Runs before each test. It makes the folder but not the file, so a test that does not call
  // put() starts with the profile missing.
  void SetUp() override {
    dir_ = test_files::MakeTestFolder("profile_file_test");
    path_ = (dir_ / "Velmora.ini").string();
  }
  // Takes the whole folder away, with any links, subfolders and temporary files a test leaves in
  // it.
  void TearDown() override { fs::remove_all(dir_); }

  void put(const std::string& bytes) { test_files::WriteBytes(path_, bytes); }
  std::string contents() const { return test_files::ReadBytes(path_); }
  // Names of files and subfolders alike, used to show that no temporary file is left. Sorted
  // because a directory is listed in no fixed order, while the tests compare whole lists.
  std::vector<std::string> files_in_folder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  std::string path_;
};

// The first write creates the file and the section, the second adds its key to that section. The
// blank in " 768" is stored but not given back on reading.
TEST_F(ProfileFile, MissingFileGivesDefaultsAndFirstWriteCreatesIt) {
  EXPECT_EQ(profile_read_string(path_, "Settings", "BGM", "dflt"), "dflt");
  EXPECT_EQ(profile_read_int(path_, "Settings", "Width", 1024), 1024);
  ASSERT_TRUE(profile_write_string(path_, "Settings", "Width", " 1024"));
  ASSERT_TRUE(profile_write_string(path_, "Settings", "Height", " 768"));
  EXPECT_EQ(contents(), "[Settings]\r\nWidth= 1024\r\nHeight= 768\r\n");
  EXPECT_EQ(profile_read_int(path_, "Settings", "Width", 1), 1024);
  EXPECT_EQ(profile_read_string(path_, "Settings", "Height", ""), "768");
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

// The default applies after the quotes are taken off, so "" counts as empty just as nothing does,
// and a quoted 7 is read as a number.
TEST_F(ProfileFile, IntDefaultWhenEmptyOrQuotedEmpty) {
  put("[S]\r\nA=\r\nB=\"\"\r\nC=\"7\"\r\n");
  EXPECT_EQ(profile_read_int(path_, "S", "A", 11), 11);
  EXPECT_EQ(profile_read_int(path_, "S", "B", 12), 12);
  EXPECT_EQ(profile_read_int(path_, "S", "C", 13), 7);
}

TEST_F(ProfileFile, FolderInPlaceOfTheFileReadsEmptyAndIsNotReplaced) {
  fs::create_directories(path_);  // opens on Linux but cannot be read
  // A file inside shows that the folder was neither emptied nor swapped for a new file.
  fs::path inside = fs::path(path_) / "keep";
  std::ofstream(inside) << "x";
  EXPECT_EQ(profile_read_string(path_, "S", "K", "d"), "d");
  EXPECT_FALSE(profile_write_string(path_, "S", "K", "v"));
  EXPECT_TRUE(fs::exists(inside));
}

TEST_F(ProfileFile, FailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  const std::string old = "[Settings]\r\nWidth= 800\r\n; mine\r\n";
  put(old);
  // A file size limit makes the temporary file's write fail half way.
  int code = child_process::Run([&] {
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it leaves the write call to fail with an error, the case under test.
    signal(SIGXFSZ, SIG_IGN);
    // Room for 1000 bytes against a value of 5000, so the write starts and then fails. The limit
    // is set in a child because the test program needs to go on writing files, and a lowered hard
    // limit cannot normally be raised again.
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    return profile_write_string(path_, "Settings", "Width", std::string(5000, 'x')) ? 1 : 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(contents(), old);
  EXPECT_EQ(files_in_folder(), std::vector<std::string>{"Velmora.ini"});
}

// A process id that no process has now: a child's that has ended and been waited for.
unsigned long ended_process_id() {
  pid_t child = child_process::Start([] { return 0; });
  // An ended child keeps its process id until it is waited for; only then does the id belong to no
  // process.
  child_process::Wait(child);
  return static_cast<unsigned long>(child);
}

TEST_F(ProfileFile, LeftoverTemporaryFilesDoNotBlockWritesAndDeadWritersFilesGo) {
  put("[Settings]\r\nWidth= 800\r\n");
  const std::string dead = std::to_string(ended_process_id());
  // A folder sits on the plainest temporary name, so the writer must manage without that name.
  fs::create_directories(path_ + ".tmp");
  for (const std::string& name :
       {std::string(".1.0.tmp"), "." + dead + ".0.tmp", "." + dead + ".17.tmp", "." + dead + ".x.tmp"}) {
    // The names are the profile's path, a process id, a number and ".tmp". The write is expected
    // to clear the .0 and .17 files of the dead process and keep the other two: process 1 is
    // alive, and "x" is no number.
    test_files::WriteBytes(path_ + name, "x");
  }
  // Has the right form and a dead process id, but belongs to another profile, so a cleanup that
  // looked at the ending alone would wrongly take it.
  test_files::WriteBytes((dir_ / "Other.ini.").string() + dead + ".0.tmp", "x");
  ASSERT_TRUE(profile_write_string(path_, "Settings", "Width", " 1024"));
  EXPECT_EQ(contents(), "[Settings]\r\nWidth= 1024\r\n");
  // Process 1 runs; names of another form or of another file are not ours to remove.
  EXPECT_EQ(files_in_folder(),
            (std::vector<std::string>{"Other.ini." + dead + ".0.tmp", "Velmora.ini",
                                      "Velmora.ini.1.0.tmp", "Velmora.ini." + dead + ".x.tmp",
                                      "Velmora.ini.tmp"}));
}

// Every form a file may take while writers change the values of "A" and "B": both values whole,
// every other line as it was.
bool whole_file(const std::string& bytes) {
  // regex_match has to cover the whole text, so a file cut short or with something left at its end
  // fails too. Static because the expression is slow to build and the test below asks again for
  // every snapshot.
  static const std::regex form("; mine\r\n\\[Settings\\]\r\nA=a[0-9]+\r\nKeep= 1\r\nB=b[0-9]+\r\n");
  return std::regex_match(bytes, form);
}

// A writer's value for key i of count: lengths change, so a file made of parts of two writes
// would not match the form.
std::string writers_value(const char* prefix, int i) { return prefix + std::to_string(i * 7919 % 100003); }

// Two processes rewrite one file, each changing its own key, while this one keeps reading it. A
// writer that reads, changes and replaces the file without shutting the other out would put back
// an old value of the other's key, and one that writes in place would show half a file.
TEST_F(ProfileFile, TwoWritersAtOnceKeepEachOthersValuesAndTheFileIsNeverTorn) {
  put("; mine\r\n[Settings]\r\nA=a0\r\nKeep= 1\r\nB=b0\r\n");
  constexpr int kWrites = 1500;
  // Exit code: 1 for a failed write, 2 when the writer found its last value undone by the other.
  auto writer = [&](const char* key, const char* prefix) {
    // Captures by value because the returned function outlives key and prefix, which are
    // parameters of the outer one.
    return [=] {
      int undone = 0;
      for (int i = 1; i <= kWrites; ++i) {
        // Nobody else changes this key, so anything but the value from the step before means the
        // other writer overwrote it with an older copy of the file.
        if (i > 1 && profile_read_string(path_, "Settings", key, "") != writers_value(prefix, i - 1)) {
          ++undone;
        }
        // Value 12 is 95028, while value 13 is 102947 less 100003, or 2944: the file shrinks by a
        // byte there.
        if (!profile_write_string(path_, "Settings", key, writers_value(prefix, i))) return 1;
      }
      return undone == 0 ? 0 : 2;
    };
  };
  pid_t a = child_process::Start(writer("A", "a"), 60);
  pid_t b = child_process::Start(writer("B", "b"), 60);
  int snapshots = 0;
  int torn = 0;
  int a_code = -1;
  int b_code = -1;
  bool a_ended = false;
  bool b_ended = false;
  while (!a_ended || !b_ended) {
    ++snapshots;
    if (!whole_file(contents())) ++torn;
    // The same check through the profile's own reader. The default of 0 makes a missing file or
    // key count as torn too.
    if (profile_read_int(path_, "Settings", "Keep", 0) != 1) ++torn;
    // Once a child has ended it is not asked about again, since its exit code can be collected
    // only once. The || skips the call and leaves a_code as it was.
    a_ended = a_ended || child_process::Ended(a, &a_code);
    b_ended = b_ended || child_process::Ended(b, &b_code);
  }
  EXPECT_EQ(a_code, 0) << "writer A: 1 a failed write, 2 a value undone";
  EXPECT_EQ(b_code, 0) << "writer B: 1 a failed write, 2 a value undone";
  EXPECT_EQ(torn, 0) << "of " << snapshots << " snapshots";
  // No child reads its last value back, so this is where the final write of either would be found
  // missing.
  EXPECT_EQ(contents(), "; mine\r\n[Settings]\r\nA=" + writers_value("a", kWrites) +
                            "\r\nKeep= 1\r\nB=" + writers_value("b", kWrites) + "\r\n");
  EXPECT_EQ(files_in_folder(), std::vector<std::string>{"Velmora.ini"});
}

TEST_F(ProfileFile, WriterHoldingTheFileTooLongFailsTheWriteAndAKilledHolderLetsGo) {
  const std::string start = "[Settings]\r\nWidth= 800\r\n";
  put(start);
  // The child reports through this pipe when it has the lock; without it the write below could run
  // before the lock is taken.
  int holder_pipe[2];
  ASSERT_EQ(pipe(holder_pipe), 0);
  pid_t holder = child_process::Start([&] {
    // Held for as long as the child lives: the object's scope ends after pause(), which a SIGKILL
    // never lets return.
    const WriteLock lock(path_);
    char held = lock.held() ? '1' : '0';
    if (write(holder_pipe[1], &held, 1) != 1) return 1;
    pause();  // until killed
    return 0;
  });
  char held = 0;
  ASSERT_EQ(read(holder_pipe[0], &held, 1), 1);
  close(holder_pipe[0]);
  close(holder_pipe[1]);
  ASSERT_EQ(held, '1');
  // The holder does not let go, so the write has to give up by itself and report failure, leaving
  // the file alone.
  EXPECT_FALSE(profile_write_string(path_, "Settings", "Width", " 1024"));
  EXPECT_EQ(contents(), start);
  // SIGKILL runs no destructor, so the lock must be one the system frees with its process. Waiting
  // for the child makes sure that has happened before the next write.
  kill(holder, SIGKILL);
  child_process::Wait(holder);
  ASSERT_TRUE(profile_write_string(path_, "Settings", "Width", " 1024"));
  EXPECT_EQ(contents(), "[Settings]\r\nWidth= 1024\r\n");
  EXPECT_EQ(files_in_folder(), std::vector<std::string>{"Velmora.ini"});
}

TEST_F(ProfileFile, WriterKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  const std::string start = "; mine\r\n[Settings]\r\nA=a0\r\nKeep= 1\r\nB=b0\r\n";
  put(start);
  // A fixed seed gives the same delays in each run, though where in a write the kill lands still
  // depends on the machine.
  std::mt19937 random(11);
  int survived = 0;
  constexpr int kKills = 200;
  std::string last = start;
  for (int kill_number = 0; kill_number < kKills; ++kill_number) {
    pid_t writer = child_process::Start([&] {
      for (int i = 1;; ++i) {
        // Odd steps write A and even ones B. The round's number is part of the value, as in 3002
        // for step 2 of round 3, so each round starts with values the file does not hold yet.
        profile_write_string(path_, "Settings", i % 2 ? "A" : "B",
                             (i % 2 ? "a" : "b") + std::to_string(kill_number * 1000 + i));
      }
      return 0;
    });
    // Up to 3 milliseconds, so that kills fall before the first write as well as at various points
    // within later ones.
    usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
    kill(writer, SIGKILL);
    child_process::Wait(writer);
    std::string now = contents();
    if (whole_file(now)) ++survived;
    // Kept only for the message, which shows how the file looked after the last round.
    last = now;
  }
  EXPECT_EQ(survived, kKills) << "last file: " << last;
  // The next write removes what the killed writers left.
  ASSERT_TRUE(profile_write_string(path_, "Settings", "A", "a1"));
  EXPECT_TRUE(whole_file(contents()));
  EXPECT_EQ(files_in_folder(), std::vector<std::string>{"Velmora.ini"});
}

// A file far larger than the memory the program may use reads as an unreadable one, in every
// program that reads it, and is not overwritten.
TEST_F(ProfileFile, FileTooLargeForMemoryReadsAsUnreadable) {
  // Just under a power of two, so that a limit can leave room for reading the file but not for a
  // copy of its long value.
  const std::string head = "[Settings]\r\nBig=";
  // The short key comes after the long value, so finding Width means getting past all of Big.
  const std::string tail = "\r\nWidth=5\r\n";
  {
    // The block closes the stream, and so flushes it, before the file's size is taken.
    std::ofstream out(path_, std::ios::binary);
    // Fills up to 4194304 - 4096 = 4190208 bytes in all, head and tail included.
    out << head << std::string((4u << 20) - 4096 - head.size() - tail.size(), 'v') << tail;
  }
  const auto size = fs::file_size(path_);
  // Limits from half the file's size to three times it over what the process uses already.
  for (double share = 0.5; share < 3; share += 0.1) {
    // Each limit gets its own child, so that the test program keeps its memory. Codes 0 and 10 are
    // the two accepted endings; a child that crashed for lack of memory would show up as neither.
    int code = child_process::Run([&] {
      std::ifstream statm("/proc/self/statm");
      std::size_t pages = 0;
      // The first number in statm is the process's whole virtual size in pages, which is the
      // quantity RLIMIT_AS limits.
      statm >> pages;
      rlim_t in_use = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
      rlimit limit{in_use + static_cast<rlim_t>(share * size), RLIM_INFINITY};
      if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
      int width = profile_read_int(path_, "Settings", "Width", 1024);
      std::string big = profile_read_string(path_, "Settings", "Big", "d");
      bool wrote = profile_write_string(path_, "Settings", "Height", " 768");
      // Either the file was read and gives 5, or it was unreadable and gives the default. Anything
      // else would be an answer made from part of the file.
      if (width != 5 && width != 1024) return 3;
      // A value that was read comes back cut to 255 characters.
      if (big != std::string(255, 'v') && big != "d") return 4;
      return wrote ? 10 : 0;
    });
    EXPECT_TRUE(code == 0 || code == 10) << "share " << share << ": child ended with " << code;
    // A refused write must leave the size as it was. A successful one adds the 13 bytes of the
    // Height line, so a refusal at a later, larger share would fail here as well.
    if (code == 0) {
      EXPECT_EQ(fs::file_size(path_), size) << "share " << share;
    }
  }
}

// The writer makes a missing file but not a missing folder.
TEST_F(ProfileFile, MissingFolderFailsTheWrite) {
  EXPECT_FALSE(profile_write_string((dir_ / "no" / "x.ini").string(), "S", "K", "v"));
  EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(ProfileFile, PathThatFailsToOpenIsNotReplaced) {
  fs::create_symlink("Velmora.ini", path_);  // a loop: every open fails, and not as "missing"
  EXPECT_EQ(profile_read_string(path_, "S", "K", "d"), "d");
  EXPECT_FALSE(profile_write_string(path_, "S", "K", "v"));
  // The link itself must still be there; replacing it with a new file would have looked like
  // success.
  EXPECT_TRUE(fs::is_symlink(path_));
}

// As root, file modes stop nothing: the check then runs as the unprivileged user "nobody", who
// owns the test's folder and file.
constexpr uid_t kNobody = 65534;

// Gives the body's exit code, or 90 to 93 when the setup fails, so a body should keep to other
// codes. Without root it simply runs the body in a child. With root the child drops its rights for
// good, which is why that cannot happen in the test program itself.
int run_unprivileged(const fs::path& dir, const std::function<int()>& body) {
  if (geteuid() != 0) return child_process::Run(body);
  return child_process::Run([&] {
    // Ownership is handed over while the child is still root; afterwards it could no longer do so.
    if (chown(dir.c_str(), kNobody, kNobody) != 0) return 90;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (chown(entry.path().c_str(), kNobody, kNobody) != 0) return 91;
    }
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) return 92;
    // The folder is the user's to write in: a refused write is the file's doing.
    const std::string probe = (dir / "probe").string();
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return 93;
    close(fd);
    unlink(probe.c_str());
    return body();
  });
}

TEST_F(ProfileFile, UnreadableFileIsNotOverwritten) {
  put("[S]\r\nK=1\r\nOther=2\r\n");
  // Write permission without read: a writer that took "cannot read" for "missing" could put a new
  // file with only K in its place, and Other would be lost.
  chmod(path_.c_str(), 0200);
  const int code = run_unprivileged(dir_, [&] {
    if (profile_read_string(path_, "S", "K", "d") != "d") return 1;
    return profile_write_string(path_, "S", "K", "9") ? 2 : 0;
  });
  EXPECT_EQ(code, 0) << "1: the file was read; 2: the write succeeded; 9x: no unprivileged user";
  // Makes the file readable again for contents() when the tests do not run as root.
  chmod(path_.c_str(), 0600);
  EXPECT_EQ(contents(), "[S]\r\nK=1\r\nOther=2\r\n");
}

// A file without write permission is the user saying "keep it", even to root: the write fails,
// nothing changes, the mode stays. A writable file keeps its mode through the write.
TEST_F(ProfileFile, ReadOnlyFileRefusesTheWriteAndModesStay) {
  const std::string old = "[Settings]\r\nWidth= 800\r\n";
  // Read-only for everybody, and readable by the owner alone.
  for (mode_t mode : {0444, 0400}) {
    put(old);
    chmod(path_.c_str(), mode);
    EXPECT_FALSE(profile_write_string(path_, "Settings", "Width", " 1024")) << std::oct << mode;
    EXPECT_EQ(contents(), old);
    EXPECT_EQ(fs::status(path_).permissions(), static_cast<fs::perms>(mode)) << std::oct << mode;
    EXPECT_EQ(files_in_folder(), std::vector<std::string>{"Velmora.ini"});
    // Lets put() write the file again in the next round, and the last write below succeed.
    chmod(path_.c_str(), 0600);
  }
  chmod(path_.c_str(), 0640);
  ASSERT_TRUE(profile_write_string(path_, "Settings", "Width", " 1024"));
  // A writer that puts a new file in the old one's place has to carry the mode over, or the
  // group's read right could be lost or widened.
  EXPECT_EQ(fs::status(path_).permissions(), static_cast<fs::perms>(0640));
}

TEST_F(ProfileFile, SymbolicLinksAreWrittenThroughToTheirTarget) {
  // Relative and absolute links, one after the other; the target in a folder of its own.
  fs::create_directories(dir_ / "real");
  const fs::path target = dir_ / "real" / "settings.ini";
  test_files::WriteBytes(target.string(), "[Settings]\r\nWidth= 800\r\n");
  // A relative target counts from the link's own folder, not from the current directory, so a
  // writer that follows links itself has to join the two.
  fs::create_symlink("real/settings.ini", dir_ / "middle.ini");
  fs::create_symlink(dir_ / "middle.ini", path_);
  ASSERT_TRUE(profile_write_string(path_, "Settings", "Width", " 1024"));
  // Renaming a new file over path_ would replace the link and leave the target with its old text,
  // so both links and the target are checked.
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_TRUE(fs::is_symlink(dir_ / "middle.ini"));
  EXPECT_EQ(test_files::ReadBytes(target.string()), "[Settings]\r\nWidth= 1024\r\n");
  EXPECT_EQ(profile_read_int(path_, "Settings", "Width", 0), 1024);
  // A link to a file not yet there makes the file.
  fs::remove(target);
  // Both links now lead to nothing. The write has to create the file at the end of the chain, not
  // at path_.
  ASSERT_TRUE(profile_write_string(path_, "Settings", "Height", " 768"));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(test_files::ReadBytes(target.string()), "[Settings]\r\nHeight= 768\r\n");
}

TEST_F(ProfileFile, UnicodeFileWithoutItsMarkIsNotWritten) {
  // UTF-16 text, little and big endian, saved without a byte-order mark: neither reader can use
  // it, and appending ANSI lines would leave a file in two encodings. Whatever its first line holds.
  const std::u16string texts[] = {
      u"[S]\r\nK=1\r\n",
      u"[設定]\r\nK=1\r\n",                    // two characters without a NUL byte
      u"設定\r\n[S]\r\n",                      // none but the line end's
      u"\u3000一[S]\r\n",                     // NUL low bytes too
      u"\r\n[S]\r\n",                          // a blank first line
      u"[" + std::u16string(300, u'x') + u"]",  // no line end within the first few hundred bytes
      u"[S]",                                  // nor in the whole file
  };
  for (const std::u16string& text : texts) {
    for (bool big_endian : {false, true}) {
      // Drops the two bytes of the mark and leaves the bare UTF-16 units.
      const std::string file = utf16_file(text, big_endian).substr(2);
      put(file);
      EXPECT_FALSE(profile_write_string(path_, "S", "K", "2")) << file.substr(0, 12) << big_endian;
      EXPECT_EQ(contents(), file) << big_endian;
    }
  }
  // Reads the last file of the loop, [S] in big endian, which has no K for the ANSI reader to
  // find.
  EXPECT_EQ(profile_read_string(path_, "S", "K", "d"), "d");
  // ANSI files that merely hold NUL bytes are still written: further on, or in a first line of
  // bytes that no text has.
  for (const std::string& file : {std::string("[S]\r\nK=1\r\n\0\0junk", 16),
                                  std::string("[S]\x01\0\x02\0\r\nK=1\r\n", 14),
                                  std::string("[S]\r\0\0\0\n", 8)}) {
    // The strings are built with explicit lengths because a NUL would otherwise end them: 10 bytes
    // of text, two NULs and "junk" make 16.
    put(file);
    EXPECT_TRUE(profile_write_string(path_, "S", "K", "2")) << file.substr(0, 8);
    EXPECT_EQ(profile_read_string(path_, "S", "K", "d"), "2");
  }
}

TEST_F(ProfileFile, HugeBinaryFileKeepsEveryByte) {
  std::mt19937 random(7);
  std::string junk(4 << 20, '\0');
  // Keeps the low byte of each random number, so NULs, line ends and brackets turn up among the
  // junk; the fixed seed makes it the same junk in each run.
  for (char& c : junk) c = static_cast<char>(random());
  // The line end before [Settings] makes the header start a line of its own whatever the junk ends
  // with.
  put(junk + "\r\n[Settings]\r\nWidth=5\r\n" + junk);
  const std::string before = contents();
  ASSERT_TRUE(profile_write_string(path_, "Settings", "Height", " 768"));
  EXPECT_EQ(profile_read_int(path_, "Settings", "Height", 0), 768);
  EXPECT_EQ(profile_read_int(path_, "Settings", "Width", 0), 5);
  // The junk holds header-like lines, so the new line may land inside it; nothing else changes.
  std::string after = contents();
  const std::string line = "Height= 768\r\n";
  std::size_t at = after.find(line);
  ASSERT_NE(at, std::string::npos);
  // Taking the 13 bytes of the new line out again must give the old file exactly, which checks the
  // junk on both sides without knowing where the line went.
  EXPECT_EQ(after.erase(at, line.size()), before);
}

}  // namespace
