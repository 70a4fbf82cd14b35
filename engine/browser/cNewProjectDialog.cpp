/*
 * Builds a dialog for the name, type and target platforms of new work; getters then read the
 * answers from the widgets and two stored names. The type buttons steer the rest: a switch swaps
 * the text of the one name field, turns the platform list on or off and decides whether OK can be
 * pressed. A project needs at least one ticked platform, a library none. Project and library names
 * are stored apart, so an edited name survives a switch to the other type and back.
 */
#include "cNewProjectDialog.h"

#include "project/cProjectModel.h"
#include "project/platformCatalogue.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

cNewProjectDialog::cNewProjectDialog(QWidget* parent)
    : QDialog(parent)
    , projectName(tr("Новый проект"))
    , libraryName(tr("Новая библиотека"))
{
    setObjectName(QStringLiteral("newProjectDialog"));
    setWindowTitle(tr("Новый проект"));
    // Qt fills in default hints for a bare Qt::Dialog, the context-help button among them.
    setWindowFlags(Qt::Dialog);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(40);
    mainLayout->setContentsMargins(20, 20, 20, 20);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    nameRow->addWidget(new QLabel(tr("Имя:"), this));
    nameEdit = new QLineEdit(tr("Новый проект"), this);
    nameRow->addWidget(nameEdit, 5);
    // textEdited reports the user's typing but not setText, so the swap of names in cbChecked
    // doesn't come back through nameEdited.
    connect(nameEdit, &QLineEdit::textEdited, this, &cNewProjectDialog::nameEdited);
    mainLayout->addLayout(nameRow);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(30);
    grid->setVerticalSpacing(15);
    grid->addWidget(new QLabel(tr("Тип:"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Платформы:"), this), 0, 1);

    auto* typeColumn = new QVBoxLayout;
    typeColumn->setSpacing(15);
    projectRadio = new QRadioButton(tr("Проект"), this);
    libraryRadio = new QRadioButton(tr("Библиотека"), this);
    typeColumn->addWidget(projectRadio);
    typeColumn->addWidget(libraryRadio);
    typeColumn->addStretch();
    projectRadio->setChecked(true);
    // clicked, unlike toggled, isn't emitted by setChecked, so cbChecked runs on a user's choice
    // and not for the initial state set above.
    connect(projectRadio, &QRadioButton::clicked, this, &cNewProjectDialog::cbChecked);
    connect(libraryRadio, &QRadioButton::clicked, this, &cNewProjectDialog::cbChecked);
    grid->addLayout(typeColumn, 1, 0);

    platformList = new QListWidget(this);
    platformList->setSelectionMode(QAbstractItemView::NoSelection);
    // The catalogue may list a name twice; a project still gets one device per name chosen here.
    QStringList offered = platformNames();
    offered.removeDuplicates();
    for (const QString& platform : qAsConst(offered)) {
        auto* row = new QListWidgetItem(platform, platformList);
        // A row gets its check box only once a check state has been set, even an unchecked one.
        row->setCheckState(Qt::Unchecked);
    }
    // Connected after the rows are filled: setting their check state emits itemChanged, and the
    // slot uses okButton, which is created further down.
    connect(platformList, &QListWidget::itemChanged, this, &cNewProjectDialog::platformItemChanged);
    grid->addWidget(platformList, 1, 1);
    mainLayout->addLayout(grid);

    mainLayout->addStretch();

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(10);
    okButton = new QPushButton(tr("OK"), this);
    auto* cancelButton = new QPushButton(tr("Отмена"), this);
    buttonRow->addWidget(okButton);
    buttonRow->addWidget(cancelButton);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    mainLayout->addLayout(buttonRow);

    // The type starts as project and no row is ticked, so the platform condition isn't met yet.
    okButton->setEnabled(false);
}

cProjectModel::ProjectType cNewProjectDialog::projectType() const
{
    return libraryRadio->isChecked() ? cProjectModel::ProjectType::Library
                                     : cProjectModel::ProjectType::Project;
}

QString cNewProjectDialog::name() const
{
    return projectRadio->isChecked() ? projectName : libraryName;
}

// Disabling the list doesn't clear its ticks, so platforms ticked before a switch to library are
// still returned; projectType() tells whether they matter.
QStringList cNewProjectDialog::platforms() const
{
    QStringList result;
    for (int row = 0; row < platformList->count(); ++row) {
        const QListWidgetItem* item = platformList->item(row);
        if (item->checkState() == Qt::Checked)
            result.append(item->text());
    }
    return result;
}

// With one platform ticked, going to library and back leaves OK enabled throughout, as the tick is
// kept; with none ticked OK goes on for the library and off again for the project.
void cNewProjectDialog::cbChecked()
{
    nameEdit->setText(projectRadio->isChecked() ? projectName : libraryName);
    nameEdit->setFocus();
    const bool library = libraryRadio->isChecked();
    platformList->setEnabled(!library);
    if (library)
        okButton->setEnabled(true);
    else
        platformItemChanged(nullptr);
}

void cNewProjectDialog::nameEdited(const QString& name)
{
    if (projectRadio->isChecked())
        projectName = name;
    else
        libraryName = name;
}

// Looks through the whole list, since unticking one of two rows must leave OK enabled. The
// argument is unused, which lets cbChecked pass null.
void cNewProjectDialog::platformItemChanged(QListWidgetItem* /*item*/)
{
    bool anyChecked = false;
    for (int row = 0; row < platformList->count(); ++row) {
        if (platformList->item(row)->checkState() == Qt::Checked) {
            anyChecked = true;
            break;
        }
    }
    okButton->setEnabled(anyChecked);
}
