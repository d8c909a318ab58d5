#pragma once
#include "base/windows/zarnwindow.h"
