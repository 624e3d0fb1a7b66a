#pragma once
// Writing rendered audio: 24-bit WAV or FLAC through libsndfile, streamed into a
// temporary file that replaces the target only once it is complete.

#include <memory>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/files.h"

struct sf_private_tag;

namespace orel {

enum class soundFileFormat { wav, flac };

// The format a file name asks for by its suffix (".wav" or ".flac", in any letter case).
std::optional<soundFileFormat> soundFileFormatOf(const std::string& name);
// The same, or the error that refuses a name with another suffix.
result<soundFileFormat> soundFileFormatFor(const std::string& name);

class soundFileWriter {
 public:
  // Stereo at the rate, 24 bits per sample.
  static result<std::unique_ptr<soundFileWriter>> create(const std::string& path, soundFileFormat format,
                                                         int sampleRate);
  ~soundFileWriter();
  soundFileWriter(const soundFileWriter&) = delete;
  soundFileWriter& operator=(const soundFileWriter&) = delete;

  // Interleaved stereo frames, nominally within -1 ... 1 (beyond is clipped).
  error write(const float* frames, long count);
  // Finishes the file and puts it in place of the target; without it the target stays as it was.
  error commit();

 private:
  explicit soundFileWriter(replacingFile f) : file_(std::move(f)) {}
  error failure(const char* op);

  replacingFile file_;
  sf_private_tag* sf_ = nullptr;
};

}  // namespace orel
