#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDomDocument>
#include <QHash>
#include <QString>
#include <QStringList>

class QDomElement;

// Three versions of a project file merged item by item, as a merge driver of git does: an item
// changed on one side only takes that side; changed alike on both sides it is taken once; changed
// differently on both sides it is a conflict and keeps ours. Items added on both sides under the
// same ID are both kept, theirs under a fresh ID. Everything else keeps its ID.
class ProjectMerge
{
    Q_DECLARE_TR_FUNCTIONS(ProjectMerge)

public:
    // False with a reason when a version is no project file or the versions are of different types.
    bool merge(const QByteArray& base, const QByteArray& ours, const QByteArray& theirs);

    QString errorString() const { return m_error; }
    // The merged document: ours with the changes of theirs; read it and write it with the
    // project writer to get a normal file.
    const QDomDocument& result() const { return m_result; }
    // What stayed as ours because both sides changed it, one line each ("ID \"name\": ...").
    QStringList conflicts() const { return m_conflicts; }
    // Theirs items that came under a fresh ID (theirs ID, new ID).
    QHash<QString, QString> renumbered() const { return m_renumbered; }

private:
    struct Entry
    {
        QDomElement element;
        QString platform; // the platform's name; empty in a library
        QString classId;  // a method's class
        QString canonical;
    };
    using Index = QHash<QString, Entry>;

    static Index indexOf(const QDomDocument& doc, QStringList* order);
    void decide(const QString& id);
    void takeTheirs(const QString& id, const Entry& theirs, const QString& resultId);
    void removeOurs(const QString& id);
    void replaceContent(QDomElement& target, const QDomElement& source);
    QDomElement parentFor(const Entry& theirs, const QString& tag);
    QDomElement platformElement(const QString& name, bool create);
    QString freshId(const QString& id);
    void mergeRoot();
    void dropEmptyPlatforms();
    void conflict(const QString& id, const QString& why);
    QString nameOf(const QString& id) const;

    QString m_error;
    QDomDocument m_base;
    QDomDocument m_theirsDoc;
    QDomDocument m_result;
    Index m_b;
    Index m_o;
    Index m_t;
    Index m_r; // the result's items, kept up to date
    QStringList m_theirsOrder;
    QHash<QString, int> m_highest; // per ID prefix, over all three versions
    QStringList m_conflicts;
    QHash<QString, QString> m_renumbered;
};
