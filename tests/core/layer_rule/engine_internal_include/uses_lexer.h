// A caller outside the engine that reaches past engine.h: the seal check must refuse it.
#pragma once
#include "core/script/engine.h"
#include "core/script/lexer.h"
