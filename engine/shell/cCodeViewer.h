#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
class QLabel;
class QPlainTextEdit;
class QToolBar;

// Panel laid over the editor area that shows generated code read-only. The user copies it,
// saves it as a C file, or dismisses the panel with its close button or Escape.
class cCodeViewer : public QMainWindow
{
    Q_OBJECT
public:
    explicit cCodeViewer(QWidget* parent = nullptr);

    // The file name the save dialog offers first (a full path, or a name alone).
    void setSuggestedFileName(const QString& fileName);
    QString suggestedFileName() const { return suggestedFile; }

public slots:
    void copyAll();
    void saveAs();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* textEdit() const;
    // Commands show their texts only while all of them, "Закрыть" last, fit into the bar.
    void fitBar();

    QToolBar* bar;
    QLabel* titleLabel;
    QString suggestedFile;
};
