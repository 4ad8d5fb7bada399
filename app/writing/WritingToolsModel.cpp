#include "app/writing/WritingToolsModel.h"

#include "base/Log.h"
#include "base/Text.h"
#include "base/TranslateLanguages.h"
#include "core/foundation/FeatureChecklist.h"
#include "core/foundation/InstructionMemory.h"
#include "core/writing/CustomToolStore.h"
#include "core/writing/TextLensLayout.h"
#include "core/writing/WritingToolsEngine.h"
#include "core/writing/WritingToolsMemory.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QUuid>

namespace lumavert {

namespace {

constexpr int recentLimit = 4;
constexpr int toolNameLimit = 27;

QString trimmed(const QString& text)
{
    return text.trimmed();
}

std::shared_ptr<UserDefaults> defaultsFor(const std::optional<QString>& suiteName)
{
    if (suiteName)
        if (auto suite = UserDefaults::suite(*suiteName))
            return suite;
    return UserDefaults::standard();
}

// The offer cut to a tile name: whole words while they fit, the first letter upper-cased.
QString toolName(const QString& offer)
{
    QString name;
    for (const QString& word : offer.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (Text::graphemeCount(name) + Text::graphemeCount(word) > toolNameLimit)
            continue;
        if (!name.isEmpty())
            name += QLatin1Char(' ');
        name += word;
    }
    if (name.isEmpty())
        name = Text::graphemePrefix(offer, toolNameLimit + 1);
    if (name.isEmpty())
        return name;
    const QStringList letters = Text::graphemes(name);
    return letters.first().toUpper() + name.mid(letters.first().size());
}

bool prefersArabicScript(const QStringList& languages)
{
    for (const QString& language : languages)
        if (language.startsWith(QLatin1String("fa")) || language.startsWith(QLatin1String("ar"))
            || language.startsWith(QLatin1String("ur")))
            return true;
    return false;
}

} // namespace

WritingToolsModel::WritingToolsModel(Services services, CapturedSelection selection,
    std::optional<CapturedSelection> withoutPointer, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_selection(std::move(selection))
    , m_withoutPointer(std::move(withoutPointer))
    , m_workingText(m_selection.text)
    , m_customTools(CustomToolStore { m_services.suiteName }.load())
{
}

WritingToolsModel::~WritingToolsModel()
{
    m_task.cancel();
}

void WritingToolsModel::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = std::move(phase);
    emit changed();
}

QString WritingToolsModel::phaseName() const
{
    static const char* const names[]
        = { "consent", "running", "failed", "tools", "pickTone", "pickLanguage", "result" };
    return QString::fromLatin1(names[m_phase.index()]);
}

QString WritingToolsModel::phaseTool() const
{
    if (const auto* consent = std::get_if<Consent>(&m_phase))
        return consent->tool.rawValue();
    if (const auto* running = std::get_if<Running>(&m_phase))
        return running->tool.rawValue();
    return {};
}

QString WritingToolsModel::failureMessage() const
{
    const auto* failed = std::get_if<Failed>(&m_phase);
    return failed ? failed->message : QString();
}

bool WritingToolsModel::keyProblem() const
{
    const auto* failed = std::get_if<Failed>(&m_phase);
    return failed && failed->keyProblem;
}

void WritingToolsModel::setInstruction(const QString& instruction)
{
    if (m_instruction == instruction)
        return;
    m_instruction = instruction;
    emit changed();
}

void WritingToolsModel::setListening(bool listening)
{
    if (m_listening == listening)
        return;
    m_listening = listening;
    emit changed();
}

void WritingToolsModel::setLensImage(const QByteArray& png)
{
    if (png.isEmpty())
        m_lensImage.reset();
    else
        m_lensImage = png;
    emit changed();
}

bool WritingToolsModel::hasText() const
{
    return !trimmed(m_workingText).isEmpty();
}

std::optional<std::pair<WritingToolsTile, QString>> WritingToolsModel::rememberedTile() const
{
    const auto tile = WritingToolsMemory { m_services.suiteName }.lastTile();
    if (!tile)
        return std::nullopt;
    if (const auto tool = tile->tool()) {
        if (tool->requiresText() && !hasText())
            return std::nullopt;
        return std::pair { *tile, tool->title() };
    }
    const auto id = tile->customId();
    for (const CustomTool& custom : m_customTools)
        if (custom.id == id)
            return std::pair { *tile, custom.name };
    return std::nullopt;
}

bool WritingToolsModel::offersGeminiReading() const
{
    if (!m_selection.fromLens || !m_lensImage || m_lensReadByGemini)
        return false;
    if (TextLensLayout::hasArabicScript(m_workingText))
        return true;
    return m_services.preferredLanguages && prefersArabicScript(m_services.preferredLanguages());
}

QStringList WritingToolsModel::suggestedLanguages() const
{
    QStringList tags = defaultsFor(m_services.suiteName)
                           ->stringArray(recentLanguagesKey)
                           .value_or(QStringList {});
    if (m_services.preferredLanguages)
        for (const QString& preferred : m_services.preferredLanguages())
            if (const auto supported = supportedLanguage(preferred))
                tags.append(*supported);
    // Then the two offered to everyone, after the user's own: English, then Persian.
    tags.append(QStringLiteral("en-US"));
    tags.append(QStringLiteral("fa-IR"));
    tags.removeDuplicates();
    return tags;
}

QString WritingToolsModel::explainLanguage() const
{
    const QStringList recent = defaultsFor(m_services.suiteName)
                                   ->stringArray(recentLanguagesKey)
                                   .value_or(QStringList {});
    for (const QString& tag : suggestedLanguages())
        if (recent.contains(tag))
            return tag;
    return QStringLiteral("en-US");
}

std::optional<QString> WritingToolsModel::supportedLanguage(const QString& tag)
{
    const QStringList& all = TranslateLanguages::all();
    if (all.contains(tag))
        return tag;
    const QString prefix = tag.section(QLatin1Char('-'), 0, 0) + QLatin1Char('-');
    for (const QString& candidate : all)
        if (candidate.startsWith(prefix))
            return candidate;
    return std::nullopt;
}

WritingRequest WritingToolsModel::request(WritingTool tool, std::optional<QString> option) const
{
    return WritingRequest(tool, m_workingText, std::move(option));
}

void WritingToolsModel::runTile(const WritingToolsTile& tile)
{
    if (const auto id = tile.customId()) {
        for (const CustomTool& custom : m_customTools)
            if (custom.id == *id) {
                runCustom(custom);
                return;
            }
        return;
    }
    const WritingTool tool = *tile.tool();
    if (tool.requiresText() && !hasText())
        return;
    choose(tool);
}

void WritingToolsModel::choose(WritingTool tool)
{
    qCInfo(Log::session()).noquote() << "writing tools: chose" << tool.rawValue();
    WritingToolsMemory { m_services.suiteName }.setLastTile(WritingToolsTile::builtIn(tool));
    if (tool == WritingTool::translate) {
        setPhase(PickLanguage {});
        return;
    }
    if (tool == WritingTool::changeTone) {
        setPhase(PickTone {});
        return;
    }
    if (tool.readsScreen() && !m_selection.fromLens
        && !defaultsFor(m_services.suiteName)->lenientBool(screenConsentKey)) {
        setPhase(Consent { tool });
        return;
    }
    if (tool == WritingTool::explain)
        run(request(tool, explainLanguage()), false);
    else
        run(request(tool), false);
}

void WritingToolsModel::chooseLanguage(const QString& tag)
{
    rememberLanguage(tag);
    run(request(WritingTool::translate, tag), false);
}

void WritingToolsModel::chooseTone(const QString& toneID)
{
    rememberTone(toneID);
    run(request(WritingTool::changeTone, toneID), false);
}

void WritingToolsModel::runCustom(const CustomTool& tool)
{
    qCInfo(Log::session()) << "writing tools: chose a custom tool";
    WritingToolsMemory { m_services.suiteName }.setLastTile(WritingToolsTile::custom(tool.id));
    WritingRequest custom = request(WritingTool::instruct, tool.instruction);
    custom.custom = tool;
    run(std::move(custom), false);
}

void WritingToolsModel::runInstruction()
{
    const QString given = trimmed(m_instruction);
    if (given.isEmpty())
        return;
    const auto offer = InstructionMemory { m_services.suiteName }.record(given);
    if (m_saveOffer != offer) {
        m_saveOffer = offer;
        emit changed();
    }
    run(request(WritingTool::instruct, given), false);
}

void WritingToolsModel::refine(int refinement)
{
    if (refinement < 0 || refinement > 3)
        return;
    refine(static_cast<Refinement>(refinement));
}

void WritingToolsModel::refine(Refinement refinement)
{
    if (!m_outcome)
        return;
    const QString text = m_outcome->text;
    switch (refinement) {
    case Refinement::shorter:
    case Refinement::longer:
        run(WritingRequest(
                refinement == Refinement::shorter ? WritingTool::concise : WritingTool::expand,
                text),
            false);
        return;
    case Refinement::evenMore:
    case Refinement::softer: {
        if (!m_lastRequest)
            return;
        WritingRequest again = *m_lastRequest;
        again.text = text;
        again.strength = refinement == Refinement::evenMore ? WritingTone::Strength::more
                                                            : WritingTone::Strength::less;
        again.shown.clear();
        run(std::move(again), false);
        return;
    }
    }
}

void WritingToolsModel::showOtherTools()
{
    if (m_outcome)
        m_workingText = m_outcome->text;
    m_phase = Tools {};
    emit changed();
}

void WritingToolsModel::dropPointerParagraph()
{
    if (!m_selection.fromPointer || !m_withoutPointer)
        return;
    m_selection = *m_withoutPointer;
    m_workingText = m_selection.text;
    m_phase = Tools {};
    emit changed();
}

void WritingToolsModel::tryAgain()
{
    if (!m_lastRequest)
        return;
    WritingRequest again = *m_lastRequest;
    again.shown = m_shown;
    run(std::move(again), true);
}

CancelToken WritingToolsModel::startTask()
{
    m_task.cancel();
    m_task = CancelToken();
    m_busy = true;
    return m_task;
}

void WritingToolsModel::cancelTask()
{
    m_task.cancel();
    m_busy = false;
}

void WritingToolsModel::run(WritingRequest request, bool keepShown)
{
    if (!m_services.engine) {
        setPhase(Failed { QStringLiteral("Writing tools couldn't start."), false });
        return;
    }
    if (!keepShown)
        m_shown.clear();
    m_runningCustom = request.custom;
    m_phase = Running { request.tool };
    // A run replaces a Gemini reading in flight; left set, the panel would say it is reading
    // for ever and no second reading could start.
    m_lensReading = false;
    m_lastRequest = request;
    emit changed();
    FeatureChecklist { m_services.suiteName }.markDone(FeatureChecklist::Item::writingTools);
    const CancelToken token = startTask();
    perform(std::move(request), token);
}

QCoro::Task<void> WritingToolsModel::perform(WritingRequest request, CancelToken token)
{
    QPointer<WritingToolsModel> self(this);
    const CapturedSelection selection = m_selection;
    const Services services = m_services;
    try {
        if (request.tool.readsScreen() && selection.appPID && services.windowText) {
            QString screen = co_await services.windowText(*selection.appPID, windowTextLimit);
            if (!self || token.isCancelled())
                co_return;
            request.screen = std::move(screen);
        }
        if ((!selection.appPID || *selection.appPID != services.ownPID) && services.skills) {
            QList<Skill> skills = co_await services.skills(
                selection.appPID, selection.bundleID, request.option.value_or(QString()));
            if (!self || token.isCancelled())
                co_return;
            request.skills = std::move(skills);
        }
        const WritingRequest sent = request;
        const TextModel::Result answer
            = co_await services.engine->run(std::move(request), selection.bundleID, { {}, token });
        if (!self || token.isCancelled())
            co_return;
        m_busy = false;
        if (answer) {
            m_shown.append(*answer);
            const bool unchanged = sent.tool != WritingTool::explain
                && WritingToolsEngine::isSameText(*answer, sent.text);
            m_outcome = Outcome { sent.tool, *answer, unchanged };
            m_phase = Result {};
        } else {
            m_phase = Failed { answer.error().message(), answer.error().isKeyProblem() };
        }
        emit changed();
    } catch (const std::exception& error) {
        qCWarning(Log::session()) << "writing tools: run failed:" << error.what();
        if (self && !token.isCancelled()) {
            m_busy = false;
            const WritingToolsError unavailable(WritingToolsError::Case::unavailable);
            setPhase(Failed { unavailable.message(), false });
        }
    }
}

void WritingToolsModel::saveOfferedTool()
{
    if (!m_saveOffer)
        return;
    const QString offer = *m_saveOffer;
    CustomTool tool;
    tool.id = QUuid::createUuid();
    tool.name = toolName(offer);
    tool.instruction = offer;
    tool.symbol = QStringLiteral("sparkles");
    const CustomToolStore store { m_services.suiteName };
    if (store.save(tool)) {
        m_customTools = store.load();
        m_savedTool = tool.name;
    }
    InstructionMemory { m_services.suiteName }.dismiss(offer);
    m_saveOffer.reset();
    emit changed();
}

void WritingToolsModel::dismissSaveOffer()
{
    if (!m_saveOffer)
        return;
    InstructionMemory { m_services.suiteName }.dismiss(*m_saveOffer);
    m_saveOffer.reset();
    emit changed();
}

void WritingToolsModel::readWithGemini()
{
    if (!m_lensImage || m_lensReading)
        return;
    if (!m_services.hasGeminiKey || !m_services.hasGeminiKey() || !m_services.readWithGemini) {
        m_lensProblem = QStringLiteral("Add your Gemini key in Settings to read with Gemini.");
        emit changed();
        return;
    }
    m_lensReading = true;
    m_lensProblem.reset();
    emit changed();
    const CancelToken token = startTask();
    performLensReading(*m_lensImage, token);
}

QCoro::Task<void> WritingToolsModel::performLensReading(QByteArray png, CancelToken token)
{
    QPointer<WritingToolsModel> self(this);
    const auto reader = m_services.readWithGemini;
    LensReading reading = tl::unexpected(LensFailure::unreachable);
    try {
        reading = co_await reader(std::move(png), token);
    } catch (const std::exception& error) {
        qCWarning(Log::session()) << "text lens: Gemini reading failed:" << error.what();
    }
    if (!self || token.isCancelled())
        co_return;
    m_busy = false;
    m_lensReading = false;
    if (!reading) {
        m_lensProblem
            = QStringLiteral("Couldn't reach Gemini. The text above is the computer's reading.");
    } else if (reading->isEmpty()) {
        m_lensProblem = QStringLiteral("Gemini found no text there.");
    } else {
        m_workingText = *reading;
        m_lensReadByGemini = true;
        m_phase = Tools {};
    }
    emit changed();
}

void WritingToolsModel::rememberLanguage(const QString& tag)
{
    remember(recentLanguagesKey, tag);
}

void WritingToolsModel::rememberTone(const QString& toneID)
{
    remember(recentTonesKey, toneID);
}

void WritingToolsModel::remember(const QString& key, const QString& value)
{
    const auto defaults = defaultsFor(m_services.suiteName);
    QStringList list = defaults->stringArray(key).value_or(QStringList {});
    list.removeAll(value);
    list.prepend(value);
    defaults->set(key, QStringList(list.mid(0, recentLimit)));
}

} // namespace lumavert
