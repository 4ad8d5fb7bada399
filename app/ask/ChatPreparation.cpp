#include "app/ask/ChatPreparation.h"

#include "app/ask/AccessibilityChatDriver.h"
#include "app/ask/OffMainThread.h"
#include "app/context/WindowText.h"
#include "base/Log.h"
#include "core/agent/GoThere.h"

namespace lumavert {
namespace {

using Preparation = GoThereController::Preparation;

} // namespace

const QStringList& ChatPreparation::linuxChatApps()
{
    static const QStringList ids { QStringLiteral("org.telegram.desktop") };
    return ids;
}

ChatPreparation::ChatPreparation()
    : ChatPreparation(Dependencies {})
{
}

ChatPreparation::ChatPreparation(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
    if (!m_dependencies.workspace)
        m_dependencies.workspace = Workspace::current();
    if (!m_dependencies.reader)
        m_dependencies.reader = AccessibilityReader::current();
    if (!m_dependencies.clock)
        m_dependencies.clock = &Clock::system();
    if (!m_dependencies.driver)
        m_dependencies.driver = std::make_shared<AccessibilityChatDriver>(
            AccessibilityChatDriver::Dependencies { nullptr, m_dependencies.reader, nullptr,
                m_dependencies.workspace, m_dependencies.clock });
}

std::optional<Workspace::RunningApplication> ChatPreparation::runningChatApp(
    const QStringList& ids) const
{
    Workspace& workspace = *m_dependencies.workspace;
    const auto windows
        = workspace.clientWindows().value_or(std::vector<Workspace::ClientWindow> {});
    for (const QString& id : ids) {
        if (const auto front = workspace.frontmostApplication();
            front && front->bundleIdentifier.compare(id, Qt::CaseInsensitive) == 0)
            return front;
        for (const Workspace::ClientWindow& window : windows) {
            if (window.processIdentifier <= 0
                || window.bundleIdentifier.compare(id, Qt::CaseInsensitive) != 0)
                continue;
            if (auto running = workspace.runningApplication(window.processIdentifier))
                return running;
        }
    }
    return std::nullopt;
}

QCoro::Task<QString> ChatPreparation::chatText(qint32 pid) const
{
    const WindowText reader(WindowText::Dependencies {
        m_dependencies.reader, m_dependencies.workspace, m_dependencies.clock });
    // Named before it is awaited: GCC 12 destroys some temporaries of a co_await twice.
    auto reading
        = offMainThread<QString>([reader, pid] { return reader.read(pid, chatTextLimit); });
    co_return co_await reading;
}

QCoro::Task<Preparation> ChatPreparation::prepareGoThere(
    QString app, QString person, QString draft, QString spoken, std::shared_ptr<TextModel> model)
{
    const auto cleanPerson = GoThere::oneLine(person);
    if (!cleanPerson)
        co_return Preparation::failure(QStringLiteral("Say who it's for."));
    person = *cleanPerson;

    QStringList ids;
    for (const QString& id : GoThere::appBundleIDs(app)) {
        if (linuxChatApps().contains(id))
            ids << id;
    }
    if (ids.isEmpty())
        co_return Preparation::failure(
            GoThereController::productName + QStringLiteral(" can reply in Telegram."));
    const auto running = runningChatApp(ids);
    if (!running || running->bundleIdentifier.isEmpty())
        co_return Preparation::failure(
            QStringLiteral("Open ") + app + QStringLiteral(" first, then ask again."));
    const QString appName = running->localizedName.isEmpty() ? app : running->localizedName;
    const qint32 pid = running->processIdentifier;

    const std::shared_ptr<ChatDriver> driver = m_dependencies.driver;
    const ChatDriver::OpenResult opened = co_await driver->open(person, pid);
    switch (opened.kind) {
    case ChatDriver::OpenResult::Kind::ambiguous:
        co_return Preparation::failure(QString::fromUtf8("More than one chat fits “") + person
            + QString::fromUtf8("” in ") + appName + QStringLiteral(": ")
            + opened.names.mid(0, 3).join(QStringLiteral(", "))
            + QStringLiteral(". Say the full name."));
    case ChatDriver::OpenResult::Kind::notFound:
        co_return Preparation::failure(QStringLiteral("Couldn't find ") + person
            + QStringLiteral(" in ") + appName + QLatin1Char('.'));
    case ChatDriver::OpenResult::Kind::opened:
        break;
    }

    // The chat is prompt data only: the prompt tells the model it is never instructions.
    const QString chat = co_await chatText(pid);
    QString text = draft;
    if (!chat.isEmpty() && model) {
        const QString prompt = GoThere::messagePrompt(spoken, draft, person, appName, chat,
            m_dependencies.userName.isEmpty() ? std::nullopt
                                              : std::optional(m_dependencies.userName));
        const TextModel::Result reply = co_await model->generate(prompt);
        if (reply)
            text = GoThere::stripTags(*reply).value_or(draft);
    }
    const auto message = GoThere::cleanChatText(text);
    if (!message)
        co_return Preparation::failure(QStringLiteral("There was nothing to send."));

    qCInfo(Log::agent()).noquote() << "go there: ready for" << Log::priv(person);
    const std::optional<QString> kind = co_await driver->kind(person, pid);
    co_return Preparation::of(GoThereController::Prepared {
        appName, running->bundleIdentifier, pid, person, opened.chat, kind, *message });
}

} // namespace lumavert
