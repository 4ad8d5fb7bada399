#pragma once

#include "base/Skill.h"
#include "core/writing/SkillStore.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace lumavert {

// The skills as the rows of a list, one per skill in the store's order. Roles:
//   skillId     QString  the skill's id
//   skillName   QString  its name
//   summary     QString  its one-line summary, empty when it has none
//   badgeLabel  QString  the short application name shown beside the name, empty when none
//   removable   bool     the user added it, so it may go
class SkillListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the skills section")

public:
    enum Role {
        SkillIdRole = Qt::UserRole + 1,
        SkillNameRole,
        SummaryRole,
        BadgeLabelRole,
        RemovableRole
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    // Every row is made afresh.
    void reset(QList<Skill> skills);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Skill> m_skills;
};

// The skills block of the writing-tools page: every skill with its switch, the sheet that shows
// one, adding a skill from a file or folder and removing an added one. The list is read when
// made and after each change made here; the folder is not watched.
class SkillsSectionModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page")
    Q_PROPERTY(SkillListModel* skills READ skillList CONSTANT)
    // Apart from the rows, so that a switch change keeps every row as it is.
    Q_PROPERTY(QStringList enabledIds READ enabledIds NOTIFY enabledChanged)
    Q_PROPERTY(QString problem READ problemText NOTIFY changed)
    Q_PROPERTY(bool isShowing READ isShowing NOTIFY changed)
    Q_PROPERTY(QVariantMap showing READ showingSkill NOTIFY changed)

public:
    // The file or folder the user picked; nothing when they cancelled.
    using ChooseSource = std::function<std::optional<QString>()>;

    static inline const QString cannotReadMessage = QStringLiteral(
        "That file isn't a skill Lumavert can read. A skill is a .md file with its guide inside.");
    static QString alreadyThereMessage(const QString& name);

    // With no ids given, the switched-on ids are the store's.
    explicit SkillsSectionModel(SkillStore store,
        std::optional<QSet<QString>> enabled = std::nullopt, QObject* parent = nullptr);

    const SkillStore& store() const { return m_store; }
    const QList<Skill>& skills() const { return m_skills; }
    const QSet<QString>& enabled() const { return m_enabled; }
    const std::optional<Skill>& showing() const { return m_showing; }
    const std::optional<QString>& problem() const { return m_problem; }

    SkillListModel* skillList() const { return m_list; }
    QStringList enabledIds() const;
    QString problemText() const { return m_problem.value_or(QString()); }
    bool isShowing() const { return m_showing.has_value(); }
    QVariantMap showingSkill() const;

    // Replaces the open dialog (tests, the demo).
    void setChooser(ChooseSource choose) { m_choose = std::move(choose); }

    // Asks for a file or folder, then adds it.
    Q_INVOKABLE void addSkill();
    // A new skill is switched on at once; a refusal is shown as `problem`.
    void addSkill(const QString& source);
    Q_INVOKABLE void setEnabled(const QString& id, bool on);
    // Only skills the user added can go.
    Q_INVOKABLE void removeSkill(const QString& id);
    Q_INVOKABLE void view(const QString& id);
    Q_INVOKABLE void dismiss();

    // The short application name shown beside a skill's name, from its first app entry.
    static std::optional<QString> badgeLabel(const Skill& skill);

signals:
    void skillsChanged();
    void enabledChanged();
    // The problem or the sheet.
    void changed();

private:
    void reload();

    SkillStore m_store;
    ChooseSource m_choose;
    QList<Skill> m_skills;
    QSet<QString> m_enabled;
    std::optional<Skill> m_showing;
    std::optional<QString> m_problem;
    SkillListModel* m_list = nullptr;
};

} // namespace lumavert
