// Start-up in a fixed order, one main loop on the main thread, and shutdown in
// the reverse order of creation.

#include "app/app.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/autosave.h"
#include "app/command_line.h"
#include "app/audio_export.h"
#include "app/commands.h"
#include "app/file_commands.h"
#include "app/frames.h"
#include "app/loop_wait.h"
#include "app/session_state.h"
#include "app/song_loader.h"
#include "app/type_ahead.h"
#include "app/midi_ports.h"
#include "app/picture_events.h"
#include "app/play_commands.h"
#include "app/must.h"
#include "app/termination.h"
#include "app/window_renderer.h"
#include "editor/note_entry.h"
#include "editor/patedit.h"
#include "platform/executable.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/status.h"
#include "playback/player.h"
#include "settings/settings.h"
#include "song/song.h"
#include "text/printer.h"
#include "text/theme.h"
#include "tuning/keymap.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "ui/status_bar.h"

namespace orel {

namespace {

// Clean-ups registered during start-up, run in reverse order at exit.
class cleanupStack {
 public:
  void push(std::function<void()> f) { steps_.push_back(std::move(f)); }
  void runAll() {
    while (!steps_.empty()) {
      steps_.back()();
      steps_.pop_back();
    }
  }

 private:
  std::vector<std::function<void()>> steps_;
};

// Asks for a redraw every 500 ms while the dialog takes typed input, so its
// cursor blinks. Stopped by waking it.
class blinkTask {
 public:
  blinkTask(const dialog& d, redrawFlag& redraw) : thread_([this, &d, &redraw] { run(d, redraw); }) {}
  ~blinkTask() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void run(const dialog& d, redrawFlag& redraw) {
    std::unique_lock lock(mu_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stop_; }))
      if (d.shown && d.size > 0) redraw = true;
  }

  std::mutex mu_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// The wait for an event until `until`, in whole milliseconds rounded up (so the
// loop does not wake just before it and spin); none means no limit.
int waitMilliseconds(std::optional<std::chrono::steady_clock::time_point> until) {
  if (!until) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::clamp<int64_t>(left, 0, 60'000));
}

// Opens the song named on the command line as Open does, so that the outputs
// and the insert commands' name lists follow the song's MIDI mode.
void loadCommandLineSong(const std::string& path, song& s, songLoader& loader, dialog& dlg, sessionState& session) {
  auto loaded = [&s, &session, path] {
    session.songFile.opened(s, path);
    statusf("Loaded %s.", path.c_str());
    session.saveFilename = baseName(path);
    session.exportFilename = replaceSuffix(session.saveFilename, ".orel", ".mid");
  };
  if (auto err = loader.start(path, "", loaded); err.failed()) dlg.message(err.text);
}

}  // namespace

int runApp(int argc, char** argv) {
  rememberProgramName(argc > 0 ? argv[0] : nullptr);
  // 0. The command line and the data tree, before anything reads a file.
  commandLine cl = parseCommandLine(argc, argv);
  if (auto status = answerCommandLine(cl)) return *status;
  useDataTree(cl);

  // Before any thread starts, so that every thread inherits the mask.
  blockTerminationSignals();
  cleanupStack cleanups;

  // 1. The dialog exists first, so start-up problems can be shown in it.
  dialog dlg;

  // 2. Settings; their warnings go to standard error only.
  settings cfg = loadSettings([](const std::string& w) { std::fprintf(stderr, "%s\n", w.c_str()); });

  // 3. What the settings decide for the whole run: the MIDI input channels, the theme.
  auto inputChannels = midiInputChannelsNamed(cfg.MidiInputChannels);
  if (!inputChannels) dlg.message("Invalid MidiInputChannels setting: " + quote(cfg.MidiInputChannels));
  const theme look = newTheme(cfg);
  dlg.theme = look;

  // 4. MIDI driver, input port and output ports; each output gets the system-on messages.
  auto opened = openMidiPorts(cfg, [&dlg](const std::string& text) { dlg.message(text); });
  must(opened.err());
  std::unique_ptr<midiPorts> ports = std::move(*opened);
  cleanups.push([&ports] { ports->close(); });

  // 5-10. SDL2, window, renderer, SDL2_ttf, font, printer.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGTERM and SIGINT have a watcher of their own
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) must(error(sdlError("SDL_Init")));
  cleanups.push(SDL_Quit);
  std::optional<terminationWatch> termination(std::in_place);
  cleanups.push([&termination] { termination.reset(); });
  SDL_Window* window = SDL_CreateWindow("Orelune", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        static_cast<int>(cfg.WindowWidth), static_cast<int>(cfg.WindowHeight),
                                        SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) must(error(sdlError("SDL_CreateWindow")));
  cleanups.push([window] { SDL_DestroyWindow(window); });
  auto madeRenderer = createWindowRenderer(window);
  must(madeRenderer.err());
  SDL_Renderer* renderer = *madeRenderer;
  cleanups.push([renderer] { SDL_DestroyRenderer(renderer); });
  if (TTF_Init() != 0) must(error(std::string("TTF_Init: ") + TTF_GetError()));
  cleanups.push(TTF_Quit);
  std::string fontPath = findTreeFile({"assets", cfg.Font});
  TTF_Font* font = TTF_OpenFont(fontPath.c_str(), static_cast<int>(cfg.FontSize));
  if (!font) must(error(TTF_GetError()));
  cleanups.push([font] { TTF_CloseFont(font); });
  SDL_Color textColor{look.text.r, look.text.g, look.text.b, look.text.a};
  auto madePrinter = newPrinter(font, textColor);
  must(madePrinter.err());
  printer& prn = *madePrinter;
  cleanups.push([&prn] { prn.destroy(); });

  // 11. The redraw flags: every window event and blink sets the first, the
  // player the second (a frame is drawn for it when the play position it shows
  // moved); the loop clears them when it starts a frame. Requests from other
  // threads wake the loop.
  redrawFlag redraw, playerRedraw;
  redraw.wake = playerRedraw.wake = wakeMainLoop;
  ports->onInput = wakeMainLoop;

  // 12. Refresh rate of display 0; 60 Hz when it cannot be read or reads 0.
  int refreshRate = 60;
  if (SDL_DisplayMode mode; SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
    refreshRate = mode.refresh_rate;

  // 13. Song and editor.
  auto theSong = newSong();
  song& sng = *theSong;
  patternEditor editor;
  editor.song = &sng;
  editor.printer = &prn;
  editor.history.setLimit(cfg.UndoBufferSize);
  editor.offDivAlphaMod = static_cast<uint8_t>(cfg.OffDivisionAlpha);
  editor.shiftScrollMult = static_cast<int>(cfg.ShiftScrollMult);
  editor.style = editorStyle::of(look);

  // 14. The player on its own thread.
  playerOptions options{.pitchBendSemitones = cfg.PitchBendSemitones, .tunings = ports->tunings,
                        .beatsPerBar = cfg.MetronomeBeatsPerBar};
  if (auto keys = parseKeyPair(cfg.MetronomeKeys)) std::tie(options.accentKey, options.beatKey) = *keys;
  auto thePlayer = newPlayer(sng, ports->outputList(), true, options);
  player& pl = *thePlayer;
  pl.redrawChan = &playerRedraw;
  editor.audition = auditionOn(pl.signal);
  editor.auditionRecorded = auditionOn(pl.signal, true);
  editor.edited = [&pl] { pl.signal.send({.typ = signalEdited}); };
  editor.refused = [&dlg](const std::string& text) { dlg.message(text); };
  std::thread playerThread([&pl] { pl.run(); });
  cleanups.push([&pl, &playerThread] {
    pl.close();
    playerThread.join();
    pl.cleanup();
  });

  // 15-16. The song keymap and the percussion keymap.
  {
    auto [km, err] = newKeymap(cfg.DefaultKeymap);
    if (err.failed()) postStatus(err.text);
    std::lock_guard lock(sng.mu);
    sng.Keymap = km;
  }
  editor.updateRefPitchDisplay();
  auto [percKeymap, percErr] = newKeymap(cfg.PercussionKeymap);
  if (percErr.failed()) postStatus(percErr.text);
  noteEntry songEntry(&sng.Keymap, false, inputChannels.value_or(midiInputChannels::ignore));
  noteEntry percEntry(&percKeymap, true);
  // Recorded notes land on the tick that was heard when the key went down: the
  // player's position then, less the time output 0 takes to sound a message.
  recorder rec{.quantize = cfg.RecordQuantize != 0,
               .tickAt = [&pl, &ports](recorder::clock::time_point at) { return pl.clock.tickAt(at - ports->latencyOf(0)); },
               .loopRange = [&pl] { return pl.clock.loopRange(); }};
  songEntry.setRecorder(&rec);
  percEntry.setRecorder(&rec);

  // 17. The blink task.
  blinkTask blink(dlg, redraw);

  // A render of File > Export audio runs on a thread of its own; stopped before the player.
  backgroundRender render(redraw);
  cleanups.push([&render] { render.stop(); });

  // Songs are read on a thread of their own; given up before the player stops.
  songLoader loader(sng, editor, pl, redraw);
  cleanups.push([&loader] { loader.cancel(); });

  // 18-19. Menus with their shortcuts; the status bar.
  sessionState session;
  // Export audio renders with the SoundFont the synthesizer outputs play now.
  auto renderSynth = [&ports, &cfg] {
    return synthOptions{.soundFontPath = ports->soundFont.empty() ? cfg.soundFontPath() : ports->soundFont,
                        .gain = ports->synthGain};
  };
  commandTargets targets{dlg,        sng,       editor,      session, &pl, ports->driver.get(), &songEntry,
                         &percEntry, ports.get(), &render, renderSynth, &rec, &loader};
  menuBar bar;
  bar.theme = look;
  bar.menus = buildCommandTable(targets);
  bar.init(prn, joinTreePath({"config", "shortcuts.csv"}), joinSharedPath({"config", "shortcuts.csv"}));
  statusBar status = newStatusBar(
      {
          [&editor] { return "Root: " + editor.refPitchDisplay; },
          [&editor] { return "Division: " + std::to_string(editor.division); },
          [&editor] { return "Velocity: " + std::to_string(editor.velocity); },
          [&editor] { return "Controller: " + std::to_string(editor.controller); },
          [&sng] { return std::string("Mode: ") + midiModeName(sng.MidiMode); },
          [&sng] { return "Keymap: " + sng.Keymap->Name; },
          [&editor] { return std::string(editor.followSong ? "Follow" : ""); },
          [&session] { return std::string(session.keyjazz ? "Keyjazz" : ""); },
          [&pl] { return std::string(pl.looping ? "Loop" : ""); },
          [&rec] { return std::string(rec.on ? "Rec" : ""); },
          [&render] { return render.statusText(); },
          [&loader] { return loader.statusText(); },
      },
      cfg.MessageDuration);
  status.theme = look;

  // An autosave left by an earlier session is kept aside before this one writes one.
  const std::string autosavePath = joinTreePath({"saves", "autosave.orel"});
  if (auto note = keepPreviousAutosave(autosavePath, joinTreePath({"saves", "autosave-previous.orel"})))
    postStatus(*note);
  autosaver saver(autosavePath);
  autosaveSchedule schedule{.interval = std::chrono::seconds(cfg.AutosaveSeconds)};

  // 20. The song named on the command line.
  session.songFile.opened(sng, "");
  if (cl.songPath) loadCommandLineSong(*cl.songPath, sng, loader, dlg, session);
  std::string shownTitle;

  // 21. The main loop: it waits for events, but no longer than until the next
  // thing it must do (a frame asked for, once a refresh period has passed since
  // the last; a status message's expiry), and draws at most once a period.
  using loopClock = std::chrono::steady_clock;
  const auto period = std::chrono::microseconds(1'000'000 / refreshRate);
  auto lastFrame = loopClock::now() - period;
  bool frameOwed = false, wholeOwed = true;
  int64_t drawnMode = sng.MidiMode.load();
  // What else a frame shows that can change without an input event asking for one:
  // the song (a note-off recorded as a key goes up, a MIDI note) and the loop flag.
  uint64_t drawnChanges = sng.changes.load();
  bool drawnLooping = pl.looping.load();
  std::optional<frameKeeper> frames(std::in_place, window, renderer);
  cleanups.push([&frames] { frames.reset(); });
  loopWait waiter(window);
  // While a song loads, input waits for it (unless the dialog, above the song, takes it).
  typeAhead held;
  bool quitAsked = false;  // the quit question asked during a load is shown
  auto holdInput = [&] { return loader.busy() && !dlg.shown; };
  // Input behind held input waits too, so that all of it is handled in its order.
  auto holding = [&] { return holdInput() || !held.empty(); };
  auto handleInput = [&](const SDL_Event& e) {
    // Judged before the event is handled, by the dialog and menus it meets; on
    // this thread: no wake-up needed.
    if (eventChangesPicture(e, dlg.shown, bar.shown())) redraw.asked = true;
    switch (e.type) {
      case SDL_MOUSEMOTION:
        if (!dlg.shown) {
          bar.mouseMotion(e);
          editor.mouseMotion(e);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (!dlg.shown) {
          if (!bar.shown()) editor.mouseButton(e);
          bar.mouseButton(e);
        } else if (e.button.state == SDL_PRESSED) {
          dlg.shown = false;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (dlg.shown) {
          dlg.keyboardEvent(e);
        } else if (!bar.keyboardEvent(e)) {
          songEntry.keyboardEvent(e, editor, session.keyjazz);
          percEntry.keyboardEvent(e, editor, session.keyjazz);
        }
        break;
      case SDL_TEXTINPUT:
        if (dlg.shown) dlg.textInput(e);
        break;
      case SDL_MOUSEWHEEL:
        if (!dlg.shown) editor.mouseWheel(e);
        break;
      default:
        break;
    }
  };
  while (session.running) {
    std::optional<loopClock::time_point> until = status.expiry();
    if (auto due = schedule.nextDue(sng.changes.load(), session.songFile.unsaved(sng)))
      until = std::min(until.value_or(loopClock::time_point::max()), *due);
    if (frameOwed || redraw || playerRedraw) until = std::min(until.value_or(loopClock::time_point::max()), lastFrame + period);
    if (!held.empty() && !holdInput()) until = loopClock::now();  // the rest of the input held
    SDL_Event e;
    for (bool got = waiter.next(e, waitMilliseconds(until)); got; got = SDL_PollEvent(&e) != 0) {
      if (e.type == SDL_USEREVENT) continue;  // only a wake-up
      if (e.type == SDL_QUIT) {
        // Closing the window asks before unsaved changes are lost; a SIGTERM does not.
        // During a load the question is about the song on screen, which is still in.
        if (termination->requested()) session.running = false;
        else askBeforeDiscarding(dlg, session.songFile, sng, [&session] { session.running = false; });
        quitAsked = dlg.shown;
        redraw.asked = true;
        if (!session.running) break;
        continue;
      }
      if (holding() && typeAhead::holds(e)) held.hold(e);
      else handleInput(e);
      if (!session.running) break;
    }

    drainMidiInput(ports->inputQueue,
                   {[&dlg] { return dlg.shown.load(); }, [&dlg](const midiBytes& m) { dlg.midiEvent(m); },
                    [&](const timedMidiBytes& m) {
                      if (holding()) held.hold(m);
                      else songEntry.midiEvent(m.bytes, editor, session.keyjazz, m.at);
                    },
                    [&redraw] { redraw.asked = true; }});

    // A load that ended is swapped in (not while the quit question waits for its
    // answer), then what was typed meanwhile is handled, up to a load it starts.
    // A dialog it opens takes typed text from the next pass on, as it would have.
    if (!dlg.shown) quitAsked = false;
    if (!quitAsked && loader.poll(dlg)) frameOwed = wholeOwed = true;
    held.release([&] { return session.running && !holdInput() && !(dlg.shown && !dlg.accept); }, handleInput,
                 [&](const timedMidiBytes& m) { songEntry.midiEvent(m.bytes, editor, session.keyjazz, m.at); });

    render.poll(dlg);

    // The key that opened a dialog in this pass is not typed into it.
    dlg.accept = dlg.shown;

    status.pollExpiry(loopClock::now(), redraw.asked);
    if (redraw.take()) frameOwed = wholeOwed = true;
    // The player asks after every step; the picture changes only when the play
    // position drawn (or followed) moved, or the MIDI mode shown changed.
    if (sng.changes.load() != drawnChanges || pl.looping.load() != drawnLooping) frameOwed = wholeOwed = true;
    if (playerRedraw.take()) {
      if (sng.MidiMode.load() != drawnMode) frameOwed = wholeOwed = true;
      else if (editor.playPositionMoved(pl.lastTick)) frameOwed = true;
    }
    if (frameOwed && loopClock::now() - lastFrame >= period) {
      frameOwed = false;
      const auto shownFrame = lastFrame;
      lastFrame = loopClock::now();
      drawnMode = sng.MidiMode.load();
      drawnChanges = sng.changes.load();
      drawnLooping = pl.looping.load();
      bool whole = wholeOwed || dlg.shown || bar.shown() || !editor.hasViewport;
      wholeOwed = false;
      // A frame not drawn over the last one is drawn whole.
      if (!frames->begin()) whole = true;
      auto bg = look.bg1;
      SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, bg.a);
      SDL_Rect view;
      SDL_RenderGetViewport(renderer, &view);
      int32_t menuBarHeight = bar.height(), statusBarHeight = status.rect.h;
      rect grid{0, menuBarHeight, view.w, view.h - menuBarHeight - statusBarHeight};
      const int64_t playPos = pl.lastTick;
      // The same frame as a whole one within the rows the band left and reached
      // (and, following it, those that scrolled into view).
      std::optional<std::vector<SDL_Rect>> rows;
      if (!whole && editor.followSong)
        rows = redrawFollowing(
            renderer, editor, grid, playPos, bg, [&frames](SDL_Rect area, int dy) { return frames->scroll(area, dy); },
            frames->pixels(), frames->under());
      else if (!whole)
        rows = redrawPlayBands(renderer, editor, grid, playPos, bg, frames->pixels(), frames->under());
      if (rows) {
        if (!frames->showRows(*rows)) frameOwed = wholeOwed = true;
        // Nothing changed on the screen (the play band moved outside the view):
        // the refresh period is not spent, so a key press is drawn at once.
        if (rows->empty()) lastFrame = shownFrame;
      } else {
        SDL_RenderClear(renderer);
        editor.draw(renderer, grid, playPos, bg == editor.style.colorBg1);
        status.draw(prn, renderer, redraw.asked);
        bar.draw(prn, renderer);
        dlg.draw(prn, renderer);
        frames->showWhole();
      }
      // A message taken from the status queue in this frame may owe the next one.
      status.pollExpiry(loopClock::now(), redraw.asked);
      if (redraw.take()) frameOwed = wholeOwed = true;
    }
    if (std::string title = windowTitle(session.songFile, sng); title != shownTitle) {
      SDL_SetWindowTitle(window, title.c_str());
      shownTitle = std::move(title);
    }
    autosaveIfDue(saver, schedule, sng, session.songFile);
  }

  // A song without unsaved changes needs no autosave; after a SIGTERM it holds them.
  if (!session.songFile.unsaved(sng)) saver.remove();
  else if (termination->requested()) saver.write(copyForAutosave(sng), session.songFile.path);
  cleanups.runAll();
  return 0;
}

}  // namespace orel
