/*
 * Checks the path of a song to its stored form and back: the song is encoded as JSON text, packed
 * as a zlib stream, and read again by the reverse steps. The helpers at the top build exact inputs
 * and pitches, and json() gives the text that stands for a song's whole stored state when two
 * songs are compared. Tests of failed reads start from sampleSong(), take its JSON before the read
 * and expect the same JSON after it. Later tests go through files on disk and the orelune-tool
 * binary. Each test builds its own songs, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "platform/files.h"
#include "formats/json_writer.h"
#include "formats/zlib_stream.h"
#include "song/song.h"
#include "song/song_file.h"
#include "support/test_support.h"
#include "tuning/keymap.h"

namespace orel {
namespace {

// Uses EXPECT because a gtest ASSERT returns without a value and cannot stand in a function that
// returns a string. After a failed encoding the test goes on with whatever text was made.
std::string json(const song& s) {
  std::string out;
  EXPECT_TRUE(encodeSongJSON(s, out).ok());
  return out;
}

std::string compress(std::string_view text) {
  std::string out;
  EXPECT_TRUE(zlibCompress(text, out).ok());
  return out;
}

using testing::ev;

// Leaves Ints and IsEdx at their defaults, so the interval is Float itself: -1.5 is written as
// -1.5 with Ints [0,0].
pitchPtr plainPitch(double f) {
  auto p = std::make_shared<pitchSrc>();
  p->Float = f;
  return p;
}

// The interval is Float * step / divisions, with Float as the span that is divided: step 7 of 12
// gives 12 * 7 / 12 = 7.
pitchPtr edxPitch(int64_t step, int64_t divisions) {
  auto p = std::make_shared<pitchSrc>();
  p->Float = 12;
  p->Ints[0] = step;
  p->Ints[1] = divisions;
  p->IsEdx = true;
  return p;
}

// Float stays 0 and is therefore absent from the JSON. The interval is 12 * log2(n / d), so 3/2
// gives 7.019550008653875.
pitchPtr ratioPitch(int64_t n, int64_t d) {
  auto p = std::make_shared<pitchSrc>();
  p->Ints[0] = n;
  p->Ints[1] = d;
  return p;
}

// A song that holds something, to see that failed reads leave it alone.
std::unique_ptr<song> sampleSong() {
  // Title, an event, a track name, a flag and a keymap item are all set away from the values of a
  // new song, so that a read which clears or overwrites one of them shows in the JSON.
  auto s = newSong();
  s->Title = "before";
  // ev() takes the tick, the type, FloatData, the three data bytes and the text, in that order;
  // arguments left off come out as zero or empty.
  s->Tracks[1]->Events.push_back(ev(480, controlChangeEvent, 0, 7, 100));
  s->Tracks[1]->Name = "kept";
  s->Tracks[1]->Mute = true;
  s->Keymap->Items.push_back({"Q", false, 0, "C", edxPitch(0, 12)});
  s->renumberTracks();
  return s;
}

// Fixes the text of a new song to the byte: four tracks, an empty list written as null rather than
// [], and one newline after the closing brace.
TEST(SongFile, NewSongIsWrittenInTheStoredFormAndReadsBack) {
  auto s = newSong();
  EXPECT_EQ(json(*s),
            "{\"Title\":\"\",\"Tracks\":[{\"Channel\":0,\"Events\":null},{\"Channel\":0,\"Events\":null},"
            "{\"Channel\":0,\"Events\":null},{\"Channel\":0,\"Events\":null}],"
            "\"Keymap\":{\"Name\":\"none\",\"Items\":null},\"MidiMode\":0}\n");

  std::string file;
  ASSERT_TRUE(s->write(file).ok());
  // A zlib stream at the default level, whose content is the JSON text.
  ASSERT_GE(file.size(), 2u);
  // The two header bytes depend on the compression level. Another level can give the same content
  // and still fail here.
  EXPECT_EQ(static_cast<unsigned char>(file[0]), 0x78);
  EXPECT_EQ(static_cast<unsigned char>(file[1]), 0x9c);
  EXPECT_EQ(*zlibDecompress(file), json(*s));

  // Reads over a song that already holds data. Starting from a new song would not show whether the
  // read clears the old title, events and keymap items.
  auto r = sampleSong();
  auto* sameObject = r.get();
  ASSERT_TRUE(r->read(file).ok());
  EXPECT_EQ(r.get(), sameObject);
  ASSERT_EQ(r->Tracks.size(), 4u);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(r->Tracks[i]->index, i);
    EXPECT_EQ(r->Tracks[i]->Channel, 0);
    EXPECT_TRUE(r->Tracks[i]->Events.empty());
  }
  EXPECT_EQ(r->Keymap->Name, "none");
  EXPECT_TRUE(r->Keymap->Items.empty());
  EXPECT_EQ(r->MidiMode, 0);
  EXPECT_EQ(r->Title, "");
}

TEST(SongFile, EventsKeymapAndTextAreWrittenByteForByte) {
  auto s = newSong();
  s->Title = "R&B <live>\u2028\u2029 \"q\" \\ \x01\n\t caf\xc3\xa9 \xff";
  s->MidiMode = 3;
  // Shrinks the four tracks of a new song to two, which keeps the expected text short.
  s->Tracks.resize(2);
  s->Tracks[1]->Channel = 9;
  auto& e = s->Tracks[0]->Events;
  e.push_back(ev(0, noteOffEvent));
  e.push_back(ev(960, noteOnEvent, 60, 0));                     // velocity 0 is left out
  // Ticks are signed, and the next event's tick is beyond 32 bits, so a narrower or unsigned field
  // would change the text.
  e.push_back(ev(-5, pitchBendEvent, 60.5));
  e.push_back(ev(123456789012, programChangeEvent, 0, 255, 1, 2));
  e.push_back(ev(1, textEvent, 0, 3, 0, 0, "Intro"));
  // The next events stand on both sides of the points where the notation changes: 1e-7 takes an
  // exponent while 0.000001 does not, and 1e21 is large enough to take one.
  e.push_back(ev(2, releaseLenEvent, 1e-7));
  e.push_back(ev(3, tempoChangeEvent, 1e21));
  e.push_back(ev(4, tempoChangeEvent, 0.000001));
  e.push_back(ev(5, releaseLenEvent, 123456789.125));
  s->Keymap->Name = "k";
  // The interval 99 disagrees with the pitch on purpose. The expected text has 7, which shows that
  // writing derives the interval from PitchSrc.
  s->Keymap->Items.push_back({"Q", false, 99, "C", edxPitch(7, 12)});
  s->Keymap->Items.push_back({"*=", true, 0, "", ratioPitch(3, 2)});
  s->Keymap->Items.push_back({"A", false, 0, "", plainPitch(-1.5)});

  std::string file;
  ASSERT_TRUE(s->write(file).ok());
  // Shows which fields may be missing. Tick, Type, Channel, IsMod, Interval and Ints are written
  // even when zero or false, while a zero FloatData, data byte or Float, an empty TextData and a
  // false IsEdx are left out.
  std::string expected =
      "{\"Title\":\"R\\u0026B \\u003clive\\u003e\\u2028\\u2029 \\\"q\\\" \\\\ \\u0001\\n\\t caf\xc3\xa9 \\ufffd\","
      "\"Tracks\":[{\"Channel\":0,\"Events\":["
      "{\"Tick\":0,\"Type\":0},"
      "{\"Tick\":960,\"Type\":1,\"FloatData\":60},"
      "{\"Tick\":-5,\"Type\":6,\"FloatData\":60.5},"
      "{\"Tick\":123456789012,\"Type\":3,\"ByteData1\":255,\"ByteData2\":1,\"ByteData3\":2},"
      "{\"Tick\":1,\"Type\":9,\"ByteData1\":3,\"TextData\":\"Intro\"},"
      "{\"Tick\":2,\"Type\":10,\"FloatData\":1e-7},"
      "{\"Tick\":3,\"Type\":4,\"FloatData\":1e+21},"
      "{\"Tick\":4,\"Type\":4,\"FloatData\":0.000001},"
      "{\"Tick\":5,\"Type\":10,\"FloatData\":123456789.125}]},"
      "{\"Channel\":9,\"Events\":null}],"
      "\"Keymap\":{\"Name\":\"k\",\"Items\":["
      "{\"Key\":\"Q\",\"IsMod\":false,\"Interval\":7,\"Name\":\"C\",\"PitchSrc\":{\"Float\":12,\"Ints\":[7,12],\"IsEdx\":true}},"
      "{\"Key\":\"*=\",\"IsMod\":true,\"Interval\":7.019550008653875,\"Name\":\"\",\"PitchSrc\":{\"Ints\":[3,2]}},"
      "{\"Key\":\"A\",\"IsMod\":false,\"Interval\":-1.5,\"Name\":\"\",\"PitchSrc\":{\"Float\":-1.5,\"Ints\":[0,0]}}]},"
      "\"MidiMode\":3}\n";
  EXPECT_EQ(*zlibDecompress(file), expected);
  // Writing brings the stored interval in line with the exact pitch.
  EXPECT_EQ(s->Keymap->Items[0].Interval, 7);

  // The text reads back as it was, but for the invalid byte, now the replacement character.
  auto r = newSong();
  ASSERT_TRUE(r->read(file).ok());
  EXPECT_EQ(r->Title, "R&B <live>\u2028\u2029 \"q\" \\ \x01\n\t caf\xc3\xa9 \xef\xbf\xbd");
}

TEST(SongFile, NumbersTakeTheShortestFormThatReadsBack) {
  struct {
    double v;
    const char* text;
  } cases[] = {
      {60, "60"},           {-0.25, "-0.25"},         {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},                {1e20, "100000000000000000000"},
      {1e21, "1e+21"},      {123e300, "1.23e+302"},   {0.000001, "0.000001"},
      {9.99e-7, "9.99e-7"}, {1e-10, "1e-10"},         {-2.5e-8, "-2.5e-8"},
      {5e-324, "5e-324"},   {7.019550008653875, "7.019550008653875"},
  };
  // Each case has to match its text and also give the very same double through strtod. The
  // comparison is exact on purpose: 1.0 / 3 needs sixteen digits, while 0.1 needs just one.
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(appendJSONNumber(out, c.v).ok());
    EXPECT_EQ(out, c.text) << c.v;
    EXPECT_EQ(std::strtod(out.c_str(), nullptr), c.v) << out;
  }
  // JSON has no form for NaN or the infinities, so these calls fail and must not leave a partial
  // number behind.
  std::string out;
  EXPECT_EQ(appendJSONNumber(out, NAN).text, "json: unsupported value: NaN");
  EXPECT_EQ(appendJSONNumber(out, -INFINITY).text, "json: unsupported value: -Inf");
  EXPECT_EQ(out, "");
}

TEST(SongFile, AWriteOfANumberWithoutJSONFormFailsAndAddsNothing) {
  auto s = newSong();
  s->Tracks[0]->Events.push_back(ev(0, releaseLenEvent, INFINITY));
  // The sink starts with text in it, so both a cleared sink and half-written output would be
  // noticed.
  std::string sink = "kept";
  EXPECT_EQ(s->write(sink).text, "json: unsupported value: +Inf");
  EXPECT_EQ(sink, "kept");

  auto k = newSong();
  // The stored interval 0 could be written. The failure comes from the interval derived on
  // writing, 12 * log2(0 / 1), which is minus infinity.
  k->Keymap->Items.push_back({"Q", false, 0, "", ratioPitch(0, 1)});  // log of 0
  EXPECT_TRUE(k->write(sink).failed());
}

TEST(SongFile, ReadingMatchesKeysWithoutCaseAndSkipsUnknownOnes) {
  // Mixes the case of the keys and adds unknown ones. EXTRA holds a Tracks key of its own with
  // content that would be refused in a song, so skipping has to pass over the whole nested value.
  std::string text =
      "{\"title\":\"T\",\"EXTRA\":{\"Tracks\":[1,{\"a\":[]}],\"x\":null},\"tracks\":[{\"CHANNEL\":3,\"events\":["
      "{\"tick\":240,\"TYPE\":2,\"bytedata1\":7,\"ByteData2\":100,\"unknown\":[1,2,{\"z\":\"y\"}]},"
      "{\"Tick\":480,\"Type\":1,\"FloatData\":60}]},{}],\"midimode\":-3,"
      "\"keymap\":{\"name\":\"old\",\"items\":[{\"key\":\"Q\",\"ismod\":false,\"interval\":2.5,\"name\":\"D\"},"
      "{\"Key\":\"W\",\"Interval\":1,\"PitchSrc\":{\"float\":12,\"ints\":[7,12],\"isedx\":true}}]}}"
      "\n trailing text after the value is not read";
  auto s = sampleSong();
  ASSERT_TRUE(s->read(compress(text)).ok());
  EXPECT_EQ(s->Title, "T");
  EXPECT_EQ(s->MidiMode, -3);
  ASSERT_EQ(s->Tracks.size(), 2u);
  EXPECT_EQ(s->Tracks[0]->Channel, 3);
  ASSERT_EQ(s->Tracks[0]->Events.size(), 2u);
  const auto& cc = s->Tracks[0]->Events[0];
  EXPECT_EQ(cc.Tick, 240);
  EXPECT_EQ(cc.Type, controlChangeEvent);
  EXPECT_EQ(cc.ByteData1, 7);
  EXPECT_EQ(cc.ByteData2, 100);
  // A note of velocity 0: the byte is simply absent.
  const auto& note = s->Tracks[0]->Events[1];
  EXPECT_EQ(note.ByteData1, 0);
  EXPECT_EQ(note.FloatData, 60);
  for (size_t i = 0; i < s->Tracks.size(); i++) {
    EXPECT_EQ(s->Tracks[i]->index, static_cast<int>(i));
    // The track number of an event is not in the file; reading has to set it from the position of
    // the track.
    for (const auto& e : s->Tracks[i]->Events) EXPECT_EQ(e.track, static_cast<int>(i));
  }

  // A key without PitchSrc gets a plain pitch of its interval, and the next save writes it.
  ASSERT_EQ(s->Keymap->Items.size(), 2u);
  const auto& q = s->Keymap->Items[0];
  ASSERT_TRUE(q.PitchSrc);
  // The pitch takes the form plainPitch() builds: Float holds the interval 2.5 and Ints stays
  // zero.
  EXPECT_EQ(q.PitchSrc->Float, 2.5);
  EXPECT_EQ(q.PitchSrc->Ints[1], 0);
  EXPECT_EQ(q.Name, "D");
  const auto& w = s->Keymap->Items[1];
  EXPECT_TRUE(w.PitchSrc->IsEdx);
  EXPECT_EQ(w.PitchSrc->Ints[0], 7);
  std::string file;
  ASSERT_TRUE(s->write(file).ok());
  // Looks for the one item instead of comparing the whole text, since what matters is that the
  // derived pitch is now stored beside its interval.
  EXPECT_NE(zlibDecompress(file)->find("\"Key\":\"Q\",\"IsMod\":false,\"Interval\":2.5,\"Name\":\"D\","
                                       "\"PitchSrc\":{\"Float\":2.5,\"Ints\":[0,0]}"),
            std::string::npos);
  EXPECT_TRUE(s->Keymap->keySig.empty());
}

TEST(SongFile, AFileWithoutKeymapOpensWithAnEmptyOneNamedNone) {
  // A missing keymap and a null one must end alike. The song read into has a Q item, which would
  // remain if the old keymap were kept.
  for (const char* text : {"{\"Title\":\"x\",\"Tracks\":[{}]}", "{\"Tracks\":[{}],\"Keymap\":null}"}) {
    auto s = sampleSong();
    ASSERT_TRUE(s->read(compress(text)).ok()) << text;
    ASSERT_TRUE(s->Keymap);
    EXPECT_EQ(s->Keymap->Name, "none");
    EXPECT_TRUE(s->Keymap->Items.empty());
  }
}

TEST(SongFile, ASongWithoutTracksGetsOne) {
  // A bare null counts as an empty song, although a list or a string at the top is refused. The
  // sample song has four tracks, so a size of 1 also shows that the old ones are gone.
  for (const char* text : {"{}", "null", "{\"Tracks\":[]}", "{\"Tracks\":null}"}) {
    auto s = sampleSong();
    ASSERT_TRUE(s->read(compress(text)).ok()) << text;
    ASSERT_EQ(s->Tracks.size(), 1u) << text;
    EXPECT_EQ(s->Tracks[0]->index, 0);
  }
}

TEST(SongFile, ValuesThatCannotBePlayedTravelUnchanged) {
  auto s = newSong();
  // Reading checks that a number fits its field, not that it makes musical sense: 200 and 99 lie
  // within 0 to 255 and pass, while 256 is refused.
  s->Tracks[0]->Channel = 200;
  s->Tracks[0]->Events.push_back(ev(0, midiRangeEvent, 0, 16, 255));
  s->Tracks[0]->Events.push_back(ev(0, static_cast<trackEventType>(99), 0, 1));
  s->MidiMode = -7;
  std::string file;
  ASSERT_TRUE(s->write(file).ok());
  auto r = newSong();
  ASSERT_TRUE(r->read(file).ok());
  // Comparing JSON covers the stored fields only; index, track and uiString are not part of it.
  EXPECT_EQ(json(*r), json(*s));
}

TEST(SongFile, TrackNamesAndFlagsAreWrittenOnlyWhenSetAndReadBack) {
  auto s = newSong();
  s->Tracks.resize(3);
  s->Tracks[0]->Name = "Bass caf\xc3\xa9 & co";
  s->Tracks[0]->Mute = true;
  s->Tracks[1]->Solo = true;
  // This is the limit itself; a name of 65 bytes is refused in the test of values that do not fit.
  s->Tracks[2]->Name = std::string(64, 'n');  // the longest name
  // Cuts the text off before the keymap, so that only the title and the tracks are compared.
  EXPECT_EQ(json(*s).substr(0, json(*s).find("\"Keymap\"")),
            "{\"Title\":\"\",\"Tracks\":[{\"Channel\":0,\"Events\":null,\"Name\":\"Bass caf\xc3\xa9 \\u0026 co\","
            "\"Mute\":true},{\"Channel\":0,\"Events\":null,\"Solo\":true},{\"Channel\":0,\"Events\":null,\"Name\":\"" +
                std::string(64, 'n') + "\"}],");

  std::string file;
  ASSERT_TRUE(s->write(file).ok());
  auto r = newSong();
  ASSERT_TRUE(r->read(file).ok());
  ASSERT_EQ(r->Tracks.size(), 3u);
  EXPECT_EQ(r->Tracks[0]->Name, s->Tracks[0]->Name);
  EXPECT_TRUE(r->Tracks[0]->Mute && !r->Tracks[0]->Solo);
  EXPECT_TRUE(r->Tracks[1]->Solo && !r->Tracks[1]->Mute && r->Tracks[1]->Name.empty());
  EXPECT_EQ(r->Tracks[2]->Name, std::string(64, 'n'));
  EXPECT_EQ(json(*r), json(*s));
  // The copy an audio export renders carries them too.
  EXPECT_EQ(json(*s->copy()), json(*s));

  // Keys without regard to case; false and null are as absent.
  ASSERT_TRUE(r->read(compress("{\"Tracks\":[{\"mute\":false,\"SOLO\":true,\"name\":null}]}")).ok());
  EXPECT_TRUE(!r->Tracks[0]->Mute && r->Tracks[0]->Solo && r->Tracks[0]->Name.empty());
}

TEST(SongFile, ValuesThatDoNotFitTheirFieldAreRefusedAndChangeNothing) {
  // Three empty tracks come first, so the error must name Tracks[3]. The string has to outlive the
  // table below, which holds only a pointer into it.
  const std::string longName = "{\"Tracks\":[{},{},{},{\"Name\":\"" + std::string(65, 'n') + "\"}]}";
  // Type, range and syntax each have cases. 9223372036854775808 is one more than a signed 64-bit
  // tick can hold, and 1e3 is refused although its value is whole. In the name with the byte 0xc3,
  // the bracket after it is no continuation byte and is the 22nd byte of the text, hence column
  // 22.
  struct {
    const char* text;
    const char* error;  // a part of the error text
  } cases[] = {
      {"{\"Tracks\":[{\"Events\":[{\"Type\":256}]}]}", "Tracks[0].Events[0].Type: expected an integer from 0 to 255, found the number 256"},
      {"{\"Tracks\":[{\"Events\":[{},{\"ByteData1\":-1}]}]}", "Tracks[0].Events[1].ByteData1"},
      {"{\"Tracks\":[{\"Events\":[{\"Tick\":1.5}]}]}", "found the number 1.5"},
      {"{\"Tracks\":[{\"Events\":[{\"Tick\":1e3}]}]}", "Tick"},
      {"{\"Tracks\":[{\"Events\":[{\"Tick\":9223372036854775808}]}]}", "Tick"},
      {"{\"Tracks\":[{\"Events\":[{\"Tick\":\"5\"}]}]}", "wrong type of value (a string)"},
      {"{\"Tracks\":[{\"Events\":[{\"FloatData\":true}]}]}", "FloatData"},
      {"{\"Tracks\":[{},{\"Channel\":256}]}", "Tracks[1].Channel"},
      {"{\"Tracks\":{}}", "Tracks"},
      {"{\"Tracks\":[5]}", "Tracks"},
      {"{\"Title\":5}", "Title"},
      {"{\"MidiMode\":0.5}", "MidiMode"},
      {"{\"Keymap\":[]}", "Keymap"},
      {"{\"Keymap\":{\"Items\":[{\"IsMod\":1}]}}", "Keymap.Items[0].IsMod"},
      {"{\"Keymap\":{\"Items\":[{\"PitchSrc\":{\"Ints\":[1,2.5]}}]}}", "Keymap.Items[0].PitchSrc.Ints[1]: expected a 64-bit integer"},
      {"[]", "song"},
      {"\"song\"", "song"},
      {"{\"Title\":\"x\"", "parse error"},
      {"{\"Title\":\"\xff\"}", "parse error"},
      {"", "parse error"},
      {"{\"FloatData\":1e400}", "1e400"},
      {"{\"Tracks\":[{\"Mute\":\"yes\"}]}", "song file: Tracks[0].Mute: wrong type of value (a string)"},
      {"{\"Tracks\":[{},{\"Solo\":1}]}", "Tracks[1].Solo: wrong type of value (the number 1)"},
      {"{\"Tracks\":[{\"Name\":[]}]}", "Tracks[0].Name: wrong type of value (an array)"},
      {longName.c_str(), "song file: Tracks[3].Name: longer than 64 bytes"},
      {"{\"Tracks\":[{\"Name\":\"\xc3(\"}]}", "song file: Tracks[0].Name: parse error at line 1, column 22"},
      {"{\"Tracks\":[{\"Channel\":1,\"Events\":[{\"Tick\":-}]}]}", "Tracks[0].Events[0].Tick: parse error"},
  };
  for (const auto& c : cases) {
    auto s = sampleSong();
    auto before = json(*s);
    // Equal JSON would not show a keymap swapped for an equal copy, so the pointer is compared as
    // well.
    auto* km = s->Keymap.get();
    auto err = s->read(compress(c.text));
    ASSERT_TRUE(err.failed()) << c.text;
    EXPECT_NE(err.text.find(c.error), std::string::npos) << c.text << ": " << err.text;
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(err.text.rfind("song file: ", 0), 0u) << err.text;
    EXPECT_EQ(json(*s), before);
    EXPECT_EQ(s->Keymap.get(), km);
  }
}

TEST(SongFile, DamagedStreamsFailAtTheZlibLayerAndChangeNothing) {
  auto good = sampleSong();
  std::string file;
  ASSERT_TRUE(good->write(file).ok());

  std::vector<std::string> bad;
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 gen(7);
  for (int i = 0; i < 50; i++) {
    // Lengths run from 1 to 300; the empty input comes from the truncations below.
    std::string r(1 + gen() % 300, '\0');
    for (auto& c : r) c = static_cast<char>(gen());
    bad.push_back(r);
  }
  for (size_t n = 0; n < file.size(); n++) bad.push_back(file.substr(0, n));  // every truncation
  std::string flipped = file;
  // The checksum ends the stream, so the whole content decodes correctly before the damage is
  // known. A read that changed the song along the way would be caught here.
  flipped.back() ^= 1;  // the checksum
  bad.push_back(flipped);
  bad.push_back("plain text, not a zlib stream");

  for (const auto& b : bad) {
    auto s = sampleSong();
    auto before = json(*s);
    EXPECT_TRUE(s->read(b).failed()) << b.size();
    EXPECT_EQ(json(*s), before);
  }
  auto s = sampleSong();
  // Three stages of failure have their own texts. The first 10 bytes hold a good header and then
  // stop, while "not zlib" starts with 0x6e, whose low four bits are not the 8 that marks deflate.
  EXPECT_EQ(s->read(flipped).text, "zlib: invalid checksum");
  EXPECT_EQ(s->read(file.substr(0, 10)).text, "unexpected EOF");
  EXPECT_EQ(s->read("not zlib").text, "zlib: invalid header");
}

TEST(SongFile, FilesOnDiskAreReplacedWhole) {
  std::string dir = testing::makeTempDir();
  std::string path = dir + "/song.orel";
  auto s = sampleSong();
  ASSERT_TRUE(writeSongFile(*s, path).ok());
  auto r = newSong();
  ASSERT_TRUE(readSongFile(*r, path).ok());
  EXPECT_EQ(json(*r), json(*s));

  // A failed write leaves the old file as it was.
  auto before = readFile(path);
  // NaN makes the encoding fail, which must happen before the file at this path is touched.
  s->Tracks[0]->Events.push_back(ev(0, releaseLenEvent, NAN));
  EXPECT_TRUE(writeSongFile(*s, path).failed());
  EXPECT_EQ(*readFile(path), *before);
  EXPECT_TRUE(readSongFile(*r, dir + "/missing.orel").failed());
}

// uiString is not stored, so reading has to build it. The keymap follows the tracks in the written
// text, so names that depend on it need the whole song. With C at interval 0, 60 = 5 * 12 shows as
// C5 and 72 = 6 * 12 as C6, while 60.5 meets no key and is shown as a number.
TEST(SongFile, ReadingGivesEveryEventItsDisplayText) {
  auto s = newSong();
  s->Keymap->Items.push_back({"Q", false, 0, "C", edxPitch(0, 12)});
  s->Tracks[2]->Events.push_back(ev(0, controlChangeEvent, 0, 7, 100));
  s->Tracks[2]->Events.push_back(ev(240, noteOnEvent, 60, 90));
  s->Tracks[2]->Events.push_back(ev(480, noteOnEvent, 60.5, 0));
  s->Tracks[3]->Events.push_back(ev(0, pitchBendEvent, 72));
  s->Tracks[3]->Events.push_back(ev(0, static_cast<trackEventType>(15)));
  std::string file;
  ASSERT_TRUE(s->write(file).ok());
  auto r = newSong();
  ASSERT_TRUE(r->read(file).ok());
  const auto& t2 = r->Tracks[2]->Events;
  EXPECT_EQ(t2[0].uiString, "cc 7 100");
  EXPECT_EQ(t2[1].uiString, "C5 90");
  EXPECT_EQ(t2[2].uiString, "on 60.50 0");
  EXPECT_EQ(r->Tracks[3]->Events[0].uiString, "bend C6");
  EXPECT_EQ(r->Tracks[3]->Events[1].uiString, "UNKNOWN");
}

// orelune-tool song and resave, run as a user would.
TEST(SongFile, TheToolPrintsEventsAndResaves) {
  std::string tool = std::string(ORELUNE_BINARY_DIR) + "/orelune-tool";
  std::string dir = testing::makeTempDir();
  auto s = sampleSong();
  s->Tracks[0]->Events.push_back(ev(960, textEvent, 0, 3, 0, 0, "Intro"));
  ASSERT_TRUE(writeSongFile(*s, dir + "/in.orel").ok());

  // Appends stdout and stderr together to out, so callers clear it between runs. The result is the
  // wait status from pclose, not the exit code, so it is compared only with 0; -1 means the
  // command could not be started.
  auto run = [](const std::string& cmd, std::string& out) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    return pclose(p);
  };
  std::string out;
  ASSERT_EQ(run(tool + " song " + dir + "/in.orel", out), 0) << out;
  // The columns are track, tick, type and display text. Events are listed track by track: tick 960
  // of track 0 comes before tick 480 of track 1.
  EXPECT_EQ(out, "0\t960\t9\ttitle \"Intro\"\n1\t480\t2\tcc 7 100\n");

  out.clear();
  ASSERT_EQ(run(tool + " resave " + dir + "/in.orel " + dir + "/out.orel", out), 0) << out;
  // Equal bytes require that a read loses nothing stored and that both writes use the same JSON
  // form and compression.
  EXPECT_EQ(*readFile(dir + "/out.orel"), *readFile(dir + "/in.orel"));

  out.clear();
  ASSERT_TRUE(writeFileAtomic(dir + "/bad.orel", "junk").ok());
  EXPECT_NE(run(tool + " song " + dir + "/bad.orel", out), 0);
  EXPECT_EQ(out, "orelune-tool: " + dir + "/bad.orel is not an Orelune song (zlib: invalid header)\n");
  out.clear();
  EXPECT_NE(run(tool + " resave " + dir + "/missing.orel " + dir + "/x.orel", out), 0);
  EXPECT_NE(out.find("missing.orel"), std::string::npos);
}

}  // namespace
}  // namespace orel
