#include "app/shell/UrlCommands.h"

#include "base/Log.h"
#include "core/foundation/NotificationCenter.h"

#include <QRegularExpression>
#include <QTimer>

namespace lumavert {
namespace {

// An optional sign and digits, nothing else, within 64 bits.
std::optional<qint64> decimalInteger(const std::optional<QString>& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!text || !pattern.match(*text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

UrlCommands::UrlCommands(ControllerExists controllerExists, std::shared_ptr<UserDefaults> defaults,
    Clock& clock, QObject* parent)
    : QObject(parent)
    , m_controllerExists(std::move(controllerExists))
    , m_defaults(std::move(defaults))
    , m_clock(clock)
{
}

void UrlCommands::parseURLCommand(const QString& raw)
{
    const std::optional<UrlCommand> command = UrlCommand::parse(raw);
    if (!command)
        return;
    qCInfo(Log::session).noquote() << "URL command:" << command->command;
    QTimer::singleShot(0, this, [this, command = *command] { handleURLCommand(command); });
}

bool UrlCommands::controllerExists() const
{
    return m_controllerExists && m_controllerExists();
}

void UrlCommands::openSection(MainSection section)
{
    if (controllerExists())
        emit mainRequested(section);
}

void UrlCommands::handleURLCommand(const UrlCommand& url)
{
    const QString& command = url.command;
    if (command == u"settings") {
        if (controllerExists())
            emit settingsRequested(url.argument);
    } else if (command == u"home" || command == u"history") {
        openSection(MainSection::dictation);
    } else if (command == u"dictionary" || command == u"words") {
        openSection(MainSection::dictionary);
    } else if (command == u"snippets") {
        openSection(MainSection::snippets);
    } else if (command == u"styles") {
        openSection(MainSection::style);
    } else if (command == u"meetings") {
        openSection(MainSection::meetings);
    } else if (command == u"transcribe") {
        if (controllerExists())
            emit transcribeRequested();
    } else if (command == u"drafts") {
        openSection(MainSection::drafts);
        if (url.argument == u"new" && controllerExists())
            emit newDraftRequested();
    } else if (command == u"onboarding") {
        if (controllerExists())
            emit onboardingRequested();
        if (const auto step = decimalInteger(url.argument))
            postOnboardingJump(*step);
    } else if (command == u"start-hands-free") {
        if (!controllerExists())
            return;
        if (m_defaults
            && m_defaults->boolean(QString::fromLatin1(allowHandsFreeKey)).value_or(false)) {
            startHandsFree();
            return;
        }
        m_offerPending = true;
        m_offerLapses = m_clock.now().addMSecs(handsFreeOfferLife.count());
        emit handsFreeOfferRequested();
    } else if (command == u"stop") {
        if (controllerExists())
            emit intentRequested(HotkeyIntent::finalize);
    } else {
        qCCritical(Log::session).noquote() << "unknown URL:" << url.absoluteString;
    }
}

void UrlCommands::toggleHandsFree()
{
    QTimer::singleShot(0, this, [this] {
        if (!controllerExists())
            return;
        const bool dictating = m_dictating && m_dictating();
        qCInfo(Log::session).noquote()
            << "hands-free toggle:" << (dictating ? "finishing the dictation" : "starting");
        if (dictating)
            emit intentRequested(HotkeyIntent::finalize);
        else
            startHandsFree();
    });
}

void UrlCommands::startHandsFree()
{
    if (controllerExists())
        emit handsFreeRequested(SessionPurpose::dictation);
}

void UrlCommands::acceptHandsFreeOffer()
{
    if (!std::exchange(m_offerPending, false))
        return;
    // The offer left the pill with its notice; a late answer starts nothing.
    if (m_clock.now() > m_offerLapses)
        return;
    startHandsFree();
}

void UrlCommands::declineHandsFreeOffer()
{
    m_offerPending = false;
}

QCoro::Task<> UrlCommands::postOnboardingJump(qint64 step)
{
    // Posted even when this object is gone by then: the onboarding window listens for it.
    co_await m_clock.sleep(onboardingJumpDelay);
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(onboardingJumpNotification), QVariant::fromValue(step));
}

} // namespace lumavert
