#pragma once

#include "app/writing/settings/CustomToolEditorModel.h"
#include "app/writing/settings/SkillsSectionModel.h"
#include "base/CustomTool.h"
#include "core/foundation/HotkeyKey.h"
#include "core/foundation/WritingToolsTrigger.h"
#include "core/writing/WritingToolsTile.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace lumavert {

// The writing-tools page: how the panel opens, the built-in tools as cards, the user's own
// tools and the sheets that edit them or let the user practise. It keeps view state only:
// every setting goes through its store.
class WritingToolsPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString trigger READ triggerRaw NOTIFY changed)
    Q_PROPERTY(QVariantList triggerOptions READ triggerOptions NOTIFY changed)
    Q_PROPERTY(QString talkKeyName READ talkKeyName NOTIFY changed)
    // The key held with the talk key to ask for an edit by voice.
    Q_PROPERTY(QString askModifier READ askModifier NOTIFY changed)
    // How to ask for a change by voice (styled: the key's name in bold), as the key is heard.
    Q_PROPERTY(QString spokenHint READ spokenHint NOTIFY changed)
    Q_PROPERTY(QString openKey READ openKey NOTIFY changed)
    Q_PROPERTY(QVariantList toolCards READ toolCards NOTIFY changed)
    Q_PROPERTY(QVariantList customCards READ customCards NOTIFY changed)
    Q_PROPERTY(QVariantList starters READ starters CONSTANT)
    Q_PROPERTY(bool showsNewTool READ showsNewTool NOTIFY changed)
    Q_PROPERTY(bool trying READ trying NOTIFY changed)
    Q_PROPERTY(QObject* editor READ editor NOTIFY changed)
    // The recorder the page's shortcut row uses; none in tests.
    Q_PROPERTY(QObject* shortcuts READ shortcuts CONSTANT)
    Q_PROPERTY(QObject* skills READ skills CONSTANT)

public:
    // The display text of the shortcut recorded for the panel; empty when none is.
    using ShortcutText = std::function<QString()>;

    explicit WritingToolsPageModel(QObject* parent = nullptr);
    WritingToolsPageModel(ShortcutText shortcutText, QObject* parent);
    ~WritingToolsPageModel() override;

    WritingToolsTrigger trigger() const { return m_trigger; }
    QString triggerRaw() const;
    QVariantList triggerOptions() const;
    HotkeyKey talkKey() const { return m_talkKey; }
    QString talkKeyName() const;
    QString askModifier() const { return agentModifierName(m_talkKey); }
    QString spokenHint() const;
    QString openKey() const;
    QVariantList toolCards() const;
    QVariantList customCards() const;
    QVariantList starters() const;
    bool showsNewTool() const;
    bool trying() const { return m_trying; }
    CustomToolEditorModel* editor() const { return m_editor.get(); }
    QObject* shortcuts() const { return m_shortcuts; }
    SkillsSectionModel* skills() const { return m_skills; }
    const QList<CustomTool>& custom() const { return m_custom; }

    // A double tap on the talk key's side cannot be chosen.
    Q_INVOKABLE void chooseTrigger(const QString& raw);
    Q_INVOKABLE void newTool();
    Q_INVOKABLE void startFromTemplate(int index);
    Q_INVOKABLE void editTool(const QString& id);
    Q_INVOKABLE void startTrying();
    Q_INVOKABLE void stopTrying();
    // Called when the shortcut or the stored tools change elsewhere.
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    void openEditor(const CustomTool& tool);
    void reloadTools();
    std::optional<int> numberOf(const WritingToolsTile& tile) const;

    ShortcutText m_shortcutText;
    QObject* m_shortcuts = nullptr;
    WritingToolsTrigger m_trigger;
    HotkeyKey m_talkKey;
    QList<CustomTool> m_custom;
    bool m_trying = false;
    std::unique_ptr<CustomToolEditorModel, void (*)(CustomToolEditorModel*)> m_editor;
    SkillsSectionModel* m_skills = nullptr;
};

} // namespace lumavert
