#include "app/ask/AskExchangeList.h"

#include "app/ask/AskController.h"

#include <QVariantMap>

namespace lumavert {
namespace {

QString phaseName(AskController::Send::Phase phase)
{
    using Phase = AskController::Send::Phase;
    switch (phase) {
    case Phase::failed:
        return QStringLiteral("failed");
    case Phase::ready:
        return QStringLiteral("ready");
    case Phase::editing:
        return QStringLiteral("editing");
    case Phase::sending:
        return QStringLiteral("sending");
    case Phase::sent:
        return QStringLiteral("sent");
    case Phase::cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

} // namespace

AskExchangeList::AskExchangeList(const AskController& controller, QObject* parent)
    : QAbstractListModel(parent)
    , m_controller(controller)
{
}

int AskExchangeList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_controller.exchanges().size());
}

void AskExchangeList::rowChanged(int row)
{
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row), index(row));
}

QVariant AskExchangeList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AskController::Exchange& e = m_controller.exchanges()[size_t(index.row())];
    switch (role) {
    case exchangeIdRole:
        return e.id.toString(QUuid::WithoutBraces);
    case questionRole:
        return e.question;
    case answerRole:
        return e.answer ? e.answer->text : QString();
    case hasAnswerRole:
        return e.answer.has_value();
    case writtenRole:
        return e.answer && e.answer->written;
    case headingRole:
        return e.answer ? e.answer->heading.value_or(QString()) : QString();
    case sourcesRole: {
        QVariantList sources;
        if (e.answer) {
            for (const AskAnswer::Source& source : e.answer->sources)
                sources << QVariantMap { { QStringLiteral("title"), source.title },
                    { QStringLiteral("url"), source.url.toString() } };
        }
        return sources;
    }
    case searchQueriesRole:
        return e.answer ? e.answer->searchQueries : QStringList();
    case errorRole:
        return e.error.value_or(QString());
    case withoutSearchRole:
        return e.withoutSearch;
    case stoppedRole:
        return e.stopped;
    case hasMessageRole:
        return e.send.has_value();
    case messagePhaseRole:
        return e.send ? phaseName(e.send->phase) : QString();
    case messageDraftRole:
        return e.send ? e.send->draft : QString();
    case messageFailureRole:
        return e.send ? e.send->failure : QString();
    case messagePersonRole:
        return e.send ? e.send->prepared.person : QString();
    case messageAppRole:
        return e.send ? e.send->prepared.appName : QString();
    case messageChatRole:
        return e.send ? e.send->prepared.chat : QString();
    case messageKindRole:
        return e.send ? e.send->prepared.kind.value_or(QString()) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> AskExchangeList::roleNames() const
{
    return { { exchangeIdRole, "exchangeId" }, { questionRole, "question" },
        { answerRole, "answer" }, { hasAnswerRole, "hasAnswer" }, { writtenRole, "written" },
        { headingRole, "heading" }, { sourcesRole, "sources" },
        { searchQueriesRole, "searchQueries" }, { errorRole, "error" },
        { withoutSearchRole, "withoutSearch" }, { stoppedRole, "stopped" },
        { hasMessageRole, "hasMessage" }, { messagePhaseRole, "messagePhase" },
        { messageDraftRole, "messageDraft" }, { messageFailureRole, "messageFailure" },
        { messagePersonRole, "messagePerson" }, { messageAppRole, "messageApp" },
        { messageChatRole, "messageChat" }, { messageKindRole, "messageKind" } };
}

} // namespace lumavert
