#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class cCompareWindow;
class cProject;

// "Сравнить с…" of the "Файл" menu: the project being edited against another project file, or
// against its file's last commit when the file is in a git work tree (disabled, with the reason
// as tool tip, when it is not or git is missing). Each comparison opens a window of its own.
class CompareActions : public QObject
{
    Q_OBJECT

public:
    using ProjectSource = std::function<cProject*()>;
    CompareActions(QWidget* window, QMenu* fileMenu, ProjectSource project);

    QMenu* menu() const { return m_menu; }
    QAction* fileAction() const { return m_file; }
    QAction* headAction() const { return m_head; }
    // Enables the actions as the project and its file allow; done each time the menu opens.
    void refresh();
    // The project against the data of another version; null, with the user told why, when
    // the data is no project. The window is shown.
    cCompareWindow* compareWith(const QByteArray& other, const QString& otherTitle);
    cCompareWindow* lastWindow() const;

public slots:
    void compareWithFile();
    void compareWithHead();

private:
    QWidget* m_window;
    QMenu* m_menu;
    QAction* m_file;
    QAction* m_head;
    ProjectSource m_project;
    QPointer<cCompareWindow> m_last;
};
