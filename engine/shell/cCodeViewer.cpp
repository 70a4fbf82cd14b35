#include "cCodeViewer.h"

cCodeViewer::cCodeViewer(QWidget* parent)
    : QMainWindow(parent)
{
}
