#include "base/numbers.h"
#include "cropmodel/season.h"
