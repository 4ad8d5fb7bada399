#include "app/writing/settings/WritingToolsPageModel.h"

#include "app/dictation/KeyboardShortcuts.h"
#include "app/ui/TalkKeyState.h"
#include "app/writing/settings/WritingToolsTexts.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/writing/CustomToolStore.h"
#include "core/writing/WritingToolsKeys.h"
#include "core/writing/WritingToolsTile.h"

#include <QQmlEngine>
#include <QUuid>
#include <QVariantMap>

namespace lumavert {
namespace {

void later(CustomToolEditorModel* editor)
{
    // The editor's own button may be what closes it.
    if (editor)
        editor->deleteLater();
}

QList<WritingTool> editingTools()
{
    return { WritingTool::checkGrammar, WritingTool::magicFix, WritingTool::rewrite,
        WritingTool::changeTone, WritingTool::translate, WritingTool::emojify };
}

QList<WritingTool> readingTools()
{
    return { WritingTool::summarize, WritingTool::explain, WritingTool::reply };
}

QVariant optional(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

WritingToolsPageModel::WritingToolsPageModel(QObject* parent)
    : WritingToolsPageModel(
        [] { return KeyboardShortcuts::shared().display(QStringLiteral("writingTools")); }, parent)
{
    m_shortcuts = &KeyboardShortcuts::shared();
    connect(&KeyboardShortcuts::shared(), &KeyboardShortcuts::changed, this,
        [this](const QString& name) {
            if (name == u"writingTools")
                emit changed();
        });
}

WritingToolsPageModel::WritingToolsPageModel(ShortcutText shortcutText, QObject* parent)
    : QObject(parent)
    , m_shortcutText(std::move(shortcutText))
    , m_trigger(SettingsStore().writingToolsTrigger())
    , m_talkKey(SettingsStore().hotkeyKey())
    , m_custom(CustomToolStore {}.load())
    , m_editor(nullptr, later)
    , m_skills(new SkillsSectionModel(SkillStore::standard(), std::nullopt, this))
{
    NotificationCenter::defaultCenter().observe(
        lumavertCustomToolsChanged,
        [self = QPointer(this)](const QVariant&) {
            if (self)
                self->reloadTools();
        },
        this);
    connect(&TalkKeyState::shared(), &TalkKeyState::changed, this, &WritingToolsPageModel::changed);
}

WritingToolsPageModel::~WritingToolsPageModel() = default;

QString WritingToolsPageModel::triggerRaw() const
{
    return rawValue(m_trigger);
}

QVariantList WritingToolsPageModel::triggerOptions() const
{
    QVariantList options;
    for (const WritingToolsTrigger trigger : kAllWritingToolsTriggers) {
        // The desktop's shortcuts never tell of Super.
        if (const auto tapped = key(trigger); tapped && !canBeHeard(*tapped))
            continue;
        const bool onTalkKey = key(trigger) == m_talkKey;
        options.append(QVariantMap { { QStringLiteral("raw"), rawValue(trigger) },
            { QStringLiteral("label"),
                title(trigger) + (onTalkKey ? QStringLiteral(" — your talk key") : QString()) },
            { QStringLiteral("enabled"), !onTalkKey } });
    }
    return options;
}

QString WritingToolsPageModel::talkKeyName() const
{
    return WritingToolsTexts::talkKeyName(m_talkKey);
}

QString WritingToolsPageModel::spokenHint() const
{
    const QString examples = QStringLiteral(
        "say \"make this shorter\", \"translate this to Persian\", \"use my client update\".");
    // No chord is held where the desktop tells no held key: the ask toggle stands in.
    if (TalkKeyState::shared().kind() != TalkKeyKind::heldKey)
        return QStringLiteral("Or say it: press your Ask shortcut and ") + examples;
    return QStringLiteral("Or say it: hold <b>%1</b> with %2 and ")
               .arg(talkKeyName().toHtmlEscaped(), askModifier())
        + examples;
}

QString WritingToolsPageModel::openKey() const
{
    return WritingToolsTexts::openKey(m_shortcutText ? m_shortcutText() : QString(), m_trigger);
}

std::optional<int> WritingToolsPageModel::numberOf(const WritingToolsTile& tile) const
{
    return WritingToolsTile::shortcutNumber(
        tile, WritingToolsTile::all(editingTools(), m_custom, readingTools()));
}

QVariantList WritingToolsPageModel::toolCards() const
{
    QVariantList cards;
    for (const WritingTool tool : WritingToolsTexts::pageTools()) {
        const auto sample = WritingToolsTexts::toolSample(tool);
        const auto number = numberOf(WritingToolsTile::builtIn(tool));
        cards.append(QVariantMap { { QStringLiteral("id"), tool.rawValue() },
            { QStringLiteral("symbol"), tool.symbol() }, { QStringLiteral("title"), tool.title() },
            { QStringLiteral("detail"), WritingToolsTexts::toolDetail(tool) },
            { QStringLiteral("number"),
                number ? WritingToolsTexts::numberKey(*number) : QString() },
            { QStringLiteral("before"), optional(sample.before) },
            { QStringLiteral("after"), optional(sample.after) } });
    }
    return cards;
}

QVariantList WritingToolsPageModel::customCards() const
{
    QVariantList cards;
    for (const CustomTool& tool : m_custom) {
        const auto number = numberOf(WritingToolsTile::custom(tool.id));
        cards.append(QVariantMap { { QStringLiteral("id"), CustomTool::idText(tool.id) },
            { QStringLiteral("symbol"), tool.symbol }, { QStringLiteral("title"), tool.name },
            { QStringLiteral("detail"), tool.instruction },
            { QStringLiteral("number"),
                number ? WritingToolsTexts::numberKey(*number) : QString() },
            { QStringLiteral("before"), QVariant() },
            { QStringLiteral("after"),
                tool.examples.isEmpty() ? QVariant() : QVariant(tool.examples.front()) } });
    }
    return cards;
}

QVariantList WritingToolsPageModel::starters() const
{
    QVariantList list;
    const auto& templates = WritingToolsTexts::starterTemplates();
    for (qsizetype i = 0; i < templates.size(); ++i)
        list.append(QVariantMap { { QStringLiteral("index"), int(i) },
            { QStringLiteral("name"), templates[i].name },
            { QStringLiteral("symbol"), templates[i].symbol } });
    return list;
}

bool WritingToolsPageModel::showsNewTool() const
{
    return !m_custom.isEmpty() && m_custom.size() < CustomToolStore::maxTools;
}

void WritingToolsPageModel::chooseTrigger(const QString& raw)
{
    const auto trigger = writingToolsTriggerFromRaw(raw);
    if (!trigger || key(*trigger) == m_talkKey)
        return;
    m_trigger = *trigger;
    SettingsStore().setWritingToolsTrigger(*trigger);
    emit changed();
}

void WritingToolsPageModel::newTool()
{
    openEditor(WritingToolsTexts::blankTool());
}

void WritingToolsPageModel::startFromTemplate(int index)
{
    const auto& templates = WritingToolsTexts::starterTemplates();
    if (index < 0 || index >= templates.size())
        return;
    openEditor(templates[index]);
}

void WritingToolsPageModel::editTool(const QString& id)
{
    const auto uuid = CustomTool::parseId(id);
    if (!uuid)
        return;
    if (const auto tool = CustomToolStore {}.tool(*uuid))
        openEditor(*tool);
}

void WritingToolsPageModel::startTrying()
{
    m_trying = true;
    emit changed();
}

void WritingToolsPageModel::stopTrying()
{
    m_trying = false;
    emit changed();
}

void WritingToolsPageModel::refresh()
{
    emit changed();
}

void WritingToolsPageModel::openEditor(const CustomTool& tool)
{
    const bool isNew = !CustomToolStore {}.tool(tool.id).has_value();
    m_editor.reset(new CustomToolEditorModel(tool, isNew));
    QQmlEngine::setObjectOwnership(m_editor.get(), QQmlEngine::CppOwnership);
    connect(m_editor.get(), &CustomToolEditorModel::finished, this, [this] {
        m_editor.reset();
        emit changed();
    });
    emit changed();
}

void WritingToolsPageModel::reloadTools()
{
    m_custom = CustomToolStore {}.load();
    emit changed();
}

} // namespace lumavert
