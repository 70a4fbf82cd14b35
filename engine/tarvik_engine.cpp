/*
 * Forwards both exported calls to the functions of the engine instance.
 */
#include "tarvik_engine.h"

#include "shell/engineInstance.h"

namespace tarvik_engine {

QMainWindow* getMainWindow()
{
    return engineMainWindow();
}

void releaseEngine()
{
    releaseEngineMainWindow();
}

}
