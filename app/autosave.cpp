/*
 * Writes song copies to the autosave file on a worker thread and recognises such a file at the
 * next start. autosaveIfDue asks the schedule, copies the song under its mutex and submits the
 * copy, which the worker then encodes without touching the live song. A single pending slot
 * guarded by mu_ links the two sides. The owner's name leads the file, so keepPreviousAutosave can
 * read it from the beginning alone.
 */
#include "app/autosave.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/song_file_state.h"
#include "platform/files.h"
#include "formats/json_writer.h"
#include "platform/status.h"
#include "formats/zlib_stream.h"
#include "song/song.h"
#include "song/song_file.h"
#include "tuning/keymap.h"
#include "tuning/pitch.h"

namespace orel {

namespace {

// autosaveOwner compares these bytes literally, so the member must stay first and without spaces.
constexpr std::string_view ownerKey = "{\"AutosaveOf\":";

// The first bytes of a zlib stream's content, as far as the input reaches.
std::string inflatePrefix(std::string_view data, size_t most) {
  std::string out(most, '\0');
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return "";
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(std::min<size_t>(data.size(), UINT32_MAX));
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(most);
  // Cut-off input or a full buffer still leaves the bytes inflated so far, and avail_out tells how
  // many: with most at 65536 and 65036 unused, 500 are kept.
  inflate(&z, Z_SYNC_FLUSH);
  out.resize(most - z.avail_out);
  inflateEnd(&z);
  return out;
}

}  // namespace

std::unique_ptr<song> copyForAutosave(const song& s) {
  auto copy = std::make_unique<song>();
  std::lock_guard lock(s.mu);
  copy->Title = s.Title;
  for (const auto& t : s.Tracks) copy->Tracks.push_back(std::make_unique<track>(*t));
  // The copy gets a keymap object of its own because encodeAutosave rewrites intervals in it on
  // the worker thread. A song without one gets an empty keymap, so the encoder can follow the
  // pointer unchecked.
  auto km = newEmptyKeymap(s.Keymap ? s.Keymap->Name : "none");
  if (s.Keymap) km->Items = s.Keymap->Items;
  copy->Keymap = std::move(km);
  copy->MidiMode.store(s.MidiMode.load());
  return copy;
}

result<std::string> encodeAutosave(song& copy, const std::string& owner) {
  // As song::write: the stored interval agrees with the exact pitch.
  for (auto& k : copy.Keymap->Items)
    if (k.PitchSrc) k.Interval = k.PitchSrc->semitones();
  std::string text(ownerKey);
  appendJSONString(text, owner);
  text += ',';
  size_t songStart = text.size();
  if (auto err = encodeSongJSON(copy, text); err.failed()) return err;
  // For example, {"AutosaveOf":"a.orel",{"X":1} becomes {"AutosaveOf":"a.orel","X":1}, a single
  // object.
  text.erase(songStart, 1);  // the song object's own "{": its members follow ours
  std::string out;
  if (auto err = zlibCompress(text, out); err.failed()) return err;
  return out;
}

std::optional<std::string> autosaveOwner(std::string_view fileStart) {
  // A file name is short; 64 KB of content holds any that a system allows.
  std::string text = inflatePrefix(fileStart, 64 * 1024);
  if (!text.starts_with(ownerKey)) return std::nullopt;
  size_t start = ownerKey.size();
  if (start >= text.size() || text[start] != '"') return std::nullopt;
  // Looks for the closing quote, stepping over the character after a backslash: in "a\"b" the scan
  // goes from a to the backslash, jumps to b and stops at the last quote.
  size_t i = start + 1;
  while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
  if (i >= text.size()) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value, which the string test below turns
  // into no owner.
  auto owner = nlohmann::json::parse(text.substr(start, i + 1 - start), nullptr, false);
  if (!owner.is_string()) return std::nullopt;
  return owner.get<std::string>();
}

std::optional<std::string> keepPreviousAutosave(const std::string& autosave, const std::string& previous) {
  std::error_code ec;
  if (!std::filesystem::exists(autosave, ec)) return std::nullopt;
  std::string start(64 * 1024, '\0');
  {
    // Read before the rename, while the file still has this name.
    std::ifstream in(autosave, std::ios::binary);
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<size_t>(in.gcount()));
  }
  // An existing file at the target is replaced, so one earlier autosave is kept at most.
  std::filesystem::rename(autosave, previous, ec);
  if (ec) return "Could not move the last session's autosave to " + previous + ": " + ec.message();
  auto owner = autosaveOwner(start);
  std::string of = !owner ? "" : owner->empty() ? " (of a new song)" : " (of " + *owner + ")";
  return "The last session's autosave" + of + " is now " + previous + ".";
}

// thread_ is declared last, so the mutex, condition and flags that run uses exist before it
// starts.
autosaver::autosaver(std::string path) : path_(std::move(path)), thread_([this] { run(); }) {}

autosaver::~autosaver() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void autosaver::write(std::unique_ptr<song> copy, std::string owner) { submit({std::move(copy), std::move(owner)}); }

void autosaver::remove() { submit({nullptr, ""}); }

void autosaver::submit(job j) {
  {
    std::lock_guard lock(mu_);
    pending_ = std::move(j);
  }
  wake_.notify_all();
}

bool autosaver::busy() const {
  std::lock_guard lock(mu_);
  // Counts a waiting job as well as the one in hand.
  return working_ || pending_.has_value();
}

void autosaver::run() {
  std::unique_lock lock(mu_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || pending_; });
    // The last job is done before stopping: it may be the write a SIGTERM asked for.
    if (!pending_) return;
    job j = std::move(*pending_);
    pending_.reset();
    // Set under the same lock that empties the slot, so busy() never sees a gap between the two.
    working_ = true;
    // Encoding and disk work run unlocked, so submit and busy need not wait for them.
    lock.unlock();
    error err;
    if (j.copy) {
      std::error_code ignored;  // a missing directory shows up as the write's error
      std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
      auto bytes = encodeAutosave(*j.copy, j.owner);
      err = bytes.ok() ? writeFileAtomic(path_, *bytes) : bytes.err();
    } else {
      std::error_code ec;
      // A file already gone is no error: ec stays clear.
      std::filesystem::remove(path_, ec);
      if (ec) err = error(ec.message());
    }
    if (err.failed()) postStatus("Autosave failed: " + err.text);
    lock.lock();
    working_ = false;
  }
}

void autosaveIfDue(autosaver& saver, autosaveSchedule& schedule, const song& s, const songFileState& file) {
  auto now = autosaveSchedule::clock::now();
  uint64_t changes = s.changes.load();  // before the copy: a change meanwhile is saved next time
  if (!schedule.due(now, changes, file.unsaved(s))) return;
  if (saver.busy()) {
    // The last copy is still being written: try again in a second, not at every pass.
    schedule.last = now - schedule.interval + std::chrono::seconds(1);
    return;
  }
  saver.write(copyForAutosave(s), file.path);
  schedule.handedOver(now, changes);
}

}  // namespace orel
