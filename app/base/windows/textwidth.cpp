#include "base/windows/textwidth.h"

#include "base/messages.h"

#include <QLineEdit>

namespace zarn {

namespace {
const char *const kFieldProperty = "zarnWidthField";
const char *const kToldProperty = "zarnWidthTold";
} // namespace

QString textTooLongText(const QString &field, int width) {
    return QStringLiteral("The field %1 takes at most %2 characters; the text beyond them was "
                          "not taken.")
        .arg(field)
        .arg(width);
}

QString textShortenedOnReadText(const QString &field, int width, int length) {
    return QStringLiteral("The field %1 takes at most %2 characters; the text stored in it has %3 "
                          "and is shown shortened to the first %2. Saving the record stores the "
                          "shortened text.")
        .arg(field)
        .arg(width)
        .arg(length);
}

void limitTextWidth(QLineEdit *edit, const QString &field, int width) {
    if (!edit || width <= 0)
        return;
    edit->setMaxLength(width);
    edit->setToolTip(QStringLiteral("%1: at most %2 characters").arg(field).arg(width));
    const bool connected = edit->property(kFieldProperty).isValid();
    edit->setProperty(kFieldProperty, field);
    if (connected)
        return; // bound again: the connections are in place
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
        if (edit->property(kToldProperty).toBool())
            return;
        edit->setProperty(kToldProperty, true);
        showMessage(textTooLongText(edit->property(kFieldProperty).toString(), edit->maxLength()),
                    kTextTooLongTitle, MsgIcon::Exclamation);
    });
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        if (text.size() < edit->maxLength())
            edit->setProperty(kToldProperty, false);
    });
}

} // namespace zarn
