/*
 * Checks the bytes of a project file in one streaming pass, without building a tree, and gives a
 * reason for the user when it refuses them. Size and emptiness are tested first, then the tokens
 * are walked for entity declarations, nesting depth and well-formedness.
 */
#include "projectXmlGuard.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace {

// Free functions have no tr() of their own; the translations are looked up under this context
// name, so it has to match the catalogue.
QString tr(const char* text)
{
    return QCoreApplication::translate("ProjectFileReader", text);
}

QString parseProblem(const QXmlStreamReader& xml)
{
    switch (xml.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return tr("документ обрывается");
    case QXmlStreamReader::NotWellFormedError:
        return tr("нарушена разметка XML");
    default:
        return tr("документ не читается");
    }
}

} // namespace

QString projectFileTooLarge(qint64 size)
{
    // Whole megabytes, rounded down: 5767168 bytes (5.5 MB) are shown as 5.
    return tr("Файл слишком велик (%1 МБ); файл проекта может занимать не больше %2 МБ.")
        .arg(size / (1024 * 1024))
        .arg(projectXmlLimits::maxFileSize / (1024 * 1024));
}

bool checkProjectXml(const QByteArray& data, QString* reason)
{
    if (data.size() > projectXmlLimits::maxFileSize) {
        *reason = projectFileTooLarge(data.size());
        return false;
    }
    if (data.isEmpty()) {
        *reason = tr("Файл пуст.");
        return false;
    }
    QXmlStreamReader xml(data);
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // entityDeclarations() lists only unparsed external entities, so the DTD text is
            // searched for the others. A DTD without entities passes.
            if (!xml.entityDeclarations().isEmpty() || xml.text().contains(QLatin1String("<!ENTITY"))) {
                *reason = tr("В файле объявлены сущности XML; в файле проекта их не бывает, "
                             "такой файл не открывается.");
                return false;
            }
            break;
        case QXmlStreamReader::StartElement:
            // The root element has depth 1, so a depth equal to maxNesting still passes.
            if (++depth > projectXmlLimits::maxNesting) {
                *reason = tr("Элементы файла вложены глубже %1 уровней (строка %2); "
                             "в файле проекта такого не бывает.")
                              .arg(projectXmlLimits::maxNesting)
                              .arg(xml.lineNumber());
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // atEnd() also turns true on an error, so leaving the loop does not yet mean the document was
    // complete.
    if (xml.hasError()) {
        *reason = tr("Файл не является правильным документом XML (строка %1, столбец %2): %3.")
                      .arg(xml.lineNumber())
                      .arg(xml.columnNumber())
                      .arg(parseProblem(xml));
        return false;
    }
    return true;
}
