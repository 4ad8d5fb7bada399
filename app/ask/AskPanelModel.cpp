#include "app/ask/AskPanelModel.h"

#include "app/ask/AskController.h"
#include "app/ask/AskPanelController.h"
#include "core/agent/InlineMarkdown.h"
#include "core/agent/LocalAsk.h"
#include "core/agent/MixedDirection.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace lumavert {

namespace {

QString phaseTitle(const AskController::Send& send)
{
    using Phase = AskController::Send::Phase;
    const QString& chat = send.prepared.chat;
    switch (send.phase) {
    case Phase::ready:
    case Phase::editing:
        return QStringLiteral("A message for ") + chat;
    case Phase::sending:
        return QStringLiteral("Sending to ") + chat + QStringLiteral("…");
    case Phase::sent:
        return QStringLiteral("Sent to ") + chat;
    case Phase::failed:
        return QStringLiteral("Not sent");
    case Phase::cancelled:
        break;
    }
    return {};
}

// Our own tags around escaped text: nothing of the answer is read as markup.
QString markupOf(const StyledText& styled)
{
    QString markup;
    for (const StyledRun& run : styled.runs) {
        QString piece = run.text.toHtmlEscaped();
        if (run.code)
            piece = QStringLiteral("<font color=\"#d05a8c\">") + piece + QStringLiteral("</font>");
        if (run.strikethrough)
            piece = QStringLiteral("<s>") + piece + QStringLiteral("</s>");
        if (run.emphasis)
            piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        if (run.strong)
            piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        markup += piece;
    }
    return markup;
}

bool isWebScheme(const QString& scheme)
{
    const QString lower = scheme.toLower();
    return lower == QLatin1String("http") || lower == QLatin1String("https");
}

} // namespace

AskPanelModel::AskPanelModel(AskController& ask, AskPanelController& panel, QObject* parent)
    : QObject(parent)
    , m_ask(&ask)
    , m_panel(&panel)
{
    for (const auto signal : { &AskController::exchangesChanged, &AskController::thinkingChanged,
             &AskController::scopeChanged, &AskController::scopeLabelChanged,
             &AskController::targetChanged, &AskController::showCostNoteChanged })
        connect(&ask, signal, this, &AskPanelModel::changed);
    connect(&ask, &AskController::focusRequestChanged, this, &AskPanelModel::focusRequested);
}

QObject* AskPanelModel::askObject() const
{
    return m_ask;
}

QObject* AskPanelModel::motionObject() const
{
    return m_panel ? m_panel->motion() : nullptr;
}

QObject* AskPanelModel::exchangesObject() const
{
    return m_ask ? m_ask->exchangeList() : nullptr;
}

std::optional<int> AskPanelModel::lastIndex() const
{
    if (!m_ask || m_ask->exchanges().empty())
        return std::nullopt;
    return int(m_ask->exchanges().size()) - 1;
}

QString AskPanelModel::statusTitle() const
{
    if (!m_ask)
        return productName;
    const auto last = lastIndex();
    if (last) {
        const auto& send = m_ask->exchanges()[size_t(*last)].send;
        if (send && send->phase != AskController::Send::Phase::cancelled)
            return phaseTitle(*send);
    }
    if (m_ask->thinking()) {
        return m_ask->scope() == AskController::Scope::mine
            ? QStringLiteral("Looking through ") + m_ask->scopeLabel() + QStringLiteral("…")
            : QStringLiteral("Thinking…");
    }
    if (last) {
        const auto& answer = m_ask->exchanges()[size_t(*last)].answer;
        if (answer && answer->heading && !answer->heading->isEmpty())
            return *answer->heading;
    }
    return productName;
}

QString AskPanelModel::subtitle() const
{
    if (!m_ask)
        return {};
    if (m_ask->scope() == AskController::Scope::mine) {
        QString label = m_ask->scopeLabel();
        if (!label.isEmpty())
            label[0] = label[0].toUpper();
        return label;
    }
    const auto& target = m_ask->target();
    return target && target->name ? *target->name : QString();
}

QString AskPanelModel::placeholder() const
{
    if (!m_ask)
        return {};
    if (!m_ask->exchanges().empty())
        return QStringLiteral("Ask a follow-up…");
    if (m_ask->scope() == AskController::Scope::mine)
        return QStringLiteral("Ask about ") + m_ask->scopeLabel() + QStringLiteral("…");
    return QStringLiteral("Ask anything…");
}

bool AskPanelModel::thinking() const
{
    return m_ask && m_ask->thinking();
}

bool AskPanelModel::busy() const
{
    if (thinking())
        return true;
    const auto last = lastIndex();
    if (!last)
        return false;
    const auto& send = m_ask->exchanges()[size_t(*last)].send;
    return send && send->phase == AskController::Send::Phase::sending;
}

bool AskPanelModel::showCostNote() const
{
    return m_ask && m_ask->showCostNote();
}

int AskPanelModel::focusRequest() const
{
    return m_ask ? m_ask->focusRequest() : 0;
}

int AskPanelModel::exchangeCount() const
{
    return m_ask ? m_ask->exchangeCount() : 0;
}

bool AskPanelModel::hasActionRow() const
{
    if (thinking())
        return true;
    const auto last = lastIndex();
    return last && m_ask->exchanges()[size_t(*last)].answer.has_value();
}

bool AskPanelModel::canCopy() const
{
    const auto last = lastIndex();
    if (!last || thinking())
        return false;
    const auto& answer = m_ask->exchanges()[size_t(*last)].answer;
    if (!answer)
        return false;
    // An answer that offers this application's own commands is not text to take elsewhere.
    for (const AskAnswer::Source& source : answer->sources) {
        if (source.url.scheme() == appScheme)
            return false;
    }
    return true;
}

bool AskPanelModel::canInsert() const
{
    return canCopy() && m_ask->canInsert(*lastIndex());
}

double AskPanelModel::chromeHeight() const
{
    return 64 + (hasActionRow() ? 104 : 64);
}

void AskPanelModel::send(const QString& text)
{
    if (m_ask)
        m_ask->ask(text, std::optional<QString>());
}

void AskPanelModel::stop()
{
    if (m_ask)
        m_ask->stop();
}

void AskPanelModel::close()
{
    if (m_panel)
        m_panel->hide();
}

void AskPanelModel::copyAnswer()
{
    if (const auto last = lastIndex(); last && canCopy())
        m_ask->copyAnswer(*last);
}

void AskPanelModel::insertAnswer()
{
    if (const auto last = lastIndex(); last && canInsert())
        m_ask->insertAnswer(*last);
}

void AskPanelModel::focusField()
{
    if (m_panel)
        m_panel->makeKey();
}

void AskPanelModel::retry(const QString& id)
{
    if (m_ask)
        m_ask->retry(QUuid::fromString(id));
}

void AskPanelModel::toggleEditing(const QString& id)
{
    if (m_ask)
        m_ask->toggleEditing(QUuid::fromString(id));
}

void AskPanelModel::updateDraft(const QString& id, const QString& text)
{
    if (m_ask)
        m_ask->updateDraft(QUuid::fromString(id), text);
}

void AskPanelModel::sendMessage(const QString& id)
{
    if (m_ask)
        m_ask->sendMessage(QUuid::fromString(id));
}

void AskPanelModel::cancelMessage(const QString& id)
{
    if (m_ask)
        m_ask->cancelMessage(QUuid::fromString(id));
}

void AskPanelModel::copyMessage(const QString& id)
{
    if (m_ask)
        m_ask->copyMessage(QUuid::fromString(id));
}

void AskPanelModel::reportHeight(double height)
{
    if (m_panel)
        m_panel->reportContentHeight(height + chromeHeight());
}

void AskPanelModel::openSource(const QString& text)
{
    const QUrl url(text);
    const QString scheme = url.scheme();
    if (scheme == localScheme) {
        const auto kind = LocalAsk::kindFromRaw(url.host());
        const QString id = url.path().section(QLatin1Char('/'), -1);
        if (kind && !id.isEmpty() && m_ask)
            m_ask->openSource(*kind, id);
        return;
    }
    if (scheme == appScheme) {
        emit urlCommandRequested(url);
        return;
    }
    if (isWebScheme(scheme) && url.isValid())
        emit browserRequested(url);
}

void AskPanelModel::openLocal(const QString& text)
{
    if (QUrl(text).scheme() == localScheme)
        openSource(text);
}

QUrl AskPanelModel::searchUrl(const QString& query)
{
    QUrl url(QStringLiteral("https://www.google.com/search"));
    QUrlQuery items;
    items.addQueryItem(QStringLiteral("q"), query);
    url.setQuery(items);
    return url;
}

void AskPanelModel::openSearch(const QString& query)
{
    if (!query.trimmed().isEmpty())
        emit browserRequested(searchUrl(query.trimmed()));
}

std::vector<AskPanelModel::Block> AskPanelModel::blocksOf(const QString& answer)
{
    static const QRegularExpression bullet(QStringLiteral("^[-*•]\\s+"));
    static const QRegularExpression numbered(QStringLiteral("^\\d+[.)]\\s+"));
    static const QRegularExpression edges(QStringLiteral("^[ \\t]+|[ \\t]+$"));
    std::vector<Block> blocks;
    const QStringList pieces = answer.split(QLatin1Char('\n'));
    for (int i = 0; i < pieces.size(); ++i) {
        const QString trimmed = QString(pieces[i]).remove(edges);
        if (trimmed.isEmpty())
            continue;
        if (const auto match = bullet.match(trimmed); match.hasMatch()) {
            blocks.push_back({ i, QStringLiteral("•"), trimmed.mid(match.capturedLength()) });
        } else if (const auto number = numbered.match(trimmed); number.hasMatch()) {
            blocks.push_back({ i, number.captured().remove(edges).trimmed(),
                trimmed.mid(number.capturedLength()) });
        } else {
            blocks.push_back({ i, std::nullopt, trimmed });
        }
    }
    return blocks;
}

QVariantList AskPanelModel::blocks(const QString& answer) const
{
    return blockList(answer);
}

QVariantList AskPanelModel::blockList(const QString& answer)
{
    const bool rtl = MixedDirection::isRightToLeft(answer);
    QVariantList list;
    for (const Block& block : blocksOf(answer)) {
        list << QVariantMap { { QStringLiteral("id"), block.id },
            { QStringLiteral("bullet"), block.bullet.value_or(QString()) },
            { QStringLiteral("markup"),
                markupOf(InlineMarkdown::render(MixedDirection::isolated(block.text, rtl))) } };
    }
    return list;
}

bool AskPanelModel::answerRightToLeft(const QString& answer) const
{
    return MixedDirection::isRightToLeft(answer);
}

std::optional<char32_t> AskPanelModel::firstLetter(const QString& text)
{
    for (const char32_t scalar : text.toUcs4()) {
        if (QChar::isLetter(scalar))
            return scalar;
    }
    return std::nullopt;
}

bool AskPanelModel::isRightToLeftLetter(char32_t letter)
{
    return (letter >= 0x0590 && letter <= 0x08FF) || (letter >= 0xFB1D && letter <= 0xFEFF);
}

bool AskPanelModel::startsRightToLeft(const QString& text) const
{
    const auto letter = firstLetter(text);
    return letter && isRightToLeftLetter(*letter);
}

QVariantMap AskPanelModel::sourceChips(const QVariantList& sources) const
{
    QVariantList kept;
    for (const QVariant& value : sources) {
        const QVariantMap source = value.toMap();
        const QUrl url(source.value(QStringLiteral("url")).toString());
        const QString scheme = url.scheme();
        QString kind;
        if (scheme == localScheme)
            kind = QStringLiteral("local");
        else if (scheme == appScheme)
            kind = QStringLiteral("app");
        else if (isWebScheme(scheme))
            kind = QStringLiteral("web");
        else
            continue;
        kept << QVariantMap { { QStringLiteral("title"), source.value(QStringLiteral("title")) },
            { QStringLiteral("url"), url.toString() }, { QStringLiteral("kind"), kind } };
    }
    const bool local = !kept.isEmpty()
        && kept.front().toMap().value(QStringLiteral("kind")).toString() == QLatin1String("local");
    const int more = kept.size() > 3 ? int(kept.size()) - 3 : 0;
    return { { QStringLiteral("local"), local }, { QStringLiteral("rows"), kept.mid(0, 3) },
        { QStringLiteral("more"), more } };
}

} // namespace lumavert
