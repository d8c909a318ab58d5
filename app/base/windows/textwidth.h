#pragma once
// Text fields that hold at most the width of what they are stored in.
//
// limitTextWidth() makes a line edit take at most `width` characters as the
// user types (the limit shows in its tool tip), and says so when more arrives
// at once: text pasted or dropped beyond the width is shortened to it with a
// message naming the field and its width, never cut without a word. The
// message is shown once until the text is below the width again, so typing
// on at the limit does not repeat it.

#include <QString>

class QLineEdit;

namespace zarn {

inline const QString kTextTooLongTitle = QStringLiteral("Text Too Long");

// The message for text beyond the width of `field`.
QString textTooLongText(const QString &field, int width);

// The message for a stored text of `length` characters shortened to the
// `width` of `field` as it was read.
QString textShortenedOnReadText(const QString &field, int width, int length);

void limitTextWidth(QLineEdit *edit, const QString &field, int width);

} // namespace zarn
