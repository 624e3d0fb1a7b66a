// orelune-tool song PATH: the events of a song file with their display texts.
// orelune-tool resave IN OUT: reads a song file and writes it again.

#include <iostream>

#include "song/song.h"
#include "song/song_file.h"
#include "tools/tool.h"

namespace orel::tool {
namespace {

int runSong(const args& a) {
  if (a.size() != 1) return fail("usage: orelune-tool song PATH");
  auto s = newSong();
  if (auto err = readSongFile(*s, a[0]); err.failed()) return fail(err.text);
  std::string out;
  for (const auto& t : s->Tracks)
    for (const auto& e : t->Events)
      out += std::to_string(t->index) + '\t' + std::to_string(e.Tick) + '\t' + std::to_string(e.Type) + '\t' +
             e.uiString + '\n';
  std::cout << out;
  return 0;
}

int runResave(const args& a) {
  if (a.size() != 2) return fail("usage: orelune-tool resave IN OUT");
  auto s = newSong();
  if (auto err = readSongFile(*s, a[0]); err.failed()) return fail(err.text);
  if (auto err = writeSongFile(*s, a[1]); err.failed()) return fail(err.text);
  return 0;
}

const registration songReg({"song", "PATH", "print a song file's events: track, tick, type and display text", runSong,
                            "One line per event, its fields separated by tabs: the track index (from 0), "
                            "the tick (960 per beat), the event type number and the text the editor shows."});
const registration resaveReg({"resave", "IN OUT", "read a song file and write it again", runResave});

}  // namespace
}  // namespace orel::tool
