// A platform header that breaks the layer rule: the layer check must refuse it.
#pragma once
#include "win/gui/screen_cursor.h"
