/*
 * Plays a song through a player that does not wait, with a MIDI file writer in place of a device,
 * and saves the resulting bytes. exportSMF goes through the used outputs one by one; renderSMF
 * makes each file in memory by way of exportPlay, so nothing reaches the disk until that output
 * has been rendered completely.
 */
#include "playback/export.h"

#include <new>

#include "platform/files.h"
#include "platform/format.h"
#include "midi/smf_writer.h"
#include "playback/player.h"

namespace orel {

std::string appendToFilename(const std::string& path, const std::string& suffix) {
  size_t sep = path.find_last_of("/\\");
  size_t dot = path.rfind('.');
  // A dot before the last separator belongs to a directory: "a.b/song" with "_1" becomes
  // "a.b/song_1", while "a/song.mid" becomes "a/song_1.mid".
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}

error polyphonyError(int64_t notes) {
  return error(strprintf("polyphony limit exceeded by %lld note(s)", static_cast<long long>(notes)));
}

std::string silentTracksNote(const song& s) {
  int n = s.silentTrackCount();
  if (n == 0) return "";
  return strprintf("%d silent track%s left out", n, n == 1 ? "" : "s");
}

int64_t exportPlay(song& s, midiWriter& w, int output, playerOptions options,
                   const std::function<void(const player&)>& watch) {
  // The export player's steps follow one another without waiting, all within handle().
  auto p = newPlayer(s, {&w}, false, options);
  p->exportOutput = output;
  // The player has a single writer and so a single entry, index 0, whichever output of the song is
  // exported. Its tuning is set before the pitch bend setup is sent.
  p->outputs[0].tuning = options.tuningOf(output);  // the file gets what that output gets
  if (watch) watch(*p);
  {
    std::lock_guard lock(s.mu);
    p->broadcastPitchBendRPN();
  }
  playerSignal start;
  start.typ = signalPlayFrom;
  p->handle(start);
  return p->polyErrCount;
}

result<renderedSMF> renderSMF(song& s, int output, playerOptions options) {
  smfWriter file;
  int64_t polyErrors = exportPlay(s, file, output, options);
  file.endOfTrack();
  // Checked after the end of track, so one test covers the entire play. Polyphony errors are no
  // failure here: their count travels with the bytes.
  if (file.failure().failed()) return file.failure();
  return renderedSMF{file.fileBytes(), polyErrors};
}

error exportSMF(song& s, const std::string& path, std::vector<std::string>* written, playerOptions options) {
  std::vector<int> outputs;
  {
    // The lock covers just the copying of the list, since exportPlay takes the same mutex for
    // every output.
    std::lock_guard lock(s.mu);
    outputs = s.usedOutputs();
  }
  for (int k : outputs) {
    // Outputs 0 and 2 turn "song.mid" into "song_0.mid" and "song_2.mid".
    std::string name = outputs.size() == 1 ? path : appendToFilename(path, "_" + std::to_string(k));
    auto why = [&name](const std::string& reason) { return error("Could not export " + name + ": " + reason); };
    result<renderedSMF> file = error();
    // A song that needs more memory than there is fails like any other export.
    try {
      file = renderSMF(s, k, options);
    } catch (const std::bad_alloc&) {
      return why("out of memory");
    }
    if (file.failed()) return why(file.err().text);
    if (error e = writeFileAtomic(name, file->bytes); e.failed()) return e;
    // Recorded before the polyphony check, because the file exists even when that check ends the
    // export; files of earlier outputs stay too.
    if (written) written->push_back(name);
    if (int64_t n = file->polyphonyErrors; n > 0) return polyphonyError(n);
  }
  return {};
}

}  // namespace orel
