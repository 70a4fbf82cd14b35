// The delegate: sizes, outlines, fills, shapes and the in-place editors.
#include "vpl_view/cAlgDelegate.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

#include <functional>

using namespace vpl;

namespace {

// The options the view renders with: the fresh option of the view with its two fill colours.
QStyleOptionViewItem viewOption()
{
    // No widget supplies this option, so its rectangle and state stay at their defaults. Base is
    // the colour at the top of an element's gradient and AlternateBase the one at the bottom;
    // fills() checks both by value.
    QStyleOptionViewItem option;
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(170, 198, 170));
    palette.setColor(QPalette::AlternateBase, QColor(218, 235, 218));
    option.palette = palette;
    return option;
}

// The view option with a known font, for sizes that depend on the text.
QStyleOptionViewItem fixedFontOption()
{
    // The font and its metrics are separate fields of the option. Setting only the font would
    // leave the metrics of the default font, and extent() measures with the metrics.
    QStyleOptionViewItem option = viewOption();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    return option;
}

// A model holding one element of the kind under an ENTRY, and (for a loop end) its loop.
struct OneElement
{
    cAlgModel model;
    // Borrowed: the model owns the element once it is placed in the tree and deletes it with the
    // fixture.
    cAlgItem* item = nullptr;

    // The mode comes as a plain number and is cast to cAlgModel::Mode, so that tests can loop over
    // modes or write them inline.
    OneElement(int kind, const QString& text, int mode = 1)
        : model(cAlgModel::Mode(mode))
    {
        auto* entry = new cAlgItem(ENTRY);
        model.appendRow(entry);
        // A loop end takes its width from the loop above it, so it is placed as the child of a
        // loop, and the text goes to that loop. The loop end itself stays without text, and
        // index().parent() leads to the loop.
        if (kind == LOOP_END) {
            auto* loop = new cAlgItem(LOOP);
            loop->setText(text);
            entry->setChild(0, 0, loop);
            item = new cAlgItem(LOOP_END);
            loop->setChild(0, 0, item);
        } else if (kind == ENTRY) {
            // An entry is the top-level item itself, so nothing is nested below it and the text is
            // set on the entry.
            item = entry;
            item->setText(text);
        } else {
            item = new cAlgItem(kind);
            item->setText(text);
            entry->setChild(0, 0, item);
        }
    }
    // The index is asked for anew at each call and is valid only while this fixture lives, because
    // the model is one of its members.
    QModelIndex index() const { return item->index(); }
};

// Gives the unwrapped size of the text. The 10 x 10 rectangle only anchors the alignment: without
// a word-wrap flag the result may grow beyond it, so line breaks come only from the text itself.
QSize extent(const QStyleOptionViewItem& option, const QString& text)
{
    return option.fontMetrics.boundingRect(QRect(0, 0, 10, 10), Qt::AlignCenter, text, 2).size();
}

// Renders like the view: a transparent image of the size hint, painted, and the clip left behind.
QImage render(const cAlgDelegate& delegate, QStyleOptionViewItem option, const QModelIndex& index,
              QRegion* shape = nullptr)
{
    // The hint is computed while option.rect still holds what the caller passed, since gaps and
    // connectors stretch to that rectangle. Only afterwards does the rectangle become the image
    // area. The option is a copy, so the caller's stays unchanged.
    const QSize size = delegate.sizeHint(option, index);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels. Clearing them lets pixels the delegate did not touch
    // read as alpha 0, which the frame check in laterVersionElementSaysSo() counts as gaps.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    option.rect = QRect(QPoint(0, 0), size);
    delegate.paint(&painter, option, index);
    // The clip belongs to the painter's state, so it has to be read while the painter is still
    // active on the image.
    if (shape)
        *shape = painter.clipRegion();
    return image;
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data is not a test
// of its own: it fills the table for the slot of the same name, which then runs once for each row
// and reads the columns with QFETCH, by exact name and type.
class tst_ViewDelegate : public QObject
{
    Q_OBJECT

private slots:
    void baseSizes_data();
    void baseSizes();
    void sizeHints_data();
    void sizeHints();
    void textSizedForkRoundsToOddWidth();
    void longTextsWrap();
    void variableGroupMeasuresItsCategory();
    void loopEndIsAsWideAsItsLoop();
    void decorationImages_data();
    void decorationImages();
    void foreignIndexesAreRefused();
    void laterVersionElementSaysSo();
    void outlines_data();
    void outlines();
    void shapeCoversTheWholeImage_data();
    void shapeCoversTheWholeImage();
    void linePiecesDrawLikeRectangles_data();
    void linePiecesDrawLikeRectangles();
    void fills_data();
    void fills();
    void addressEditorListsBranches();
    void addressEditorOnlyInAlgorithms();
    void branchRenameRefusesDuplicates();
    void editorGeometry();
};

void tst_ViewDelegate::baseSizes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    // The valid widths in this table are all odd, so an element has a single middle pixel column.
    // shapeCoversTheWholeImage() checks the same for painted elements.
    QTest::newRow("entry") << int(ENTRY) << QSize(69, 43);
    QTest::newRow("exit") << int(EXIT) << QSize(69, 43);
    QTest::newRow("action") << int(ACTION) << QSize(69, 43);
    QTest::newRow("branch") << int(BRANCH) << QSize(69, 55);
    QTest::newRow("address") << int(ADDRESS) << QSize(69, 55);
    QTest::newRow("case") << int(CASE) << QSize(69, 55);
    QTest::newRow("gap") << int(GAP) << QSize(17, 23);
    QTest::newRow("connector") << int(CONNECTOR) << QSize(31, 17);
    QTest::newRow("fork") << int(FORK) << QSize(93, 43);
    QTest::newRow("switch") << int(SWITCH) << QSize(93, 43);
    QTest::newRow("insertion") << int(INSERTION) << QSize(93, 43);
    QTest::newRow("join") << int(JOIN) << QSize(1, 1);
    QTest::newRow("loop") << int(LOOP) << QSize(93, 43);
    QTest::newRow("loop end") << int(LOOP_END) << QSize(93, 43);
    QTest::newRow("a later version's kind: as an action") << 1500 << QSize(69, 43);
    // One past the last number accepted as an unknown kind: there is no size to give, and the
    // result is the invalid QSize(-1, -1), not an action's box as for 1500.
    QTest::newRow("no kind at all") << lastUnknownKind + 1 << QSize(-1, -1);
}

void tst_ViewDelegate::baseSizes()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    cAlgDelegate delegate;
    QCOMPARE(delegate.baseSize(kind), size);
}

void tst_ViewDelegate::sizeHints_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QSize>("size");
    QTest::newRow("action with one letter") << int(ACTION) << "x" << QRect() << QSize(69, 43);
    QTest::newRow("empty branch") << int(BRANCH) << "" << QRect() << QSize(69, 55);
    QTest::newRow("empty address") << int(ADDRESS) << "" << QRect() << QSize(69, 55);
    // An empty entry is wider than its base size: 69 + 2 * 12 = 93.
    QTest::newRow("empty entry") << int(ENTRY) << "" << QRect() << QSize(93, 43);
    QTest::newRow("gap, no rectangle") << int(GAP) << "" << QRect() << QSize(17, 23);
    // A gap takes its height from the rectangle in the option, but never less than its base height
    // of 23, as the next row shows with 5.
    QTest::newRow("gap, 100 pixels") << int(GAP) << "" << QRect(0, 0, 17, 100) << QSize(17, 100);
    QTest::newRow("gap, lower than its minimum") << int(GAP) << "" << QRect(0, 0, 17, 5)
                                                 << QSize(17, 23);
    // A connector stretches in width instead: 50 is even and becomes 51, while the height of 3 is
    // raised to the base height of 17.
    QTest::newRow("connector, 50 wide") << int(CONNECTOR) << "" << QRect(0, 0, 50, 3)
                                        << QSize(51, 17);
    QTest::newRow("join") << int(JOIN) << "whatever" << QRect() << QSize(1, 1);
    // Without text or image the content is the base size, which the kind then widens or deepens.
    QTest::newRow("empty fork") << int(FORK) << "" << QRect() << QSize(117, 43);
    // The 12 pixels of the point are added to the base height: 55 + 12 = 67. The empty branch
    // above differs, staying at 55.
    QTest::newRow("empty case") << int(CASE) << "" << QRect() << QSize(69, 67);
    // Here the text is the content: with its margins and the 2 * 12 for the slants it still stays
    // below the base width of 93, so a fork with a letter is narrower than an empty one with 117.
    QTest::newRow("fork with one letter") << int(FORK) << "x" << QRect() << QSize(93, 43);
}

void tst_ViewDelegate::sizeHints()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QRect, rect);
    QFETCH(QSize, size);
    OneElement element(kind, text);
    cAlgDelegate delegate;
    QStyleOptionViewItem option = viewOption();
    // The rectangle is an input of sizeHint() for gaps and connectors. A null one leaves them at
    // their base size.
    option.rect = rect;
    QCOMPARE(delegate.sizeHint(option, element.index()), size);
}

// A fork whose text measures 100 x 20 is 100 + 2 * 5 + 2 * 12 = 134 wide, made odd: 135.
void tst_ViewDelegate::textSizedForkRoundsToOddWidth()
{
    const QStyleOptionViewItem option = fixedFontOption();
    QString text;
    // Looks for a text exactly 100 pixels wide, with wide letters as coarse steps and narrow ones
    // as fine steps. The break leaves only the inner loop; the outer one ends because the text is
    // no longer empty.
    for (int wide = 0; wide < 40 && text.isEmpty(); ++wide) {
        for (int narrow = 0; narrow < 40; ++narrow) {
            const QString candidate = QString(wide, QLatin1Char('m')) + QString(narrow, QLatin1Char('i'));
            if (extent(option, candidate).width() == 100) {
                text = candidate;
                break;
            }
        }
    }
    QVERIFY2(!text.isEmpty(), "no text measures 100 pixels in this font");
    // Precondition of the expected height: up to 33 pixels of text plus 2 * 5 of margin fit into
    // the base height of 43, so only the width depends on the text.
    QVERIFY(extent(option, text).height() <= 33);
    OneElement element(FORK, text);
    cAlgDelegate delegate;
    QCOMPARE(delegate.sizeHint(option, element.index()), QSize(135, 43));
}

// A long action text wraps at about forty characters: the box grows downwards, not to 1,000 px.
void tst_ViewDelegate::longTextsWrap()
{
    const QStyleOptionViewItem option = fixedFontOption();
    const QString words = QStringLiteral("включить насос и ждать, пока давление в магистрали не поднимется "
                                         "выше порога, затем открыть клапан подачи и записать время");
    cAlgDelegate delegate;
    OneElement longOne(ACTION, words);
    OneElement shortOne(ACTION, QStringLiteral("x = 1"));
    const QSize longSize = delegate.sizeHint(option, longOne.index());
    const QSize shortSize = delegate.sizeHint(option, shortOne.index());
    // The 40 pixels on top of forty average characters leave room for the margins and for words
    // that do not break exactly at the limit.
    QVERIFY2(longSize.width() <= option.fontMetrics.averageCharWidth() * 40 + 40, qPrintable(QString::number(longSize.width())));
    // A second bound that does not rely on the average character width: the box must be less than
    // half as wide as the text on a single line.
    QVERIFY(longSize.width() < option.fontMetrics.horizontalAdvance(words) / 2);
    QVERIFY(longSize.height() >= 3 * option.fontMetrics.height());
    // Two texts of one line must give the same height, so wrapping leaves short texts alone. The
    // temporary element lives until the end of the comparison, which keeps its index valid during
    // the call.
    QCOMPARE(shortSize.height(), delegate.sizeHint(option, OneElement(ACTION, QStringLiteral("y")).index()).height());

}

void tst_ViewDelegate::variableGroupMeasuresItsCategory()
{
    const QStyleOptionViewItem option = viewOption();
    cAlgDelegate delegate;
    OneElement algorithm(BRANCH, QStringLiteral("Группа"), 1);
    OneElement panel(BRANCH, QStringLiteral("Группа"), 2);
    // Both items carry the category, so the model's mode is the only difference between them.
    // setData() takes the value first and the role second.
    algorithm.item->setData(2, CategoryRole);
    panel.item->setData(2, CategoryRole);
    const QSize text = extent(option, QStringLiteral("Группа"));
    const QSize category = extent(option, categoryLabel(2));
    const QSize inPanel = delegate.sizeHint(option, panel.index());
    QCOMPARE(delegate.sizeHint(option, algorithm.index()).height(),
             qMax(text.height() + 10, 43) + 12);
    // In mode 2 the category label is a further line with 5 pixels of spacing. With both texts 16
    // high the content is 16 + 10 + 16 + 5 = 47, and the point makes it 59. In mode 1 it is
    // max(26, 43) + 12 = 55.
    QCOMPARE(inPanel.height(), qMax(text.height() + 10 + category.height() + 5, 43) + 12);
    QVERIFY(inPanel.width() % 2 == 1);
}

void tst_ViewDelegate::loopEndIsAsWideAsItsLoop()
{
    const QStyleOptionViewItem option = viewOption();
    cAlgDelegate delegate;
    for (const QString& text : {QString(), QStringLiteral("i < count_of_all_samples_taken")}) {
        OneElement element(LOOP_END, text);
        // The fixture put the text on the parent loop, so this width covers the base case for the
        // empty text and a text-sized loop for the long one. The loop end must follow it in both,
        // with its own height of 43.
        const QSize loop = delegate.sizeHint(option, element.index().parent());
        QCOMPARE(delegate.sizeHint(option, element.index()), QSize(loop.width(), 43));
    }
}

void tst_ViewDelegate::decorationImages_data()
{
    // An action without text shows its decoration and is sized by it: 100 x 60 plus the margins.
    QTest::addColumn<QVariant>("decoration");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("size");
    // With 5 pixels of margin on each side, 100 x 60 becomes 110 x 70, and the even width is then
    // raised to 111.
    QPixmap pixmap(100, 60);
    pixmap.fill(Qt::blue);
    QIcon icon;
    // The icon holds two sizes, the small one added first, so taking merely the first pixmap would
    // give 69 x 43 and fail the row.
    icon.addPixmap(QPixmap(16, 16));
    icon.addPixmap(pixmap);
    QTest::newRow("pixmap") << QVariant(pixmap) << QSize(100, 60) << QSize(111, 70);
    QTest::newRow("image") << QVariant(pixmap.toImage()) << QSize(100, 60) << QSize(111, 70);
    QTest::newRow("icon: its largest") << QVariant(icon) << QSize(100, 60) << QSize(111, 70);
    QTest::newRow("small pixmap keeps the minimum") << QVariant(QPixmap(16, 16)) << QSize(16, 16)
                                                    << QSize(69, 43);
    // A decoration may be a colour as well as a picture. It yields no image, so the size falls
    // back to the base size of an action.
    QTest::newRow("a colour is no image") << QVariant(QColor(Qt::red)) << QSize() << QSize(69, 43);
}

void tst_ViewDelegate::decorationImages()
{
    QFETCH(QVariant, decoration);
    QFETCH(QSize, image);
    QFETCH(QSize, size);
    OneElement element(ACTION, QString());
    element.item->setData(decoration, Qt::DecorationRole);
    cAlgDelegate delegate;
    // An image that does not exist reports the size 0 x 0, whereas the default QSize in the table
    // is -1 x -1, so the expected value is translated first.
    QCOMPARE(delegate.decorationImage(element.index()).size(), image.isValid() ? image : QSize(0, 0));
    QCOMPARE(delegate.sizeHint(viewOption(), element.index()), size);
    // With a text the text decides.
    element.item->setText(QStringLiteral("x"));
    QCOMPARE(delegate.sizeHint(viewOption(), element.index()), QSize(69, 43));
}

void tst_ViewDelegate::foreignIndexesAreRefused()
{
    cAlgDelegate delegate;
    QStyleOptionViewItem option = viewOption();
    QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(-1, -1));
    // The item is of the right class but its model is not, and that is enough to be refused.
    QStandardItemModel plain;
    plain.appendRow(new cAlgItem(ACTION));
    QCOMPARE(delegate.sizeHint(option, plain.index(0, 0)), QSize(-1, -1));
    cAlgModel model(cAlgModel::Mode::Algorithm);
    // The opposite case: the right model holding an item of a foreign class. The delegate must
    // tell this before it treats the item as a diagram element.
    model.appendRow(new QStandardItem(QStringLiteral("not a diagram item")));
    QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), QSize(-1, -1));
    QCOMPARE(delegate.createEditor(nullptr, option, QModelIndex()), nullptr);
}

// An element of a kind a later version added is a box that says it is unknown, its own text
// below, framed in dashes where an action's frame is whole.
void tst_ViewDelegate::laterVersionElementSaysSo()
{
    const QStyleOptionViewItem option = fixedFontOption();
    cAlgDelegate delegate;
    OneElement later(1500, QStringLiteral("Датчик"));
    OneElement saying(ACTION, QStringLiteral("Неизвестный элемент\nДатчик"));
    // Comparing with an action that spells out both lines avoids fixed pixel numbers: the sizes
    // agree only if the unknown box measures the notice, a line break and its own text.
    QCOMPARE(delegate.sizeHint(option, later.index()), delegate.sizeHint(option, saying.index()));
    // Without a text of its own the box must be as high as the notice alone, so no empty second
    // line may be counted.
    OneElement nameless(1500, QString());
    OneElement sayingOnly(ACTION, QStringLiteral("Неизвестный элемент"));
    QCOMPARE(delegate.sizeHint(option, nameless.index()), delegate.sizeHint(option, sayingOnly.index()));

    // Counts the pixels of the top row that are not part of a dark frame, being either light or
    // mostly transparent. Two pixels at each end are left out, so the corners do not count.
    const auto frameGaps = [](const QImage& image) {
        int gaps = 0;
        for (int x = 2; x < image.width() - 2; ++x)
            gaps += qGray(image.pixel(x, 0)) > 100 || qAlpha(image.pixel(x, 0)) < 128 ? 1 : 0;
        return gaps;
    };
    QCOMPARE(frameGaps(render(delegate, option, saying.index())), 0);
    QVERIFY(frameGaps(render(delegate, option, later.index())) > 10);
    // The text is painted: the unknown box differs from an empty box of its size only by it.
    const QImage image = render(delegate, option, later.index());
    // The frame is excluded by the inset of 3 pixels and both fill colours are far lighter than
    // 100, so what is counted here as dark can only come from the text.
    int dark = 0;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    QVERIFY(dark > 50);
}

void tst_ViewDelegate::outlines_data()
{
    // In a 69 x 43 rectangle, inset 12: a point inside, a point outside the outline.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPointF>("inside");
    QTest::addColumn<QPointF>("outside");
    QTest::addColumn<QRectF>("bounds");
    const QRectF whole(0, 0, 69, 43);
    // The corner points of the rounded kinds lie inside the rectangle but outside the outline,
    // which tells the rounding from a plain box.
    QTest::newRow("entry: rounded") << int(ENTRY) << QPointF(34, 1) << QPointF(0.5, 0.5) << whole;
    QTest::newRow("exit: rounded") << int(EXIT) << QPointF(1, 21) << QPointF(68.5, 42.5) << whole;
    QTest::newRow("branch: point down") << int(BRANCH) << QPointF(34, 41) << QPointF(2, 41) << whole;
    QTest::newRow("case: point down") << int(CASE) << QPointF(1, 1) << QPointF(67, 41) << whole;
    QTest::newRow("address: point up") << int(ADDRESS) << QPointF(34, 2) << QPointF(2, 2) << whole;
    QTest::newRow("action") << int(ACTION) << QPointF(0.5, 0.5) << QPointF(70, 21) << whole;
    QTest::newRow("fork: hexagon") << int(FORK) << QPointF(2, 21) << QPointF(2, 2) << whole;
    QTest::newRow("loop: top corners cut") << int(LOOP) << QPointF(1, 41) << QPointF(1, 1) << whole;
    QTest::newRow("loop end: bottom corners cut") << int(LOOP_END) << QPointF(1, 1)
                                                  << QPointF(1, 41) << whole;
    QTest::newRow("switch: leans right") << int(SWITCH) << QPointF(67, 1) << QPointF(1, 1) << whole;
    // The middle column of a width of 69 is x = 34, and the bar reaches one pixel to each side of
    // it: from 33 to 35. It ends at 42, one less than the height.
    QTest::newRow("gap: bar on the centre line") << int(GAP) << QPointF(34, 20) << QPointF(30, 20)
                                                 << QRectF(33, 0, 2, 42);
    // The same turned by a right angle: the middle row of 43 is y = 21, so the bar lies between 20
    // and 22 and ends at 68.
    QTest::newRow("connector: bar on the centre line") << int(CONNECTOR) << QPointF(30, 20.5)
                                                       << QPointF(30, 10) << QRectF(0, 20, 68, 2);
    QTest::newRow("insertion") << int(INSERTION) << QPointF(34, 21) << QPointF(68.5, 21)
                               << QRectF(0, 0, 68, 43);
    QTest::newRow("a later version's element: a box") << 1500 << QPointF(0.5, 0.5) << QPointF(70, 21) << whole;
}

void tst_ViewDelegate::outlines()
{
    QFETCH(int, kind);
    QFETCH(QPointF, inside);
    QFETCH(QPointF, outside);
    QFETCH(QRectF, bounds);
    cAlgDelegate delegate;
    const QPainterPath path = delegate.outline(kind, QRect(0, 0, 69, 43));
    // Under the winding rule, parts of a path that overlap in the same direction stay filled,
    // where the odd-even rule would leave holes. contains() below follows this rule too.
    QCOMPARE(path.fillRule(), Qt::WindingFill);
    QVERIFY(path.contains(inside));
    QVERIFY(!path.contains(outside));
    // The two points only probe the form. The bounds make sure that the outline also reaches the
    // sides it should.
    QCOMPARE(path.boundingRect(), bounds);
    QVERIFY(delegate.outline(lastUnknownKind + 1, QRect(0, 0, 69, 43)).isEmpty());
}

void tst_ViewDelegate::shapeCoversTheWholeImage_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // The loop runs over the numbers from the first kind to the last, so a kind whose value lies
    // between them is tested without a new row.
    for (int kind = ENTRY; kind <= INSERTION; ++kind) {
        QTest::addRow("kind %d", kind) << kind << QString();
        QTest::addRow("kind %d with text", kind) << kind << QStringLiteral("counter = counter + 1");
    }
}

// The view measures an element by the clip that painting leaves; it must span the whole image,
// or lines would miss the element's sides.
void tst_ViewDelegate::shapeCoversTheWholeImage()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    OneElement element(kind, text);
    cAlgDelegate delegate;
    QRegion shape;
    const QImage image = render(delegate, viewOption(), element.index(), &shape);
    // Only the bounding rectangle is compared: the clip of a slanted or rounded element leaves out
    // corners but must still touch all four sides.
    QCOMPARE(shape.boundingRect(), image.rect());
    QVERIFY(image.width() % 2 == 1);
}

void tst_ViewDelegate::linePiecesDrawLikeRectangles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<qreal>("scale");
    // A null rectangle stands for the size hint of the element, which the test fills in.
    QTest::newRow("gap") << int(GAP) << QRect() << 1.0;
    QTest::newRow("stretched gap") << int(GAP) << QRect(0, 0, 17, 2500) << 1.0;
    QTest::newRow("gap of odd height") << int(GAP) << QRect(0, 0, 17, 101) << 1.0;
    QTest::newRow("connector") << int(CONNECTOR) << QRect() << 1.0;
    QTest::newRow("wide connector") << int(CONNECTOR) << QRect(0, 0, 120, 17) << 1.0;
    // The view's zoom draws through a scaled painter, where one-pixel strips would round away.
    QTest::newRow("gap at 90 %") << int(GAP) << QRect() << 0.9;
    QTest::newRow("gap at 67 %") << int(GAP) << QRect() << 0.67;
    QTest::newRow("stretched gap at 75 %") << int(GAP) << QRect(0, 0, 17, 301) << 0.75;
    QTest::newRow("connector at 110 %") << int(CONNECTOR) << QRect() << 1.1;
    QTest::newRow("wide connector at 250 %") << int(CONNECTOR) << QRect(0, 0, 120, 17) << 2.5;
}

// Gaps and connectors are painted as solid fills; the picture must be the one QPainter
// draws for their outline, at any scale.
void tst_ViewDelegate::linePiecesDrawLikeRectangles()
{
    QFETCH(int, kind);
    QFETCH(QRect, rect);
    QFETCH(qreal, scale);
    OneElement element(kind, QString());
    cAlgDelegate delegate;
    QStyleOptionViewItem option = viewOption();
    if (rect.isNull())
        rect = QRect(QPoint(0, 0), delegate.sizeHint(option, element.index()));
    option.rect = rect;
    // Two spare pixels take up the extra column of an even width and the reach of the pen. A gap
    // of 17 x 23 at 0.9 measures 15.3 x 20.7 and gets an image of 18 x 23.
    const QSize size(qCeil(rect.width() * scale) + 2, qCeil(rect.height() * scale) + 2);
    // Both pictures go through this helper, so size, format, background and scale are equal and a
    // difference can only come from the painting itself.
    const auto scaledPainting = [&](const std::function<void(QPainter&)>& paint) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(scale, scale);
        paint(painter);
        return image;
    };
    const QImage image = scaledPainting([&](QPainter& painter) {
        delegate.paint(&painter, option, element.index());
    });
    const QImage expected = scaledPainting([&](QPainter& painter) {
        // The delegate gets the rectangle as it is, while the expected picture is drawn with the
        // odd width the delegate has to arrive at: 120 becomes 121.
        QRect r = rect;
        if (r.width() % 2 == 0)
            r.setRight(r.right() + 1);
        // The colours change only between 20 % and 80 % of the height; for a height of 100 that is
        // from 20 to 80. The positions count from 0, which fits because the rectangles of the
        // table start at the origin.
        QLinearGradient gradient(0, 0.2 * r.height(), 0, 0.8 * r.height());
        gradient.setColorAt(0, QColor(170, 198, 170));
        gradient.setColorAt(1, QColor(218, 235, 218));
        painter.setBrush(gradient);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawPath(delegate.outline(kind, r));
    });
    // The comparison is exact, pixel by pixel, with no tolerance for rounding at broken scales.
    QCOMPARE(image, expected);
}

void tst_ViewDelegate::fills_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("fill");
    QTest::newRow("action") << int(ACTION) << true << false << "base";
    QTest::newRow("selected action") << int(ACTION) << true << true << "highlight";
    QTest::newRow("invalid address") << int(ADDRESS) << false << false << "red";
    // An invalid target outranks the selection: the element stays red even when selected.
    QTest::newRow("invalid address, selected") << int(ADDRESS) << false << true << "red";
    QTest::newRow("valid address") << int(ADDRESS) << true << false << "base";
}

void tst_ViewDelegate::fills()
{
    QFETCH(int, kind);
    QFETCH(bool, valid);
    QFETCH(bool, selected);
    QFETCH(QString, fill);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    model.newAlgorithm(2);
    cAlgItem* item = model.itemsOfKind(ADDRESS).at(0);
    // Action rows put a new action into the first gap; the other rows keep the first address, and
    // the invalid ones give it a text that names no branch.
    if (kind == ACTION)
        item = model.insertAction(model.itemsOfKind(GAP).at(0));
    else if (!valid)
        item->setText(QStringLiteral("Нигде")); // the model finds no such branch
    // Checks the setup before painting, so that a wrong colour below points to the delegate and
    // not to the model. Actions are expected to count as valid too.
    QCOMPARE(item->data(TargetValidRole).toBool(), valid);
    cAlgDelegate delegate;
    QStyleOptionViewItem option = viewOption();
    option.palette.setColor(QPalette::Highlight, QColor(0, 0, 200));
    if (selected)
        option.state |= QStyle::State_Selected;
    const QImage image = render(delegate, option, item->index());
    // Above 0.2 H and below 0.8 H the gradient holds its end colours.
    const int x = image.width() / 2 + 10;
    // In an image 43 high this is row 43 / 5 - 3 = 5, above the start of the gradient at 8.6. The
    // lower sample is row 40, below its end at 34.4.
    const QColor high = image.pixelColor(x, image.height() / 5 - 3);
    const QColor low = image.pixelColor(x, image.height() - 3);
    if (fill == "red") {
        QCOMPARE(high, QColor(255, 35, 35));
        QCOMPARE(low, QColor(255, 130, 130));
    } else if (fill == "highlight") {
        // The selection is a plain colour, so the upper and lower samples are equal, unlike in the
        // other two cases.
        QCOMPARE(high, QColor(0, 0, 200));
        QCOMPARE(low, QColor(0, 0, 200));
    } else {
        QCOMPARE(high, QColor(170, 198, 170));
        QCOMPARE(low, QColor(218, 235, 218));
    }
}

void tst_ViewDelegate::addressEditorListsBranches()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    model.newAlgorithm(3);
    const QList<cAlgItem*> addresses = model.itemsOfKind(ADDRESS);
    QVERIFY(addresses.size() >= 2);
    cAlgItem* address = addresses.at(1);
    cAlgDelegate delegate;
    QWidget parent;
    // The parent widget is declared first and thus destroyed last. The editor is deleted before it
    // and leaves its parent's list of children, so it is not deleted twice.
    QScopedPointer<QWidget> editor(delegate.createEditor(&parent, viewOption(), address->index()));
    auto* combo = qobject_cast<QComboBox*>(editor.data());
    QVERIFY(combo);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) {
        shown << combo->itemText(i);
        QCOMPARE(combo->itemData(i, Qt::ToolTipRole).toString(), combo->itemText(i));
    }
    // The order counts as well as the names, since the test below picks a branch by its position.
    QCOMPARE(shown, model.branchNames());
    QCOMPARE(combo->currentText(), address->text());

    combo->setCurrentIndex(0);
    // The mark is cleared by hand first, so the last check can only pass if committing the choice
    // makes the target valid again.
    setTargetValid(address, false);
    delegate.setModelData(combo, &model, address->index());
    QCOMPARE(address->text(), model.branchNames().at(0));
    QCOMPARE(address->toolTip(), model.branchNames().at(0));
    QVERIFY(address->data(TargetValidRole).toBool());
}

void tst_ViewDelegate::addressEditorOnlyInAlgorithms()
{
    // The parent widget and the element are in order here, so the mode of the model is the only
    // reason for getting no editor.
    for (int mode : {2, 3, 4}) {
        OneElement element(ADDRESS, QStringLiteral("Ветвь 1"), mode);
        cAlgDelegate delegate;
        QWidget parent;
        QCOMPARE(delegate.createEditor(&parent, viewOption(), element.index()), nullptr);
    }
}

void tst_ViewDelegate::branchRenameRefusesDuplicates()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    model.newAlgorithm(2);
    cAlgItem* first = model.itemsOfKind(BRANCH).at(0);
    const QString second = model.itemsOfKind(BRANCH).at(1)->text();
    const QString own = first->text();
    cAlgDelegate delegate;
    QWidget parent;
    QScopedPointer<QWidget> editor(delegate.createEditor(&parent, viewOption(), first->index()));
    auto* line = qobject_cast<QLineEdit*>(editor.data());
    QVERIFY(line);
    QVERIFY(line->hasFrame());

    QStringList refusals;
    // Collects the reasons in the order in which they are emitted; the checks below rely on that
    // order.
    connect(&delegate, &cAlgDelegate::editRefused, [&](const QString& reason) { refusals << reason; });
    // The name of another branch is refused: the text stays as it was and the list of branch names
    // is unchanged.
    line->setText(second);
    delegate.setModelData(line, &model, first->index());
    QCOMPARE(first->text(), own);
    QCOMPARE(model.branchNames(), QStringList({own, second}));
    // Refusals say why; keeping the own name is no refusal.
    line->setText(QStringLiteral("  "));
    delegate.setModelData(line, &model, first->index());
    QCOMPARE(first->text(), own);
    // The own name is already in the list of branches, so the check for duplicates has to leave
    // out the branch being edited.
    line->setText(own);
    delegate.setModelData(line, &model, first->index());
    // Three commits but two refusals: the duplicate and the blank name. Text made only of spaces
    // counts as empty.
    QCOMPARE(refusals.size(), 2);
    QVERIFY2(refusals.at(0).contains(second) && refusals.at(0).contains(QStringLiteral("уже есть")), qPrintable(refusals.at(0)));
    QVERIFY2(refusals.at(1).contains(QStringLiteral("не может быть пустым")), qPrintable(refusals.at(1)));

    line->setText(QStringLiteral("Опрос"));
    delegate.setModelData(line, &model, first->index());
    QCOMPARE(first->text(), QStringLiteral("Опрос"));
    // An accepted name is written to the tooltip as well, so the two stay equal after a rename.
    QCOMPARE(first->toolTip(), QStringLiteral("Опрос"));
}

void tst_ViewDelegate::editorGeometry()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    model.newAlgorithm(2);
    cAlgDelegate delegate;
    QStyleOptionViewItem option = viewOption();
    // The rectangle starts away from the origin, so an editor placed without regard to the
    // position of the element would fail. Its last column is 100 + 69 - 1 = 168, its last row 200
    // + 55 - 1 = 254.
    option.rect = QRect(100, 200, 69, 55);
    QWidget parent;
    const QModelIndex address = model.itemsOfKind(ADDRESS).at(0)->index();
    QScopedPointer<QWidget> combo(delegate.createEditor(&parent, option, address));
    delegate.updateEditorGeometry(combo.data(), option, address);
    // An address has its point at the top, so the editor leaves out the upper 18 rows and fills
    // the remaining 55 - 18 = 37, from 218 to 254. The corners given to QRect are inclusive.
    QCOMPARE(combo->geometry(), QRect(QPoint(100, 218), QPoint(168, 254)));

    const QModelIndex branch = model.itemsOfKind(BRANCH).at(0)->index();
    QScopedPointer<QWidget> line(delegate.createEditor(&parent, option, branch));
    delegate.updateEditorGeometry(line.data(), option, branch);
    // A branch has its point at the bottom, so the same 37 rows are taken from the top, 200 to
    // 236.
    QCOMPARE(line->geometry(), QRect(QPoint(100, 200), QPoint(168, 236)));
}

// Creates the QApplication that pixmaps, fonts and widgets need before it runs the slots. The moc
// output is included below because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_MAIN(tst_ViewDelegate)
#include "tst_view_delegate.moc"
