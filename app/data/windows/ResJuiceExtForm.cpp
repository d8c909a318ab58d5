#include "data/windows/ResJuiceExtForm.h"

#include "base/windows/windowregistry.h"

namespace zarn {

ResJuiceExtForm::ResJuiceExtForm() {
    ui.setupUi(this);
}

ZARN_REGISTER_WINDOW(ResJuiceExtForm)

} // namespace zarn
