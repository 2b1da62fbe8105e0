// CopiesBox: the "Number of Copies:" box of both Print Review windows. It takes
// digits only, so that no letter typed beside a number ("1u") is quietly left
// out of the count; at most nine, which every count of pages holds.
#pragma once

class QLineEdit;

namespace CopiesBox {

// Lets the box take digits only.
void DigitsOnly(QLineEdit* box);

} // namespace CopiesBox
