/*
 * Drives a model through long chains of random edits and checks it as it goes. edits() asks a
 * seeded RandomEditor for one step at a time and looks for shape faults after each, for link
 * faults every 20 steps, and every 100 steps saves the model, loads the bytes into a second one
 * and compares the two. The seed is fixed in each row, and a failure prints the step, the last
 * three edits and the diagram as text.
 */
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "support/diagramInvariants.h"
#include "support/diagramRandomEditor.h"
#include "support/diagramNotation.h"

#include <QDataStream>
#include <QtTest>

using namespace vpl;

// Random edits drawn from what the diagram offers keep every shape rule and leave exactly the links
// of the new tree, and saving, reading and saving again gives the same bytes.
class tst_algrandom : public QObject
{
    Q_OBJECT
private slots:
    void edits_data();
    void edits();
};

namespace {

QByteArray saved(cAlgModel& model)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    model.save(out);
    return bytes;
}

} // namespace

// Sanitized builds run a third of the edits; the plain build runs them all.
#if defined(__SANITIZE_ADDRESS__)
constexpr int stepDivisor = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the sanitizer through __has_feature, GCC through the macro tested above. The
// conditions are nested because a preprocessor without __has_feature could not parse its call,
// even behind a false condition on the same line.
constexpr int stepDivisor = 3;
#else
constexpr int stepDivisor = 1;
#endif
#else
constexpr int stepDivisor = 1;
#endif

void tst_algrandom::edits_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    // Integer division: a divisor of 3 leaves 666 steps, with saves at steps 99 to 599, and 333
    // for the panel, with three saves. Fewer than 100 steps would never save, and the check on
    // saves would fail.
    QTest::newRow("algorithm, seed 1") << 1 << 1u << 2000 / stepDivisor;
    QTest::newRow("algorithm, seed 2") << 1 << 2u << 2000 / stepDivisor;
    QTest::newRow("algorithm, seed 3") << 1 << 3u << 2000 / stepDivisor;
    QTest::newRow("panel, seed 4") << 2 << 4u << 1000 / stepDivisor;
}

void tst_algrandom::edits()
{
    QFETCH(int, mode);
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    cAlgModel model{cAlgModel::Mode(mode)};
    model.makeNewAlgorithm();
    diagram::RandomEditor editor(model, seed);
    editor.setGapBias(45);
    QStringList history;
    int saves = 0;
    for (int step = 0; step < steps; ++step) {
        if (model.rowCount() == 0)
            model.makeNewAlgorithm(); // a panel whose last group went
        const QString done = editor.step();
        // An empty text means that the step made no edit. The check at the end wants more than
        // half of the steps to have made one, so a run that mostly idles fails.
        if (!done.isEmpty())
            history << done;
        const QStringList faults = diagram::faults(model);
        if (!faults.isEmpty())
            QFAIL(qPrintable(QStringLiteral("step %1: %2\nafter: %3\n%4")
                                 .arg(step)
                                 .arg(history.mid(qMax(0, history.size() - 3)).join(" / "))
                                 .arg(diagram::shape(model))
                                 .arg(faults.join('\n'))));
        if (step % 20 == 19) {
            const QStringList stale = diagram::linkFaults(model);
            if (!stale.isEmpty())
                QFAIL(qPrintable(QStringLiteral("step %1: %2\nafter: %3\n%4")
                                     .arg(step)
                                     .arg(history.mid(qMax(0, history.size() - 3)).join(" / "))
                                     .arg(diagram::shape(model))
                                     .arg(stale.mid(0, 10).join('\n'))));
        }
        if (step % 100 == 99) {
            const QByteArray first = saved(model);
            cAlgModel copy{cAlgModel::Mode(mode)};
            QDataStream in(first);
            copy.load(in);
            QCOMPARE(diagram::shape(copy, true), diagram::shape(model, true));
            QCOMPARE(saved(copy), first);
            ++saves;
        }
    }
    QVERIFY(saves > 0);
    QVERIFY(history.size() > steps / 2);
    qInfo("%s: %d edits, %d elements at the end", QTest::currentDataTag(), int(history.size()),
          int(model.itemsOfKind(ACTION).size() + model.itemsOfKind(FORK).size() + model.itemsOfKind(LOOP).size()
              + model.itemsOfKind(SWITCH).size() + model.itemsOfKind(INSERTION).size()));
}

QTEST_MAIN(tst_algrandom)
#include "tst_algrandom.moc"
