#pragma once

#include <QByteArray>
#include <QString>

class cProject;
class QStandardItem;

// A small project to edit and compare: device "Linux" with the function FUNCTION__1 "Счёт"
// (branch 1: action "Первое", fork "Условие" with action "Да-действие" on its yes side;
// branch 2: action "Второе"; branch 3: the exit) and the function FUNCTION__2 "Другая".
namespace compareFixture {

QByteArray baseProject();
// Reads the bytes into the project (a fresh tree).
bool load(cProject& project, const QByteArray& bytes);
// The project as the editor saves it.
QByteArray saved(const cProject& project);
// The element of the item's diagram whose display text is `text` (null when none).
QStandardItem* element(cProject& project, const QString& id, const QString& text);
// An edit by name ("insert", "delete", "moveBranch", "rename", "castle", "ground", "type",
// "addItem", "addItemNamed" (named "Их функция"), "removeItem", "renameDevice", "editOther") applied to the saved bytes; the bytes saved after it.
QByteArray edited(const QByteArray& bytes, const QString& edit);

} // namespace compareFixture
