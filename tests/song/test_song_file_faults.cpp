// Song files that are not songs, are damaged, or would make the program hold
// too much, read as a user meets them: through orelune-tool, which reads as
// Open does. Messages name the file and say what is wrong.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "formats/zlib_stream.h"
#include "song/song_file.h"
#include "support/test_support.h"

namespace orel {
namespace {

namespace fs = std::filesystem;

// gtest makes a new fixture object for each test, so each gets its own directory, removed again in
// TearDown.
struct songFileFaults : ::testing::Test {
  std::string dir = testing::makeTempDir();
  void TearDown() override { fs::remove_all(dir); }

  std::string file(const std::string& name, const std::string& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the path is returned.
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    return dir + "/" + name;
  }
  // The tool's one line of complaint about the file.
  std::string complaint(const std::string& path) {
    auto r = testing::runTool("song '" + path + "'");
    EXPECT_EQ(r.status, 1) << path;
    EXPECT_EQ(r.out, "");
    return r.err;
  }
};

std::string compress(std::string_view text) {
  std::string out;
  EXPECT_TRUE(zlibCompress(text, out).ok());
  return out;
}

// Joins n items with commas between head and tail: "[", "{}", 3 and "]" give [{},{},{}]. With n =
// 0 only head and tail remain.
std::string repeated(const std::string& head, const std::string& item, size_t n, const std::string& tail) {
  std::string out = head;
  out.reserve(head.size() + n * (item.size() + 1) + tail.size());
  for (size_t i = 0; i < n; i++) out += (i ? "," : "") + item;
  return out + tail;
}

TEST_F(songFileFaults, MessagesNameTheFileAndSayWhatIsWrong) {
  std::string good = compress("{\"Title\":\"x\"}\n");
  std::string badSum = good;
  badSum.back() ^= 1;
  // The wording depends on how far reading gets. A bad header, text that fails at its first
  // character, or a top value that is no object means it is not a song; a wrong checksum or a bad
  // field inside an object means damage. An empty file and a cut one share the same EOF reason but
  // are told apart.
  struct {
    std::string name, bytes, says;
  } cases[] = {
      {"empty.orel", "", "is empty: there is no song in it (unexpected EOF)"},
      {"cut.orel", good.substr(0, good.size() / 2), "is cut short: the song in it is incomplete (unexpected EOF)"},
      {"notes.orel", "my notes for the song", "is not an Orelune song (zlib: invalid header)"},
      {"text.orel", compress("hello"), "is not an Orelune song (song file: parse error at line 1, column 1: syntax error while parsing value - invalid literal; last read: 'h')"},
      {"list.orel", compress("[1,2]"), "is not an Orelune song (song file: song: wrong type of value (an array))"},
      {"sum.orel", badSum, "is damaged and cannot be read as a song (zlib: invalid checksum)"},
      {"type.orel", compress("{\"Tracks\":[{\"Events\":[{\"Type\":300}]}]}"),
       "is damaged and cannot be read as a song (song file: Tracks[0].Events[0].Type: expected an integer from 0 to 255, found the number 300)"},
  };
  for (const auto& c : cases) {
    std::string path = file(c.name, c.bytes);
    EXPECT_EQ(complaint(path), "orelune-tool: " + path + " " + c.says + "\n");
  }
  EXPECT_EQ(complaint(dir + "/missing.orel"),
            "orelune-tool: Could not open " + dir + "/missing.orel (No such file or directory)\n");
}

TEST_F(songFileFaults, AFilePastALimitIsRefusedNamingTheLimit) {
  // Each refused case is one past its limit. An empty says marks a file that must open: its two
  // lists of 10,000 tracks would make 20,000 if both counted.
  struct {
    std::string json, says;
  } cases[] = {
      {repeated("{\"Tracks\":[", "{}", 10001, "]}"), "more than 10,000 tracks"},
      // A list given twice counts once, as it is read.
      {repeated("{\"Tracks\":[", "{}", 10000, "],") + repeated("\"Tracks\":[", "{}", 10000, "]}"), ""},
      {repeated("{\"Keymap\":{\"Items\":[", "{}", 100001, "]}}"), "more than 100,000 keys in its keymap"},
      {"{\"Title\":\"" + std::string((size_t(64) << 20) + 1, 'a') + "\"}", "a text longer than 64 MiB"},
  };
  for (const auto& c : cases) {
    std::string path = file("big.orel", compress(c.json));
    if (c.says.empty()) {
      EXPECT_EQ(testing::runTool("song '" + path + "'").status, 0);
      continue;
    }
    EXPECT_EQ(complaint(path), "orelune-tool: " + path + " is too large to open: it holds " + c.says +
                                   ", the most a song may hold\n");
  }
}

// A zlib stream of `spaces` spaces and then the text, made a piece at a time.
std::string spacesThen(size_t spaces, const std::string& text) {
  // Zeroed fields make zlib use its own allocation functions.
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 1), Z_OK);
  std::string in(1 << 20, ' '), out, chunk(1 << 16, '\0');
  auto feed = [&](const char* data, size_t n, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(n);
    // A full output chunk may mean that more is waiting, so deflate runs again until it leaves
    // room. By then the input is used up or, with Z_FINISH, the stream is complete.
    do {
      z.next_out = reinterpret_cast<Bytef*>(chunk.data());
      z.avail_out = static_cast<uInt>(chunk.size());
      deflate(&z, flush);
      out.append(chunk.data(), chunk.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  // Taking the smaller of the two sizes keeps the unsigned count from wrapping below zero on a
  // last, shorter piece.
  for (size_t left = spaces; left > 0; left -= std::min(left, in.size())) feed(in.data(), std::min(left, in.size()), Z_NO_FLUSH);
  feed(text.data(), text.size(), Z_FINISH);
  deflateEnd(&z);
  return out;
}

// Gives the peak of the largest child waited for so far, not a sum, so earlier tool runs in the
// same process count too. Linux reports it in KiB.
long childPeakKiB() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return u.ru_maxrss;
}

// Reading once held the whole file and its whole content: 256 MiB of spaces took
// more than 256 MiB, and a file bad from its third byte was read to its end.
TEST_F(songFileFaults, ReadingHoldsLittleOfTheFileWhateverItHolds) {
  std::string path = file("spaces.orel", spacesThen(size_t(256) << 20, "{\"Title\":\"airy\"}\n"));
  auto r = testing::runTool("song '" + path + "'");
  EXPECT_EQ(r.status, 0) << r.err;

  // Written a piece at a time: a child forked from a large test would count as large.
  std::string bad = file("junk.orel", "\x78\x9c\xff");
  {
    std::ofstream out(bad, std::ios::binary | std::ios::app);
    std::string piece(1 << 20, '\x55');
    for (int i = 0; i < 200; i++) out << piece;
  }
  EXPECT_EQ(complaint(bad), "orelune-tool: " + bad + " is damaged and cannot be read as a song (zlib: invalid block type)\n");
  // The bound of 128 MiB lies below both the 200 MiB file and the 256 MiB of unpacked spaces, so
  // holding either one whole would exceed it.
  EXPECT_LT(childPeakKiB(), 128 * 1024);
}

TEST(SongLimits, EventsPastTheLimitAreRefusedAndTheSongStaysAsItWas) {
  songLimits small{.events = 5};
  auto s = newSong();
  s->Title = "before";
  // The events are spread over two tracks, 2 + 3 here and 2 + 4 below. No single track passes 5,
  // so only a count over the whole song refuses the second text.
  std::string five = compress(repeated("{\"Tracks\":[{\"Events\":[{},{}]},{\"Events\":[", "{}", 3, "]}]}"));
  std::string six = compress(repeated("{\"Tracks\":[{\"Events\":[{},{}]},{\"Events\":[", "{}", 4, "]}]}"));
  auto f = readSong(*s, memorySource(six), small);
  EXPECT_EQ(f.fault, songFault::tooLarge);
  EXPECT_EQ(f.reason, "more than 5 events");
  EXPECT_EQ(s->Title, "before");
  EXPECT_EQ(readSong(*s, memorySource(five), small).fault, songFault::none);
  EXPECT_EQ(s->Tracks.size(), 2u);
}

TEST(SongLimits, TextIsBoundedOneByOneEvenWhenSkippedAndAllTogether) {
  // Keys do not count towards the sum: Title with ten digits is accepted. In the third case 6 + 5
  // = 11 bytes go over together, though each text fits alone.
  songLimits small{.textBytes = 10};
  struct {
    std::string json, reason;
  } cases[] = {
      {"{\"Unknown\":\"0123456789A\"}", "a text longer than 10 bytes"},
      {"{\"Title\":\"0123\\\"56789A\"}", "a text longer than 10 bytes"},  // an escape counts
      {"{\"Title\":\"012345\",\"Keymap\":{\"Name\":\"6789A\"}}", "more than 10 bytes of text"},
      {"{\"Title\":\"0123456789\"}", ""},
  };
  for (const auto& c : cases) {
    auto s = newSong();
    auto f = readSong(*s, memorySource(compress(c.json)), small);
    EXPECT_EQ(f.reason, c.reason) << c.json;
  }
}

TEST(SongLimits, WhiteSpaceBetweenTokensIsDroppedButNeverInsideTexts) {
  std::string gap(5000, ' '), inner(5000, ' ');
  auto s = newSong();
  // The escaped quote stands between two runs of spaces inside the title. A filter that took it
  // for the end of the text would drop the second run.
  std::string text = "{" + gap + "\"Title\"" + gap + ":\"a" + inner + "\\\"" + inner + "b\"," + gap + "\n\"Tracks\":[{\"Events\":[{\"Tick\":1" +
                     gap + "}]}]}";
  ASSERT_EQ(readSong(*s, memorySource(compress(text))).reason, "");
  EXPECT_EQ(s->Title, "a" + inner + "\"" + inner + "b");
  EXPECT_EQ(s->Tracks[0]->Events[0].Tick, 1);
  // Spaces that part two numbers still part them.
  EXPECT_EQ(readSong(*s, memorySource(compress("{\"MidiMode\":1" + gap + "2}"))).fault, songFault::damaged);
}

TEST(SongLimits, ASongPastALimitIsNotSaved) {
  auto s = newSong();
  // Without this the four tracks of a new song would add to the 10,001 made here.
  s->Tracks.clear();
  for (int i = 0; i < 10001; i++) s->Tracks.push_back(newTrack(i));
  std::string sink;
  EXPECT_EQ(s->write(sink).text, "The song is too large to save: it holds more than 10,000 tracks, the most a song may hold");
  EXPECT_TRUE(sink.empty());
}

}  // namespace
}  // namespace orel
