/*
 * Shows a document's test cases as an editable table and turns each accepted edit into a new list
 * of cases handed back to the document. Rows match cases and outcomes by index alone, so a change
 * of the cases drops the outcomes. Cell text goes through pairs of static functions, one writing
 * and one reading, built on the escaping and number helpers at the top. Adding, copying, removing
 * and typing all end in edit(), which stores the list and refills the table. Writes made by the
 * code raise the same itemChanged signal as typing, and m_filling tells the two apart.
 */
#include "cDeviceTestsPanel.h"

#include "documents/cAlgDocument.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor passedColor(0xe8, 0xf5, 0xe9);
const QColor failedColor(0xff, 0xeb, 0xee);
// Unsigned number with a point or a comma and no exponent. It holds one capture group, so a
// pattern that includes it must count that group.
const QString number = QStringLiteral("([0-9]+(?:[.,][0-9]*)?)");

QTableWidgetItem* readOnly(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QString seconds(double value)
{
    return QString::number(value, 'g', 9);
}

double secondsFrom(const QString& text)
{
    return QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// Parts between the ";" that no "\" escapes; the escapes stay for the part to read.
QStringList parts(const QString& text)
{
    // Starts with one empty part so that last() is valid before the first ";".
    QStringList out(QString{});
    for (int i = 0; i < text.size(); ++i) {
        // An escaped pair is copied whole, so its ";" never reaches the split: "a\;b;c" gives
        // "a\;b" and "c". A lone "\" at the end is kept as an ordinary character.
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
            out.last() += text.mid(i, 2);
            ++i;
        } else if (text.at(i) == QLatin1Char(';')) {
            out << QString();
        } else {
            out.last() += text.at(i);
        }
    }
    out.removeAll(QString());
    // Blank parts go too, so a trailing "; " adds nothing and a blank cell gives no parts at all.
    // Going backwards keeps the indexes still to visit valid after a removal.
    for (int i = out.size() - 1; i >= 0; --i)
        if (out.at(i).trimmed().isEmpty())
            out.removeAt(i);
    return out;
}

// Works one character at a time, so a "\" added here is not escaped again. A text of a;b followed
// by a line break becomes a\;b\n in the cell.
QString escapedText(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(';'))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString unescapedText(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text.at(i);
            continue;
        }
        const QChar next = text.at(++i);
        // A character without a special meaning is taken as it is, which covers "\;" and "\\" as
        // well.
        out += next == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
               : next == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
               : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                          : next;
    }
    return out;
}

// Reads one part such as "b0 = 1 @ 0,5 с" into B0, level 1, 0.5 s. *pin is written only on
// success, and the name is checked as typed, before it is put in upper case.
bool pinFrom(const QString& part, DeviceTestCase::PinLevel* pin)
{
    static const QRegularExpression form(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9_]*)\\s*=\\s*([01])\\s*@\\s*") + number
                                         + QStringLiteral("\\s*(?:с|s)?\\s*$"));
    const QRegularExpressionMatch match = form.match(part);
    if (!match.hasMatch() || !DeviceTestCase::isPinName(match.captured(1)))
        return false;
    *pin = {match.captured(1).toUpper(), match.captured(2).toInt(), secondsFrom(match.captured(3))};
    return true;
}

// Events past the end of the case would not be read back from the file.
QString lateEvent(const DeviceTestCase& c)
{
    // An event exactly at the end passes: 2 s in a case of 2 s is accepted, 2.1 s is refused. Only
    // the first late event is reported, and an empty result means there is none.
    for (const auto& p : c.pinInputs + c.expectedPins)
        if (p.seconds > c.seconds)
            return cDeviceTestsPanel::tr("%1 в %2 с — позже конца теста (%3 с)").arg(p.pin, seconds(p.seconds), seconds(c.seconds));
    for (const auto& u : c.uartInputs)
        if (u.seconds > c.seconds)
            return cDeviceTestsPanel::tr("UART в %1 с — позже конца теста (%2 с)").arg(seconds(u.seconds), seconds(c.seconds));
    return QString();
}

} // namespace

cDeviceTestsPanel::cDeviceTestsPanel(QWidget* parent)
    : QWidget(parent)
    , m_table(new QTableWidget(0, 7, this))
    , m_summary(new QLabel(this))
    , m_problem(new QLabel(this))
    , m_add(new QAction(tr("Добавить"), this))
    , m_duplicate(new QAction(tr("Дублировать"), this))
    , m_remove(new QAction(tr("Удалить"), this))
    , m_buttons(new QWidget(this))
{
    setObjectName(QStringLiteral("deviceTestsPanel"));
    m_table->setObjectName(QStringLiteral("deviceTestsTable"));
    m_table->setHorizontalHeaderLabels({tr("Тест"), tr("Время, с"), tr("Входы"), tr("Ожидается в UART"),
                                        tr("Ожидаются выводы"), tr("Получено"), tr("Итог")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    const int widths[] = {120, 70, 170, 170, 200, 200};
    for (int c = 0; c < int(sizeof widths / sizeof *widths); ++c)
        m_table->setColumnWidth(c, widths[c]);
    m_table->horizontalHeaderItem(TimeColumn)->setToolTip(tr("Сколько секунд работает симулированная микросхема"));
    m_table->horizontalHeaderItem(InputsColumn)
        ->setToolTip(tr("Уровни входов и текст в UART в моменты времени: «B0 = 1 @ 0.5; UART @ 0.2 = текст», "
                        "через «;» (в тексте «\\;», «\\n»)"));
    m_table->horizontalHeaderItem(UartColumn)
        ->setToolTip(tr("Строки, которые должны быть в выводе UART, по порядку (\\n между ними); пусто — не сравнивается"));
    m_table->horizontalHeaderItem(PinsColumn)
        ->setToolTip(tr("Уровни выводов микросхемы в моменты времени: «B0 = 1 @ 2», через «;»"));
    m_summary->setObjectName(QStringLiteral("deviceTestsSummary"));
    m_problem->setObjectName(QStringLiteral("deviceTestsProblem"));
    m_problem->setStyleSheet(QStringLiteral("color: #c62828;"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    m_add->setToolTip(tr("Добавить тест программы на симуляторе"));
    m_duplicate->setToolTip(tr("Добавить копию выделенного теста"));
    m_remove->setToolTip(tr("Удалить выделенный тест"));

    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 4, 0);
    for (QAction* action : {m_add, m_duplicate, m_remove}) {
        auto* button = new QToolButton(m_buttons);
        button->setDefaultAction(action);
        row->addWidget(button);
    }
    row->addStretch(1);
    row->addWidget(m_summary);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_buttons);
    layout->addWidget(m_problem);
    layout->addWidget(m_table, 1);

    connect(m_add, &QAction::triggered, this, &cDeviceTestsPanel::addCase);
    connect(m_duplicate, &QAction::triggered, this, &cDeviceTestsPanel::duplicateCase);
    connect(m_remove, &QAction::triggered, this, &cDeviceTestsPanel::removeCase);
    // This fires for changes made by code as well, so code that writes items must hold m_filling
    // while it does.
    connect(m_table, &QTableWidget::itemChanged, this, &cDeviceTestsPanel::cellEdited);
    connect(m_table, &QTableWidget::currentCellChanged, this, &cDeviceTestsPanel::updateActions);
    setDocument(nullptr);
}

void cDeviceTestsPanel::addCase()
{
    if (!m_document)
        return;
    QVector<DeviceTestCase> cases = m_document->deviceTestCases();
    DeviceTestCase c;
    c.name = tr("Тест %1").arg(cases.size() + 1);
    cases << c;
    edit(cases, tr("Добавить тест"), cases.size() - 1);
}

void cDeviceTestsPanel::duplicateCase()
{
    const int at = m_table->currentRow();
    if (!m_document || at < 0 || at >= m_document->deviceTestCases().size())
        return;
    QVector<DeviceTestCase> cases = m_document->deviceTestCases();
    DeviceTestCase copy = cases.at(at);
    copy.name = tr("%1 (копия)").arg(copy.name);
    cases.insert(at + 1, copy);
    edit(cases, tr("Дублировать тест"), at + 1);
}

void cDeviceTestsPanel::removeCase()
{
    const int at = m_table->currentRow();
    if (!m_document || at < 0 || at >= m_document->deviceTestCases().size())
        return;
    QVector<DeviceTestCase> cases = m_document->deviceTestCases();
    cases.removeAt(at);
    // The row that moved up takes the selection, or else the new last one: removing row 2 of rows
    // 0 to 2 selects row 1. Removing the only case gives -1, for which edit() selects nothing.
    edit(cases, tr("Удалить тест"), qMin(at, cases.size() - 1));
}

void cDeviceTestsPanel::addButtons(const QList<QAction*>& actions)
{
    auto* row = static_cast<QHBoxLayout*>(m_buttons->layout());
    int at = row->count() - 2; // before the stretch and the summary
    for (QAction* action : actions) {
        auto* button = new QToolButton(m_buttons);
        button->setDefaultAction(action);
        row->insertWidget(++at, button);
    }
}

void cDeviceTestsPanel::setDocument(cAlgDocument* document)
{
    // The old document must be cut off before the pointer moves, or its later changes would clear
    // the outcomes and refill the table of the new one.
    if (m_document)
        m_document->disconnect(this);
    m_document = document;
    m_outcomes.clear();
    if (m_document)
        connect(m_document, &cAlgDocument::deviceTestCasesChanged, this, [this] {
            // Results of the old cases would otherwise stand beside edited, moved or new rows.
            m_outcomes.clear();
            fill();
        });
    fill();
}

cAlgDocument* cDeviceTestsPanel::document() const
{
    return m_document.data();
}

void cDeviceTestsPanel::setOutcomes(const QVector<DeviceCaseOutcome>& outcomes)
{
    m_outcomes = outcomes;
    for (int row = 0; row < m_table->rowCount(); ++row)
        showOutcome(row);
}

void cDeviceTestsPanel::setOutcome(int row, const DeviceCaseOutcome& outcome)
{
    if (row < 0 || row >= m_table->rowCount())
        return;
    if (m_outcomes.size() < m_table->rowCount())
        m_outcomes.resize(m_table->rowCount());
    m_outcomes[row] = outcome;
    showOutcome(row);
}

void cDeviceTestsPanel::setSummary(const QString& text)
{
    m_summary->setText(text);
}

int cDeviceTestsPanel::currentRow() const
{
    return m_table->currentRow();
}

void cDeviceTestsPanel::fill()
{
    m_filling = true;
    m_problem->hide();
    const int current = m_table->currentRow();
    const QVector<DeviceTestCase> cases = m_document ? m_document->deviceTestCases() : QVector<DeviceTestCase>();
    m_table->setRowCount(cases.size());
    for (int row = 0; row < cases.size(); ++row) {
        fillRow(row, cases.at(row));
        showOutcome(row);
    }
    if (current >= 0 && current < cases.size())
        m_table->setCurrentCell(current, qMax(0, m_table->currentColumn()));
    fitColumns();
    m_filling = false;
    updateActions();
}

// Wide enough for what they hold, within reason (the dock shares the window's width with seven
// columns); a cell cut short shows itself whole in its tool tip.
void cDeviceTestsPanel::fitColumns()
{
    if (m_table->rowCount() == 0 || m_table->rowCount() > 500)
        return;
    for (int c = NameColumn; c <= ActualColumn; ++c) {
        m_table->resizeColumnToContents(c);
        // A name needing 300 pixels gets 180 and one needing 40 gets 90, while the time column may
        // go down to 60.
        m_table->setColumnWidth(c, qBound(c == TimeColumn ? 60 : 90, m_table->columnWidth(c), 180));
    }
}

void cDeviceTestsPanel::fillRow(int row, const DeviceTestCase& c)
{
    // The order must follow the Column enum, which indexes this list.
    const QStringList texts{c.name, seconds(c.seconds), inputsText(c), linesText(c.expectedLines), pinsText(c.expectedPins)};
    for (int column = NameColumn; column <= PinsColumn; ++column) {
        // A new item replaces the old one and so drops any error colour and tool tip left on the
        // cell.
        auto* item = new QTableWidgetItem(texts.at(column));
        if (column != TimeColumn)
            item->setToolTip(texts.at(column));
        m_table->setItem(row, column, item);
    }
}

void cDeviceTestsPanel::showOutcome(int row)
{
    // Rows past the end of the list and cases that did not run look the same: empty result cells
    // and no colour.
    const bool known = row < m_outcomes.size() && m_outcomes.at(row).ran;
    const DeviceCaseOutcome outcome = known ? m_outcomes.at(row) : DeviceCaseOutcome();
    QStringList actual;
    if (known) {
        const QVector<DeviceTestCase> cases = m_document ? m_document->deviceTestCases() : QVector<DeviceTestCase>();
        QVector<DeviceTestCase::PinLevel> got;
        // The outcome gives the levels; names and times come from the case's expected pins at the
        // same index, and the shorter list ends the loop. With B0 expected at 2 s and a level of 0
        // received, the cell reads "B0 = 0 @ 2".
        if (row < cases.size())
            for (int i = 0; i < outcome.pinLevels.size() && i < cases.at(row).expectedPins.size(); ++i)
                got << DeviceTestCase::PinLevel{cases.at(row).expectedPins.at(i).pin, outcome.pinLevels.at(i),
                                               cases.at(row).expectedPins.at(i).seconds};
        if (!got.isEmpty())
            actual << pinsText(got);
        const QString uart = QString::fromUtf8(outcome.uart.left(400));
        if (!uart.isEmpty())
            actual << tr("UART «%1»").arg(escapedText(uart) + (outcome.uart.size() > 400 ? QStringLiteral("…") : QString()));
    }
    // fill() fits the columns once at its end, so only a call from elsewhere measures here.
    const bool measure = known && !m_filling;
    // The old value is put back at the end rather than false, since fill() calls this for each row
    // and needs the flag to stay set. Without the flag, colouring an input cell would come back
    // through cellEdited as a typed change.
    const bool wasFilling = m_filling;
    m_filling = true;
    m_table->setItem(row, ActualColumn, readOnly(actual.join(QStringLiteral("; "))));
    if (known)
        m_table->item(row, ActualColumn)->setToolTip(actual.join(QLatin1Char('\n')));
    m_table->setItem(row, VerdictColumn,
                     readOnly(!known ? QString() : outcome.passed() ? tr("Прошёл") : tr("Не прошёл: %1").arg(outcome.message)));
    m_table->item(row, VerdictColumn)->setToolTip(outcome.mismatches.isEmpty() ? outcome.message : outcome.mismatches.join(QLatin1Char('\n')));
    const QBrush brush = !known ? QBrush() : QBrush(outcome.passed() ? passedColor : failedColor);
    for (int c = 0; c < m_table->columnCount(); ++c)
        if (QTableWidgetItem* item = m_table->item(row, c))
            item->setBackground(brush);
    if (measure)
        fitColumns();
    m_filling = wasFilling;
}

// A typed cell becomes the case's new form, one step; a cell that does not read stays as typed,
// marked, with the reason above the table.
void cDeviceTestsPanel::cellEdited(QTableWidgetItem* item)
{
    if (m_filling || !m_document || !item)
        return;
    QVector<DeviceTestCase> cases = m_document->deviceTestCases();
    const int row = item->row();
    if (row < 0 || row >= cases.size())
        return;
    // A reference into the local copy: the document sees nothing until edit() is reached.
    DeviceTestCase& c = cases[row];
    const QString text = item->text();
    QString error;
    switch (item->column()) {
    case NameColumn: c.name = text.trimmed(); break;
    case TimeColumn: {
        bool ok = false;
        const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
        if (!ok || !(value > 0) || value > DeviceTestCase::maxSeconds)
            error = tr("Время теста — число секунд больше 0 и не больше %1").arg(DeviceTestCase::maxSeconds);
        else
            c.seconds = value;
        break;
    }
    case InputsColumn: inputsFromText(text, &c, &error); break;
    case UartColumn: c.expectedLines = linesFromText(text); break;
    case PinsColumn: pinsFromText(text, &c.expectedPins, &error); break;
    default: return;
    }
    // Checked whichever input column was edited, as either side can break the rule: with a pin
    // event at 2 s, shortening the case to 1 s is refused just like moving the event past the end.
    if (error.isEmpty())
        error = lateEvent(c);
    if (!error.isEmpty()) {
        m_problem->setText(error);
        m_problem->show();
        const bool wasFilling = m_filling;
        // Colour and tool tip raise itemChanged as well; without the flag the bad cell would be
        // read again from inside its own handler.
        m_filling = true;
        item->setBackground(failedColor);
        item->setToolTip(error);
        m_filling = wasFilling;
        return;
    }
    // The refill replaces the table's items, so item must not be used after this call.
    edit(cases, tr("Изменить тест"), row);
}

void cDeviceTestsPanel::edit(const QVector<DeviceTestCase>& cases, const QString& stepName, int row)
{
    m_document->setDeviceTestCases(cases, stepName);
    // The refill also normalises: "2,50" typed over 2.5 comes back as "2.5", and an earlier error
    // message goes away.
    fill(); // the same text back when nothing changed
    if (row >= 0 && row < m_table->rowCount())
        m_table->setCurrentCell(row, NameColumn);
}

void cDeviceTestsPanel::updateActions()
{
    const bool row = m_document && m_table->currentRow() >= 0 && m_table->currentRow() < m_table->rowCount();
    m_add->setEnabled(m_document != nullptr);
    m_duplicate->setEnabled(row);
    m_remove->setEnabled(row);
}

QString cDeviceTestsPanel::inputsText(const DeviceTestCase& c)
{
    QStringList out;
    // Pins come first and UART texts after them, whatever order was typed: "UART @ 0.2 = hi; B0 =
    // 1 @ 0.5" comes back with the B0 part in front.
    for (const DeviceTestCase::PinLevel& p : c.pinInputs)
        out << QStringLiteral("%1 = %2 @ %3").arg(p.pin).arg(p.level).arg(seconds(p.seconds));
    // Both strings go in with one arg() call, so a "%1" inside the text is not taken for a
    // placeholder.
    for (const DeviceTestCase::UartText& u : c.uartInputs)
        out << QStringLiteral("UART @ %1 = %2").arg(seconds(u.seconds), escapedText(u.text));
    return out.join(QStringLiteral("; "));
}

bool cDeviceTestsPanel::inputsFromText(const QString& text, DeviceTestCase* c, QString* error)
{
    // Just one space after "=" is dropped; further ones belong to the text. "uart @ 0,2 = a\;b"
    // reads as 0.2 s and a;b.
    static const QRegularExpression uart(QStringLiteral("^\\s*UART\\s*@\\s*") + number
                                             + QStringLiteral("\\s*(?:с|s)?\\s*= ?(.*)$"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Gathered apart and stored only when all parts have been read, so an error in the last part
    // leaves the case's inputs as they were.
    QVector<DeviceTestCase::PinLevel> pins;
    QVector<DeviceTestCase::UartText> texts;
    for (const QString& part : parts(text)) {
        const QRegularExpressionMatch match = uart.match(part);
        DeviceTestCase::PinLevel pin;
        if (match.hasMatch())
            texts.append({secondsFrom(match.captured(1)), unescapedText(match.captured(2))});
        else if (pinFrom(part, &pin))
            pins << pin;
        else {
            *error = tr("«%1»: ожидалось «вывод = 0 или 1 @ секунды» или «UART @ секунды = текст»").arg(part.trimmed());
            return false;
        }
    }
    c->pinInputs = pins;
    c->uartInputs = texts;
    return true;
}

QString cDeviceTestsPanel::pinsText(const QVector<DeviceTestCase::PinLevel>& pins)
{
    QStringList out;
    for (const DeviceTestCase::PinLevel& p : pins)
        out << QStringLiteral("%1 = %2 @ %3").arg(p.pin).arg(p.level).arg(seconds(p.seconds));
    return out.join(QStringLiteral("; "));
}

bool cDeviceTestsPanel::pinsFromText(const QString& text, QVector<DeviceTestCase::PinLevel>* pins, QString* error)
{
    // An empty cell has no parts and clears the list; a bad part leaves *pins as it was.
    QVector<DeviceTestCase::PinLevel> read;
    for (const QString& part : parts(text)) {
        DeviceTestCase::PinLevel pin;
        if (!pinFrom(part, &pin)) {
            *error = tr("«%1»: ожидалось «вывод = 0 или 1 @ секунды», например «B0 = 1 @ 2»").arg(part.trimmed());
            return false;
        }
        read << pin;
    }
    *pins = read;
    return true;
}

QString cDeviceTestsPanel::linesText(const QStringList& lines)
{
    QStringList out;
    // This cell is not split at ";", so the escape is not needed here, and linesFromText reads a
    // bare ";" as itself.
    for (const QString& line : lines)
        out << escapedText(line).replace(QStringLiteral("\\;"), QStringLiteral(";"));
    return out.join(QStringLiteral("\\n"));
}

QStringList cDeviceTestsPanel::linesFromText(const QString& text)
{
    // Unescaping comes before the split, as it is what makes the typed \n a line break: OK\nREADY
    // gives two lines.
    QStringList lines = unescapedText(text).split(QLatin1Char('\n'));
    // Splitting an empty text gives one empty line, which would count as an expected line; an
    // empty cell must give none.
    if (text.isEmpty())
        lines.clear();
    return lines;
}
