// The captions along the top: each at its place, or further right where the
// caption before it would run into it at the window's font. The keeper's and
// the scripts' captions join the row once they are made.

#include "client/label_button.h"
#include "client/mainfrm.h"

#include <QFontMetrics>

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace dravel {

void Mainfrm::placeButtons() {
  static constexpr int kLefts[] = {240, 1320, 2400, 3480, 4680, 6360, 7200};  // twips
  LabelButton* const buttons[] = {lblc, lbld, lblo, lblnb, lblcb, lblusers, lblscripts};
  static_assert(std::size(kLefts) == std::extent_v<decltype(buttons)>);
  int right = 0;  // just past the caption before
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    LabelButton* button = buttons[i];
    if (!button) break;  // not made yet
    connect(button, &LabelButton::captionChanged, this, &Mainfrm::placeButtons, Qt::UniqueConnection);
    button->adjustSize();
    // Its place, unless that leaves less than a line's height clear after the
    // caption before: two captions a blank apart read as one.
    const int gap = QFontMetrics(button->font()).height();
    button->move(i > 0 ? std::max(twips(kLefts[i]), right + gap) : twips(kLefts[i]), twips(120));
    right = button->geometry().right() + 1;
  }
}

}  // namespace dravel
