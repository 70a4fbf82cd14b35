#include "deviceCode.h"

#include "documents/cItemDocument.h"
#include "documents/cProject.h"
#include "cProjectItem.h"
#include "cProjectModel.h"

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

} // namespace

QString deviceCodeText(const cProject& host, const QString& deviceName)
{
    const cProjectModel* model = host.model();
    QString text = QStringLiteral("#include <stdio.h>\n"
                                  "#include <stdbool.h>\n"
                                  "#include <time.h>\n");
    text += heading(QStringLiteral("Functions"));
    text += sectionCode(host, model->functionItems(deviceName));
    text += heading(QStringLiteral("Programs"));
    text += sectionCode(host, model->programItems(deviceName));
    text += heading(QStringLiteral("main()"));
    text += QStringLiteral("int main()\n"
                           "{\n"
                           "  return 0;\n"
                           "}\n");
    return text;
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
