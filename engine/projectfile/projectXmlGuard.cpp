/*
 * Reads, cleans and checks the bytes of a project file as three separate steps that share no
 * state. Reading stops one byte past the size limit, so the check can tell a file at the limit
 * from a larger one. The check does no cleaning of its own: the stream parser reports a forbidden
 * control character as an error, so such bytes pass only after the cleaning step. It walks the
 * tokens once and returns at the first broken rule, with a reason for the user.
 */
#include "projectXmlGuard.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QXmlStreamReader>

#include <cctype>

namespace {

// The translations are looked up under the context "ProjectFileReader"; another context string
// here would miss them.
QString tr(const char* text)
{
    return QCoreApplication::translate("ProjectFileReader", text);
}

// Gives the short phrase that ends the message in checkProjectXml; errors without a phrase of
// their own share the default one.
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

namespace {

// Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0 allows.
bool forbidden(uint c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// How many bytes at i make a forbidden character, raw or as "&#1;" / "&#x1b;"; 0 for anything else.
int forbiddenAt(const QByteArray& data, int i)
{
    if (forbidden(uchar(data.at(i))))
        return 1;
    if (data.at(i) != '&' || i + 2 >= data.size() || data.at(i + 1) != '#')
        return 0;
    // Only a lower-case x marks a hexadecimal reference, as XML requires.
    const bool hex = data.at(i + 2) == 'x';
    const int digits = i + (hex ? 3 : 2);
    int end = digits;
    // Eight digits at most, so the value fits 32 bits in either base. Letters are let through for
    // decimal references too; toUInt then fails and the text is left alone.
    while (end < data.size() && end - digits < 8 && isxdigit(uchar(data.at(end))))
        ++end;
    if (end == digits || end >= data.size() || data.at(end) != ';')
        return 0;
    bool ok = false;
    const uint value = data.mid(digits, end - digits).toUInt(&ok, hex ? 16 : 10);
    // For "&#x1b;" the digits start at i + 3, end is i + 5 and the value is 27, so 6 bytes are to
    // be skipped.
    return ok && forbidden(value) ? end - i + 1 : 0;
}

} // namespace

QByteArray withoutControlCharacters(const QByteArray& data)
{
    // Wide encodings start with a byte order mark or with a zero byte in the first characters.
    if (data.left(4).contains('\0') || data.startsWith("\xfe\xff") || data.startsWith("\xff\xfe"))
        return data;
    // A copy is made only from the first hit on; data without one is returned as it came.
    QByteArray out;
    bool changed = false;
    for (int i = 0; i < data.size(); ++i) {
        const int skip = forbiddenAt(data, i);
        if (skip > 0) {
            if (!changed)
                out = data.left(i);
            changed = true;
            // The loop's own ++i takes the last skipped byte.
            i += skip - 1;
            continue;
        }
        if (changed)
            out.append(data.at(i));
    }
    return changed ? out : data;
}

// Both sizes are whole units rounded down: 300000000 bytes are shown as 286.
QString projectFileTooLarge(qint64 size)
{
    return tr("Файл слишком велик (%1 МБ); файл проекта может занимать не больше %2 МБ.")
        .arg(size / (1024 * 1024))
        .arg(projectXmlLimits::maxFileSize / (1024 * 1024));
}

QByteArray readProjectBytes(QIODevice& file)
{
    QByteArray data = file.read(qBound<qint64>(0, file.size(), projectXmlLimits::maxFileSize + 1));
    while (!file.atEnd() && data.size() <= projectXmlLimits::maxFileSize) {
        const QByteArray more = file.read(qMin<qint64>(1 << 20, projectXmlLimits::maxFileSize + 1 - data.size()));
        // An empty read, at the end or after an error, must end the loop, or it could spin without
        // progress.
        if (more.isEmpty())
            break;
        data += more;
    }
    return data;
}

// The reason is written without a null check, and only on failure.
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
    // As the DOM parser reads the file: a prefix without its namespace declaration is no error.
    xml.setNamespaceProcessing(false);
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // entityDeclarations() lists only unparsed entities; the search in the DTD's text
            // finds the others.
            if (!xml.entityDeclarations().isEmpty() || xml.text().contains(QLatin1String("<!ENTITY"))) {
                *reason = tr("В файле объявлены сущности XML; в файле проекта их не бывает, "
                             "такой файл не открывается.");
                return false;
            }
            break;
        case QXmlStreamReader::StartElement:
            // The root counts as level 1, so 256 open elements pass and the 257th is refused.
            if (++depth > projectXmlLimits::maxNesting) {
                *reason = tr("Элементы файла вложены глубже %1 уровней (строка %2); "
                             "в файле проекта такого не бывает.")
                              .arg(projectXmlLimits::maxNesting)
                              .arg(xml.lineNumber());
                return false;
            }
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                if (attribute.value().size() > projectXmlLimits::maxAttributeLength) {
                    *reason = tr("Атрибут %1 в строке %2 длиннее %3 символов; в файле проекта такого не бывает.")
                                  .arg(attribute.name().toString())
                                  .arg(xml.lineNumber())
                                  .arg(projectXmlLimits::maxAttributeLength);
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
    // A parse error also makes atEnd() true, so the loop ends the same way for good and broken
    // documents and only this test tells them apart.
    if (xml.hasError()) {
        *reason = tr("Файл не является правильным документом XML (строка %1, столбец %2): %3.")
                      .arg(xml.lineNumber())
                      .arg(xml.columnNumber())
                      .arg(parseProblem(xml));
        return false;
    }
    return true;
}
