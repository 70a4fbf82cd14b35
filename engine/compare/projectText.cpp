/*
 * Writes a project snapshot as indented lines of text. text() goes through the devices and prints
 * each item with item(), whose diagrams go through lines() and lineText(). Shown texts and details
 * are escaped by quoted(), so a diagram element stays on one line whatever it holds.
 */
#include "projectText.h"

namespace projectText {

QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString lineText(const DiagramLine& line)
{
    if (line.heading)
        return line.kind + QLatin1Char(':');
    QString out = line.kind;
    if (!line.text.isEmpty())
        out += QLatin1Char(' ') + quoted(line.text);
    // quoted() is used for its escaping only; mid(1) and chopped(1) take the outer quotes off
    // again, giving a line like fork "a > b" [grounded].
    if (!line.detail.isEmpty())
        out += QStringLiteral(" [") + quoted(line.detail).mid(1).chopped(1) + QLatin1Char(']');
    return out;
}

namespace {

void lines(QString& out, const QVector<DiagramLine>& diagram, int depth)
{
    for (const DiagramLine& line : diagram)
        out += QString((depth + line.depth) * 2, QLatin1Char(' ')) + lineText(line) + QLatin1Char('\n');
}

// At depth 1 the item's line is indented by 2 spaces, its labels by 4 and its top diagram lines by
// 6, hence depth + 2 below.
void item(QString& out, const ItemSnapshot& s, int depth)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    out += indent + s.tag + QLatin1Char(' ') + s.id + QLatin1Char(' ') + quoted(s.name) + QLatin1Char('\n');
    if (!s.returnType.isEmpty())
        out += indent + QStringLiteral("  returns ") + s.returnType + QLatin1Char('\n');
    if (!s.parameters.isEmpty()) {
        out += indent + QStringLiteral("  variables\n");
        lines(out, s.parameters, depth + 2);
    }
    if (!s.diagram.isEmpty()) {
        out += indent + QStringLiteral("  diagram\n");
        lines(out, s.diagram, depth + 2);
    }
}

} // namespace

QString text(const ProjectSnapshot& project)
{
    QString out = project.type + QLatin1Char(' ') + quoted(project.name) + QLatin1Char('\n');
    if (project.type != QLatin1String("project")) {
        for (const ItemSnapshot& s : project.items)
            item(out, s, s.classId.isEmpty() ? 1 : 2);
        return out;
    }
    for (int d = 0; d < project.devices.size(); ++d) {
        out += QStringLiteral("device ") + quoted(project.devices.at(d)) + QLatin1Char('\n');
        // Items keep their snapshot order, in which a class stands before its methods; the extra
        // level for a method relies on that.
        for (const ItemSnapshot& s : project.items)
            if (s.device == d)
                item(out, s, s.classId.isEmpty() ? 1 : 2);
    }
    return out;
}

} // namespace projectText
