// "Did you mean ...?" for a word that is close to one of a set of names.
#ifndef SPINDREL_SUGGESTION_H
#define SPINDREL_SUGGESTION_H

#include <string>
#include <vector>

// The candidate the word most likely meant, or an empty string when none is
// close: the same name in another case, a name that begins with the word or
// with which it begins ("speedup" for "speedup_factor"), or one a couple of
// typing slips away.
std::string Suggest(const std::string& word, const std::vector<std::string>& candidates);

#endif // SPINDREL_SUGGESTION_H
