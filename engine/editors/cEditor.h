#ifndef CEDITOR_H
#define CEDITOR_H

#include <QString>
#include <QWidget>

class QDomDocument;
class QDomElement;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QVBoxLayout;

// Base of every editor page: the item's ID, its name field, and a property
// panel that slides in from the left over the editor's content.
class cEditor : public QWidget
{
    Q_OBJECT

public:
    cEditor(const QString& id, const QString& name, QWidget* parent = nullptr);

    QString id() const;

    void setPropertyWidget(QWidget* w);
    void addPropertyRowWidget(QWidget* w, int stretch);
    void setPropertyContainerCollapsed(bool collapsed);
    void raisePropertyContainer();

    bool isPropertyContainerCollapsed() const { return collapsed; }

public slots:
    virtual void save(QDomDocument& doc, QDomElement& element);
    virtual void restore(const QDomElement& element);
    virtual QString generate();

    void updateWidgetGeometry();
    void okBtnPressed();
    void nameEditorChanged(QString str);
    // A name given elsewhere (the tree's in-place rename): the field shows it and it travels
    // as if typed.
    void rename(const QString& name);

signals:
    void nameChanged(QString id, QString name);
    void propertyContainerVisibilityChanged(bool isVisible);
    // The user changed what the editor saves: the project is now modified.
    // Never emitted by restore, save or programmatic set-up.
    void contentChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QString editorId;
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

#endif // CEDITOR_H
