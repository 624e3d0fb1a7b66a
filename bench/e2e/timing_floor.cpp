// The floor of the live timing measurement: what a program that does nothing but
// play gets from the same machine and the same MIDI path. One real-time thread
// (SCHED_FIFO 10) sleeps until each step's ideal time and sends its four note-ons
// at once through RtMidi's JACK output to port 0 (the program instead places them at
// their frames), for the timing song (16th notes at 140 BPM on four tracks), without
// a window.
//   timing_floor SECONDS   (c++ -O2 timing_floor.cpp -lrtmidi)
#include <pthread.h>
#include <rtmidi/RtMidi.h>
#include <sched.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  RtMidiOut out(RtMidi::UNIX_JACK, "timing-floor");
  if (out.getPortCount() == 0) {
    std::fprintf(stderr, "no MIDI input to play to\n");
    return 1;
  }
  out.openPort(0, "out");
  sched_param param{};
  param.sched_priority = 10;
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0) std::fprintf(stderr, "no real-time scheduling\n");
  timespec t0;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  t0.tv_sec += 1;  // the connection carries messages by then
  const long long stepNs = 240LL * 60'000'000'000LL / 140 / 960;
  long long steps = static_cast<long long>(seconds * 1e9 / stepNs);
  std::vector<unsigned char> on, off;
  for (long long k = 0; k < steps; k++) {
    long long ns = t0.tv_nsec + k * stepNs;
    timespec at{t0.tv_sec + static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    for (int track = 0; track < 4; track++) {
      // Each note ends the one before it on its track, as in the song.
      auto key = [&](long long step) { return static_cast<unsigned char>(48 + track + (step / 2) % 12); };
      off = {static_cast<unsigned char>(0x90 + track), key(k - 1), 0};
      on = {static_cast<unsigned char>(0x90 + track), key(k), 100};
      if (k > 0) out.sendMessage(&off);
      out.sendMessage(&on);
    }
  }
  timespec end{t0.tv_sec + static_cast<time_t>(seconds) + 1, t0.tv_nsec};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr);
  return 0;
}
