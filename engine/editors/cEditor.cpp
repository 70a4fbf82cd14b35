/*
 * Builds the name row, the sliding property panel and its grip, and ties them to the document. A
 * name typed here or given through rename() goes to the document and comes back through its
 * nameChanged, which refreshes the field and is passed on as this editor's own signal. The
 * collapsed flag holds the panel's state, and setPropertyContainerCollapsed() is where it becomes
 * geometry: resizing, the grip, OK and a new property widget all end there.
 */
#include "cEditor.h"

#include "documents/cItemDocument.h"
#include "project/itemNames.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {
const int slideDuration = 250;
const int panelTop = 35;
}

cEditor::cEditor(cItemDocument* document, QWidget* parent)
    : QWidget(parent)
    , editorId(document->id())
    , itemDocument(document)
{
    const QString name = document->name();
    propertyContainer = new QWidget(this);
    propertyContainer->setObjectName(QStringLiteral("propertyContainer"));
    propertyContainer->setAutoFillBackground(false);

    propertyContainerInt = new QWidget(propertyContainer);
    propertyContainerInt->setObjectName(QStringLiteral("propertyContainerInt"));
    propertyContainerInt->setAutoFillBackground(true);

    propertyMarker = new QLabel(propertyContainer);
    propertyMarker->setObjectName(QStringLiteral("propertyMarker"));
    propertyMarker->setAutoFillBackground(true);

    auto* containerLayout = new QHBoxLayout(propertyContainer);
    containerLayout->setSpacing(0);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    // A stretch of 500 against 1 gives the body nearly all the width, so the grip sits at the
    // panel's right edge, the part that stays in view when folded.
    containerLayout->addWidget(propertyContainerInt, 500);
    auto* markerColumn = new QVBoxLayout;
    markerColumn->addStretch(500);
    markerColumn->addWidget(propertyMarker);
    markerColumn->addStretch(500);
    containerLayout->addLayout(markerColumn);
    containerLayout->addStretch(1);

    auto* bodyLayout = new QVBoxLayout(propertyContainerInt);
    bodyLayout->setSpacing(15);

    nameRowLayout = new QHBoxLayout;
    auto* nameLabel = new QLabel(tr("Имя:"), propertyContainerInt);
    nameLabel->setObjectName(QStringLiteral("nodeNameLabel"));
    nameEdit = new QLineEdit(name, propertyContainerInt);
    nameEdit->setObjectName(QStringLiteral("nodeNameEdit"));
    nameRowLayout->addWidget(nameLabel);
    nameRowLayout->addWidget(nameEdit);
    nameRowLayout->addStretch();
    bodyLayout->addLayout(nameRowLayout);

    propertyRowLayout = new QHBoxLayout;
    bodyLayout->addLayout(propertyRowLayout);

    propertyLayout = new QVBoxLayout;
    bodyLayout->addLayout(propertyLayout);

    auto* okRow = new QHBoxLayout;
    auto* okBtn = new QPushButton(tr("OK"), propertyContainerInt);
    okBtn->setObjectName(QStringLiteral("okBtn"));
    okRow->addStretch(2);
    okRow->addWidget(okBtn, 3);
    okRow->addStretch(2);
    bodyLayout->addLayout(okRow);

    // textEdited fires for the user's typing but not for setText(), so writing the field from code
    // does not come back here.
    connect(nameEdit, &QLineEdit::textEdited, this, &cEditor::nameEditorChanged);
    // The name may change from an undo step or from the tree as well as from the field.
    connect(itemDocument, &cItemDocument::nameChanged, this, [this](const QString& id, const QString& newName) {
        // setText() would move the cursor to the end, so a field that already shows the name, as
        // during typing, is left alone.
        if (nameEdit->text() != newName)
            nameEdit->setText(newName);
        emit nameChanged(id, newName);
    });
    connect(itemDocument->undoStack(), &QUndoStack::indexChanged, this, &cEditor::contentChanged);
    connect(okBtn, &QPushButton::clicked, this, &cEditor::okBtnPressed);

    propertyMarker->setPixmap(QPixmap(QStringLiteral(":/icon/grip.png")));
    propertyMarker->installEventFilter(this);

    geometryAnimation = new QPropertyAnimation(propertyContainer, QByteArrayLiteral("geometry"), this);
    geometryAnimation->setDuration(slideDuration);
    geometryAnimation->setEasingCurve(QEasingCurve::OutQuint);

    // The editor has no size yet; place the panel once it has.
    QTimer::singleShot(10, this, &cEditor::updateWidgetGeometry);
}

QString cEditor::id() const
{
    return editorId;
}

void cEditor::setPropertyWidget(QWidget* w)
{
    propertyWidget = w;
    if (!w)
        return;
    w->setParent(propertyContainerInt);
    propertyLayout->addWidget(w, 0);
    // Without a property widget the panel is kept hidden; placing it again shows it now that there
    // is one.
    setPropertyContainerCollapsed(collapsed);
}

void cEditor::addPropertyRowWidget(QWidget* w, int stretch)
{
    propertyRowLayout->addWidget(w);
    if (stretch > 0)
        propertyRowLayout->addStretch(stretch);
}

void cEditor::setPropertyContainerCollapsed(bool c)
{
    collapsed = c;
    if (!propertyWidget) {
        propertyContainer->hide();
    } else {
        propertyContainer->show();
        // The slide starts from the present geometry, so one interrupted halfway turns round
        // without a jump.
        geometryAnimation->stop();
        geometryAnimation->setStartValue(propertyContainer->geometry());

        // The grip keeps its preferred width in the panel's row, and the hint
        // is valid even before the panel's layout has run.
        const int gripWidth = foldedPanelWidth();
        const int panelWidth = width() - panelTop;
        // Folded, the panel keeps its full width and moves left until just the grip shows: in an
        // editor 800 wide with a grip of 20, panelWidth is 765 and left is -745, which puts the
        // right edge at 20.
        const int left = collapsed ? gripWidth - panelWidth : 0;
        geometryAnimation->setEndValue(QRect(left, panelTop, panelWidth, height() - 2 * panelTop));
        geometryAnimation->start();
    }
    propertyMarker->setToolTip(collapsed ? tr("Открыть настройки") : tr("Скрыть настройки"));
    // Emitted on every call, a resize or an unchanged state included, so slots must bear repeats.
    emit propertyContainerVisibilityChanged(!collapsed);
}

int cEditor::foldedPanelWidth() const
{
    return propertyMarker->sizeHint().width();
}

void cEditor::raisePropertyContainer()
{
    propertyContainer->raise();
}

void cEditor::updateWidgetGeometry()
{
    setPropertyContainerCollapsed(collapsed);
}

void cEditor::setNameReadOnly(bool readOnly)
{
    nameEdit->setReadOnly(readOnly);
}

void cEditor::okBtnPressed()
{
    setPropertyContainerCollapsed(true);
}

void cEditor::nameEditorChanged(QString str)
{
    // A pasted control character would reach the file and the generated comment.
    const QString clean = cleanItemName(str);
    if (clean != str) {
        const int cursor = nameEdit->cursorPosition();
        nameEdit->setText(clean);
        // setText() left the cursor at the end; its old position is restored, limited because the
        // cleaned name may be shorter.
        nameEdit->setCursorPosition(qMin(cursor, clean.size()));
    }
    // The document tells everyone, this editor included, through nameChanged.
    itemDocument->rename(clean);
}

void cEditor::rename(const QString& name)
{
    // This emits no textEdited, so the handler that cleans the name and tells the document is
    // called by hand.
    nameEdit->setText(name);
    nameEditorChanged(name);
}

bool cEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == propertyMarker && event->type() == QEvent::MouseButtonRelease) {
        setPropertyContainerCollapsed(!collapsed);
        // The release is consumed here; other events go on to the base class.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void cEditor::resizeEvent(QResizeEvent* event)
{
    // No layout of the editor manages the panel, so it is placed anew for each size, folded or
    // open as it was.
    setPropertyContainerCollapsed(collapsed);
    event->accept();
}
