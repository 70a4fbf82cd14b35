#pragma once

#include <QString>
#include <QWidget>

class cItemDocument;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QVBoxLayout;

// Base of every editor page: a view of the item's document with its name field, and a
// property panel that slides in from the left over the editor's content.
class cEditor : public QWidget
{
    Q_OBJECT

public:
    // A view of a document someone else owns (the project).
    cEditor(cItemDocument* document, QWidget* parent = nullptr);

    QString id() const;
    cItemDocument* document() const { return itemDocument; }

    void setPropertyWidget(QWidget* w);
    void addPropertyRowWidget(QWidget* w, int stretch);
    void setPropertyContainerCollapsed(bool collapsed);
    void raisePropertyContainer();

    bool isPropertyContainerCollapsed() const { return collapsed; }
    // The strip the folded panel keeps at the editor's left edge, its tab in it: content laid
    // out beside it is never hidden under the tab.
    int foldedPanelWidth() const;

    // For names the user does not own (the hardware's): shown, never edited.
    void setNameReadOnly(bool readOnly);

public slots:
    void updateWidgetGeometry();
    void okBtnPressed();
    void nameEditorChanged(QString str);
    // A name given elsewhere (the tree's in-place rename): the field shows it and it travels
    // as if typed.
    void rename(const QString& name);

signals:
    void nameChanged(QString id, QString name);
    void propertyContainerVisibilityChanged(bool isVisible);
    // The document's history moved (an edit, an undo, a redo). Never emitted by restore,
    // save or programmatic set-up.
    void contentChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QString editorId;
    cItemDocument* itemDocument;
    QWidget* propertyWidget = nullptr;
    QWidget* propertyContainer = nullptr;
    QWidget* propertyContainerInt = nullptr;
    QLabel* propertyMarker = nullptr;
    QVBoxLayout* propertyLayout = nullptr;
    QHBoxLayout* propertyRowLayout = nullptr;
    QHBoxLayout* nameRowLayout = nullptr;
    QLineEdit* nameEdit = nullptr;
    QPropertyAnimation* geometryAnimation = nullptr;
    bool collapsed = false;
};
