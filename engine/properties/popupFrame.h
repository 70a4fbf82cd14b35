#ifndef POPUPFRAME_H
#define POPUPFRAME_H

class QBoxLayout;
class QPushButton;
class QString;
class QWidget;

// The popups draw their border on an inner frame, which the style sheets address by object name.
QWidget* createPopupFrame(QWidget* popup, const QString& objectName);

// A row with one "OK" button, centred at a seventh of the row's width.
QPushButton* addOkButtonRow(QWidget* frame, QBoxLayout* layout);

#endif // POPUPFRAME_H
