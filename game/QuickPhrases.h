// The game's ready-made chat phrases: 16 for male players, then 16 for female players. The quick
// chat popup offers them; the table pane sends one as room chat and plays its voice when a chat
// line starts with one.
#pragma once

#define QUICK_PHRASE_COUNT 32
#define QUICK_PHRASES_PER_GENDER 16

// Phrase i (0..31), or NULL outside that range.
const char* GetQuickPhrase(int nPhrase);
// The first phrase of a voice gender's set: 0 for gender 0, 16 for any other value.
int FirstQuickPhrase(int nGender);
