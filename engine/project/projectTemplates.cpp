// The fixed section trees a new or reopened project or library starts with.
#include "cProjectModel.h"

#include "cProjectItem.h"
#include "platformCatalogue.h"

void cProjectModel::createLibrary(const QString& name)
{
    clear();
    rootItem = nullptr;
    resetItemIds();
    projectType = 2;

    auto* root = new cProjectItem(name, LIB_ROOT);
    root->setEditable(false);
    rootItem = root;
    appendRow(QList<QStandardItem*>{root, new QStandardItem});

    appendSection(root, tr("Библиотеки"), LIBS, false);
    appendSection(root, tr("Глобальные переменные"), GLOBAL_VARS, false);
    appendSection(root, tr("Классы"), CLASSES, true);
    appendSection(root, tr("Функции"), FUNCTIONS, true);
    appendSection(root, tr("Программы"), PROGRAMS, true);
}

void cProjectModel::createProject(const QString& name, const QStringList& platformNames)
{
    clear();
    rootItem = nullptr;
    resetItemIds();
    projectType = 1;

    auto* root = new cProjectItem(name, PROJECT_ROOT);
    root->setEditable(false);
    rootItem = root;
    appendRow(QList<QStandardItem*>{root, new QStandardItem});

    for (const QString& platform : platformNames) {
        cProjectItem* device = appendItem(root, platform, DEVICE);

        cProjectItem* libs = appendSection(device, tr("Библиотеки"), LIBS, false);
        appendSection(libs, tr("Утилиты"), LIB, false);
        cProjectItem* globalVars = appendSection(device, tr("Глобальные переменные"), GLOBAL_VARS, false);
        cProjectItem* platformSection = appendSection(globalVars, tr("Платформа"), GLOBAL_VARS_PLATFORM, false);
        appendSection(globalVars, tr("ПЗУ"), GLOBAL_VARS_ROM, true);
        appendSection(device, tr("Классы"), CLASSES, true);
        appendSection(device, tr("Функции"), FUNCTIONS, true);
        appendSection(device, tr("Программы"), PROGRAMS, true);
        appendSection(device, tr("Планировщик"), SCHEDULER, false);

        addPlatformVariables(globalVars, platformSection, platform);
    }
}

void cProjectModel::addPlatformVariables(QStandardItem* globalVars, QStandardItem* platformSection,
                                         const QString& platform)
{
    const QVector<PlatformVariable> variables = platformVariables(platform);

    QStringList groups;
    for (const PlatformVariable& var : variables) {
        if (!var.varGroup.isEmpty() && !groups.contains(var.varGroup))
            groups.append(var.varGroup);
    }
    for (const QString& group : groups)
        appendItem(platformSection, group, VARIABLE);

    for (const PlatformVariable& var : variables) {
        QStandardItem* parent = platformSection;
        if (!var.varGroup.isEmpty()) {
            if (QStandardItem* groupItem = findItemByText(var.varGroup, globalVars))
                parent = groupItem;
        }
        appendItem(parent, var.varName, VARIABLE);
    }
}
