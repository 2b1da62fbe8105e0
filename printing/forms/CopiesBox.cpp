// CopiesBox: the digits-only copies box.
#include "printing/forms/CopiesBox.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace CopiesBox {

void DigitsOnly(QLineEdit* box)
{
    // Zero to nine digits. The validator needs the whole text to match, so an empty box is
    // allowed. The validator is a child of the box and is deleted with it.
    static const QRegularExpression digits(QStringLiteral("[0-9]{0,9}"));
    box->setValidator(new QRegularExpressionValidator(digits, box));
}

} // namespace CopiesBox
