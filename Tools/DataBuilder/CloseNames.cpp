/*
 * Ranks known names by how closely they resemble a mistyped one and words the best of them as a
 * hint to append to a message. Comparison runs on lower-cased copies, while the results keep the
 * candidates' own spelling. The ranked list feeds the wording step, which keeps its order and adds
 * nothing when it is empty.
 */
#include "Tools/DataBuilder/CloseNames.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace
{
// Names longer than this are compared by case and stem only: the distance
// table grows with the square of the length.
const size_t kMaxComparedLength = 256;

std::string Lower(const std::string& text)
{
    std::string lower = text;
    // The cast matters: tolower is undefined for negative values other than EOF, which a signed
    // char holds for bytes above 127.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string Stem(const std::string& name)
{
    // Only the last extension goes, so "a.b.c" gives "a.b"; a name whose only dot comes first,
    // such as ".mesh", stays whole.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Edits (insert, delete, replace, swap two neighbours) from `a` to `b`.
size_t EditDistance(const std::string& a, const std::string& b)
{
    // d[i][j] is the cost of turning the first i characters of a into the first j of b.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = 0; i <= a.size(); i++)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); j++)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); i++)
    {
        for (size_t j = 1; j <= b.size(); j++)
        {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap costs one edit instead of two replacements: "cbue" to "cube" takes d[1][1] +
            // 1 = 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

std::vector<std::string> CloseNames(const std::string& name, const std::vector<std::string>& candidates, size_t most)
{
    const std::string wanted = Lower(name);
    const std::string wantedStem = Stem(wanted);
    // A few typed letters: one in names of up to five, then one more for
    // every three letters, three at most.
    const size_t allowed = std::min<size_t>(3, std::max<size_t>(1, wanted.size() / 3));
    std::vector<std::pair<size_t, std::string>> ranked;
    for (const std::string& candidate : candidates)
    {
        if (candidate == name)
            continue;
        const std::string lower = Lower(candidate);
        const size_t distance = wanted.size() <= kMaxComparedLength && lower.size() <= kMaxComparedLength
                                    ? EditDistance(wanted, lower)
                                    : kMaxComparedLength;
        size_t rank;
        if (lower == wanted)
            rank = 0;
        else if (Stem(lower) == wantedStem && !wantedStem.empty())
            rank = 1;
        else if (distance <= allowed)
            rank = 1 + distance;
        else if (std::min(wanted.size(), lower.size()) >= 4 && (StartsWith(lower, wanted) || StartsWith(wanted, lower)))
            rank = 5;
        else
            continue;
        ranked.emplace_back(rank, candidate);
    }
    // Equal ranks fall back to byte order of the names, so the result doesn't depend on candidate
    // order.
    std::sort(ranked.begin(), ranked.end());
    std::vector<std::string> names;
    for (const auto& entry : ranked)
    {
        if (names.size() >= most)
            break;
        if (std::find(names.begin(), names.end(), entry.second) == names.end())
            names.push_back(entry.second);
    }
    return names;
}

std::string DidYouMean(const std::vector<std::string>& closeNames)
{
    if (closeNames.empty())
        return std::string();
    std::string text = " (did you mean ";
    for (size_t i = 0; i < closeNames.size(); i++)
    {
        // Three names join as "A, B or C", two as "A or B".
        if (i > 0)
            text += i + 1 == closeNames.size() ? " or " : ", ";
        text += closeNames[i];
    }
    return text + "?)";
}
