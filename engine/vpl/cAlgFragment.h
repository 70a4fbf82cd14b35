#pragma once

#include "cAlgModel.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <memory>

class QStandardItem;

namespace vpl {

class cAlgItem;

// A piece of a diagram on its way through the clipboard: an element with all it holds, or a
// whole branch. Its bytes are a small header and a diagram of one branch holding the piece, in
// the diagram byte format, so reading them is the model's guarded reading.
class cAlgFragment
{
    Q_DECLARE_TR_FUNCTIONS(cAlgFragment)

public:
    enum class Kind { Element = 1, Branch = 2 };

    cAlgFragment();
    ~cAlgFragment();

    static QString mimeType();
    // Bounds of a fragment, in bytes and in elements (gaps not counted).
    static int maxBytes();
    static int maxElements();
    // What copying at the item takes: the element itself, a loop for its end, the branch for its
    // title; null for what cannot be copied alone.
    static QStandardItem* copiedItem(QStandardItem* item);

    // The fragment of the item of the model (see copiedItem); false with error() when there is none.
    bool take(const cAlgModel* model, QStandardItem* item);
    // Bytes from outside; false with error() when they are not a whole fragment.
    bool read(const QByteArray& bytes);
    QByteArray bytes() const;

    Kind kind() const { return m_kind; }
    cAlgModel::Mode mode() const { return m_mode; }
    QString error() const { return m_error; }
    // The diagram of one branch holding the fragment (for its text). Owned.
    const cAlgModel* diagram() const { return m_diagram.get(); }

    // A copy of the fragment placed at the item: an element below the gap of the current element
    // (or the gap itself), a branch after the current element's branch. The caller runs it inside
    // one step of the model. False with error() when nothing was placed.
    bool pasteInto(cAlgModel* target, QStandardItem* current);

private:
    bool check();
    cAlgItem* piece() const;

    std::unique_ptr<cAlgModel> m_diagram;
    Kind m_kind = Kind::Element;
    cAlgModel::Mode m_mode = cAlgModel::Mode::Algorithm;
    QString m_error;
};

} // namespace vpl
