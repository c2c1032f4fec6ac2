// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace scripting {

// Visits a std::variant with one lambda per alternative.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace scripting
