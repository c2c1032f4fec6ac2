// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace dravel {

// Shows the component's error texts ("Invalid Version") as a modal message
// box with the critical icon, returning when the user has dismissed it.
void installErrorBox();

}  // namespace dravel
