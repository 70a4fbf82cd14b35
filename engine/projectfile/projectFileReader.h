#pragma once

#include "project/cProjectItem.h"
#include "readDamage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

class cProject;
class QDomElement;
class QStandardItem;

// Reads a project document into the host: a new tree from the templates, then the saved
// items, each with its document restored from the item's element.
class ProjectFileReader
{
    Q_DECLARE_TR_FUNCTIONS(ProjectFileReader)

public:
    explicit ProjectFileReader(cProject& host);

    bool read(const QString& fileName);
    bool readData(const QByteArray& data);

    // Why the last read failed, for the user.
    QString errorString() const { return error; }
    // True once the host's tree was replaced, even when the read failed afterwards.
    bool treeRebuilt() const { return rebuilt; }
    // The items whose saved data was read as far as it went, or without some of its values.
    const ReadDamage& damage() const { return damaged; }

private:
    bool readPlatform(const QDomElement& platform, QStandardItem* device);
    bool readLibrary(const QDomElement& root);
    void restoreFunctions(const QDomElement& functions, QStandardItem* section, const QString& device);
    void restoreClasses(const QDomElement& classes, QStandardItem* section, const QString& device);
    void restorePrograms(const QDomElement& programs, QStandardItem* section, const QString& device);
    void restoreNames(const QDomElement& list, const QString& tag, QStandardItem* section,
                      cProjectItem::Kind kind);
    void restoreEditor(QStandardItem* item, const QDomElement& element, bool withData = true);
    bool fail(const QString& reason);

    cProject& host;
    QString error;
    bool rebuilt = false;
    ReadDamage damaged;
};
