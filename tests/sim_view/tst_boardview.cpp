// "Плата" without a simulator: each board's pins drawn apart from each other and inside the view
// (what a click hits is the pin drawn there), the LM3S's buttons held and let go, and what QEMU
// cannot set left alone.
#include "sim/cBoardState.h"
#include "sim_view/cBoardView.h"

#include "project/platformCatalogue.h"

#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

class tst_BoardView : public QObject
{
    Q_OBJECT

private slots:
    void pinsApartAndInside_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::newRow("Uno") << "МК 8 бит (AVR-класс)";
        QTest::newRow("EK-LM3S6965") << "МК 32 бит (Cortex-M)";
    }

    void pinsApartAndInside()
    {
        QFETCH(QString, platform);
        cBoardState board(platformToolchain(platform).chip);
        QVERIFY(board.board() != cBoardState::Board::None);
        cBoardView view;
        view.setBoard(&board);
        view.resize(view.sizeHint());
        const QRect inside = view.rect();
        for (int i = 0; i < board.pins().size(); ++i) {
            const QRect pin = view.pinRect(i);
            QVERIFY2(!pin.isEmpty() && inside.contains(pin), qPrintable(board.pins().at(i).label));
            QCOMPARE(view.pinAt(pin.center()), i);
            for (int j = 0; j < i; ++j)
                QVERIFY2(!pin.intersects(view.pinRect(j)),
                         qPrintable(board.pins().at(i).label + QLatin1Char('/') + board.pins().at(j).label));
        }
        QVERIFY(inside.contains(view.boardLedRect()));
        // The sliders sit below the board, not over its pins.
        for (QSlider* slider : view.findChildren<QSlider*>()) {
            const QRect placed(slider->mapTo(&view, QPoint()), slider->size());
            QVERIFY(inside.contains(placed));
            for (int i = 0; i < board.pins().size(); ++i)
                QVERIFY(!placed.intersects(view.pinRect(i)));
        }
    }

    // Held, a button's pin is low and the chip is told; let go, high; a click elsewhere on the
    // LM3S's headers changes nothing QEMU cannot set, and its ADC takes no volts.
    void lm3sButtonsAndFixedInputs()
    {
        cBoardState board(platformToolchain(QStringLiteral("МК 32 бит (Cortex-M)")).chip);
        cBoardView view;
        view.setBoard(&board);
        view.resize(view.sizeHint());
        QSignalSpy given(&board, &cBoardState::inputGiven);
        const int select = board.indexOf(QStringLiteral("F1"));
        QCOMPARE(board.pins().at(select).level, 1);
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, view.pinRect(select).center());
        QCOMPARE(board.pins().at(select).level, 0);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, view.pinRect(select).center());
        QCOMPARE(board.pins().at(select).level, 1);
        QCOMPARE(given.size(), 2);
        QCOMPARE(given.at(0), (QVariantList{QStringLiteral("F1"), 0}));
        QCOMPARE(given.at(1), (QVariantList{QStringLiteral("F1"), 1}));
        const int pb3 = board.indexOf(QStringLiteral("B3"));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, view.pinRect(pb3).center());
        QCOMPARE(board.pins().at(pb3).level, 0);
        board.setVolts(0, 1.5);
        QCOMPARE(board.volts(0), 0.0);
        QCOMPARE(given.size(), 2);
        QVERIFY(!board.adcFixed().isEmpty());
        const QList<QSlider*> sliders = view.findChildren<QSlider*>();
        QCOMPARE(sliders.size(), 4);
        for (QSlider* slider : sliders)
            QVERIFY(!slider->isEnabled());
    }
};

QTEST_MAIN(tst_BoardView)
#include "tst_boardview.moc"
