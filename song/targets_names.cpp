// The drum key and controller names of the completion tables, by MIDI mode.

#include "song/targets_data.h"

namespace orel::targetData {

namespace {

// General MIDI percussion keys 35 to 81 (also used in MPE mode).
const namedValue gmDrum[] = {
    {35, "Acoustic Bass Drum"}, {36, "Bass Drum 1"}, {37, "Side Stick"}, {38, "Acoustic Snare"}, {39, "Hand Clap"},
    {40, "Electric Snare"}, {41, "Low Floor Tom"}, {42, "Closed Hi Hat"}, {43, "High Floor Tom"},
    {44, "Pedal Hi-Hat"}, {45, "Low Tom"}, {46, "Open Hi-Hat"}, {47, "Low-Mid Tom"}, {48, "Hi Mid Tom"},
    {49, "Crash Cymbal 1"}, {50, "High Tom"}, {51, "Ride Cymbal 1"}, {52, "Chinese Cymbal"}, {53, "Ride Bell"},
    {54, "Tambourine"}, {55, "Splash Cymbal"}, {56, "Cowbell"}, {57, "Crash Cymbal 2"}, {58, "Vibraslap"},
    {59, "Ride Cymbal 2"}, {60, "Hi Bongo"}, {61, "Low Bongo"}, {62, "Mute Hi Conga"}, {63, "Open Hi Conga"},
    {64, "Low Conga"}, {65, "High Timbale"}, {66, "Low Timbale"}, {67, "High Agogo"}, {68, "Low Agogo"},
    {69, "Cabasa"}, {70, "Maracas"}, {71, "Short Whistle"}, {72, "Long Whistle"}, {73, "Short Guiro"},
    {74, "Long Guiro"}, {75, "Claves"}, {76, "Hi Wood Block"}, {77, "Low Wood Block"}, {78, "Mute Cuica"},
    {79, "Open Cuica"}, {80, "Mute Triangle"}, {81, "Open Triangle"},
};

// GS keys beyond the General MIDI ones.
const namedValue gsDrum[] = {
    {27, "High Q"}, {28, "Slap Noise"}, {29, "Scratch Push"}, {30, "Scratch Pull"}, {31, "Drum Sticks"},
    {32, "Square Click"}, {33, "Metronome Click"}, {34, "Metronome Bell"}, {82, "Shaker"}, {83, "Jingle Bell"},
    {84, "Belltree"}, {85, "Castanets"}, {86, "Mute Surdo"}, {87, "Open Surdo"},
};

// XG keys beyond the General MIDI ones.
const namedValue xgDrum[] = {
    {13, "Surdo Mute"}, {14, "Surdo Open"}, {15, "High Q"}, {16, "Whip Slap"}, {17, "Scratch Push"},
    {18, "Scratch Pull"}, {19, "Finger Snap"}, {20, "Click Noise"}, {21, "Metronome Click"}, {22, "Metronome Bell"},
    {23, "Seq Click L"}, {24, "Seq Click H"}, {25, "Brush Tap"}, {26, "Brush Swirl L"}, {27, "Brush Slap"},
    {28, "Brush Swirl H"}, {29, "Snare Roll"}, {30, "Castanet"}, {31, "Snare L"}, {32, "Sticks"}, {33, "Bass Drum L"},
    {34, "Snare Roll"}, {82, "Shaker"}, {83, "Jingle Bell"}, {84, "Bell Tree"},
};

// MT-32 rhythm keys.
const namedValue mt32Drum[] = {
    {35, "Bass Drum"}, {37, "Side Stick"}, {38, "Acoustic Snare"}, {39, "Hand Clap"}, {40, "Electric Snare"},
    {41, "Floor Tom"}, {42, "Closed Hi-Hat"}, {44, "Pedal Hi-hat"}, {45, "Mid Tom"}, {46, "Open Hi-hat"},
    {48, "High Tom"}, {49, "Crash Cymbal"}, {51, "Ride Cymbal"}, {54, "Tambourine"}, {56, "Cowbell"},
    {60, "High Bongo"}, {61, "Low Bongo"}, {62, "Mute High Conga"}, {63, "Open High Conga"}, {64, "Low Conga"},
    {65, "High Timbale"}, {66, "Low Timbale"}, {67, "High Agogô"}, {68, "Low Agogô"}, {69, "Cabasa"}, {70, "Maracas"},
    {71, "Short Whistle"}, {72, "Long Whistle"}, {73, "Vibraslap"}, {75, "Claves"},
};

// GM controllers.
const namedValue gmCtl[] = {
    {1, "Modulation"}, {7, "Volume"}, {10, "Pan"}, {11, "Expression"}, {64, "Sustain"},
    {121, "Reset All Controllers"}, {123, "All Notes Off"},
};

// GS controllers.
const namedValue gsCtl[] = {
    {0, "Bank Select MSB"}, {1, "Modulation"}, {5, "Portamento Time"}, {7, "Volume"}, {10, "Pan"}, {11, "Expression"},
    {32, "Bank Select LSB"}, {64, "Sustain"}, {65, "Portamento"}, {66, "Sostenuto"}, {67, "Soft Pedal"},
    {84, "Portamento Control"}, {91, "Reverb Send Level"}, {93, "Chorus Send Level"}, {94, "Delay Send Level"},
    {98, "NRPN LSB"}, {99, "NRPN MSB"}, {120, "All Sounds Off"}, {121, "Reset All Controllers"},
    {123, "All Notes Off"},
};

// XG controllers.
const namedValue xgCtl[] = {
    {0, "Bank Select MSB"}, {1, "Modulation"}, {5, "Portamento Time"}, {6, "Data Entry MSB"}, {7, "Volume"},
    {10, "Pan"}, {11, "Expression"}, {32, "Bank Select LSB"}, {38, "Data Entry LSB"}, {64, "Sustain"},
    {65, "Portamento"}, {66, "Sostenuto"}, {67, "Soft Pedal"}, {71, "Harmonic Content"}, {72, "Release Time"},
    {73, "Attack Time"}, {74, "Brightness"}, {84, "Portamento Control"}, {91, "Reverb Send Level"},
    {93, "Chorus Send Level"}, {94, "Variation Send Level"}, {96, "Data Increment"}, {97, "Data Decrement"},
    {98, "NRPN LSB"}, {99, "NRPN MSB"}, {100, "RPN LSB"}, {101, "RPN MSB"}, {120, "All Sounds Off"},
    {121, "Reset All Controllers"}, {123, "All Notes Off"}, {124, "OMNI Off"}, {125, "OMNI On"}, {126, "MONO"},
    {127, "POLY"},
};

// MT-32 controllers.
const namedValue mt32Ctl[] = {
    {1, "Modulation"}, {6, "Data Entry"}, {7, "Volume"}, {10, "Pan"}, {11, "Expression"}, {64, "Sustain"},
    {100, "RPN LSB"}, {101, "RPN MSB"}, {121, "Reset All Controllers"},
};

// MPE controllers.
const namedValue mpeCtl[] = {
    {74, "Timbre"},
};

}  // namespace

// Each span views its array without copying it and takes its length from it, so a new row needs no
// count changed. constinit makes the compiler set the spans up before any code runs, so other
// static initializers may read them. The extern declarations in the header give these const
// objects external linkage; without that include they would be local to this file.
constinit const std::span<const namedValue> gmDrums = gmDrum;
// Keys 27 to 34 and 82 to 87 only, none of them in the GM table, so the joined GS list names each
// key once: 47 GM keys and 14 more make 61.
constinit const std::span<const namedValue> gsExtraDrums = gsDrum;
// Keys 13 to 34 and 82 to 84, again clear of GM's 35 to 81. Names are not unique here: "Snare
// Roll" is both 29 and 34, so only the value tells the two entries apart. Shared numbers differ
// from GS too, as 27 is "Brush Slap" here and "High Q" there.
constinit const std::span<const namedValue> xgExtraDrums = xgDrum;
// A complete list, not an addition to the GM keys. It skips keys such as 36 and 43 and names some
// differently: 73 is "Vibraslap" here but "Short Guiro" in GM.
constinit const std::span<const namedValue> mt32Drums = mt32Drum;
// Unlike the drums, controller lists are never joined: each mode uses one table alone, so a
// controller shared by several modes must be listed in each of their tables.
constinit const std::span<const namedValue> gmControllers = gmCtl;
// Repeats all seven GM controllers and adds others, among them 0 and 32, the two bank select
// bytes.
constinit const std::span<const namedValue> gsControllers = gsCtl;
// Holds every GS number and more, but 94 is "Variation Send Level" here and "Delay Send Level" in
// GS.
constinit const std::span<const namedValue> xgControllers = xgCtl;
// Not a superset of GM: 123, "All Notes Off", is absent. Controller 6 is plain "Data Entry", with
// no 38 beside it.
constinit const std::span<const namedValue> mt32Controllers = mt32Ctl;
// A single entry, so MPE offers only 74 although it borrows the whole GM drum list. XG calls the
// same number "Brightness".
constinit const std::span<const namedValue> mpeControllers = mpeCtl;

}  // namespace orel::targetData
