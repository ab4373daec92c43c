// "Did you mean ...?" for a word that is close to one of a set of names.
#ifndef SPINDREL_SUGGESTION_H
#define SPINDREL_SUGGESTION_H

#include <string>
#include <vector>

// The candidate the word most likely meant, or an empty string when none is
// close or the word is one of them: the same name in another case, a name
// that begins with the word or with which it begins ("speedup" for
// "speedup_factor"), or one a couple of typing slips away. The word is read
// as a reader sees it, through look-alike spaces and curly quotes
// (SeenThrough).
std::string Suggest(const std::string& word, const std::vector<std::string>& candidates);

// The modifier name a word most likely meant, by meaning first: what people
// call a Linux key (keymap/LinuxModifiers.h), in any case, with or without a
// side ("alt", "B_ALT_KEY", "KEY_LEFTMETA", "right ctrl"), gives the bit the
// Linux host sets for that key. Then by spelling, as Suggest does. Empty
// when neither finds one.
std::string SuggestModifierName(const std::string& word);

// message, then "; did you mean SUGGESTION?" when there is a suggestion.
std::string WithSuggestion(std::string message, const std::string& suggestion);

#endif // SPINDREL_SUGGESTION_H
