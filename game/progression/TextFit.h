#pragma once

namespace eng {
class Label;
}

namespace game {

// Shrinks the font of a label with a text box until its wrapped text fits the box, so that a long
// description is never cut off; text that already fits keeps its size.
void shrinkToFitBox(eng::Label* label);

}  // namespace game
