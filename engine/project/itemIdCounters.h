#pragma once

#include <QString>

// The process-wide table of the highest number handed out or accepted per ID prefix.
// Only the ID functions of cProjectModel and the cProjectItem constructor use it.
namespace itemIdCounters {

QString next(const QString& prefix);
// Accepts a saved ID "KEY__n" when n lies above the counter of KEY, and moves the counter up.
bool accept(const QString& id);
void clear();

} // namespace itemIdCounters
