#include "app/writing/WritingToolsPanelModel.h"

#include "app/pill/TextDirection.h"
#include "app/ui/IconProvider.h"
#include "base/TranslateLanguages.h"
#include "core/foundation/StyleStore.h"
#include "platform/UserDefaults.h"

#include <QLocale>

namespace lumavert {

namespace {

const QChar firstStrongIsolate(0x2068);
const QChar popDirectionalIsolate(0x2069);

QString isolated(const QString& text)
{
    return firstStrongIsolate + text + popDirectionalIsolate;
}

std::shared_ptr<UserDefaults> defaultsFor(const std::optional<QString>& suiteName)
{
    if (suiteName)
        if (auto suite = UserDefaults::suite(*suiteName))
            return suite;
    return UserDefaults::standard();
}

QVariantMap tile(const QString& symbol, const QString& title, bool enabled,
    std::optional<int> number, const QString& help)
{
    return { { QStringLiteral("symbol"), symbol }, { QStringLiteral("title"), title },
        { QStringLiteral("enabled"), enabled }, { QStringLiteral("number"), number.value_or(0) },
        { QStringLiteral("help"), help } };
}

} // namespace

WritingToolsPanelModel::WritingToolsPanelModel(WritingToolsModel* model, QObject* parent)
    : QObject(parent)
    , m_model(model)
{
    connect(model, &WritingToolsModel::changed, this, &WritingToolsPanelModel::changed);
}

QString WritingToolsPanelModel::placeholder() const
{
    if (m_model->listening())
        return QStringLiteral("Listening…");
    if (m_model->hasText())
        return QStringLiteral("Type a change, or hold the talk key and say it…");
    return QStringLiteral("Ask Lumavert to write something…");
}

QString WritingToolsPanelModel::contextForm() const
{
    if (!m_model->hasText())
        return QStringLiteral("empty");
    if (m_model->selection().fromLens)
        return QStringLiteral("lens");
    if (m_model->selection().fromPointer)
        return QStringLiteral("pointer");
    return QStringLiteral("selection");
}

QString WritingToolsPanelModel::quotedLine() const
{
    QString line = m_model->workingText();
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return isolated(line);
}

QString WritingToolsPanelModel::quotedLensText() const
{
    QString text = m_model->workingText();
    text.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    // Each line takes its own direction: one isolate around them all would lay an English line
    // out right to left after an Arabic one.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = isolated(line);
    return lines.join(QLatin1Char('\n'));
}

QString WritingToolsPanelModel::lensSource() const
{
    return m_model->lensReadByGemini() ? QStringLiteral("Read from the screen by Gemini")
                                       : QStringLiteral("Read from the screen on your computer");
}

QList<WritingToolsTile> WritingToolsPanelModel::allTiles() const
{
    return WritingToolsTile::all(
        WritingTool::primary(), m_model->customTools(), WritingTool::secondary());
}

QVariantMap WritingToolsPanelModel::builtInTile(
    WritingTool tool, const QList<WritingToolsTile>& tiles) const
{
    const bool enabled = !tool.requiresText() || m_model->hasText();
    const auto number = WritingToolsTile::shortcutNumber(WritingToolsTile::builtIn(tool), tiles);
    QVariantMap map = tile(tool.symbol(), tool.title(), enabled, number, tool.title());
    map.insert(QStringLiteral("tool"), tool.rawValue());
    return map;
}

QVariantList WritingToolsPanelModel::primaryTiles() const
{
    const auto tiles = allTiles();
    QVariantList list;
    for (const WritingTool& tool : WritingTool::primary())
        list.append(builtInTile(tool, tiles));
    return list;
}

QVariantList WritingToolsPanelModel::customTiles() const
{
    const auto tiles = allTiles();
    QVariantList list;
    for (const CustomTool& custom : m_model->customTools())
        // A symbol the icon table lacks would draw an empty tile.
        list.append(
            tile(IconProvider::has(custom.symbol) ? custom.symbol : QStringLiteral("sparkles"),
                custom.name, true,
                WritingToolsTile::shortcutNumber(WritingToolsTile::custom(custom.id), tiles),
                custom.instruction));
    return list;
}

QVariantList WritingToolsPanelModel::secondaryTiles() const
{
    const auto tiles = allTiles();
    QVariantList list;
    for (const WritingTool& tool : WritingTool::secondary())
        list.append(builtInTile(tool, tiles));
    return list;
}

QVariantList WritingToolsPanelModel::tones() const
{
    const auto& selection = m_model->selection();
    const auto category = StyleStore { m_model->suiteName() }.category(selection.bundleID);
    const QStringList recent = defaultsFor(m_model->suiteName())
                                   ->stringArray(WritingToolsModel::recentTonesKey)
                                   .value_or(QStringList {});
    QVariantList list;
    for (const WritingTone& tone : WritingTone::suggested(category, recent))
        list.append(QVariantMap {
            { QStringLiteral("id"), tone.id }, { QStringLiteral("label"), tone.label } });
    return list;
}

bool WritingToolsPanelModel::running() const
{
    return std::holds_alternative<WritingToolsModel::Running>(m_model->phase());
}

QString WritingToolsPanelModel::runningText() const
{
    const auto* running = std::get_if<WritingToolsModel::Running>(&m_model->phase());
    if (!running)
        return {};
    if (const auto& custom = m_model->runningCustom())
        return custom->name + QChar(0x2026);
    return running->tool.progressText();
}

QString WritingToolsPanelModel::consentTitle() const
{
    const auto* consent = std::get_if<WritingToolsModel::Consent>(&m_model->phase());
    return consent ? consent->tool.title() + QStringLiteral(" reads your screen") : QString();
}

std::optional<WritingTool> WritingToolsPanelModel::outcomeTool() const
{
    if (!m_model->outcome())
        return std::nullopt;
    return m_model->outcome()->tool;
}

QString WritingToolsPanelModel::unchangedNotice() const
{
    if (!m_model->outcomeUnchanged())
        return {};
    return outcomeTool() == WritingTool::checkGrammar ? QStringLiteral("No mistakes found.")
                                                      : QStringLiteral("No changes needed.");
}

bool WritingToolsPanelModel::showsReplace() const
{
    const auto tool = outcomeTool();
    if (!tool || *tool == WritingTool::explain || m_model->outcomeUnchanged())
        return false;
    const auto& selection = m_model->selection();
    return selection.editable || selection.text.trimmed().isEmpty();
}

QString WritingToolsPanelModel::replaceTitle() const
{
    return m_model->selection().text.trimmed().isEmpty() ? QStringLiteral("Insert")
                                                         : QStringLiteral("Replace");
}

bool WritingToolsPanelModel::showsTryAgain() const
{
    const auto tool = outcomeTool();
    return tool && !m_model->outcomeUnchanged() && *tool != WritingTool::checkGrammar;
}

bool WritingToolsPanelModel::showsLengthChips() const
{
    const auto tool = outcomeTool();
    return tool && !m_model->outcomeUnchanged() && *tool != WritingTool::checkGrammar
        && *tool != WritingTool::explain;
}

bool WritingToolsPanelModel::showsToneChips() const
{
    return outcomeTool() == WritingTool::changeTone;
}

bool WritingToolsPanelModel::showsOtherTools() const
{
    const auto tool = outcomeTool();
    return tool && *tool != WritingTool::explain && !m_model->outcomeUnchanged();
}

bool WritingToolsPanelModel::resultRightToLeft() const
{
    return TextDirection::isRightToLeft(m_model->outcomeText());
}

QString WritingToolsPanelModel::saveOfferLine() const
{
    const auto& offer = m_model->saveOffer();
    return offer
        ? QStringLiteral("You often ask for “") + *offer + QStringLiteral("”. Save it as a tool?")
        : QString();
}

QString WritingToolsPanelModel::savedLine() const
{
    const auto& saved = m_model->savedTool();
    return saved ? QStringLiteral("Saved as “") + *saved
            + QStringLiteral("” in My tools — rename it on the Writing tools page.")
                 : QString();
}

void WritingToolsPanelModel::returnPressed()
{
    if (!m_model->instruction().trimmed().isEmpty()) {
        m_model->runInstruction();
        return;
    }
    if (!std::holds_alternative<WritingToolsModel::Tools>(m_model->phase()))
        return;
    if (const auto remembered = m_model->rememberedTile())
        m_model->runTile(remembered->first);
}

void WritingToolsPanelModel::runShortcut(int number)
{
    if (!std::holds_alternative<WritingToolsModel::Tools>(m_model->phase()))
        return;
    if (const auto found = WritingToolsTile::forShortcut(number, allTiles()))
        m_model->runTile(*found);
}

void WritingToolsPanelModel::chooseTool(const QString& rawValue)
{
    const auto tool = WritingTool::fromRaw(rawValue);
    if (!tool || (tool->requiresText() && !m_model->hasText()))
        return;
    m_model->choose(*tool);
}

void WritingToolsPanelModel::runCustomTool(int index)
{
    const auto& tools = m_model->customTools();
    if (index >= 0 && index < tools.size())
        m_model->runCustom(tools.at(index));
}

void WritingToolsPanelModel::chooseTone(const QString& id)
{
    m_model->chooseTone(id);
}

void WritingToolsPanelModel::chooseLanguage(const QString& tag)
{
    m_model->chooseLanguage(tag);
}

QStringList WritingToolsPanelModel::languageTags(const QString& query) const
{
    QStringList tags = m_model->suggestedLanguages();
    for (const QString& tag : TranslateLanguages::all())
        if (!tags.contains(tag))
            tags.append(tag);
    if (query.isEmpty())
        return tags;
    const QLocale locale;
    const QString wanted = locale.toLower(query);
    QStringList kept;
    for (const QString& tag : tags)
        if (locale.toLower(TranslateLanguages::displayName(tag)).contains(wanted)
            || locale.toLower(TranslateLanguages::nativeName(tag)).contains(wanted))
            kept.append(tag);
    return kept;
}

QVariantList WritingToolsPanelModel::languages(const QString& query) const
{
    QVariantList rows;
    for (const QString& tag : languageTags(query))
        rows.append(QVariantMap { { QStringLiteral("tag"), tag },
            { QStringLiteral("nativeName"), TranslateLanguages::nativeName(tag) },
            { QStringLiteral("displayName"), TranslateLanguages::displayName(tag) } });
    return rows;
}

void WritingToolsPanelModel::consentContinue()
{
    const auto* consent = std::get_if<WritingToolsModel::Consent>(&m_model->phase());
    if (!consent)
        return;
    const WritingTool tool = consent->tool;
    // Stored first, so the tool now runs instead of asking again.
    defaultsFor(m_model->suiteName())->set(WritingToolsModel::screenConsentKey, true);
    m_model->choose(tool);
}

void WritingToolsPanelModel::backToTools()
{
    m_model->setPhase(WritingToolsModel::Tools {});
}

void WritingToolsPanelModel::replaceResult()
{
    if (showsReplace())
        emit replaceRequested(m_model->outcomeText());
}

void WritingToolsPanelModel::copyResult()
{
    if (!m_model->outcome())
        return;
    emit copyRequested(m_model->outcomeText());
    emit closeRequested();
}

void WritingToolsPanelModel::copyWorkingText()
{
    emit copyRequested(m_model->workingText());
    emit closeRequested();
}

void WritingToolsPanelModel::requestClose()
{
    emit closeRequested();
}

void WritingToolsPanelModel::requestSettings()
{
    emit openSettingsRequested();
}

void WritingToolsPanelModel::startLens()
{
    emit lensRequested();
}

} // namespace lumavert
