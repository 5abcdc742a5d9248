// SPDX-License-Identifier: MIT
#include "Element.h"

#include "NumberText.h"

#include <type_traits>

namespace malvorin {

// Dispatches on the type the variant holds, so a string goes out verbatim, without quotes or
// escapes, and numbers take the form numberText gives them. An empty sequence renders as "[]".
std::string Element::render() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                // Without its own branch a bool would fall through to numberText with the
                // integers.
                return v ? "True" : "False";
            } else if constexpr (std::is_same_v<T, std::vector<double>>) {
                std::string out = "[";
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i > 0)
                        out += ", ";
                    out += numberText(v[i]);
                }
                return out + "]";
            } else {
                return numberText(v);
            }
        },
        value_);
}

} // namespace malvorin
