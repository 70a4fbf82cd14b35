#pragma once

#include "viewElementImage.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <unordered_map>

class QStandardItem;

namespace vpl {

// Where every laid-out element of a diagram stands and how large it is, and the metrics of
// branches and columns that follow from that: what a view's geometry questions are answered
// from. Knows nothing of painting or widgets; the view renders the entries and places them.
class ViewGeometry
{
public:
    // Keyed by item: a persistent index per element would cost an allocation and the model's
    // bookkeeping for every element in every pass.
    using Entries = std::unordered_map<const QStandardItem*, ElementImage>;

    static constexpr int hGap = 10;
    static constexpr int vGap = 10;

    // The item's entry as it stands; while a full pass runs, only what that pass rendered.
    ElementImage* find(const QStandardItem* item);
    const ElementImage* find(const QStandardItem* item) const;
    // The same, whatever pass rendered it.
    ElementImage* current(const QStandardItem* item);
    const ElementImage* current(const QStandardItem* item) const;
    // The entry a pass renders into, made when the item has none.
    ElementImage* make(const QStandardItem* item);
    bool contains(const QStandardItem* item) const;
    Entries& entries() { return m_entries; }
    int count() const { return int(m_entries.size()); }

    // All the scrolling so far: an entry's pos follows it when the entry is next looked up, so
    // a scroll walks no entries.
    void scroll(const QPoint& delta) { m_scrolled += delta; }
    QPoint scrolled() const { return m_scrolled; }
    QPoint shownPos(const ElementImage& e) const { return e.pos + m_scrolled - e.scrolledBy; }

    // The pass the entries are read in: `onlyPass` (0: none) hides the entries of other passes,
    // `remember` lets the metrics below be remembered in the entries until their epoch changes.
    void setPass(quint32 onlyPass, bool remember);
    void forgetHeights() { ++m_heightEpoch; }
    void forgetWidths() { ++m_widthEpoch; }

    QSize size(const QStandardItem* item) const;
    QPoint pos(const QStandardItem* item) const;
    int height(const QStandardItem* item) const;
    int width(const QStandardItem* item) const;
    int branchHeight(const QStandardItem* item) const;
    int branchWidth(const QStandardItem* item) const;
    int colWidth(const QStandardItem* item, int column) const;
    int zeroColWidth(const QStandardItem* item, int column) const;
    QString describe(const QStandardItem* item) const;

private:
    ElementImage* widthMemo(const QStandardItem* item, int column) const;
    ElementImage* lookUp(const QStandardItem* item) const;
    ElementImage* seen(const QStandardItem* item) const;

    // Mutable for the metrics remembered in the entries and the positions brought up to date
    // with the scrolling: both are filled in by the const questions.
    mutable Entries m_entries;
    QPoint m_scrolled;
    quint32 m_onlyPass = 0;
    bool m_remember = false;
    quint32 m_heightEpoch = 1; // remembered branch heights are valid while stamped with it
    quint32 m_widthEpoch = 1;  // the same for the column widths
};

} // namespace vpl
