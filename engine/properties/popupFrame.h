#pragma once

class QBoxLayout;
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

// The popups draw their border on an inner frame, which the style sheets address by object name.
QWidget* createPopupFrame(QWidget* popup, const QString& objectName);

// The two-column popups' inner layout: 15-pixel margins and spacing.
QBoxLayout* addPopupLayout(QWidget* frame);

// A labelled name field taking the rest of its row.
QLineEdit* addNameRow(QWidget* frame, QBoxLayout* layout, const QString& label);

// A row with "OK" and "Отмена", centred, each at a seventh of the row's width. The cancel button
// is returned through the pointer.
QPushButton* addOkButtonRow(QWidget* frame, QBoxLayout* layout, QPushButton** cancelButton);

// Escape anywhere in the popup does what the cancel button does.
void closeOnEscape(QWidget* popup, QPushButton* cancelButton);

// As in a dialog: Return in a one-line field, or Ctrl+Return anywhere (a code field keeps Return
// for new lines), does what the OK button does. Called once the popup holds all its fields.
void acceptOnReturn(QWidget* popup, QPushButton* okButton);

// Tab and Shift+Tab move between the popup's fields, round and round; Ctrl+Tab in a code field
// types a tab character. Called once the popup holds all its fields.
void tabBetweenFields(QWidget* popup);
