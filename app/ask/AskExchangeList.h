#pragma once

#include <QAbstractListModel>

#include <functional>
#include <vector>

namespace lumavert {

class AskController;

// The Ask conversation's exchanges as the panel lists them, oldest first, changed row by row.
// Every text is the user's, the model's or a chat's: views show it as plain text.
//
// Roles: `exchangeId` (text), `question`, `answer` (the answer's Markdown text; empty without
// one), `hasAnswer`, `written` (paste-ready text), `heading`, `sources` (list of {title, url}),
// `searchQueries` (list of text), `error` (empty without one), `withoutSearch`, `stopped`,
// `hasMessage`, `messagePhase` (the phase's name: "ready", "editing", "sending", "sent",
// "cancelled", "failed"), `messageDraft`, `messageFailure`, `messagePerson`, `messageApp`,
// `messageChat`, `messageKind` (empty without one).
class AskExchangeList final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        exchangeIdRole = Qt::UserRole + 1,
        questionRole,
        answerRole,
        hasAnswerRole,
        writtenRole,
        headingRole,
        sourcesRole,
        searchQueriesRole,
        errorRole,
        withoutSearchRole,
        stoppedRole,
        hasMessageRole,
        messagePhaseRole,
        messageDraftRole,
        messageFailureRole,
        messagePersonRole,
        messageAppRole,
        messageChatRole,
        messageKindRole,
    };

    explicit AskExchangeList(const AskController& controller, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Called by the controller around each change of its list.
    void beginAppend(int row) { beginInsertRows(QModelIndex(), row, row); }
    void endAppend() { endInsertRows(); }
    void beginClear(int count) { beginRemoveRows(QModelIndex(), 0, count - 1); }
    void endClear() { endRemoveRows(); }
    void rowChanged(int row);

private:
    const AskController& m_controller;
};

} // namespace lumavert
