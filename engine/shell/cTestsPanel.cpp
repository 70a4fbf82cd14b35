/*
 * Shows the test cases of one document in a table, writes edits back to the document and paints
 * run results beside them. The document holds the cases: cell edits and the add, duplicate and
 * remove actions copy its list, change the copy and pass it to setTestCases(), and
 * testCasesChanged leads back to fill(). Results are kept in m_outcomes, matched to cases by row
 * number, and dropped when the cases or the document change. m_filling marks the panel's own
 * writes to the table, so that cellEdited() does not take them for typing.
 */
#include "cTestsPanel.h"

#include "codegen/diagramWalks.h"
#include "documents/cAlgDocument.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor passedColor(0xe8, 0xf5, 0xe9);
const QColor failedColor(0xff, 0xeb, 0xee);

// For the result columns, which are computed from outcomes and have no field in the case to be
// written back to.
QTableWidgetItem* readOnly(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

cTestsPanel::cTestsPanel(QWidget* parent)
    : QWidget(parent)
    , m_table(new QTableWidget(0, 7, this))
    , m_summary(new QLabel(this))
    , m_empty(new QLabel(tr("Тесты хранятся у функций, методов и программ: выберите одну из них в дереве проекта."), this))
    , m_add(new QAction(tr("Добавить"), this))
    , m_duplicate(new QAction(tr("Дублировать"), this))
    , m_remove(new QAction(tr("Удалить"), this))
    , m_buttons(new QWidget(this))
{
    setObjectName(QStringLiteral("testsPanel"));
    m_table->setObjectName(QStringLiteral("testsTable"));
    m_table->setHorizontalHeaderLabels({tr("Тест"), tr("Входные"), tr("Ожидается"), tr("Допуск"), tr("Вывод"),
                                        tr("Получено"), tr("Итог")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    for (int c = 0; c < m_table->columnCount(); ++c)
        m_table->setColumnWidth(c, c == ToleranceColumn ? 70 : 150);
    m_table->horizontalHeaderItem(InputsColumn)->setToolTip(tr("Входные параметры: «имя = значение», через «;»"));
    m_table->horizontalHeaderItem(ExpectedColumn)
        ->setToolTip(tr("Выходные параметры и «Результат»: «имя = значение», через «;»; не названные не сравниваются"));
    m_table->horizontalHeaderItem(ToleranceColumn)->setToolTip(tr("Допустимое отличие вещественных значений"));
    m_table->horizontalHeaderItem(OutputColumn)
        ->setToolTip(tr("Ожидаемый стандартный вывод (\\n — перевод строки); пусто — не сравнивается"));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_summary->setObjectName(QStringLiteral("testsSummary"));
    m_add->setToolTip(tr("Добавить тест с входными параметрами функции"));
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
    layout->addWidget(m_table, 1);
    layout->addWidget(m_empty, 1);

    connect(m_add, &QAction::triggered, this, &cTestsPanel::addCase);
    connect(m_duplicate, &QAction::triggered, this, &cTestsPanel::duplicateCase);
    connect(m_remove, &QAction::triggered, this, &cTestsPanel::removeCase);
    connect(m_table, &QTableWidget::itemChanged, this, &cTestsPanel::cellEdited);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // These two columns have read-only cells, so a double click there opens no editor and is
        // free to activate the case. In the other columns it starts editing.
        if (column == ActualColumn || column == VerdictColumn)
            emit caseActivated(row);
    });
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) {
        updateActions();
        emit currentCaseChanged(row);
    });
    // Starts in the state without a document: the hint is shown, the table hidden and the actions
    // disabled. It has to come last, as it uses the widgets and actions set up above.
    setDocument(nullptr);
}

void cTestsPanel::addButtons(const QList<QAction*>& actions)
{
    // The cast relies on the constructor having given m_buttons a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(m_buttons->layout());
    int at = row->count() - 2; // before the stretch and the summary
    for (QAction* action : actions) {
        auto* button = new QToolButton(m_buttons);
        button->setDefaultAction(action);
        row->insertWidget(++at, button);
    }
}

void cTestsPanel::setDocument(cAlgDocument* document)
{
    // Needed also when the same document is set again: otherwise testCasesChanged would be
    // connected twice and each change would fill the table twice.
    if (m_document)
        m_document->disconnect(this);
    m_document = document;
    // Cleared before fill(), which would otherwise paint the old document's results onto the new
    // document's rows.
    m_outcomes.clear();
    if (m_document)
        connect(m_document, &cAlgDocument::testCasesChanged, this, [this] {
            // The results were those of other cases.
            m_outcomes.clear();
            fill();
        });
    m_table->setVisible(m_document != nullptr);
    m_empty->setVisible(m_document == nullptr);
    fill();
}

cAlgDocument* cTestsPanel::document() const
{
    return m_document.data();
}

void cTestsPanel::setOutcomes(const QVector<CaseOutcome>& outcomes)
{
    m_outcomes = outcomes;
    // Goes over the table's rows, not the outcomes: rows beyond the end of a shorter list are
    // blanked, and surplus outcomes are not shown.
    for (int row = 0; row < m_table->rowCount(); ++row)
        showOutcome(row);
}

void cTestsPanel::setOutcome(int row, const CaseOutcome& outcome)
{
    if (row < 0 || row >= m_table->rowCount())
        return;
    // Outcomes can come one at a time and in any order of rows, so the list is first grown to give
    // each row a slot.
    if (m_outcomes.size() < m_table->rowCount())
        m_outcomes.resize(m_table->rowCount());
    m_outcomes[row] = outcome;
    showOutcome(row);
}

void cTestsPanel::setSummary(const QString& text)
{
    m_summary->setText(text);
}

int cTestsPanel::currentRow() const
{
    return m_table->currentRow();
}

void cTestsPanel::fill()
{
    // Both setItem() and a changed background raise itemChanged, which is connected to
    // cellEdited().
    m_filling = true;
    const int current = m_table->currentRow();
    const QVector<TestCase> cases = m_document ? m_document->testCases() : QVector<TestCase>();
    m_table->setRowCount(cases.size());
    for (int row = 0; row < cases.size(); ++row) {
        fillRow(row, cases.at(row));
        showOutcome(row);
    }
    // The selection stays on the same row number while that row exists. The current column is -1
    // when there is no current cell, hence the lower bound of 0.
    if (current >= 0 && current < cases.size())
        m_table->setCurrentCell(current, qMax(0, m_table->currentColumn()));
    fitColumns();
    m_filling = false;
    updateActions();
}

void cTestsPanel::fillRow(int row, const TestCase& c)
{
    TestCase::Values expected = c.outputs;
    // The return value is listed as one more output under this word. cellEdited() recognises it by
    // the same translated word, so the two must stay alike.
    if (c.checksResult)
        expected << qMakePair(tr("Результат"), c.result);
    m_table->setItem(row, NameColumn, new QTableWidgetItem(c.name));
    m_table->setItem(row, InputsColumn, new QTableWidgetItem(valuesText(c.inputs)));
    m_table->setItem(row, ExpectedColumn, new QTableWidgetItem(valuesText(expected)));
    // A zero tolerance and an output that is not compared both appear as empty cells, and
    // cellEdited() reads empty cells back the same way.
    m_table->setItem(row, ToleranceColumn, new QTableWidgetItem(c.tolerance > 0 ? QString::number(c.tolerance) : QString()));
    m_table->setItem(row, OutputColumn, new QTableWidgetItem(c.checksOutput ? escaped(c.output) : QString()));
}

// Wide enough for what they hold, within reason; measuring thousands of rows would stall.
void cTestsPanel::fitColumns()
{
    if (m_table->rowCount() == 0 || m_table->rowCount() > 500)
        return;
    // The verdict column is left out, as it is the last section and stretches. For the others,
    // content 45 pixels wide gives a column of 70, and 500 gives 320.
    for (int c = NameColumn; c <= ActualColumn; ++c) {
        m_table->resizeColumnToContents(c);
        m_table->setColumnWidth(c, qBound(70, m_table->columnWidth(c), 320));
    }
}

void cTestsPanel::showOutcome(int row)
{
    // An entry that has neither passed nor carries a message counts as not run, and its row gets
    // empty cells and no colour.
    const bool known = row < m_outcomes.size() && (m_outcomes.at(row).passed() || !m_outcomes.at(row).message.isEmpty());
    const CaseOutcome outcome = known ? m_outcomes.at(row) : CaseOutcome();
    QString actual;
    // Values are shown only for a run that returned; otherwise the message in the verdict column
    // has to tell what happened.
    if (known && outcome.returned) {
        TestCase::Values got = TestCase::Values(outcome.outputs.begin(), outcome.outputs.end());
        if (!outcome.returnValue.isEmpty())
            got << qMakePair(tr("Результат"), outcome.returnValue);
        actual = valuesText(got);
        if (!outcome.output.isEmpty())
            actual += tr("; вывод «%1»").arg(escaped(outcome.output));
    }
    // fill() calls this method with the flag already set. Putting back the former value, rather
    // than false, keeps the rest of fill()'s writes away from cellEdited().
    const bool wasFilling = m_filling;
    m_filling = true;
    m_table->setItem(row, ActualColumn, readOnly(actual));
    m_table->setItem(row, VerdictColumn,
                     readOnly(!known ? QString() : outcome.passed() ? tr("Прошёл") : tr("Не прошёл: %1").arg(outcome.message)));
    const QBrush brush = !known ? QBrush() : QBrush(outcome.passed() ? passedColor : failedColor);
    for (int c = 0; c < m_table->columnCount(); ++c)
        if (QTableWidgetItem* item = m_table->item(row, c))
            item->setBackground(brush);
    m_table->item(row, VerdictColumn)->setToolTip(outcome.message);
    // Only for a result arriving by itself; fill() fits the columns once, after its last row.
    if (known && !wasFilling)
        fitColumns();
    m_filling = wasFilling;
}

// A typed cell becomes the case's new form: one step of the item's history.
void cTestsPanel::cellEdited(QTableWidgetItem* item)
{
    if (m_filling || !m_document || !item)
        return;
    QVector<TestCase> cases = m_document->testCases();
    const int row = item->row();
    if (row < 0 || row >= cases.size())
        return;
    TestCase& c = cases[row];
    const QString text = item->text();
    switch (item->column()) {
    case NameColumn: c.name = text.trimmed(); break;
    case InputsColumn: c.inputs = valuesFromText(text); break;
    case ExpectedColumn: {
        // The expected values are rebuilt from the text alone, so a name deleted from the cell is
        // no longer compared. "x = 3; Результат = 5" gives one output, x with 3, and sets
        // checksResult with result "5".
        c.outputs.clear();
        c.checksResult = false;
        c.result.clear();
        for (const auto& value : valuesFromText(text)) {
            if (value.first == tr("Результат")) {
                c.checksResult = true;
                c.result = value.second;
            } else {
                c.outputs << value;
            }
        }
        break;
    }
    case ToleranceColumn: {
        bool ok = false;
        // A decimal comma is accepted: "0,01" becomes 0.01. Text that is no number, and a negative
        // number, become 0.
        const double tolerance = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        c.tolerance = ok && tolerance > 0 ? tolerance : 0;
        break;
    }
    case OutputColumn:
        c.checksOutput = !text.isEmpty();
        c.output = unescaped(text);
        break;
    default:
        return;
    }
    // The text was read from item earlier for a reason: fill() replaces the table's items and
    // deletes the old ones, so item must not be used from here on.
    m_document->setTestCases(cases, tr("Изменить тест"));
    // The same text back when nothing changed (a tolerance that is no number, say).
    fill();
}

// Needs a document; addCase() checks for one first. The number is the count plus one, so with two
// cases present the new one is "Тест 3".
TestCase cTestsPanel::newCase() const
{
    TestCase c;
    c.name = tr("Тест %1").arg(m_document->testCases().size() + 1);
    // Without an entry in the parameters model the case gets a name but no values. Otherwise each
    // input and output starts as the text "0", whatever its type, and variables of other
    // categories are passed over.
    if (const QStandardItem* entry = diagramEntry(m_document->parametersModel()))
        for (const PanelVariable& v : panelVariables(entry)) {
            const QString name = v.item->data(vpl::NameRole).toString();
            if (v.category == vpl::cAlgItem::Category::Input)
                c.inputs << qMakePair(name, QStringLiteral("0"));
            else if (v.category == vpl::cAlgItem::Category::Output)
                c.outputs << qMakePair(name, QStringLiteral("0"));
        }
    return c;
}

void cTestsPanel::addCase()
{
    if (!m_document)
        return;
    QVector<TestCase> cases = m_document->testCases();
    cases << newCase();
    m_document->setTestCases(cases, tr("Добавить тест"));
    // The new row exists only after testCasesChanged has refilled the table, so selecting it has
    // to follow setTestCases().
    m_table->setCurrentCell(cases.size() - 1, NameColumn);
}

void cTestsPanel::duplicateCase()
{
    const int row = m_table->currentRow();
    if (!m_document || row < 0 || row >= m_document->testCases().size())
        return;
    QVector<TestCase> cases = m_document->testCases();
    TestCase copy = cases.at(row);
    copy.name = tr("%1 (копия)").arg(copy.name);
    // The copy goes right below its source, not to the end, and becomes the current row.
    cases.insert(row + 1, copy);
    m_document->setTestCases(cases, tr("Дублировать тест"));
    m_table->setCurrentCell(row + 1, NameColumn);
}

void cTestsPanel::removeCase()
{
    const int row = m_table->currentRow();
    if (!m_document || row < 0 || row >= m_document->testCases().size())
        return;
    QVector<TestCase> cases = m_document->testCases();
    // With row 2 of 5 removed, fill() keeps the row number, so the case that followed becomes the
    // current one.
    cases.removeAt(row);
    m_document->setTestCases(cases, tr("Удалить тест"));
}

void cTestsPanel::updateActions()
{
    // Adding needs only a document, while duplicating and removing need a current row too. Called
    // from fill() and on each change of the current cell.
    const bool row = m_document && m_table->currentRow() >= 0 && m_table->currentRow() < m_table->rowCount();
    m_add->setEnabled(m_document != nullptr);
    m_duplicate->setEnabled(row);
    m_remove->setEnabled(row);
}

// Writes the form that valuesFromText() reads: a with 1 and b with 2 give "a = 1; b = 2". Nothing
// is escaped, so a value containing a semicolon would be split when read back.
QString cTestsPanel::valuesText(const TestCase::Values& values)
{
    QStringList parts;
    for (const auto& value : values)
        parts << QStringLiteral("%1 = %2").arg(value.first, value.second);
    return parts.join(QStringLiteral("; "));
}

TestCase::Values cTestsPanel::valuesFromText(const QString& text)
{
    TestCase::Values values;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Only the first equals sign separates, so "s = a=b" gives s the value "a=b". A part
        // without one becomes a name with an empty value, and a part with no name, such as "= 5",
        // is dropped.
        const int equals = part.indexOf(QLatin1Char('='));
        const QString name = (equals < 0 ? part : part.left(equals)).trimmed();
        if (!name.isEmpty())
            values << qMakePair(name, equals < 0 ? QString() : part.mid(equals + 1).trimmed());
    }
    return values;
}

QString cTestsPanel::escaped(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        // The backslash is doubled so that a backslash followed by the letter n in the text stays
        // distinct from a line break, which is written the same way but with a single backslash.
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

QString cTestsPanel::unescaped(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text.at(i) != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text.at(i);
            continue;
        }
        // Takes the escaped character together with its backslash, so the second half of a doubled
        // backslash cannot start another escape. Any character other than n or t stands for
        // itself, which turns a doubled backslash into one and reverses escaped().
        const QChar next = text.at(++i);
        out += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next == QLatin1Char('t') ? QChar(QLatin1Char('\t')) : next;
    }
    return out;
}
