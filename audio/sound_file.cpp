#include "audio/sound_file.h"

#include <sndfile.h>

#include <cerrno>

#include "platform/paths.h"

namespace orel {

std::optional<soundFileFormat> soundFileFormatOf(const std::string& name) {
  if (addSuffixIfMissing(name, ".wav") == name) return soundFileFormat::wav;
  if (addSuffixIfMissing(name, ".flac") == name) return soundFileFormat::flac;
  return std::nullopt;
}

result<soundFileFormat> soundFileFormatFor(const std::string& name) {
  if (auto f = soundFileFormatOf(name)) return *f;
  return error("Cannot write audio to " + name + ": the name must end in .wav or .flac.");
}

result<std::unique_ptr<soundFileWriter>> soundFileWriter::create(const std::string& path, soundFileFormat format,
                                                                 int sampleRate) {
  auto file = replacingFile::create(path);
  if (!file.ok()) return file.err();
  std::unique_ptr<soundFileWriter> w(new soundFileWriter(std::move(*file)));
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 2;
  info.format = (format == soundFileFormat::flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_24;
  errno = 0;
  w->sf_ = sf_open_fd(w->file_.fd(), SFM_WRITE, &info, SF_FALSE);
  if (!w->sf_) return w->failure("open");
  // Loud peaks are clipped instead of wrapping round to the opposite sign.
  sf_command(w->sf_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return w;
}

soundFileWriter::~soundFileWriter() {
  if (sf_) sf_close(sf_);
}

error soundFileWriter::failure(const char* op) {
  // A full disk or a write refused by the system is told in the system's words.
  if (errno != 0) return osError(op, file_.path(), errno);
  return error(std::string(op) + " " + file_.path() + ": " + sf_strerror(sf_));
}

error soundFileWriter::write(const float* frames, long count) {
  errno = 0;
  if (sf_writef_float(sf_, frames, count) != count) return failure("write");
  return {};
}

error soundFileWriter::commit() {
  errno = 0;
  // Closing writes the header's sizes (and the FLAC encoder's last frames).
  int status = sf_close(sf_);
  sf_ = nullptr;
  if (status != 0) {
    if (errno != 0) return osError("write", file_.path(), errno);
    return error("write " + file_.path() + ": " + sf_error_number(status));
  }
  return file_.commit();
}

}  // namespace orel
