#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

class cProject;
class QStandardItem;

// Builds the project document from the project's tree and documents and writes it atomically.
class ProjectFileWriter
{
    Q_DECLARE_TR_FUNCTIONS(ProjectFileWriter)

public:
    // A recovery copy leaves open what the user is editing; a save closes it, as it always did.
    explicit ProjectFileWriter(const cProject& host, bool recoveryCopy = false);

    QDomDocument document() const;
    // The document as written to the file, attributes in a stable order.
    QByteArray bytes() const;
    // Makes, fills and appends one item element; the item's document adds its own data.
    QDomElement writeItemElement(QDomDocument& doc, QDomElement& parent, QStandardItem* item,
                                 const QString& tag) const;
    // False with a reason when the file name is empty or the file cannot be replaced
    // (read-only, not a regular file, no room ...); the old file then stays as it was.
    bool write(const QString& fileName, QString* errorMessage) const;

private:
    // The sections of a device, or of a library's root.
    void writeSections(QDomDocument& doc, QDomElement& parent, QStandardItem* owner) const;
    void writeClass(QDomDocument& doc, QDomElement& classes, QStandardItem* classItem) const;
    void writeNames(QDomDocument& doc, QDomElement& parent, QStandardItem* section,
                    const QString& listTag, const QString& tag) const;

    const cProject& host;
    bool recoveryCopy;
};
