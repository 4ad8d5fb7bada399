#include "app/writing/settings/SkillsSectionModel.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace lumavert {
namespace {

// A folder's skill is its "SKILL.md". The dialog picks files, so picking that file stands for
// its folder, which then names the copy.
std::optional<QString> chooseWithDialog()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    QFileDialog dialog(
        nullptr, QStringLiteral("Choose a skill: a .md file, or a folder with a SKILL.md."));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({ QStringLiteral("Skills (*.md *.MD *.Md *.mD)") });
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    const QFileInfo info(chosen.first());
    if (info.isFile()
        && info.fileName().compare(QLatin1String("SKILL.md"), Qt::CaseInsensitive) == 0)
        return info.absolutePath();
    return info.filePath();
}

QString capitalized(const QString& piece)
{
    return piece.left(1).toUpper() + piece.mid(1);
}

} // namespace

QString SkillsSectionModel::alreadyThereMessage(const QString& name)
{
    return QStringLiteral("You already have a skill called \u201C") + name
        + QStringLiteral("\u201D.");
}

SkillsSectionModel::SkillsSectionModel(
    SkillStore store, std::optional<QSet<QString>> enabled, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_choose(&chooseWithDialog)
    , m_skills(m_store.skills())
    , m_enabled(enabled ? *enabled : m_store.enabledIDs())
    , m_list(new SkillListModel(this))
{
    m_list->reset(m_skills);
}

void SkillListModel::reset(QList<Skill> skills)
{
    beginResetModel();
    m_skills = std::move(skills);
    endResetModel();
}

int SkillListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_skills.size());
}

QVariant SkillListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Skill& skill = m_skills[index.row()];
    switch (role) {
    case SkillIdRole:
        return skill.id;
    case SkillNameRole:
        return skill.name;
    case SummaryRole:
        return skill.summary;
    case BadgeLabelRole:
        return SkillsSectionModel::badgeLabel(skill).value_or(QString());
    case RemovableRole:
        return skill.id.startsWith(SkillStore::addedPrefix);
    default:
        return {};
    }
}

QHash<int, QByteArray> SkillListModel::roleNames() const
{
    return { { SkillIdRole, "skillId" }, { SkillNameRole, "skillName" }, { SummaryRole, "summary" },
        { BadgeLabelRole, "badgeLabel" }, { RemovableRole, "removable" } };
}

QStringList SkillsSectionModel::enabledIds() const
{
    QStringList ids(m_enabled.begin(), m_enabled.end());
    ids.sort();
    return ids;
}

QVariantMap SkillsSectionModel::showingSkill() const
{
    if (!m_showing)
        return {};
    return {
        { QStringLiteral("id"), m_showing->id },
        { QStringLiteral("name"), m_showing->name },
        { QStringLiteral("summary"), m_showing->summary },
        { QStringLiteral("instructions"), m_showing->instructions },
    };
}

void SkillsSectionModel::addSkill()
{
    const std::optional<QString> source = m_choose ? m_choose() : std::nullopt;
    if (!source || source->isEmpty())
        return;
    addSkill(*source);
}

void SkillsSectionModel::addSkill(const QString& source)
{
    const auto imported = m_store.importSkill(source);
    if (imported) {
        m_store.setEnabled(true, imported->id);
        m_problem.reset();
        reload();
        return;
    }
    m_problem = imported.error().kind == SkillStore::ImportProblem::Case::alreadyThere
        ? alreadyThereMessage(imported.error().detail)
        : cannotReadMessage;
    emit changed();
}

void SkillsSectionModel::setEnabled(const QString& id, bool on)
{
    m_store.setEnabled(on, id);
    m_enabled = m_store.enabledIDs();
    emit enabledChanged();
}

void SkillsSectionModel::removeSkill(const QString& id)
{
    if (!id.startsWith(SkillStore::addedPrefix))
        return;
    m_store.remove(id);
    if (m_showing && m_showing->id == id)
        m_showing.reset();
    reload();
}

void SkillsSectionModel::view(const QString& id)
{
    for (const Skill& skill : m_skills) {
        if (skill.id == id) {
            m_showing = skill;
            emit changed();
            return;
        }
    }
}

void SkillsSectionModel::dismiss()
{
    if (!m_showing)
        return;
    m_showing.reset();
    emit changed();
}

void SkillsSectionModel::reload()
{
    m_skills = m_store.skills();
    m_enabled = m_store.enabledIDs();
    m_list->reset(m_skills);
    emit skillsChanged();
    emit enabledChanged();
    emit changed();
}

std::optional<QString> SkillsSectionModel::badgeLabel(const Skill& skill)
{
    if (skill.apps.isEmpty())
        return std::nullopt;
    const QString& entry = skill.apps.first();
    const QStringList pieces = entry.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (Skill::isWebDomain(entry)) {
        static const QHash<QString, QString> known {
            { QStringLiteral("linkedin"), QStringLiteral("LinkedIn") },
            { QStringLiteral("youtube"), QStringLiteral("YouTube") },
            { QStringLiteral("github"), QStringLiteral("GitHub") },
            { QStringLiteral("whatsapp"), QStringLiteral("WhatsApp") },
            { QStringLiteral("x"), QStringLiteral("X") },
        };
        const QString& first = pieces.first();
        return known.value(first.toLower(), capitalized(first));
    }
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.last();
}

} // namespace lumavert
