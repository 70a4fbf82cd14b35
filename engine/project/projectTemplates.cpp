// The fixed section trees a new or reopened project or library starts with.
#include "cProjectModel.h"

#include "platformCatalogue.h"

using Kind = cProjectItem::Kind;

// Every build drops the old tree and restarts the ID numbering; the root's ID is the first one.
cProjectItem* cProjectModel::startTree(ProjectType type, const QString& name)
{
    // The order matters: clear() drops the items m_rootItem belongs to, so the pointer is reset at
    // once, and the IDs restart before the new root is constructed, because the cProjectItem
    // constructor draws on them.
    clear();
    m_rootItem = nullptr;
    resetItemIds();
    m_projectType = type;
    auto* root = new cProjectItem(name, type == ProjectType::Project ? Kind::PROJECT_ROOT : Kind::LIB_ROOT);
    root->setEditable(false);
    // Set before the row goes in, so a slot run by the model's insertion signals already finds the
    // new root and project type. The model takes ownership of both items in the row.
    m_rootItem = root;
    appendRow(QList<QStandardItem*>{root, new QStandardItem});
    return root;
}

void cProjectModel::clearTree()
{
    // Same teardown as startTree, but no root follows: afterwards m_rootItem is null and the type
    // is None until the next build.
    clear();
    m_rootItem = nullptr;
    resetItemIds();
    m_projectType = ProjectType::None;
}

void cProjectModel::createLibrary(const QString& name)
{
    // A library has its sections directly under the root, with no device level, platform variables
    // or scheduler.
    cProjectItem* root = startTree(ProjectType::Library, name);

    appendSection(root, tr("Библиотеки"), Kind::LIBS, false);
    appendSection(root, tr("Глобальные переменные"), Kind::GLOBAL_VARS, false);
    appendSection(root, tr("Классы"), Kind::CLASSES, true);
    appendSection(root, tr("Функции"), Kind::FUNCTIONS, true);
    appendSection(root, tr("Программы"), Kind::PROGRAMS, true);
}

void cProjectModel::createProject(const QString& name, const QStringList& platformNames)
{
    cProjectItem* root = startTree(ProjectType::Project, name);

    // One device per list entry: a platform named twice gives two separate devices, and an empty
    // list leaves just the root.
    for (const QString& platform : platformNames) {
        cProjectItem* device = appendItem(root, platform, Kind::DEVICE);

        cProjectItem* libs = appendSection(device, tr("Библиотеки"), Kind::LIBS, false);
        appendSection(libs, tr("Утилиты"), Kind::LIB, false);
        cProjectItem* globalVars = appendSection(device, tr("Глобальные переменные"), Kind::GLOBAL_VARS, false);
        cProjectItem* platformSection = appendSection(globalVars, tr("Платформа"), Kind::GLOBAL_VARS_PLATFORM, false);
        appendSection(globalVars, tr("ПЗУ"), Kind::GLOBAL_VARS_ROM, true);
        appendSection(device, tr("Классы"), Kind::CLASSES, true);
        appendSection(device, tr("Функции"), Kind::FUNCTIONS, true);
        appendSection(device, tr("Программы"), Kind::PROGRAMS, true);
        appendSection(device, tr("Планировщик"), Kind::SCHEDULER, false);

        // Runs once the platform section hangs under globalVars, because the group lookup searches
        // from globalVars downwards.
        addPlatformVariables(globalVars, platformSection, platform);
    }
}

void cProjectModel::addPlatformVariables(QStandardItem* globalVars, QStandardItem* platformSection,
                                         const QString& platform)
{
    // May load the catalogue on first use. A platform it does not know gives no variables, and the
    // section stays empty.
    const QVector<PlatformVariable> variables = platformVariables(platform);

    // Groups are created in a first pass, in order of first appearance. For A in group G, B in
    // none and C in G, the list is just G; the second pass then puts A and C under G and B
    // directly under the platform section.
    QStringList groups;
    for (const PlatformVariable& var : variables) {
        if (!var.varGroup.isEmpty() && !groups.contains(var.varGroup))
            groups.append(var.varGroup);
    }
    // A group has the same kind as the variables in it, so the kind alone does not tell them
    // apart.
    for (const QString& group : groups)
        appendItem(platformSection, group, Kind::VARIABLE);

    for (const PlatformVariable& var : variables) {
        // The section itself is the parent for a variable without a group, and also when the
        // group's item is not found.
        QStandardItem* parent = platformSection;
        if (!var.varGroup.isEmpty()) {
            if (QStandardItem* groupItem = findItemByText(var.varGroup, globalVars))
                parent = groupItem;
        }
        appendItem(parent, var.varName, Kind::VARIABLE);
    }
}
