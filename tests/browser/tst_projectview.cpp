/*
 * Tests the project tree's view, delegate and model joined together, not each alone. Before each
 * test init builds a new set with the platforms Alpha and Beta and the class "Мотор" in Beta; the
 * expected counts rest on that tree. A click on a section's button makes the delegate emit a
 * request, the model adds an item, and its itemAdded signal leads the view to select and activate
 * it. The tests watch that chain with signal spies, and check the context menu and the life of the
 * buttons when rows are removed.
 */
#include "browser/cProjectDelegate.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "browser/cProjectView.h"
#include "project/platformCatalogue.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

class tst_ProjectView : public QObject
{
    Q_OBJECT

    cProjectModel* model = nullptr;
    // Has no parent, so cleanup has to delete it.
    cProjectView* view = nullptr;
    // A child of the view, deleted along with it.
    cProjectDelegate* delegate = nullptr;

    // "Beta/Функции" -> the item reached by texts from the root.
    QStandardItem* at(const QString& path) const
    {
        // An empty path has no parts and gives the root itself. A part that matches no child makes
        // the result null, and the loop then passes over the remaining parts. Among children with
        // the same text the first is taken.
        QStandardItem* item = model->root();
        for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
            QStandardItem* next = nullptr;
            for (int row = 0; item && row < item->rowCount() && !next; ++row) {
                if (item->child(row)->text() == part)
                    next = item->child(row);
            }
            item = next;
        }
        return item;
    }

    QToolButton* buttonOf(QStandardItem* section) const
    {
        // The buttons sit in column 1 of a section's row, while the item itself is in column 0.
        // The result is null for a row without a button.
        return qobject_cast<QToolButton*>(view->indexWidget(section->index().siblingAtColumn(1)));
    }

    // Walks the whole subtree below parent and adds to kinds and count without resetting them, so
    // callers must pass them in empty.
    void collectButtons(QStandardItem* parent, QSet<int>& kinds, int& count) const
    {
        for (int row = 0; row < parent->rowCount(); ++row) {
            QStandardItem* item = parent->child(row);
            // For the invisible root parent->index() is invalid, which the model takes as the top
            // level, so the walk can start there.
            if (view->indexWidget(model->index(row, 1, parent->index()))) {
                kinds.insert(item->type());
                ++count;
            }
            collectButtons(item, kinds, count);
        }
    }

    QPoint centreOf(const QModelIndex& index) const
    {
        // Without scrolling, the rectangle of a row further down would lie outside the viewport,
        // and so would its centre.
        view->scrollTo(index);
        return view->visualRect(index).center();
    }

    // Opens the context menu at the viewport position and returns its entries; the entry
    // named `choose` is triggered before the menu closes.
    QStringList contextMenu(const QPoint& pos, const QString& choose = QString())
    {
        QStringList entries;
        // Queued before the menu opens, because an open menu can hold up the sendEvent call below
        // in its own event loop; the timer then fires inside that loop. The lambda uses this
        // function's locals by reference, so it must run before the function returns.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                entries << action->text();
                if (action->text() == choose)
                    action->trigger();
            }
            // trigger() does not close the menu, so it is closed here to end its event loop and
            // let sendEvent return.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(view->viewport(), &event);
        // When no menu has opened, the timer has not fired yet. It fires here, finds no popup and
        // leaves the entries empty.
        QCoreApplication::processEvents();
        return entries;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY(loadPlatformCatalogue(QString::fromLocal8Bit(qgetenv("TARVIK_SOURCE_DIR"))
                                          + "/tests/project/fixtures/templates.xml",
                                      &error));
    }

    // Wired as the main window wires them.
    void init()
    {
        model = new cProjectModel(this);
        view = new cProjectView;
        delegate = new cProjectDelegate(view);
        view->setModel(model);
        view->setItemDelegate(delegate);
        connect(delegate, &cProjectDelegate::addClassRequest, model, &cProjectModel::addClass);
        connect(delegate, &cProjectDelegate::addFunctionRequest, model, &cProjectModel::addFunction);
        connect(delegate, &cProjectDelegate::addGlobalVarRequest, model, &cProjectModel::addGlobalVar);
        connect(delegate, &cProjectDelegate::addClassMethodRequest, model, &cProjectModel::addClassMethod);
        connect(delegate, &cProjectDelegate::addClassInsertionRequest, model, &cProjectModel::addClassInsertion);
        connect(delegate, &cProjectDelegate::addProgramRequest, model, &cProjectModel::addProgram);
        connect(model, &cProjectModel::itemAdded, view, &cProjectView::itemAdded);
        model->createProject("Проект", {"Alpha", "Beta"});
        // Gives the tests one class whose methods and insertions sections carry buttons of their
        // own.
        model->appendClass("Мотор", QString(), at("Beta/Классы"));
        view->expandAll();
        view->resizeTreeToConnents();
        // Shown only now: an animated expansion in progress would swallow the clicks.
        view->resize(400, 550);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }

    void cleanup()
    {
        // The view goes first, while the model it shows still exists.
        delete view;
        delete model;
    }

    void buttonsOnGrowingSections()
    {
        QSet<int> kinds;
        int count = 0;
        collectButtons(model->invisibleRootItem(), kinds, count);
        const QSet<int> expected{GLOBAL_VARS_ROM, CLASSES, FUNCTIONS, PROGRAMS, CLASS_METHODS, CLASS_INSERTIONS};
        QCOMPARE(kinds, expected);
        // Each of the two platforms has four buttons, for user variables, classes, functions and
        // programs. The class "Мотор" adds two, for methods and insertions, which makes 10.
        QCOMPARE(count, 2 * 4 + 2);
    }

    void buttonsAreSquare()
    {
        QStandardItem* functions = at("Beta/Функции");
        QToolButton* button = buttonOf(functions);
        QVERIFY(button);
        // As tall as the row of a section without a button, so rows keep their spacing.
        const int side = view->visualRect(functions->index()).height();
        QVERIFY(side > 0);
        // "Планировщик" has no button, so its row gives the plain height to compare with.
        QCOMPARE(view->visualRect(at("Beta/Планировщик")->index()).height(), side);
        QCOMPARE(button->minimumSize(), QSize(side, side));
        QCOMPARE(button->maximumSize(), QSize(side, side));
        // A column much wider than the button must not stretch it: the equal minimum and maximum
        // sizes hold it square.
        view->setColumnWidth(1, 300);
        QCoreApplication::processEvents();
        QCOMPARE(button->size(), QSize(side, side));
        QVERIFY(button->autoRaise());
    }

    void buttonRequests_data()
    {
        QTest::addColumn<QString>("section");
        // The signal is kept as the text that SIGNAL() makes, so that a table row can name it and
        // QSignalSpy can be built from it.
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<int>("newKind");
        QTest::newRow("classes") << "Alpha/Классы" << QByteArray(SIGNAL(addClassRequest(QPersistentModelIndex)))
                                 << int(CLASS);
        QTest::newRow("functions of second platform")
            << "Beta/Функции" << QByteArray(SIGNAL(addFunctionRequest(QPersistentModelIndex))) << int(FUNCTION);
        QTest::newRow("user variables") << "Alpha/Глобальные переменные/ПЗУ"
                                        << QByteArray(SIGNAL(addGlobalVarRequest(QPersistentModelIndex)))
                                        << int(VARIABLE);
        QTest::newRow("methods") << "Beta/Классы/Мотор/Методы"
                                 << QByteArray(SIGNAL(addClassMethodRequest(QPersistentModelIndex)))
                                 << int(CLASS_METHOD);
        QTest::newRow("insertions") << "Beta/Классы/Мотор/Вставки"
                                    << QByteArray(SIGNAL(addClassInsertionRequest(QPersistentModelIndex)))
                                    << int(CLASS_INSERTION);
        QTest::newRow("programs") << "Beta/Программы" << QByteArray(SIGNAL(addProgramRequest(QPersistentModelIndex)))
                                  << int(PROGRAM);
    }

    void buttonRequests()
    {
        QFETCH(QString, section);
        QFETCH(QByteArray, signal);
        QFETCH(int, newKind);

        QStandardItem* item = at(section);
        QVERIFY(item);
        QToolButton* button = buttonOf(item);
        QVERIFY(button);
        QSignalSpy request(delegate, signal.constData());
        QList<QSignalSpy*> others;
        // One spy for each of the six requests, the expected one included. A total of 1 below
        // therefore proves that no other request was sent.
        for (const char* s : {SIGNAL(addClassRequest(QPersistentModelIndex)),
                              SIGNAL(addFunctionRequest(QPersistentModelIndex)),
                              SIGNAL(addGlobalVarRequest(QPersistentModelIndex)),
                              SIGNAL(addClassMethodRequest(QPersistentModelIndex)),
                              SIGNAL(addClassInsertionRequest(QPersistentModelIndex)),
                              SIGNAL(addProgramRequest(QPersistentModelIndex))})
            others << new QSignalSpy(delegate, s);
        // Taken before the click: the new item is appended, so its row equals the old count. In an
        // empty section that is row 0.
        const int rows = item->rowCount();

        QTest::mouseClick(button, Qt::LeftButton);

        QCOMPARE(request.count(), 1);
        QCOMPARE(QModelIndex(request.at(0).at(0).value<QPersistentModelIndex>()), item->index());
        int total = 0;
        for (QSignalSpy* spy : others)
            total += spy->count();
        // Freed before the next check, because a failing QCOMPARE returns from the function at
        // once.
        qDeleteAll(others);
        QCOMPARE(total, 1);
        QCOMPARE(item->rowCount(), rows + 1);
        QCOMPARE(item->child(rows)->type(), newKind);
    }

    void addMakesItemCurrentAndOpensIt()
    {
        QSignalSpy activated(view, &cProjectView::itemActivated);
        QTest::mouseClick(buttonOf(at("Alpha/Классы")), Qt::LeftButton);
        QStandardItem* cls = at("Alpha/Классы/Новый класс");
        QVERIFY(cls);
        QCOMPARE(view->currentIndex(), cls->index());
        QVERIFY(view->isExpanded(cls->index()));
        // Adding the class activates it exactly once, and the signal carries the item's id, not an
        // index.
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toString(), model->itemId(cls));
        // The new class's own sections got their buttons at once.
        QVERIFY(buttonOf(at("Alpha/Классы/Новый класс/Методы")));
        QVERIFY(buttonOf(at("Alpha/Классы/Новый класс/Вставки")));

        QTest::mouseClick(buttonOf(at("Alpha/Функции")), Qt::LeftButton);
        QCOMPARE(view->currentIndex(), at("Alpha/Функции/Новая функция")->index());
        QCOMPARE(activated.last().at(0).toString(), QString("FUNCTION__1"));

        // An invalid index must be ignored: the count stays at 2, one for the class and one for
        // the function.
        view->itemAdded(QModelIndex());
        QCOMPARE(activated.count(), 2);
    }

    void singleClickActivates()
    {
        QSignalSpy activated(view, &cProjectView::itemActivated);
        const QModelIndex functions = at("Beta/Функции")->index();
        view->scrollTo(functions);
        // The rectangle belongs to column 0, so the click lands on the section's own cell and not
        // on its button.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(functions).center());
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toString(), model->itemId(functions));
        // The slot is called directly with an invalid index, which must not emit a second signal.
        view->indexActivated(QModelIndex());
        QCOMPARE(activated.count(), 1);
    }

    void menuEntries_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("device") << "Beta" << QStringList{"Экспортировать"};
        QTest::newRow("class") << "Beta/Классы/Мотор" << QStringList{"Экспортировать", "Удалить"};
        QTest::newRow("method") << "Beta/Классы/Мотор/Методы/m" << QStringList{"Удалить"};
        QTest::newRow("function") << "Alpha/Функции/f" << QStringList{"Экспортировать", "Удалить"};
        QTest::newRow("program") << "Alpha/Программы/p" << QStringList{"Экспортировать", "Удалить"};
        QTest::newRow("section") << "Alpha/Функции" << QStringList{};
        // The empty path makes at() return the root, which has no menu entries.
        QTest::newRow("root") << "" << QStringList{};
        QTest::newRow("platform variable") << "Alpha/Глобальные переменные/Платформа/b" << QStringList{};
        // "-" is not a path but a mark for a spot with no item under it.
        QTest::newRow("empty space") << "-" << QStringList{};
    }

    void menuEntries()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, entries);
        // These three items are what the rows ending in m, f and p refer to; init does not create
        // them.
        model->appendClassMethod("m", QString(), at("Beta/Классы/Мотор/Методы"));
        model->appendFunction("f", QString(), at("Alpha/Функции"));
        model->appendProgram("p", QString(), at("Alpha/Программы"));
        // Needed again after init, as the sections just filled have to be open for the new rows to
        // have a place on screen.
        view->expandAll();
        QPoint pos;
        if (item == "-") {
            // Closing the tree leaves few rows, so a point 5 pixels above the bottom edge is free.
            // The check on indexAt makes sure of it.
            view->collapseAll();
            pos = QPoint(5, view->viewport()->height() - 5);
            QVERIFY(!view->indexAt(pos).isValid());
        } else {
            QVERIFY(at(item));
            pos = centreOf(at(item)->index());
        }
        QCOMPARE(contextMenu(pos), entries);
    }

    void menuActionsUseCurrentItem_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("deleting");
        QTest::newRow("delete") << "Удалить" << true;
        QTest::newRow("export") << "Экспортировать" << false;
    }

    void menuActionsUseCurrentItem()
    {
        QFETCH(QString, entry);
        QFETCH(bool, deleting);
        // The id is given explicitly because the debug lines expected below quote it.
        model->appendFunction("f", "FUNCTION__4", at("Alpha/Функции"));
        view->expandAll();
        const QModelIndex function = at("Alpha/Функции/f")->index();
        // contextMenu sends only the menu event, without the mouse press that would usually make
        // the row current, so the current item is set by hand.
        view->setCurrentIndex(function);
        QSignalSpy deleteSpy(view, &cProjectView::deleteItemRequest);
        QSignalSpy generateSpy(view, &cProjectView::generateItemRequest);
        // ignoreMessage also works as a check: the test fails if an announced line is not printed.
        QTest::ignoreMessage(QtDebugMsg, "\"f\" isG true isD true");
        QTest::ignoreMessage(QtDebugMsg, deleting ? "Delete request: \"FUNCTION__4\""
                                                  : "Generate request: \"FUNCTION__4\"");
        contextMenu(centreOf(function), entry);
        // One body serves both table rows: the chosen signal must have fired once with the
        // function's index, the other not at all.
        QSignalSpy& fired = deleting ? deleteSpy : generateSpy;
        QCOMPARE(fired.count(), 1);
        QCOMPARE(fired.at(0).at(0).value<QModelIndex>(), function);
        QCOMPARE((deleting ? generateSpy : deleteSpy).count(), 0);
    }

    // Removing rows leaves the buttons of the rows that remain.
    void removalKeepsOtherButtons()
    {
        // Removes Alpha at row 0, so Beta moves up from row 1 to row 0. Its four buttons and the
        // two of its class must survive the move.
        model->removeRow(0, model->root()->index());
        QCOMPARE(model->root()->child(0)->text(), QString("Beta"));
        QSet<int> kinds;
        int count = 0;
        collectButtons(model->invisibleRootItem(), kinds, count);
        QCOMPARE(count, 4 + 2);
        QStandardItem* classes = at("Beta/Классы");
        // Removes the class "Мотор" and with it the two buttons of its sections, leaving Beta's
        // four.
        classes->removeRow(0);
        kinds.clear();
        count = 0;
        collectButtons(model->invisibleRootItem(), kinds, count);
        QCOMPARE(count, 4);
        // After the rows have moved, the button must still act on its own section: one function
        // appears there.
        QTest::mouseClick(buttonOf(at("Beta/Функции")), Qt::LeftButton);
        QCOMPARE(at("Beta/Функции")->rowCount(), 1);
    }

    void buttonCellsWriteNothing()
    {
        QStandardItem* functions = at("Alpha/Функции");
        const QModelIndex cell = functions->index().siblingAtColumn(1);
        const QMap<int, QVariant> before = model->itemData(cell);
        // Qt's stock delegates write an editor's user property into the model, and for a button
        // that is its checked state. The cell must stay untouched, or a value would show up beside
        // the button.
        delegate->setModelData(buttonOf(functions), model, cell);
        QCOMPARE(model->itemData(cell), before);
        QCOMPARE(cell.data().toString(), QString());
    }

    void buttonDebugLines()
    {
        // The sections of a library hang directly under the root, and three of them get a button.
        // The messages are announced before createLibrary, which causes them.
        QTest::ignoreMessage(QtDebugMsg, "Created [+]' btn for item \"Классы\"");
        QTest::ignoreMessage(QtDebugMsg, "Created [+]' btn for item \"Функции\"");
        QTest::ignoreMessage(QtDebugMsg, "Created [+]' btn for item \"Программы\"");
        model->createLibrary("Л");
        QVERIFY(buttonOf(at("Функции")));
    }

    // A press from an unknown sender, or from a button whose section has gone, does nothing.
    void staleButtonDoesNothing()
    {
        QSignalSpy request(delegate, &cProjectDelegate::addFunctionRequest);
        // Called without a signal, the slot has no sender to take a button from.
        QMetaObject::invokeMethod(delegate, "addBtnPressed");
        QPointer<QToolButton> button = buttonOf(at("Beta/Функции"));
        QVERIFY(button);
        // Row 1 is Beta, so the section goes while its button still exists.
        model->removeRow(1, model->root()->index());
        QVERIFY(button); // released by the view, deleted later
        button->click();
        QCOMPARE(request.count(), 0);
        // The deletion is deferred to the event loop. QTRY_VERIFY runs the loop until the QPointer
        // has turned null or its time is up.
        QTRY_VERIFY(!button);
    }
};

QTEST_MAIN(tst_ProjectView)
#include "tst_projectview.moc"
