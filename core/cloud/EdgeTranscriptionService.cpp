#include "core/cloud/EdgeTranscriptionService.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "base/Text.h"
#include "core/cloud/FLACEncoder.h"
#include "core/history/SendLedger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorofuture.h>

namespace lumavert {
namespace {

TranscriptionOutcome fail(TranscriptionFailure failure)
{
    return tl::make_unexpected(std::move(failure));
}

bool sendsSelection(const DictationContext& context)
{
    return context.purpose == SessionPurpose::agent && context.selectedText
        && !context.selectedText->isEmpty()
        && Text::graphemeCount(*context.selectedText) <= EdgeTranscriptionService::selectionCap;
}

} // namespace

std::function<std::shared_ptr<TranscriptionServicing>()> EdgeTranscriptionService::provider(
    QPointer<EdgeClient> client, Vocabulary vocabulary, Replacements replacements)
{
    return [client, vocabulary, replacements]() -> std::shared_ptr<TranscriptionServicing> {
        if (!client || !client->isSignedIn())
            return nullptr;
        return std::make_shared<EdgeTranscriptionService>(client, vocabulary, replacements);
    };
}

QMap<QString, QString> EdgeTranscriptionService::formFields(
    const DictationContext& context, const QStringList& vocabulary, const QLocale& locale)
{
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("locale"), EdgeClient::languageCode(locale));
    fields.insert(
        QStringLiteral("vocabulary"), vocabulary.mid(0, vocabularyCap).join(QLatin1Char(',')));
    if (!context.targetAppBundleID.isEmpty())
        fields.insert(QStringLiteral("host_app"), context.targetAppBundleID);
    if (sendsSelection(context))
        fields.insert(QStringLiteral("text"), *context.selectedText);
    return fields;
}

TranscriptionError EdgeTranscriptionService::transcriptionError(const EdgeError& error)
{
    switch (error.kind()) {
    case EdgeError::Case::server:
        if (error.status() == 502 || error.status() == 429)
            return TranscriptionError::rateLimitedTransient();
        return TranscriptionError::network(QStringLiteral("edge %1: %2")
                                               .arg(error.status())
                                               .arg(error.serverMessage().value_or(QString())));
    case EdgeError::Case::signedOut:
    case EdgeError::Case::accountDeleted:
        return TranscriptionError::signedOut();
    case EdgeError::Case::offline:
        return TranscriptionError::offline();
    }
    return TranscriptionError::offline();
}

QCoro::Task<TranscriptionOutcome> EdgeTranscriptionService::transcribe(
    QString audioPath, double, DictationContext context, SendScope scope, CancelToken cancel)
{
    const QString flacPath = QFileInfo(audioPath).dir().filePath(QString::fromLatin1(flacName));
    // Encoding is CPU work: off the caller's thread. Taken from a named future: GCC 12 destroys
    // the value of a co_await on a temporary future twice.
    auto encoding
        = runInPool([audioPath, flacPath] { return FLACEncoder::encode(audioPath, flacPath); });
    co_await encoding;
    const auto encoded = encoding.result();
    if (!encoded)
        co_return fail(OtherTranscriptionFailure { encoded.error().description,
            encoded.error().kind == FLACEncoder::EncodeError::Kind::writeFailed });

    QFile file(flacPath);
    if (!file.open(QIODevice::ReadOnly))
        co_return fail(OtherTranscriptionFailure { file.errorString() });
    const QByteArray flac = file.readAll();
    file.close();
    QFile::remove(flacPath);

    if (flac.size() < minimumBytes)
        co_return fail(TranscriptionError::emptyTranscript());
    if (flac.size() > maximumBytes)
        co_return fail(TranscriptionError::badRequest(
            QStringLiteral("too_long: Lumavert's servers take up to about 4 minutes at a time")));
    if (cancel.isCancelled())
        co_return fail(OtherTranscriptionFailure { QStringLiteral("cancelled") });

    const QStringList vocabulary = m_vocabulary ? m_vocabulary() : QStringList();
    const QMap<QString, QString> fields = formFields(context, vocabulary);
    if (scope.ledger) {
        SentItem item(SentItem::Kind::audioUpload, QStringLiteral("lumavert"),
            QString::fromLatin1(modelID), QStringLiteral("transcribe"));
        item.vocabularyTerms = int(std::min<qsizetype>(vocabulary.size(), vocabularyCap));
        item.selectionWords = fields.contains(QStringLiteral("text"))
            ? int(Text::whitespaceWordCount(fields.value(QStringLiteral("text"))))
            : 0;
        item.appIdentifier = fields.contains(QStringLiteral("host_app"));
        item.signedIn = true;
        scope.ledger->record(item);
    }

    QPointer<EdgeClient> client = m_client;
    if (!client)
        co_return fail(TranscriptionError::signedOut());
    auto answer = co_await client->speak(flac, QStringLiteral("audio/flac"), fields, scope, cancel);
    if (!answer) {
        if (answer.error().isCancelled())
            co_return fail(OtherTranscriptionFailure { QStringLiteral("cancelled") });
        qCInfo(Log::transcription(), "EdgeTranscriptionService: %s",
            qUtf8Printable(answer.error().error->caseName()));
        co_return fail(transcriptionError(*answer.error().error));
    }

    const QString text = answer->text.trimmed();
    if (text.isEmpty())
        co_return fail(TranscriptionError::emptyTranscript());
    const QString raw = answer->spoken.isEmpty() ? text : answer->spoken;
    if (answer->intent == QLatin1String("edit"))
        co_return TranscriptionResult { raw, text, QString::fromLatin1(modelID),
            QStringLiteral("edit") };
    const auto rules = m_replacements ? m_replacements() : QList<ReplacementEngine::Rule>();
    co_return TranscriptionResult { raw, ReplacementEngine::apply(rules, text),
        QString::fromLatin1(modelID), QStringLiteral("insert") };
}

} // namespace lumavert
