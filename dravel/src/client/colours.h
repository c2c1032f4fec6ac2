// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Chat colours as 32-bit values with red in the lowest byte (0x00BBGGRR).
// They become QColor only where text is written into the chat view.
namespace dravel {

using Colour = quint32;

namespace colours {
inline constexpr Colour White = 0xFFFFFF;
inline constexpr Colour Red = 0x0000FF;
inline constexpr Colour BrightGreen = 0x00FF00;
inline constexpr Colour Green = 0x21FB21;  // "Now viewing bot"
inline constexpr Colour SageGreen = 0x7BBA7B;
inline constexpr Colour SteelBlue = 0xC69642;
inline constexpr Colour Rose = 0x8461BD;
inline constexpr Colour Cyan = 0xFFFF00;
inline constexpr Colour Magenta = 0xFF00FF;
inline constexpr Colour Ochre = 0x48C8D4;
inline constexpr Colour GrassGreen = 0x00BE21;
inline constexpr Colour Peach = 0xCAECFF;
inline constexpr Colour Teal = 0xADC342;
inline constexpr Colour Salmon = 0x8080FF;
inline constexpr Colour DeepBlue = 0xA56900;
inline constexpr Colour Lavender = 0xF0B4C8;  // what a script prints
}  // namespace colours

}  // namespace dravel
