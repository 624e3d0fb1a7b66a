/* A JACK MIDI recorder for the timing measurement: one input port, named
 * recorder:input; prints every message as "SECONDS BYTES..." where SECONDS is
 * CLOCK_MONOTONIC at the start of the process cycle it arrived in plus its
 * frame offset (the dummy backend's frame count falls behind the clock on a
 * loaded machine, so frames are not used as time). A process cycle that began
 * more than two periods after the one before prints "# late START GAP" (seconds):
 * notes late by as much were held up by the server or the machine, not the sender.
 *   recorder   (ends on SIGTERM or when stdin closes) */
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define CAP 65536
struct entry { double at; double gap; int size; unsigned char bytes[3]; };  /* size -1: a late cycle */
static struct entry ring[CAP];
static atomic_uint head, tail;
static jack_port_t* port;
static jack_nframes_t rate;
static double lastCycle;
static volatile sig_atomic_t done;

static int process(jack_nframes_t frames, void* arg) {
  (void)arg;
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  double now = ts.tv_sec + ts.tv_nsec / 1e9;
  if (lastCycle > 0 && now - lastCycle > 2.0 * frames / rate) {
    unsigned h = atomic_load(&head);
    if (h - atomic_load(&tail) < CAP) {
      ring[h % CAP] = (struct entry){.at = now, .gap = now - lastCycle, .size = -1};
      atomic_store(&head, h + 1);
    }
  }
  lastCycle = now;
  void* buf = jack_port_get_buffer(port, frames);
  jack_nframes_t n = jack_midi_get_event_count(buf);
  for (jack_nframes_t i = 0; i < n; i++) {
    jack_midi_event_t ev;
    if (jack_midi_event_get(&ev, buf, i) != 0) continue;
    unsigned h = atomic_load(&head);
    if (h - atomic_load(&tail) >= CAP) continue;
    struct entry* e = &ring[h % CAP];
    e->at = now + (double)ev.time / rate;
    e->size = ev.size < 3 ? (int)ev.size : 3;
    memcpy(e->bytes, ev.buffer, (size_t)e->size);
    atomic_store(&head, h + 1);
  }
  return 0;
}

static void stop(int sig) { (void)sig; done = 1; }

int main(void) {
  jack_status_t status;
  jack_client_t* c = jack_client_open("recorder", JackNoStartServer, &status);
  if (!c) return 1;
  rate = jack_get_sample_rate(c);
  port = jack_port_register(c, "input", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(c, process, NULL);
  signal(SIGTERM, stop);
  if (jack_activate(c) != 0) return 1;
  while (!done) {
    while (atomic_load(&tail) != atomic_load(&head)) {
      struct entry* e = &ring[atomic_load(&tail) % CAP];
      if (e->size < 0) {
        printf("# late %.6f %.6f\n", e->at, e->gap);
      } else {
        printf("%.6f", e->at);
        for (int k = 0; k < e->size; k++) printf(" %02x", e->bytes[k]);
        printf("\n");
      }
      atomic_store(&tail, atomic_load(&tail) + 1);
    }
    fflush(stdout);
    usleep(20000);
  }
  jack_client_close(c);
  return 0;
}
