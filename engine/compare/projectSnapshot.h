#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class QDomDocument;
class QDomElement;

// One line of a diagram as the comparison reads it: an element (or the heading of a fork's side,
// which is no element) with its nesting depth, kind and texts. `path` is the element's place in
// the model, (row, column) from the top down, so that a view can find it again.
struct DiagramLine
{
    int depth = 0;
    QString kind;
    QString text;   // what the element shows
    QString detail; // the code when the element shows its name, grounding, the yes side ...
    QVector<QPair<int, int>> path;
    int parent = -1; // the line of the enclosing element, -1 at the top
    bool heading = false;

    // What makes two lines the same element in two versions, wherever they stand.
    QString content() const { return kind + QLatin1Char('\x1f') + text + QLatin1Char('\x1f') + detail; }
};

// One saved item (function, class, method, program) as the comparison and the merge see it.
struct ItemSnapshot
{
    QString id;
    QString name;
    QString tag;        // "function", "class", "method", "program"
    int device = -1;    // index into ProjectSnapshot::devices; -1 in a library
    QString classId;    // for a method, its class
    bool hasData = false;
    QString returnType; // empty when the item has none
    QVector<DiagramLine> parameters;
    QVector<DiagramLine> diagram;
    // The item's saved data (everything but its methods) in a canonical form: equal text means
    // equal data, whatever the layout of the file.
    QString content;
    // The item's own diagram data, for showing it (empty when it has none).
    QString algorithmText;
};

// A project file read for comparing: its tree and each diagram as lines. It is read straight from
// the document, so it holds no tree items and takes no IDs from the running editor.
struct ProjectSnapshot
{
    Q_DECLARE_TR_FUNCTIONS(ProjectSnapshot)

public:
    QString type; // "project" or "library"
    QString name;
    QStringList devices;
    QVector<ItemSnapshot> items;
    // Items whose diagrams could not be read whole.
    QStringList damaged;

    int indexOf(const QString& id) const;

    // False with a reason for the user when the data is no project file.
    static bool fromData(const QByteArray& data, ProjectSnapshot* snapshot, QString* reason);
    static bool fromFile(const QString& fileName, ProjectSnapshot* snapshot, QString* reason);
    static bool fromDocument(const QDomDocument& doc, ProjectSnapshot* snapshot, QString* reason);
    // The checked document of the data, for those who edit it (the merge).
    static bool parse(const QByteArray& data, QDomDocument* doc, QString* reason);
    static bool readFile(const QString& fileName, QByteArray* data, QString* reason);

    // The canonical form of an item element's data, its methods left out.
    static QString canonicalContent(const QDomElement& element);
};
