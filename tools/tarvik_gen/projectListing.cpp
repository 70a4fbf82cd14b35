/*
 * Turns the project tree into indented text, one item per line, with names and IDs passed through
 * one escaping function. The listing walks from the root to the devices and their sections, or
 * straight to the sections for a library, and appends to a single string. Because line breaks and
 * tabs inside names are escaped, a raw tab in the result is the separator and a raw line break
 * ends an item.
 */
#include "projectListing.h"

#include "codegen/codeNames.h"

#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "project/projectTree.h"

QString escapedForTerminal(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Works on single UTF-16 units. A backslash is doubled, so a name holding a backslash and an n
    // differs from one holding a line break. Other control characters take two hex digits: unit
    // 0x1b becomes \x1b, and 0x85 becomes \x85.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else if (isBidiControl(c)) // would reorder the rest of the terminal's line
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

namespace {

void listItem(QString& out, const QStandardItem* item, int depth)
{
    out += QString(depth * 2, QLatin1Char(' ')) + escapedForTerminal(cProjectModel::itemId(item)) + QLatin1Char('\t')
           + escapedForTerminal(item->text()) + QLatin1Char('\n');
}

// The sections of a device, or of a library's root; by place, so two devices of one name stay apart.
void listSections(QString& out, const cProjectModel& model, QStandardItem* owner, int depth)
{
    for (const cProjectItem* item : sectionItems(owner, cProjectItem::Kind::FUNCTIONS))
        listItem(out, item, depth);
    for (cProjectItem* item : sectionItems(owner, cProjectItem::Kind::CLASSES)) {
        listItem(out, item, depth);
        // Methods go directly under their class, one level deeper: in a device, sections are at
        // depth 2 and methods at depth 3, which is six spaces.
        for (const cProjectItem* method : model.classMethodItems(item))
            listItem(out, method, depth + 1);
    }
    for (const cProjectItem* item : sectionItems(owner, cProjectItem::Kind::PROGRAMS))
        listItem(out, item, depth);
}

} // namespace

QString projectListing(const cProjectModel& model)
{
    QString out;
    const cProjectItem* root = model.root();
    // A model without a root gives an empty listing, not an error.
    if (!root)
        return out;
    listItem(out, root, 0);
    // A library has no device level, so its sections start at depth 1, where the devices of other
    // projects stand.
    if (model.projectType() == cProjectModel::ProjectType::Library) {
        listSections(out, model, model.root(), 1);
        return out;
    }
    for (QStandardItem* device : deviceItems(&model)) {
        listItem(out, device, 1);
        listSections(out, model, device, 2);
    }
    return out;
}
