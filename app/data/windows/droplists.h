#pragma once
// Drop-downs over a table's names (db::FieldListModel) that look and choose
// exactly as drop-downs filled item by item, without reading every name.
#include "data/listmodel.h"

class QComboBox;

namespace zarn {

// Puts `model` (already open) behind `combo`. The first time, the combo takes
// the width it would take filled with every item: Qt measures every item for
// it, here only the widest candidates are measured (all of a short list, the
// longest texts of a long one), and the popup list gives every item the
// height of the first. As after filling, the first item becomes current
// (none when the list is empty), with the combo's signals.
void showFieldList(QComboBox *combo, db::FieldListModel *model);

} // namespace zarn
