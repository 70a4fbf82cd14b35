#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

namespace vpl {

// Everything an element's picture is drawn from, besides what is the same for the whole view
// (delegate, its settings, palette and font): elements that look alike share one picture, and an
// element keeps its picture from one layout pass to the next while its look stays the same.
struct ElementLook
{
    int kind = 0;
    QSize size;
    int state = 0;          // QStyle::State of the rendering
    bool targetValid = true;
    int category = 0;       // a variable group's category, shown as its second line
    qint64 decoration = 0;  // cache key of the decoration image, 0 for none
    QString text;

    bool operator==(const ElementLook& other) const;
};

uint qHash(const ElementLook& look, uint seed = 0);

// One rendered element: where it stands, its shape and its picture. What every layout pass
// reads of every element comes first, so that it shares the fewest cache lines; what only the
// paint and a new picture need comes last.
struct ElementImage
{
    // Layout pass bookkeeping: the pass that last rendered the element (or, for a picture, found
    // it), and the element's metrics remembered within a pass while their stamps are current.
    quint32 pass = 0;
    quint32 heightStamp = 0;
    int height = 0;
    quint32 widthStamp = 0;
    quint8 colKnown = 0;  // bit c: colWidth of column c remembered
    quint8 zeroKnown = 0; // bit c: zeroColWidth of column c remembered
    bool listedUnused = false; // a picture: waiting in the view's list of pictures nobody shows
    quint32 cleanEpoch = 0; // the view's render epoch when last rendered at its own size; reset
                            // when its data (or its loop's) changes
    QRect bounds;   // shape.boundingRect(), asked by every metric: kept to spare the region's data
    QPoint pos;     // top-left corner in viewport coordinates, as of scrolledBy
    QPoint scrolledBy; // the view's scrolling when pos was last brought up to date
    // An element's picture in the view's table, and for a picture the number of elements showing
    // it: a pass that finds an element's look unchanged keeps its picture without a lookup.
    ElementImage* picture = nullptr;
    int users = 0;
    ElementLook look;

    static constexpr int memoColumns = 8;
    int colWidth[memoColumns] = {};
    int zeroColWidth[memoColumns] = {};

    QRegion shape;  // in image coordinates
    QPixmap image;  // transparent outside the shape
    QPoint offset;  // where the image stands in the element: a gap's holds only its bar
    // A stretched gap: no picture (it can be taller than a picture may be), drawn when painted.
    bool live = false;
    int drawnWidth = 0; // the columns of the element its picture holds, from offset
    quint32 shownInPaint = 0; // a picture: the view's paint that last showed it
    quint32 announced = 0;    // the pass that last emitted updateImage for it
    quint32 touched = 0;      // the pass that last rendered, measured or stretched it anew
    quint32 dirtyMark = 0;    // the view's edit epoch in which an edit reached it
    quint32 movedPass = 0;    // the pass that last placed it, or moved it as a whole
    quint32 shiftPass = 0;    // the pass that moved it only as a whole with what it holds, by shift
    QPoint shift;
    quint32 indexedPass = 0;  // the pass that last brought its things in the paint index up to date
    QPoint placedCursor;      // where its children were placed from, relative to it
    int placedAxis = -1;      // the width its column was centred in
    // Its numbers in the view's paint index of that generation: its element, its fork labels,
    // and its lines, which are numbered one after another. -1: none.
    quint32 indexGeneration = 0;
    int indexElement = -1;
    int indexLabel = -1;
    int indexLines = -1;
    int lineCount = 0;
};

} // namespace vpl
