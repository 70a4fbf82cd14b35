#ifndef CCODEVIEWER_H
#define CCODEVIEWER_H

#include <QMainWindow>

// Panel laid over the editor area that shows generated code read-only.
class cCodeViewer : public QMainWindow
{
    Q_OBJECT
public:
    explicit cCodeViewer(QWidget* parent = nullptr);
};

#endif
