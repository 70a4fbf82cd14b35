#include "deviceCode.h"

#include "cProjectItem.h"
#include "cProjectModel.h"
#include "documents/cItemDocument.h"
#include "documents/cProject.h"
#include "projectTree.h"

namespace {

const QString separator = QStringLiteral("// ") + QString(50, QLatin1Char('-'));

QString heading(const QString& title)
{
    return QStringLiteral("\n\n") + separator + QStringLiteral("\n// ") + title + QLatin1Char('\n')
           + separator + QStringLiteral("\n\n");
}

QString sectionCode(const cProject& host, const QList<cProjectItem*>& items)
{
    QString text;
    for (const cProjectItem* item : items) {
        if (cItemDocument* document = host.document(cProjectModel::itemId(item)))
            text += QStringLiteral("\n\n") + separator + QStringLiteral("\n\n") + document->generate();
    }
    return text;
}

QString codeOf(const cProject& host, const QList<cProjectItem*>& functions, const QList<cProjectItem*>& programs)
{
    QString text = QStringLiteral("#include <stdio.h>\n"
                                  "#include <stdbool.h>\n"
                                  "#include <time.h>\n");
    text += heading(QStringLiteral("Functions"));
    text += sectionCode(host, functions);
    text += heading(QStringLiteral("Programs"));
    text += sectionCode(host, programs);
    text += heading(QStringLiteral("main()"));
    text += QStringLiteral("int main()\n"
                           "{\n"
                           "  return 0;\n"
                           "}\n");
    return text;
}

} // namespace

QString deviceCodeText(const cProject& host, const QString& deviceName)
{
    const cProjectModel* model = host.model();
    return codeOf(host, model->functionItems(deviceName), model->programItems(deviceName));
}

QString deviceCodeText(const cProject& host, QStandardItem* device)
{
    return codeOf(host, sectionItems(device, FUNCTIONS), sectionItems(device, PROGRAMS));
}

bool itemCodeText(const cProject& host, const QStandardItem* item, QString* text)
{
    if (!item || (item->type() != FUNCTION && item->type() != PROGRAM))
        return false;
    cItemDocument* document = host.document(cProjectModel::itemId(item));
    if (!document)
        return false;
    *text = document->generate();
    return true;
}
