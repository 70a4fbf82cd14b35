#pragma once

#include <QAction>

namespace vpl {

// An action of the diagram tool bar; triggering it runs execute() through run().
class cBasicAction : public QAction
{
    Q_OBJECT
public:
    cBasicAction();

public slots:
    virtual void execute() {}

protected:
    // What a trigger does: execute(), framed by whatever the action kind needs around it.
    virtual void run() { execute(); }
};

} // namespace vpl
