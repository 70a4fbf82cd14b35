/*
 * Turns a project file into a flat list of items for comparing. readFile() and parse() turn bad
 * input down with a reason; fromDocument() then lets SnapshotBuilder go through the platforms, or
 * the library root, and append one ItemSnapshot per function, class, method and program. An item's
 * diagram text is loaded into a temporary model, which DiagramWalk writes out as DiagramLine
 * records, while canonicalContent() puts the item's XML into one comparable string. Items refer to
 * their platform by index and to their class by ID.
 */
#include "projectSnapshot.h"

#include "documents/diagramText.h"
#include "projectfile/fileErrorText.h"
#include "projectfile/projectXmlGuard.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace {

// Takes direct children only, in document order. A null parent gives an empty list, so callers
// need not check that a section exists.
QList<QDomElement> childElements(const QDomElement& parent, const QString& tag)
{
    QList<QDomElement> list;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        list.append(e);
    return list;
}

// One model kind has different meanings in a diagram and in a variables panel, so the flag picks
// the word: BRANCH is "group" in a panel and "branch" in an algorithm.
QString kindName(int kind, bool variables)
{
    switch (kind) {
    case vpl::ENTRY: return QStringLiteral("entry");
    case vpl::EXIT: return QStringLiteral("exit");
    case vpl::BRANCH: return variables ? QStringLiteral("group") : QStringLiteral("branch");
    case vpl::ADDRESS: return variables ? QStringLiteral("group-end") : QStringLiteral("address");
    case vpl::ACTION: return variables ? QStringLiteral("variable") : QStringLiteral("action");
    case vpl::FORK: return QStringLiteral("fork");
    case vpl::JOIN: return QStringLiteral("join");
    case vpl::LOOP: return QStringLiteral("loop");
    case vpl::LOOP_END: return QStringLiteral("loop-end");
    case vpl::SWITCH: return QStringLiteral("switch");
    case vpl::CASE: return QStringLiteral("case");
    case vpl::INSERTION: return QStringLiteral("insertion");
    default: return QStringLiteral("kind-%1").arg(kind);
    }
}

// Walks a diagram in the order it is drawn: branches left to right, each top to bottom; a fork's
// "yes" side before its "no" side whichever column holds it, so castling changes one line.
class DiagramWalk
{
public:
    DiagramWalk(QVector<DiagramLine>& lines, bool variables) : m_lines(lines), m_variables(variables) {}

    void walkChildren(QStandardItem* item, int depth, int parentLine)
    {
        for (int c = 0; c < item->columnCount(); ++c)
            walkColumn(item, c, depth, parentLine);
    }

    void walkColumn(QStandardItem* item, int column, int depth, int parentLine)
    {
        for (int r = 0; r < item->rowCount(); ++r)
            if (QStandardItem* child = item->child(r, column))
                walk(child, depth, parentLine);
    }

    // Writes one line for the item, then its subtree. parentLine is the index in m_lines of the
    // nearest enclosing element that got a line, -1 at the top.
    void walk(QStandardItem* item, int depth, int parentLine)
    {
        const int kind = item->type();
        const QString text = item->data(Qt::DisplayRole).toString();
        // A panel's title and group ends repeat what the group lines say.
        const bool panelFrame = m_variables && (kind == vpl::ENTRY || kind == vpl::ADDRESS);
        // These items get no line, but their children do: they are walked with the same depth and
        // parent, as if they stood directly in the enclosing element.
        if (kind == vpl::GAP || kind == vpl::CONNECTOR || panelFrame
            || ((kind == vpl::JOIN || kind == vpl::LOOP_END) && text.isEmpty())) {
            walkChildren(item, depth, parentLine);
            return;
        }
        DiagramLine line;
        line.depth = depth;
        line.kind = kindName(kind, m_variables);
        line.text = text;
        line.parent = parentLine;
        line.path = pathOf(item);
        QStringList detail;
        const QString code = item->data(vpl::CodeRole).toString();
        if (!code.isEmpty() && code != text)
            detail << QStringLiteral("code ") + code;
        if (kind == vpl::BRANCH && m_variables && vpl::categoryLabel(item->data(vpl::CategoryRole).toInt()) != text)
            detail << vpl::categoryLabel(item->data(vpl::CategoryRole).toInt());
        if (item->data(vpl::FreeCodeRole).toBool())
            detail << QStringLiteral("free code");
        const int yes = item->data(vpl::YesColumnRole).toInt();
        if (kind == vpl::FORK) {
            if (vpl::isGrounded(item))
                detail << QStringLiteral("grounded");
            if (yes == 1)
                detail << QStringLiteral("yes on the right");
        }
        line.detail = detail.join(QStringLiteral(", "));
        const int number = m_lines.size();
        m_lines.append(line);
        // With a fork at depth 1 the side headings get depth 2 and the elements of each side depth
        // 3. Those elements still have the fork's line as parent, because a heading is no element.
        if (kind == vpl::FORK && item->columnCount() == 2) {
            const int yesColumn = yes == 1 ? 1 : 0;
            side(item, yesColumn, QStringLiteral("yes"), depth + 1, number);
            side(item, 1 - yesColumn, QStringLiteral("no"), depth + 1, number);
            return;
        }
        walkChildren(item, depth + 1, number);
    }

private:
    void side(QStandardItem* fork, int column, const QString& name, int depth, int parentLine)
    {
        DiagramLine heading;
        heading.depth = depth;
        heading.kind = name;
        heading.heading = true;
        heading.parent = parentLine;
        heading.path = pathOf(fork);
        m_lines.append(heading);
        walkColumn(fork, column, depth + 1, parentLine);
    }

    static QVector<QPair<int, int>> pathOf(QStandardItem* item)
    {
        QVector<QPair<int, int>> path;
        // Climbs from the item and prepends each step, so the path reads from the top down: row 2,
        // column 1 inside the top item (0, 0) gives (0, 0), (2, 1). A top-level item has a null
        // parent(), which ends the climb.
        for (QStandardItem* i = item; i && i->model() && i != i->model()->invisibleRootItem(); i = i->parent()) {
            path.prepend(qMakePair(i->row(), i->column()));
            if (!i->parent())
                break;
        }
        return path;
    }

    QVector<DiagramLine>& m_lines;
    bool m_variables;
};

// Appends the diagram's lines and returns false when the loader reports damage; lines that could
// be read are kept even then. The model lives only for this call, which is why a line holds texts
// and a path instead of an index.
bool readDiagram(const QString& text, vpl::cAlgModel::Mode mode, QVector<DiagramLine>* lines)
{
    vpl::cAlgModel model(mode);
    const vpl::LoadReport report = diagramFromText(&model, text);
    DiagramWalk walk(*lines, mode != vpl::cAlgModel::Mode::Algorithm);
    walk.walkChildren(model.invisibleRootItem(), 0, -1);
    return !report.damaged;
}

vpl::cAlgModel::Mode panelMode(const QString& tag)
{
    if (tag == QLatin1String("class"))
        return vpl::cAlgModel::Mode::ClassVariables;
    if (tag == QLatin1String("program"))
        return vpl::cAlgModel::Mode::ProgramParameters;
    return vpl::cAlgModel::Mode::Variables;
}

void canonical(const QDomNode& node, QString& out)
{
    if (node.isCDATASection() || node.isText()) {
        QString text = node.nodeValue();
        // Whitespace inside CDATA is dropped everywhere, so a block wrapped at another width
        // compares equal: "AB CD" and "ABCD" are the same. Ordinary text loses only the spaces at
        // its ends.
        if (node.isCDATASection())
            text.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r')).remove(QLatin1Char('\t'));
        else
            text = text.trimmed();
        if (!text.isEmpty())
            out += QStringLiteral("\"") + text + QStringLiteral("\"");
        return;
    }
    if (!node.isElement())
        return;
    const QDomElement e = node.toElement();
    out += QLatin1Char('<') + e.tagName();
    const QDomNamedNodeMap attributes = e.attributes();
    QStringList pairs;
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr a = attributes.item(i).toAttr();
        pairs << a.name() + QLatin1Char('=') + a.value();
    }
    // Attribute order means nothing in XML, so b="2" a="1" and a="1" b="2" both have to come out
    // as a=1 b=2.
    std::sort(pairs.begin(), pairs.end());
    out += QLatin1Char(' ') + pairs.join(QLatin1Char(' ')) + QLatin1Char('>');
    for (QDomNode child = e.firstChild(); !child.isNull(); child = child.nextSibling())
        canonical(child, out);
    // The closing mark tells nesting from sequence: without it, b inside a and b after a would
    // give the same string.
    out += QStringLiteral("</>");
}

class SnapshotBuilder
{
public:
    explicit SnapshotBuilder(ProjectSnapshot& s) : m_s(s) {}

    void sections(const QDomElement& owner, int device)
    {
        for (const QDomElement& f : childElements(owner.firstChildElement(QStringLiteral("functions")), QStringLiteral("function")))
            item(f, device, QString());
        for (const QDomElement& c : childElements(owner.firstChildElement(QStringLiteral("classes")), QStringLiteral("class"))) {
            // The class goes in before its methods, and the returned ID ties them to it.
            // projectText prints methods below the class printed before them, so this order must
            // stay.
            const QString classId = item(c, device, QString());
            for (const QDomElement& m : childElements(c.firstChildElement(QStringLiteral("methods")), QStringLiteral("method")))
                item(m, device, classId);
        }
        // A library's programs are never read by the editor, so they are not compared either.
        if (device >= 0)
            for (const QDomElement& p : childElements(owner.firstChildElement(QStringLiteral("programs")), QStringLiteral("program")))
                item(p, device, QString());
    }

private:
    // Appends one item and returns its ID. Damage does not keep the item out: it stays in the list
    // with what was read, and its ID goes into the damaged list once, even when both its texts are
    // bad.
    QString item(const QDomElement& e, int device, const QString& classId)
    {
        ItemSnapshot s;
        s.id = e.attribute(QStringLiteral("id"));
        s.name = e.attribute(QStringLiteral("name"));
        s.tag = e.tagName();
        s.device = device;
        s.classId = classId;
        s.content = ProjectSnapshot::canonicalContent(e);
        bool whole = true;
        const QDomElement parameters = e.firstChildElement(QStringLiteral("parameters"));
        if (!parameters.isNull()) {
            s.hasData = true;
            s.returnType = parameters.firstChildElement(QStringLiteral("type")).attribute(QStringLiteral("short_type"));
            const QDomElement panel = parameters.firstChildElement(QStringLiteral("algorithm"));
            if (!panel.isNull())
                whole = readDiagram(panel.text(), panelMode(s.tag), &s.parameters) && whole;
        }
        const QDomElement algorithm = e.firstChildElement(QStringLiteral("algorithm"));
        if (!algorithm.isNull()) {
            s.hasData = true;
            s.algorithmText = algorithm.text();
            // readDiagram() stands before the && so that it runs whatever the flag holds; the
            // other way round, damaged parameters would leave the diagram unread.
            whole = readDiagram(s.algorithmText, vpl::cAlgModel::Mode::Algorithm, &s.diagram) && whole;
        }
        if (!whole)
            m_s.damaged << s.id;
        m_s.items.append(s);
        return s.id;
    }

    ProjectSnapshot& m_s;
};

} // namespace

int ProjectSnapshot::indexOf(const QString& id) const
{
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).id == id)
            return i;
    return -1;
}

// Of the element's own attributes only the name is written. The ID is left out, so an item that
// merely got a fresh ID keeps the same content. Methods are items of their own, and a change in
// one must not show as a change of its class.
QString ProjectSnapshot::canonicalContent(const QDomElement& element)
{
    QString out = QStringLiteral("name=") + element.attribute(QStringLiteral("name"));
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
        if (!(child.isElement() && child.toElement().tagName() == QLatin1String("methods")))
            canonical(child, out);
    return out;
}

bool ProjectSnapshot::readFile(const QString& fileName, QByteArray* data, QString* reason)
{
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) {
        *reason = tr("Это не обычный файл.");
        return false;
    }
    QFile file(fileName);
    // Cleared so that fileErrorText() is not handed an error code left by an earlier call.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = tr("Файл не открывается: %1.").arg(fileErrorText(file, errno));
        return false;
    }
    if (file.size() > projectXmlLimits::maxFileSize) {
        *reason = projectFileTooLarge(file.size());
        return false;
    }
    errno = 0;
    *data = readProjectBytes(file);
    if (file.error() != QFileDevice::NoError) {
        *reason = tr("Файл не читается: %1.").arg(fileErrorText(file, errno));
        return false;
    }
    return true;
}

// The size limit and checkProjectXml() come before setContent(), so QDom builds a tree only from
// text that passed both. On failure the document may already hold a tree, so callers must go by
// the result.
bool ProjectSnapshot::parse(const QByteArray& data, QDomDocument* doc, QString* reason)
{
    if (data.size() > projectXmlLimits::maxFileSize) {
        *reason = projectFileTooLarge(data.size());
        return false;
    }
    const QByteArray text = withoutControlCharacters(data);
    if (!checkProjectXml(text, reason))
        return false;
    int line = 0;
    int column = 0;
    if (!doc->setContent(text, nullptr, &line, &column)) {
        *reason = tr("Файл не является правильным документом XML (строка %1, столбец %2).").arg(line).arg(column);
        return false;
    }
    const QDomElement root = doc->firstChildElement(QStringLiteral("project"));
    if (root.isNull()) {
        *reason = tr("В файле нет корневого элемента \"project\".");
        return false;
    }
    const QString type = root.attribute(QStringLiteral("type"));
    if (type != QLatin1String("project") && type != QLatin1String("library")) {
        *reason = tr("Неизвестный тип проекта \"%1\".").arg(type);
        return false;
    }
    if (type == QLatin1String("project") && root.firstChildElement(QStringLiteral("platforms")).isNull()) {
        *reason = tr("В проекте нет элемента \"platforms\".");
        return false;
    }
    return true;
}

// Does no checking and returns true for whatever it is given, so parse() has to pass the document
// first. The snapshot is emptied at the start and can be reused.
bool ProjectSnapshot::fromDocument(const QDomDocument& doc, ProjectSnapshot* snapshot, QString* reason)
{
    Q_UNUSED(reason);
    *snapshot = ProjectSnapshot();
    const QDomElement root = doc.firstChildElement(QStringLiteral("project"));
    snapshot->type = root.attribute(QStringLiteral("type"));
    snapshot->name = root.attribute(QStringLiteral("name"));
    SnapshotBuilder builder(*snapshot);
    if (snapshot->type == QLatin1String("library")) {
        builder.sections(root, -1);
        return true;
    }
    for (const QDomElement& platform :
         childElements(root.firstChildElement(QStringLiteral("platforms")), QStringLiteral("platform"))) {
        // The name is added before sections() runs, so size() - 1 is this platform's index: 0 for
        // the first. The index also tells two platforms with one name apart.
        snapshot->devices << platform.attribute(QStringLiteral("name"));
        builder.sections(platform, snapshot->devices.size() - 1);
    }
    return true;
}

bool ProjectSnapshot::fromData(const QByteArray& data, ProjectSnapshot* snapshot, QString* reason)
{
    QDomDocument doc;
    return parse(data, &doc, reason) && fromDocument(doc, snapshot, reason);
}

bool ProjectSnapshot::fromFile(const QString& fileName, ProjectSnapshot* snapshot, QString* reason)
{
    QByteArray data;
    return readFile(fileName, &data, reason) && fromData(data, snapshot, reason);
}
