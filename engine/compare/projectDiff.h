#pragma once

#include "projectSnapshot.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What changed in one diagram (or variable panel) between two versions, line by line.
struct LineChange
{
    enum Kind { Added, Removed, Moved, Changed };
    Kind kind;
    int oldLine = -1; // into the old version's lines; -1 for Added
    int newLine = -1; // into the new version's lines; -1 for Removed
    // Inside an element that was added, removed or moved as a whole: said by that element.
    bool nested = false;
};

struct ItemDiff
{
    enum Status { Same, Added, Removed, Changed };
    Status status = Same;
    int oldItem = -1; // into the old snapshot's items
    int newItem = -1;
    bool renamed = false;
    bool movedDevice = false;
    bool returnTypeChanged = false;
    // The saved data differs in something the lines do not show (free code, notes, breakpoints).
    bool otherData = false;
    QVector<LineChange> parameters;
    QVector<LineChange> diagram;
};

// Two versions of a project compared item by item (items are matched by their IDs).
class ProjectDiff
{
public:
    ProjectDiff(const ProjectSnapshot& before, const ProjectSnapshot& after);

    const ProjectSnapshot& before() const { return m_before; }
    const ProjectSnapshot& after() const { return m_after; }
    bool isEmpty() const;
    bool projectRenamed() const { return m_before.name != m_after.name; }
    QStringList devicesAdded() const { return m_devicesAdded; }
    QStringList devicesRemoved() const { return m_devicesRemoved; }
    // Old name, new name.
    QVector<QPair<QString, QString>> devicesRenamed() const { return m_devicesRenamed; }
    // Every item of either version, in the new version's order, removed ones where they stood.
    const QVector<ItemDiff>& items() const { return m_items; }
    const ItemDiff* itemById(const QString& id) const;

    // The changes as lines for the terminal: items added, removed, renamed; per changed item its
    // elements added, removed, moved and changed (old and new text).
    QString report() const;

    static QVector<LineChange> compareLines(const QVector<DiagramLine>& before, const QVector<DiagramLine>& after);

private:
    void compareDevices();
    ItemDiff compareItem(int oldItem, int newItem) const;
    QString deviceName(const ProjectSnapshot& s, int device) const;

    ProjectSnapshot m_before;
    ProjectSnapshot m_after;
    QStringList m_devicesAdded;
    QStringList m_devicesRemoved;
    QVector<QPair<QString, QString>> m_devicesRenamed;
    QVector<ItemDiff> m_items;
};
