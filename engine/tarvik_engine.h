#pragma once

#include "tarvik_engine_global.h"

class QMainWindow;

// The only surface the launcher sees: the main window is built once and freed by the engine.
namespace tarvik_engine {
TARVIK_ENGINE_EXPORT QMainWindow* getMainWindow();
TARVIK_ENGINE_EXPORT void releaseEngine();
}
