#pragma once
// The editor commands that first ask for a value in the prompt dialog.

namespace orel {

struct dialog;
struct patternEditor;

void dialogGoToBeat(dialog& d, patternEditor& ed);
void dialogSetDivision(dialog& d, patternEditor& ed);
void dialogSetVelocity(dialog& d, patternEditor& ed);
void dialogTrackSetChannel(dialog& d, patternEditor& ed);
// "Track name:", preset with the first selected track's name.
void dialogTrackName(dialog& d, patternEditor& ed);
void dialogTranspose(dialog& d, patternEditor& ed);
void dialogMultiply(dialog& d, patternEditor& ed);
void dialogVary(dialog& d, patternEditor& ed);

}  // namespace orel
