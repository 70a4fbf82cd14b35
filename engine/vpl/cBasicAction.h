#pragma once

#include <QAction>

namespace vpl {

// An action of the diagram tool bar; triggering it runs execute().
class cBasicAction : public QAction
{
    Q_OBJECT
public:
    cBasicAction();

public slots:
    virtual void execute() {}
};

} // namespace vpl
