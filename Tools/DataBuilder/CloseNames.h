#pragma once

#include <string>
#include <vector>

// Names a mistyped one may have meant, for the builder's messages: the same
// name in another case, the same name before its extension ("Cube.mesh" for
// "Cube.mb"), one the name begins (or that begins with the name), or one a
// few typed letters away. The closest first, at most `most` of them.
std::vector<std::string> CloseNames(const std::string& name, const std::vector<std::string>& candidates,
                                    size_t most = 3);

// " (did you mean A, B or C?)" for the close names, empty when there are none.
std::string DidYouMean(const std::vector<std::string>& closeNames);
