#include "processing/windows/zarnCalcLoadingVariablesForm.h"

#include "base/windows/windowregistry.h"

namespace zarn {

zarnCalcLoadingVariablesForm::zarnCalcLoadingVariablesForm() {
    ui.setupUi(this);
}

ZARN_REGISTER_WINDOW(zarnCalcLoadingVariablesForm)

} // namespace zarn
