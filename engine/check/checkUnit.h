#pragma once

#include "checkProblem.h"
#include "elementPlace.h"
#include "project/platformCatalogue.h"

#include <QHash>
#include <QString>
#include <QVector>

#include "codegen/unitText.h"

class cProject;

// Where a line of the unit came from: the item whose function holds it and, when the line
// carries an element's code, that element.
struct UnitPlace
{
    QString itemId;
    QString itemName;
    QVector<QPair<int, int>> elementPath;
    QString elementText;
};

// What a compiler is given for one device: the device text exactly as the code viewer shows it,
// followed by definitions of the platform variables (the text only declares them), and a map from
// the text's lines back to items and elements.
class CheckUnit
{
public:
    QString device;
    PlatformToolchain toolchain;
    QString deviceText; // as the viewer shows it
    QString text;       // what the compiler reads
    // "type identifier" of each program of the device in tree order, for the firmware's entry point.
    QStringList programs;
    // "identifier=address" of each platform variable that is a register of the device's chip,
    // where the firmware's linker places its symbol.
    QStringList registerSymbols;

    // The name shown in the diagrams or the tree for an identifier the generator made; empty
    // for any other word, and for one that two names share.
    QString shownName(const QString& identifier) const { return m_shownNames.value(identifier); }

    // The place of a 1-based line and column of text; an empty place outside every function.
    UnitPlace placeAt(int line, int column) const;
    // Each element with the 1-based line its code begins on, in the order of the text; the
    // diagrams' titles (functions' heads) are not among them.
    QVector<QPair<int, UnitPlace>> elementStarts() const;

    // Builds the unit from the device's sources; the platform name picks the toolchain.
    static CheckUnit make(const cProject& project, const QString& device, const DeviceSource& source);
    // The same with the owners and the toolchain given; reads nothing but its arguments.
    static CheckUnit make(const DiagramOwners& owners, const QString& device, const PlatformToolchain& toolchain,
                          const DeviceSource& source);

private:
    struct Mark
    {
        int column; // 1-based, where the element's code starts
        int place;  // index into places
    };
    struct ItemRange
    {
        int first; // the function's head
        int last;  // its closing brace
        int place; // the diagram's title
    };
    // The marked text without its marks, which go into the line map.
    QString takeMarks(const DeviceUnit& made);
    static QString stripMarks(const QString& line, QVector<Mark>* marks);
    void learnNames(const DeviceSource& source);
    void addName(const QString& identifier, const QString& shown);

    QVector<UnitPlace> m_places;
    QVector<int> m_extraLines; // per place: lines of its code after the marked one
    QHash<int, QVector<Mark>> m_marks; // line -> marks in column order
    QVector<ItemRange> m_itemRanges;
    QHash<QString, QString> m_shownNames;
};
