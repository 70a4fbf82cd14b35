/*
 * Merges two edited versions of a project or library XML against their common base, working item
 * by item by ID. The result document starts as a parse of our version and is edited in place, so
 * whatever nobody decides on stays as ours has it. Each version is first indexed into ID, element
 * and canonical text. The root name and platforms are then settled, each ID is decided by
 * comparing the three texts, and platforms emptied by theirs are dropped last. Clashes are
 * collected as text lines while the merge carries on.
 */
#include "projectMerge.h"

#include "projectSnapshot.h"

#include <QDomElement>
#include <QSet>

namespace {

const QStringList itemTags{QStringLiteral("function"), QStringLiteral("class"), QStringLiteral("method"),
                           QStringLiteral("program")};

// Only "class" has an irregular plural: "function" gives "functions", "class" gives "classes".
QString sectionTag(const QString& itemTag)
{
    if (itemTag == QLatin1String("method"))
        return QStringLiteral("methods");
    if (itemTag == QLatin1String("class"))
        return QStringLiteral("classes");
    return itemTag + QLatin1Char('s');
}

// A null pointer stands for an item the version does not have. Absent equals only absent, so an
// item with an empty text is never taken for a missing one.
bool same(const QString* a, const QString* b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

// Methods are indexed and decided under their own IDs, so a class has to travel without them. The
// deep clone keeps the removal away from the source document, whose method elements the index
// still points to.
QDomElement withoutMethods(const QDomElement& element)
{
    QDomElement copy = element.cloneNode(true).toElement();
    const QDomElement methods = copy.firstChildElement(QStringLiteral("methods"));
    if (!methods.isNull())
        copy.removeChild(methods);
    return copy;
}

} // namespace

// The entries hold handles to live nodes of the document, not copies, so editing an entry's
// element edits the document. The optional order list receives the IDs as they are walked: per
// platform functions, then classes with each class directly before its methods, then programs.
ProjectMerge::Index ProjectMerge::indexOf(const QDomDocument& doc, QStringList* order)
{
    Index index;
    const QDomElement root = doc.documentElement();
    QList<QPair<QDomElement, QString>> owners; // sections' owner, its platform name
    // A library has its sections directly under the root, so the root is the sole owner and its
    // platform name is empty.
    if (root.attribute(QStringLiteral("type")) == QLatin1String("library")) {
        owners.append(qMakePair(root, QString()));
    } else {
        const QDomElement platforms = root.firstChildElement(QStringLiteral("platforms"));
        for (QDomElement p = platforms.firstChildElement(QStringLiteral("platform")); !p.isNull();
             p = p.nextSiblingElement(QStringLiteral("platform")))
            owners.append(qMakePair(p, p.attribute(QStringLiteral("name"))));
    }
    auto add = [&](const QDomElement& e, const QString& platform, const QString& classId) {
        const QString id = e.attribute(QStringLiteral("id"));
        // An element without an ID is not indexed, and of several with one ID only the first
        // counts.
        if (id.isEmpty() || index.contains(id))
            return;
        index.insert(id, Entry{e, platform, classId, ProjectSnapshot::canonicalContent(e)});
        if (order)
            order->append(id);
    };
    for (const auto& owner : owners) {
        for (const QString& tag : {QStringLiteral("function"), QStringLiteral("class"), QStringLiteral("program")}) {
            const QDomElement section = owner.first.firstChildElement(sectionTag(tag));
            for (QDomElement e = section.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag)) {
                add(e, owner.second, QString());
                if (tag != QLatin1String("class"))
                    continue;
                const QDomElement methods = e.firstChildElement(QStringLiteral("methods"));
                for (QDomElement m = methods.firstChildElement(QStringLiteral("method")); !m.isNull();
                     m = m.nextSiblingElement(QStringLiteral("method")))
                    add(m, owner.second, e.attribute(QStringLiteral("id")));
            }
        }
    }
    return index;
}

// Returns false only when a version does not parse or the types differ. Conflicts do not make it
// fail: it returns true and the conflicting items keep our state.
bool ProjectMerge::merge(const QByteArray& base, const QByteArray& ours, const QByteArray& theirs)
{
    m_error.clear();
    m_conflicts.clear();
    m_renumbered.clear();
    m_highest.clear();
    QString reason;
    // The order must match the names below, which label the version in a parse error.
    const QList<QPair<const QByteArray*, QDomDocument*>> sides{
        {&base, &m_base}, {&ours, &m_result}, {&theirs, &m_theirsDoc}};
    const QStringList names{tr("общая основа"), tr("наша версия"), tr("их версия")};
    for (int i = 0; i < sides.size(); ++i) {
        *sides.at(i).second = QDomDocument();
        if (!ProjectSnapshot::parse(*sides.at(i).first, sides.at(i).second, &reason)) {
            m_error = tr("%1: %2").arg(names.at(i), reason);
            return false;
        }
    }
    const QString type = m_result.documentElement().attribute(QStringLiteral("type"));
    if (m_base.documentElement().attribute(QStringLiteral("type")) != type
        || m_theirsDoc.documentElement().attribute(QStringLiteral("type")) != type) {
        m_error = tr("Версии разного типа (проект и библиотека) не объединяются.");
        return false;
    }
    QStringList baseOrder;
    m_b = indexOf(m_base, &baseOrder);
    QStringList oursOrder;
    m_o = indexOf(m_result, &oursOrder);
    m_t = indexOf(m_theirsDoc, &m_theirsOrder);
    // From here on the two indexes part ways: m_o keeps the texts ours began with, for the
    // comparisons, while m_r follows the result as items come and go. Their elements are the same
    // nodes.
    m_r = m_o;
    for (const Index* index : {&m_b, &m_o, &m_t})
        for (auto it = index->begin(); it != index->end(); ++it) {
            const QString prefix = it.key().section(QStringLiteral("__"), 0, 0);
            // Finds the highest number in use per ID prefix over all three versions. With "f__3"
            // in base and "f__7" in theirs, "f" gets 7. A tail that is not a number counts as 0.
            m_highest[prefix] = qMax(m_highest.value(prefix), it.key().section(QStringLiteral("__"), 1).toInt());
        }
    // Must run before the items are decided: new items look up their platform by theirs' name, so
    // renamed and added platforms have to be in the result by then.
    mergeRoot();
    // Theirs in its order first, so that a class comes in before its methods.
    QStringList ids = m_theirsOrder;
    QSet<QString> taken(m_theirsOrder.begin(), m_theirsOrder.end());
    for (const QString& id : oursOrder + baseOrder)
        if (!taken.contains(id)) {
            taken.insert(id);
            ids << id;
        }
    for (const QString& id : ids)
        decide(id);
    // Whether a platform is empty is known only after the item removals above.
    dropEmptyPlatforms();
    return true;
}

// Three-way choice for one ID. With base "x", ours "x" and theirs "y", theirs is taken. With "x",
// "y", "x" ours stays. With "x", "y", "z" it is a conflict and ours stays too.
void ProjectMerge::decide(const QString& id)
{
    const QString bc = m_b.value(id).canonical;
    const QString oc = m_o.value(id).canonical;
    const QString tc = m_t.value(id).canonical;
    const QString* b = m_b.contains(id) ? &bc : nullptr;
    const QString* o = m_o.contains(id) ? &oc : nullptr;
    const QString* t = m_t.contains(id) ? &tc : nullptr;
    if (same(o, t) || same(b, t))
        return; // nothing of theirs to take
    // Ours did not touch the item, so theirs wins whatever it did: removed, changed or, when base
    // and ours both lack it, added.
    if (same(b, o)) {
        if (!t)
            removeOurs(id);
        else
            takeTheirs(id, m_t.value(id), id);
        return;
    }
    if (!b && o && t) {
        // Both added an item under one ID: two items, theirs renumbered.
        const QString fresh = freshId(id);
        // Recorded before the item is placed, since methods and following siblings from theirs
        // still refer to the old ID and are redirected through this map.
        m_renumbered.insert(id, fresh);
        takeTheirs(id, m_t.value(id), fresh);
        return;
    }
    if (!o)
        conflict(id, tr("удалён у нас, изменён у них"));
    else if (!t)
        conflict(id, tr("изменён у нас, удалён у них"));
    else
        conflict(id, tr("изменён с обеих сторон"));
}

// Overwrites the item where it stands if the result has that ID, keeping our position; otherwise
// inserts a copy at a place derived from theirs' order.
void ProjectMerge::takeTheirs(const QString& id, const Entry& theirs, const QString& resultId)
{
    if (m_r.contains(resultId)) {
        QDomElement target = m_r[resultId].element;
        replaceContent(target, theirs.element);
        m_r[resultId].canonical = theirs.canonical;
        return;
    }
    const QString tag = theirs.element.tagName();
    QDomElement parent = parentFor(theirs, tag);
    if (parent.isNull()) {
        conflict(id, theirs.classId.isEmpty() ? tr("добавлен у них в устройство, удалённое у нас")
                                              : tr("добавлен у них в класс, удалённый у нас"));
        return;
    }
    // A node belongs to its document, so it has to be imported before it can be inserted. A class
    // comes in bare and its methods follow through their own decisions; otherwise they would be
    // there twice.
    QDomElement element = m_result.importNode(withoutMethods(theirs.element), true).toElement();
    element.setAttribute(QStringLiteral("id"), resultId);
    // After the item that precedes it in theirs, when ours has that one in the same place.
    QDomElement before = theirs.element.previousSiblingElement(tag);
    QString beforeId = before.attribute(QStringLiteral("id"));
    beforeId = m_renumbered.value(beforeId, beforeId);
    const QDomElement anchor = m_r.value(beforeId).element;
    // With A, N, B in theirs and A, B in ours, N lands after A. An item that is first in theirs
    // becomes first here, and one whose predecessor is missing or sits elsewhere goes to the end.
    if (!before.isNull() && !anchor.isNull() && anchor.parentNode() == parent)
        parent.insertAfter(element, anchor);
    else if (before.isNull() && !parent.firstChildElement(tag).isNull())
        parent.insertBefore(element, parent.firstChildElement(tag));
    else
        parent.appendChild(element);
    Entry entry = theirs;
    entry.element = element;
    // Registering the new element lets the next new item anchor on it and lets methods find their
    // new class.
    m_r.insert(resultId, entry);
}

// Swaps attributes and children but leaves the target's own "methods" child in place, because the
// method entries in the index point into it.
void ProjectMerge::replaceContent(QDomElement& target, const QDomElement& source)
{
    const QDomElement methods = target.firstChildElement(QStringLiteral("methods"));
    for (QDomNode child = target.firstChild(); !child.isNull();) {
        // Fetched before the removal, as a removed node no longer has a sibling to go on to.
        const QDomNode next = child.nextSibling();
        if (child != methods)
            target.removeChild(child);
        child = next;
    }
    const QString id = target.attribute(QStringLiteral("id"));
    const QDomNamedNodeMap old = target.attributes();
    // The attribute map is live and shrinks with each removal, so the names are gathered first.
    QStringList names;
    for (int i = 0; i < old.count(); ++i)
        names << old.item(i).nodeName();
    for (const QString& name : names)
        target.removeAttribute(name);
    const QDomNamedNodeMap attributes = source.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        target.setAttribute(attributes.item(i).nodeName(), attributes.item(i).nodeValue());
    target.setAttribute(QStringLiteral("id"), id);
    for (QDomNode child = source.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement() && child.toElement().tagName() == QLatin1String("methods"))
            continue;
        const QDomNode copy = m_result.importNode(child, true);
        // Inserting each copy before "methods" keeps the source order and leaves the methods last.
        if (methods.isNull())
            target.appendChild(copy);
        else
            target.insertBefore(copy, methods);
    }
}

void ProjectMerge::removeOurs(const QString& id)
{
    const Entry entry = m_r.value(id);
    // A method that already went out with its class is no longer in the index when its own turn
    // comes.
    if (entry.element.isNull())
        return;
    // Methods of a class that stay (ours added or changed them) keep their class.
    for (auto it = m_r.begin(); it != m_r.end(); ++it) {
        if (it.value().classId != id)
            continue;
        // A method may go with its class only if base had it, theirs dropped it and ours left it
        // unchanged. One method failing this keeps the whole class, and nothing is removed.
        const bool goesToo = m_b.contains(it.key()) && !m_t.contains(it.key())
                             && m_b.value(it.key()).canonical == m_o.value(it.key()).canonical;
        if (!goesToo) {
            conflict(id, tr("удалён у них, а его метод %1 изменён у нас").arg(it.key()));
            return;
        }
    }
    entry.element.parentNode().removeChild(entry.element);
    // The methods' entries go as well, since their elements left the document with the class.
    for (auto it = m_r.begin(); it != m_r.end();)
        it = it.value().classId == id || it.key() == id ? m_r.erase(it) : std::next(it);
}

// For a library the root serves as the platform whatever the name. With create set, a missing
// platform is appended with its three empty sections.
QDomElement ProjectMerge::platformElement(const QString& name, bool create)
{
    const QDomElement root = m_result.documentElement();
    if (root.attribute(QStringLiteral("type")) == QLatin1String("library"))
        return root;
    QDomElement platforms = root.firstChildElement(QStringLiteral("platforms"));
    for (QDomElement p = platforms.firstChildElement(QStringLiteral("platform")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("platform")))
        if (p.attribute(QStringLiteral("name")) == name)
            return p;
    if (!create)
        return QDomElement();
    QDomElement p = m_result.createElement(QStringLiteral("platform"));
    p.setAttribute(QStringLiteral("name"), name);
    for (const QString& section : {QStringLiteral("functions"), QStringLiteral("classes"), QStringLiteral("programs")})
        p.appendChild(m_result.createElement(section));
    platforms.appendChild(p);
    return p;
}

// Returns the section that is to hold the item, adding it if the class or platform lacks one. A
// null result means the class or platform itself is not in the result, which the caller reports as
// a conflict.
QDomElement ProjectMerge::parentFor(const Entry& theirs, const QString& tag)
{
    if (!theirs.classId.isEmpty()) {
        // If the class was renumbered, its methods belong in theirs' copy, not in our class of the
        // same ID.
        QDomElement classElement = m_r.value(m_renumbered.value(theirs.classId, theirs.classId)).element;
        if (classElement.isNull())
            return QDomElement();
        QDomElement methods = classElement.firstChildElement(QStringLiteral("methods"));
        if (methods.isNull())
            methods = classElement.appendChild(m_result.createElement(QStringLiteral("methods"))).toElement();
        return methods;
    }
    QDomElement owner = platformElement(theirs.platform, false);
    if (owner.isNull())
        return owner;
    QDomElement section = owner.firstChildElement(sectionTag(tag));
    if (section.isNull())
        section = owner.appendChild(m_result.createElement(sectionTag(tag))).toElement();
    return section;
}

void ProjectMerge::mergeRoot()
{
    QDomElement root = m_result.documentElement();
    const QString b = m_base.documentElement().attribute(QStringLiteral("name"));
    const QString o = root.attribute(QStringLiteral("name"));
    const QString t = m_theirsDoc.documentElement().attribute(QStringLiteral("name"));
    // Theirs' name is taken only if ours kept the base name; when both changed it differently,
    // ours stays and a conflict is noted.
    if (o != t && b == o)
        root.setAttribute(QStringLiteral("name"), t);
    else if (o != t && b != t)
        m_conflicts << tr("имя проекта: изменено с обеих сторон");
    if (root.attribute(QStringLiteral("type")) == QLatin1String("library"))
        return;
    auto names = [](const QDomDocument& doc) {
        QStringList list;
        const QDomElement platforms = doc.documentElement().firstChildElement(QStringLiteral("platforms"));
        for (QDomElement p = platforms.firstChildElement(QStringLiteral("platform")); !p.isNull();
             p = p.nextSiblingElement(QStringLiteral("platform")))
            list << p.attribute(QStringLiteral("name"));
        return list;
    };
    const QStringList base = names(m_base);
    const QStringList theirs = names(m_theirsDoc);
    QStringList gone;
    QStringList come;
    for (const QString& name : base)
        if (!theirs.contains(name))
            gone << name;
    for (const QString& name : theirs)
        if (!base.contains(name))
            come << name;
    // As many gone as come: theirs renamed them, in order. Ours takes the new names unless it
    // renamed them itself.
    if (gone.size() == come.size()) {
        // Base A, B and theirs A, C give gone B and come C, so our B becomes C. If ours no longer
        // has B, or already has a C, nothing is renamed.
        for (int i = 0; i < gone.size(); ++i) {
            QDomElement platform = platformElement(gone.at(i), false);
            if (!platform.isNull() && platformElement(come.at(i), false).isNull())
                platform.setAttribute(QStringLiteral("name"), come.at(i));
        }
    }
    // Platforms theirs added come in, in theirs' order, even when empty.
    const QStringList ours = names(m_result);
    // With equal counts the new names were treated as renames above and are not created here. Base
    // A with theirs C, D is one gone against two come, so both C and D are created.
    for (const QString& name : theirs)
        if (!base.contains(name) && !ours.contains(name) && !(gone.size() == come.size() && come.contains(name)))
            platformElement(name, true);
}

void ProjectMerge::dropEmptyPlatforms()
{
    if (m_result.documentElement().attribute(QStringLiteral("type")) == QLatin1String("library"))
        return;
    const QDomElement theirs = m_theirsDoc.documentElement().firstChildElement(QStringLiteral("platforms"));
    const QDomElement base = m_base.documentElement().firstChildElement(QStringLiteral("platforms"));
    auto has = [](const QDomElement& platforms, const QString& name) {
        for (QDomElement p = platforms.firstChildElement(QStringLiteral("platform")); !p.isNull();
             p = p.nextSiblingElement(QStringLiteral("platform")))
            if (p.attribute(QStringLiteral("name")) == name)
                return true;
        return false;
    };
    QDomElement platforms = m_result.documentElement().firstChildElement(QStringLiteral("platforms"));
    for (QDomElement p = platforms.firstChildElement(QStringLiteral("platform")); !p.isNull();) {
        const QDomElement next = p.nextSiblingElement(QStringLiteral("platform"));
        const QString name = p.attribute(QStringLiteral("name"));
        // Only platforms that base had and theirs dropped are candidates; one that ours added is
        // not in base and stays.
        if (has(base, name) && !has(theirs, name)) {
            bool empty = true;
            // The search covers all descendants, so an item at any depth keeps the platform.
            for (const QString& tag : itemTags)
                empty = empty && p.elementsByTagName(tag).isEmpty();
            if (empty)
                platforms.removeChild(p);
            else
                m_conflicts << tr("устройство \"%1\": удалено у них, а у нас в нём есть элементы").arg(name);
        }
        p = next;
    }
}

// Storing the new number makes repeated calls differ: with 7 as the highest for "f", the calls
// give "f__8", then "f__9".
QString ProjectMerge::freshId(const QString& id)
{
    const QString prefix = id.section(QStringLiteral("__"), 0, 0);
    const int number = m_highest.value(prefix) + 1;
    m_highest[prefix] = number;
    return QStringLiteral("%1__%2").arg(prefix).arg(number);
}

QString ProjectMerge::nameOf(const QString& id) const
{
    // Our name comes first; theirs or base serve for items that ours does not have.
    for (const Index* index : {&m_o, &m_t, &m_b})
        if (index->contains(id))
            return index->value(id).element.attribute(QStringLiteral("name"));
    return QString();
}

void ProjectMerge::conflict(const QString& id, const QString& why)
{
    m_conflicts << QStringLiteral("%1 \"%2\": %3").arg(id, nameOf(id), why);
}
