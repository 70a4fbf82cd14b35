#pragma once

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <memory>

class QAction;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QTextDecoder;

// The "Вывод" dock: what a running program writes (standard error in red), the editor's own notes
// about the run, and an input line whose text goes to the program's standard input.
// Output arrives in pieces of any size; it is shown in batches a few times a second, each batch
// small enough to keep the event loop free, and only the last lines are kept: of a flood that
// outruns the batches, what the text would drop anyway is dropped before it is shown.
class cOutputPanel : public QWidget
{
    Q_OBJECT

public:
    explicit cOutputPanel(QWidget* parent = nullptr);
    ~cOutputPanel() override;

    static constexpr int keptLines = 20000;
    static constexpr int batchMs = 40;
    // At most this much goes into the text at one turn of the event loop.
    static constexpr int linesPerBatch = 800;
    static constexpr int charsPerBatch = 64 * 1024;

    void appendOutput(const QByteArray& bytes, bool isStandardError);
    // A line of the editor's own (run started, finished, outputs), set apart from the program's.
    void appendNote(const QString& text);
    // Shows everything still waiting, at once.
    void flush();
    bool hasPending() const { return !m_pending.isEmpty(); }
    void clear();
    void setInputEnabled(bool enabled);
    // A button for the action at the end of the input row.
    void addRowAction(QAction* action);

    QPlainTextEdit* text() const { return m_text; }
    QLineEdit* input() const { return m_input; }
    // All shown text, for tests and copying.
    QString plainText() const;
    // Batches shown so far: a run's output is not one repaint per line.
    int batchCount() const { return m_batches; }

signals:
    // The typed line with its newline.
    void inputEntered(const QByteArray& bytes);

private:
    struct Piece
    {
        QString text;
        int kind; // 0 output, 1 standard error, 2 note
    };
    void queue(const QString& text, int kind);
    // Inserts up to the given amount from the front of what waits.
    void showSome(int lines, int chars);

    QPlainTextEdit* m_text;
    QLineEdit* m_input;
    QHBoxLayout* m_inputRow = nullptr;
    QTimer m_batchTimer;
    QVector<Piece> m_pending;
    int m_pendingChars = 0;
    int m_pendingLines = 0;
    int m_batches = 0;
    // Stateful, so that a character split between two pieces comes out whole.
    std::unique_ptr<QTextDecoder> m_outDecoder;
    std::unique_ptr<QTextDecoder> m_errDecoder;
};
