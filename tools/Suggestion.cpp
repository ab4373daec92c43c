/*
 * Picks the candidate nearest to a word by scoring each one without regard to case, where a lower
 * score is nearer. Equal names score 0, a shared beginning 1, containment 2, and anything else 2
 * plus its edit distance. The search keeps the lowest score under a cut-off that depends on the
 * word's length.
 */
#include "Suggestion.h"

#include <algorithm>
#include <cctype>

static std::string Lower(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

static size_t EditDistance(const std::string& a, const std::string& b)
{
    // A single row stands in for the whole table: before round i, row[j] is the distance from the
    // first i - 1 letters of a to the first j of b.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); j++)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); i++) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); j++) {
            // Saved before the overwrite, because the next column needs it as its diagonal.
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Lower is closer; a score above the cut-off is no suggestion.
static size_t Closeness(const std::string& word, const std::string& candidate)
{
    const std::string w = Lower(word);
    const std::string c = Lower(candidate);
    if (w == c)
        return 0;
    const bool prefix = w.size() >= 4 && (c.rfind(w, 0) == 0 || w.rfind(c, 0) == 0);
    if (prefix)
        return 1;
    const bool inside = w.size() >= 4 && c.find(w) != std::string::npos;
    if (inside)
        return 2;
    return 2 + EditDistance(w, c);
}

std::string Suggest(const std::string& word, const std::vector<std::string>& candidates)
{
    const size_t slips = word.size() < 6 ? 1 : 2;
    std::string best;
    // Scores must stay below this: "flip" allows one slip (2 + 1 < 4), a word of six letters two
    // (2 + 2 < 5). On a tie the earlier candidate stays.
    size_t bestScore = 3 + slips;
    for (const std::string& candidate : candidates) {
        const size_t score = Closeness(word, candidate);
        if (score < bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}
