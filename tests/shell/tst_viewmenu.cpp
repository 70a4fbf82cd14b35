/*
 * Drives the main window through its menus and checks what reaches the diagram shown: zoom, new
 * branches, copy and paste, the overview dock, exported pictures and printed pages. Before a test
 * function runs, init() makes a window holding a project with one device, and cleanup() deletes it
 * afterwards, so open diagrams do not carry over. A test typically opens a function with
 * showFunction(), finds a command by its visible text with menuEntry(), triggers it and reads the
 * outcome from the model, the view or the written file.
 */
#include "projectDriver.h"
#include "shellFixture.h"

#include "editors/cAlgEditor.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"
#include "vpl_view/cAlgViewOverview.h"
#include "shell/cMainWindow.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "vpl_view/diagramPicture.h"
#include "shell/diagramViewTools.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace driver;
using namespace fixture;

// The "Вид" menu: zoom of the diagram shown, and the overview dock following it; the picture of
// the diagram shown through "Экспорт изображения…".
class tst_viewmenu : public QObject
{
    Q_OBJECT

private:
    cMainWindow* window = nullptr;

    // The entry of a menu by its text before any tab.
    QAction* menuEntry(const QString& menu, const QString& text)
    {
        // section() stops at the first tab and gives the whole text when there is none, so
        // "Name\tkey" and plain "Name" are both found as "Name". The match is otherwise exact,
        // ellipsis included, and the first one wins.
        for (QAction* action : window->menuFor(menu)->actions())
            if (action->text().section(QLatin1Char('\t'), 0, 0) == text)
                return action;
        return nullptr;
    }
    QAction* viewEntry(const QString& text) { return menuEntry(QStringLiteral("Вид"), text); }
    // Appends a function to the device's FUNCTIONS section, activates the new item and looks its
    // editor up by the same id; null if what is found is not a cAlgEditor. A second call with
    // another name leaves two diagrams open with the later one shown.
    cAlgEditor* showFunction(const QString& name)
    {
        QStandardItem* section = descendantOfKind(window->hostModel()->deviceItem(platformA), FUNCTIONS);
        QStandardItem* item = window->hostModel()->appendFunction(name, QString(), section);
        window->projectItemActivated(cProjectModel::itemId(item));
        return qobject_cast<cAlgEditor*>(editorOf(cProjectModel::itemId(item)));
    }

private slots:
    // Test mode moves Qt's standard writable locations to separate folders, so a run does not
    // touch the user's own files there. It has to come before the first window is made.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        window = shownWindow(1100, 750);
        // QtTest skips the test function when init() has failed, which is why the tests use window
        // without checking it.
        QVERIFY(window);
        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    }
    void cleanup()
    {
        delete window;
        window = nullptr;
    }
    void zoomActsOnTheDiagramShown();
    void editMenuAddsABranch();
    void editMenuCopiesAndPastes();
    void overviewFollowsTheDiagramShown();
    void exportWritesThePicture_data();
    void exportWritesThePicture();
    void failedExportIsReported();
    void exportProposesAFileAndRemembersTheFolder();
    void pictureFileNames_data();
    void pictureFileNames();
    void printSplitsOverPages();
    void pictureIsWhatTheViewShows_data();
    void pictureIsWhatTheViewShows();
};

// Two open diagrams show that zoom belongs to a view and not to the window: first one step goes to
// second, then two steps go to first, which must end up larger while second keeps its own factor.
void tst_viewmenu::zoomActsOnTheDiagramShown()
{
    QAction* zoomIn = viewEntry(QStringLiteral("Увеличить"));
    QVERIFY(zoomIn);
    // Nothing to zoom before a diagram is shown.
    QVERIFY(!zoomIn->isEnabled());
    cAlgEditor* first = showFunction(QStringLiteral("f1"));
    cAlgEditor* second = showFunction(QStringLiteral("f2"));
    QVERIFY(first && second);
    QVERIFY(zoomIn->isEnabled());
    QAction* actual = viewEntry(QStringLiteral("Исходный размер"));
    QVERIFY(zoomIn && actual && viewEntry(QStringLiteral("Уменьшить")) && viewEntry(QStringLiteral("По размеру окна")));
    // The entry names the view's own key, which stays the only one bound.
    QVERIFY(zoomIn->shortcut().isEmpty());
    QVERIFY(zoomIn->text().contains(QLatin1Char('\t')));

    zoomIn->trigger();
    QVERIFY(second->algorithmView()->zoom() > 1.0);
    QCOMPARE(first->algorithmView()->zoom(), 1.0);
    window->projectItemActivated(first->id());
    zoomIn->trigger();
    zoomIn->trigger();
    QVERIFY(first->algorithmView()->zoom() > second->algorithmView()->zoom());
    actual->trigger();
    QCOMPARE(first->algorithmView()->zoom(), 1.0);
}

// "Правка → Добавить ветвь алгоритма": after the current element's branch, or at the end; one
// step of the history.
void tst_viewmenu::editMenuAddsABranch()
{
    QAction* add = menuEntry(QStringLiteral("Правка"), QStringLiteral("Добавить ветвь алгоритма"));
    QVERIFY(add);
    add->trigger(); // nothing shown: said, nothing else
    QVERIFY(window->statusBar()->currentMessage().contains(QStringLiteral("откройте функцию")));
    cAlgEditor* editor = showFunction(QStringLiteral("f"));
    QVERIFY(editor);
    vpl::cAlgModel* model = editor->algorithmModel();
    QCOMPARE(model->itemsOfKind(vpl::BRANCH).size(), 2);
    add->trigger();
    QCOMPARE(model->branchNames(), (QStringList{"Ветвь 1", "Ветвь 2", "Ветвь 3"}));
    // Makes an element inside the first branch current, so the next addition has to land second in
    // the order and not at the end: four branches, with the new one at index 1.
    editor->algorithmView()->setCurrentIndex(model->itemsOfKind(vpl::BRANCH).first()->child(0, 0)->index());
    add->trigger();
    QCOMPARE(model->branchNames().size(), 4);
    // The text at row 0, column 2 under the model's first item has to follow the new order. It is
    // compared with the second name in the list, so the test does not depend on which name the
    // model gave the new branch.
    QCOMPARE(model->item(0, 0)->child(0, 2)->text(), model->branchNames().at(1));
    // One undo must take back whatever the insertion changed, names included, hence the comparison
    // of the whole list and not of its size.
    window->undoAction()->trigger();
    QCOMPARE(model->branchNames(), (QStringList{"Ветвь 1", "Ветвь 2", "Ветвь 3"}));
}

// "Правка" copies and pastes elements of the diagram shown, as its context menu does.
void tst_viewmenu::editMenuCopiesAndPastes()
{
    const auto entry = [this](const QString& text) -> QAction* {
        for (QAction* action : window->menuFor(QStringLiteral("Правка"))->actions())
            if (action->text().startsWith(text + QLatin1Char('\t')))
                return action;
        return nullptr;
    };
    QAction* copy = entry(QStringLiteral("Копировать"));
    QAction* paste = entry(QStringLiteral("Вставить"));
    QVERIFY(copy && paste && entry(QStringLiteral("Вырезать")));
    cAlgEditor* editor = showFunction(QStringLiteral("f"));
    QVERIFY(editor);
    vpl::cAlgModel* model = editor->algorithmModel();
    QStandardItem* action = model->insertAction(model->item(0, 0)->child(0, 0)->child(0, 0));
    QVERIFY(action);
    action->setData(QStringLiteral("x = 1;"), vpl::CodeRole);
    editor->algorithmView()->setCurrentIndex(action->index());
    // trigger() does not open the menu, so the signal is sent by hand and its handlers run as if
    // the user had opened it. The entry's state matters because a disabled QAction ignores
    // trigger().
    emit window->menuFor(QStringLiteral("Правка"))->aboutToShow();
    QVERIFY(copy->isEnabled());
    copy->trigger();
    emit window->menuFor(QStringLiteral("Правка"))->aboutToShow();
    QVERIFY(paste->isEnabled());
    paste->trigger();
    QCOMPARE(model->itemsOfKind(vpl::ACTION).size(), 2);
    for (QStandardItem* each : model->itemsOfKind(vpl::ACTION))
        QCOMPARE(each->data(vpl::CodeRole).toString(), QStringLiteral("x = 1;"));
}

// A hidden dock watches no view, even with a diagram open. It takes the shown view when it opens,
// moves on when another diagram is shown, and lets go again once closed.
void tst_viewmenu::overviewFollowsTheDiagramShown()
{
    auto* dock = window->findChild<QDockWidget*>(QStringLiteral("overviewDock"));
    QVERIFY(dock);
    auto* overview = dock->findChild<vpl::cAlgViewOverview*>();
    QVERIFY(overview);
    QVERIFY(!dock->isVisible());
    cAlgEditor* first = showFunction(QStringLiteral("f1"));
    QCOMPARE(overview->watchedView(), nullptr);

    QAction* toggle = viewEntry(QStringLiteral("Обзор"));
    QVERIFY(toggle);
    toggle->trigger();
    QTRY_VERIFY(dock->isVisible());
    QCOMPARE(overview->watchedView(), first->algorithmView());
    cAlgEditor* second = showFunction(QStringLiteral("f2"));
    QCOMPARE(overview->watchedView(), second->algorithmView());
    QCOMPARE(overview->algModel(), second->algorithmModel());
    // Its zoom keys act from the overview too, where a press to scroll leaves the focus.
    window->activateWindow();
    // Focus is granted only in an active window, and activation is up to the window system, so the
    // result is awaited and not checked at once.
    overview->setFocus();
    QTRY_VERIFY(overview->hasFocus());
    QTest::keyClick(overview, Qt::Key_Equal, Qt::ControlModifier);
    QVERIFY(second->algorithmView()->zoom() > 1.0);
    QTest::keyClick(overview, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(second->algorithmView()->zoom(), 1.0);

    toggle->trigger();
    QTRY_VERIFY(!dock->isVisible());
    QCOMPARE(overview->watchedView(), nullptr);
}

// exportTo() gets nothing but the file name, so the suffix is what picks the format. The test
// takes whatever is neither png nor svg as PDF, so a new row needs a branch there.
void tst_viewmenu::exportWritesThePicture_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("PNG") << QStringLiteral("png");
    QTest::newRow("SVG") << QStringLiteral("svg");
    QTest::newRow("PDF") << QStringLiteral("pdf");
}

// PNG at twice the size on screen; SVG and PDF with the texts as text, not as a raster.
void tst_viewmenu::exportWritesThePicture()
{
    QFETCH(QString, suffix);
    cAlgEditor* editor = showFunction(QStringLiteral("f1"));
    QAction* exportAction = menuEntry(QStringLiteral("Файл"), QStringLiteral("Экспорт изображения…"));
    QVERIFY(exportAction && exportAction->isEnabled());
    vpl::cAlgModel* model = editor->algorithmModel();
    QStandardItem* action = model->insertAction(model->item(0, 0)->child(0, 0)->child(0, 0));
    action->setText(QStringLiteral("Путь за шаг"));
    const QSize size = editor->algorithmView()->diagramSize();
    QVERIFY(size.width() > 100 && size.height() > 100);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("picture.") + suffix);
    auto* tools = window->findChild<DiagramViewTools*>();
    QVERIFY(tools);
    QVERIFY(tools->exportTo(file));
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Изображение сохранено: ") + QDir::toNativeSeparators(file));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    if (suffix == QLatin1String("png")) {
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        // A diagram of 300 by 400 pixels has to give an image of 600 by 800.
        QCOMPARE(image.size(), size * 2);
        // Not a blank page: the element's outline is there.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        QVERIFY(colours.size() > 2);
        // Zoomed and scrolled, the view still gives the same picture.
        vpl::cAlgView* view = editor->algorithmView();
        view->setZoom(2.0);
        // Gives the event loop time to lay out the zoomed view. Without a range on the scroll
        // bars, setValue() would move nothing and the comparison below would say nothing about
        // scrolling.
        QTest::qWait(50);
        QVERIFY(view->verticalScrollBar()->maximum() > 0);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        const QString again = dir.filePath(QStringLiteral("again.png"));
        QVERIFY(tools->exportTo(again));
        QCOMPARE(QImage(again), image);
    } else if (suffix == QLatin1String("svg")) {
        QVERIFY(bytes.contains("<svg"));
        QVERIFY(bytes.contains(QStringLiteral("Путь за шаг").toUtf8()));
        QVERIFY(bytes.contains(QStringLiteral("Ветвь 1").toUtf8()));
        QVERIFY(!bytes.contains("<image"));
    } else {
        QVERIFY(bytes.startsWith("%PDF"));
        // These names show that the font is embedded and that its glyphs map back to characters,
        // so the text can be searched and copied.
        QVERIFY(bytes.contains("/FontFile"));
        QVERIFY(bytes.contains("/ToUnicode"));
        QVERIFY(!bytes.contains("/Subtype /Image"));
        // One point of the page to one pixel of the diagram.
        QVERIFY(bytes.contains(QStringLiteral("/MediaBox [0 0 %1.000000 %2.000000]")
                                   .arg(size.width()).arg(size.height()).toLatin1()));
    }
}

// A file that cannot be written is said to the user, and nothing is left half written.
void tst_viewmenu::failedExportIsReported()
{
    showFunction(QStringLiteral("f1"));
    auto* tools = window->findChild<DiagramViewTools*>();
    QVERIFY(tools);
    QTemporaryDir dir;
    // The folder "missing" does not exist in the new temporary directory, so the file cannot be
    // created.
    const QString file = dir.filePath(QStringLiteral("missing/picture.svg"));
    // Cleared first, so that the empty status bar checked below shows that no success was
    // announced for the failed export.
    window->statusBar()->clearMessage();
    QVERIFY(!tools->exportTo(file));
    QVERIFY(!QFile::exists(file));
    QVERIFY(window->statusBar()->currentMessage().isEmpty());
    auto* box = window->findChild<QMessageBox*>();
    QVERIFY(box);
    QVERIFY(box->text().startsWith(QStringLiteral("Не удалось сохранить изображение в файл")));
    // A QPointer turns null when its box is deleted. The wait for that comes before the second
    // export, as otherwise findChild() could return the old box and its text would be checked
    // instead of the new one.
    const QPointer<QMessageBox> first = box;
    box->close();
    QTRY_VERIFY(!first);
    QVERIFY(!tools->exportTo(dir.filePath(QStringLiteral("picture.bmp"))));
    QTRY_VERIFY(window->findChild<QMessageBox*>());
    QVERIFY(window->findChild<QMessageBox*>()->text().contains(QStringLiteral("PNG, SVG или PDF")));
}

// A diagram taller than a page goes on as many pages as it needs, each holding its part.
void tst_viewmenu::printSplitsOverPages()
{
    cAlgEditor* editor = showFunction(QStringLiteral("f1"));
    auto* tools = window->findChild<DiagramViewTools*>();
    QVERIFY(tools && tools->printAction()->isEnabled());
    QCOMPARE(tools->printAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QTemporaryDir dir;
    const auto printed = [&](const QString& name, int* pages) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(dir.filePath(name));
        *pages = printDiagram(editor->algorithmView(), &printer);
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    int pages = 0;
    QByteArray pdf = printed(QStringLiteral("small.pdf"), &pages);
    QCOMPARE(pages, 1);
    // The line break keeps the page tree out of the count, since its node reads "/Type /Pages" and
    // would match a shorter pattern.
    QCOMPARE(pdf.count("/Type /Page\n"), 1);

    vpl::cAlgModel* model = editor->algorithmModel();
    for (int i = 0; i < 40; ++i)
        model->insertAction(model->item(0, 0)->child(0, 0)->child(0, 0))->setText(QStringLiteral("Шаг %1").arg(i));
    const QSize size = editor->algorithmView()->diagramSize();
    // A4 at 96 pixels to the inch holds well under 1,100 pixels of height.
    QVERIFY(size.height() > 2 * 1100);
    pdf = printed(QStringLiteral("large.pdf"), &pages);
    // A sheet of A4 is 297 / 25.4 * 96, about 1,123 pixels high before margins, so more than 2,200
    // pixels take at least two pages at full size. The exact number is left open.
    QVERIFY(pages >= 2);
    QCOMPARE(pdf.count("/Type /Page\n"), pages);
}

void tst_viewmenu::pictureIsWhatTheViewShows_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("the screen's") << 0;
    QTest::newRow("vector files: 72 to the inch") << 72;
    QTest::newRow("twice the screen's") << 192;
    QTest::newRow("printer: 600 to the inch") << 600;
}

// A printer or a PDF makes other pixels of the font's points than the screen: the texts must
// keep the size the elements were measured for, and the background is the view's.
void tst_viewmenu::pictureIsWhatTheViewShows()
{
    QFETCH(int, dpi);
    cAlgEditor* editor = showFunction(QStringLiteral("f1"));
    vpl::cAlgModel* model = editor->algorithmModel();
    QStandardItem* action = model->insertAction(model->item(0, 0)->child(0, 0)->child(0, 0));
    action->setText(QStringLiteral("Путь за шаг"));
    vpl::cAlgView* view = editor->algorithmView();
    view->setCurrentIndex(QModelIndex());
    const QSize size = view->diagramSize();
    // The grab holds the visible part alone, so the whole diagram has to fit the viewport for the
    // two images to cover the same area.
    QVERIFY(view->viewport()->width() >= size.width() && view->viewport()->height() >= size.height());
    const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);

    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (dpi > 0) {
        // An image keeps its resolution in dots per metre: 600 to the inch is 600 / 0.0254,
        // rounded to 23622.
        picture.setDotsPerMeterX(qRound(dpi / 0.0254));
        picture.setDotsPerMeterY(qRound(dpi / 0.0254));
    }
    // Left transparent, so pixel (1, 1) can match the view only if renderDiagram() paints the
    // background itself.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    view->renderDiagram(&painter);
    painter.end();
    QCOMPARE(picture.pixelColor(1, 1), shown.pixelColor(1, 1));
    // Inside its outline (which the view's pictures cut to their shape) the element is drawn
    // alike: the same text in the same place, in one line.
    const QRect inside = view->visualRect(action->index()).adjusted(2, 2, -2, -2);
    // visualRect() is in viewport coordinates. They also serve for the picture because the view is
    // not scrolled or zoomed and the picture starts at the diagram's corner.
    QCOMPARE(picture.copy(inside), shown.copy(inside));
}

void tst_viewmenu::exportProposesAFileAndRemembersTheFolder()
{
    QTemporaryDir projectDir;
    const QString projectFile = projectDir.filePath(QStringLiteral("проект.xml"));
    // The project is saved and opened again so that it has a file, whose folder the first export
    // is expected to propose.
    QVERIFY(window->writeProject(projectFile));
    QVERIFY(window->openProjectFile(projectFile));
    showFunction(QStringLiteral("Опрос датчика"));
    QAction* exportAction = menuEntry(QStringLiteral("Файл"), QStringLiteral("Экспорт изображения…"));
    QVERIFY(exportAction);

    QTemporaryDir pictures;
    QStringList proposed;
    // trigger() does not return until the file dialog is closed, so the handler has to be in place
    // before it. It notes the proposed name before typed replaces it. True means that exactly one
    // dialog was handled.
    const auto exportAs = [&](const QString& typed) {
        ModalHandler handler([&](QWidget* m) {
            if (auto* dialog = qobject_cast<QFileDialog*>(m))
                proposed << dialog->selectedFiles().value(0);
            return acceptFileDialog(m, typed);
        });
        exportAction->trigger();
        return handler.handled == 1;
    };
    QVERIFY(exportAs(pictures.filePath(QStringLiteral("первый"))));
    QVERIFY(QFileInfo::exists(pictures.filePath(QStringLiteral("первый.png"))));
    QVERIFY(exportAs(pictures.filePath(QStringLiteral("второй.svg"))));
    QVERIFY(QFileInfo::exists(pictures.filePath(QStringLiteral("второй.svg"))));
    // First the project's folder and the diagram's name, then the folder the user went to.
    QCOMPARE(proposed, QStringList({QDir(projectDir.path()).filePath(QStringLiteral("Опрос датчика.png")),
                                    QDir(pictures.path()).filePath(QStringLiteral("Опрос датчика.png"))}));
}

// Signs are replaced one for one, so the two in e?"f become e__f. Spaces are cut at both ends and
// dots at the end, and a name with nothing left gets a default word.
void tst_viewmenu::pictureFileNames_data()
{
    QTest::addColumn<QString>("diagram");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "Цикл светофора" << "Цикл светофора.png";
    QTest::newRow("separators and reserved signs") << "a/b\\c:d*e?\"f<g>h|i" << "a_b_c_d_e__f_g_h_i.png";
    QTest::newRow("trailing dots and spaces") << "  Итог.. " << "Итог.png";
    QTest::newRow("control character") << QStringLiteral("x\ty") << "x_y.png";
    QTest::newRow("nothing left") << "  " << "диаграмма.png";
}

void tst_viewmenu::pictureFileNames()
{
    QFETCH(QString, diagram);
    QFETCH(QString, file);
    QCOMPARE(DiagramViewTools::pictureFileName(diagram), file);
}

QTEST_MAIN(tst_viewmenu)
#include "tst_viewmenu.moc"
