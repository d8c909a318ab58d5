#include "shell/startup.h"
#include "cropmodel/windows/CERESRunForm.h"
#include "processing/windows/zarnCalcValues.h"
