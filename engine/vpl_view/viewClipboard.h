#pragma once

#include <QObject>

#include <functional>

class QStandardItem;
class QWidget;

namespace vpl {

class cAlgModel;

// Diagram fragments through the system clipboard: an element with all it holds, or a whole
// branch from its title, copied, cut and pasted as the model's undoable steps. What cannot be
// done is said to the user in a box that waits for nobody, and through refused.
class ViewClipboard : public QObject
{
    Q_OBJECT

public:
    // The boxes stand over `window`.
    explicit ViewClipboard(QWidget& window);

    // The C of a fragment for the clipboard's plain text, given by whoever knows how to write it.
    using FragmentText = std::function<QString(const cAlgModel& fragment)>;
    void setFragmentText(FragmentText text) { m_fragmentText = std::move(text); }

    static bool canCopy(QStandardItem* item);
    // Whether the clipboard holds a fragment and there is a place for it.
    static bool canPaste(const QStandardItem* place);
    bool copy(cAlgModel& model, QStandardItem* item);
    bool cut(cAlgModel& model, QStandardItem* item);
    bool paste(cAlgModel& model, QStandardItem* place);

signals:
    // What could not be done, with the message the user was shown.
    void refused(const QString& message);

private:
    void refuse(const QString& message);

    QWidget& m_window;
    FragmentText m_fragmentText;
};

} // namespace vpl
