#pragma once

#include <QString>

// The process-wide table of the highest number handed out or accepted per ID prefix, and of
// every ID in use. Only the ID functions of cProjectModel and the cProjectItem constructor use it.
namespace itemIdCounters {

QString next(const QString& prefix);
// Accepts a saved ID "KEY__n" when no other item has it, and moves the counter of KEY past n.
bool accept(const QString& id);
void clear();

} // namespace itemIdCounters
