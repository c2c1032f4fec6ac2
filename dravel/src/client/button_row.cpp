// The five captions along the top: each at its place, or further right where
// the caption before it would run into it at the window's font.

#include "client/label_button.h"
#include "client/mainfrm.h"

#include <QFontMetrics>

namespace dravel {

void Mainfrm::placeButtons() {
  static constexpr int kLefts[] = {240, 1320, 2400, 3480, 4680};  // twips
  LabelButton* const buttons[] = {lblc, lbld, lblo, lblnb, lblcb};
  int right = 0;  // just past the caption before
  for (int i = 0; i < 5; ++i) {
    LabelButton* button = buttons[i];
    connect(button, &LabelButton::captionChanged, this, &Mainfrm::placeButtons, Qt::UniqueConnection);
    button->adjustSize();
    // Its place while a blank's width or more stays clear before it; else two
    // blanks after the caption before, so that the two never read as one.
    const int blank = QFontMetrics(button->font()).horizontalAdvance(QLatin1Char(' '));
    int left = twips(kLefts[i]);
    if (i > 0 && left < right + blank) left = right + 2 * blank;
    button->move(left, twips(120));
    right = button->geometry().right() + 1;
  }
}

}  // namespace dravel
