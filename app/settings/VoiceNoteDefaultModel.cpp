#include "app/settings/VoiceNoteDefaultModel.h"

#include "core/foundation/KeychainStore.h"
#include "core/meetings/TranscriptFiles.h"

#include <QGuiApplication>

namespace lumavert {

VoiceNoteDefaultModel::VoiceNoteDefaultModel(QObject* parent)
    : QObject(parent)
{
}

void VoiceNoteDefaultModel::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_hasKey = KeychainStore::apiKey().has_value();
    m_isDefault = TranscriptFiles::isVoiceNoteDefault();
    m_previousName = TranscriptFiles::previousAppName().value_or(QString());
    emit changed();
    // A change made in the file manager while the window was in the background shows.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    reread();
            });
    }
}

VoiceNoteDefaultModel::~VoiceNoteDefaultModel()
{
    *m_alive = false;
}

QString VoiceNoteDefaultModel::makeHelp() const
{
    return m_hasKey
        ? QStringLiteral("Double-clicked voice notes open in Lumavert")
        : QStringLiteral("Add your Gemini key first: Lumavert needs it to read voice notes");
}

QString VoiceNoteDefaultModel::restoreTitle() const
{
    return m_previousName.isEmpty()
        ? QString()
        : QStringLiteral("Use ") + m_previousName + QStringLiteral(" Again");
}

QString VoiceNoteDefaultModel::restoreHelp() const
{
    return m_previousName.isEmpty()
        ? QString()
        : QStringLiteral("Voice notes open with ") + m_previousName + QStringLiteral(" again");
}

void VoiceNoteDefaultModel::reread()
{
    if (!m_loaded)
        return;
    const bool isDefault = TranscriptFiles::isVoiceNoteDefault();
    const QString previous = TranscriptFiles::previousAppName().value_or(QString());
    if (isDefault == m_isDefault && previous == m_previousName)
        return;
    m_isDefault = isDefault;
    m_previousName = previous;
    emit changed();
}

void VoiceNoteDefaultModel::setWorking(bool working)
{
    if (working == m_working)
        return;
    m_working = working;
    emit changed();
}

void VoiceNoteDefaultModel::makeDefault()
{
    if (!m_loaded || m_working || !m_hasKey)
        return;
    runMake();
}

void VoiceNoteDefaultModel::restore()
{
    if (!m_loaded || m_working)
        return;
    runRestore();
}

QCoro::Task<> VoiceNoteDefaultModel::runMake()
{
    setWorking(true);
    const std::shared_ptr<bool> alive = m_alive;
    auto making = TranscriptFiles::makeVoiceNoteDefault();
    co_await making;
    if (!*alive)
        co_return;
    reread();
    setWorking(false);
}

QCoro::Task<> VoiceNoteDefaultModel::runRestore()
{
    setWorking(true);
    const std::shared_ptr<bool> alive = m_alive;
    auto restoring = TranscriptFiles::restoreVoiceNoteDefault();
    co_await restoring;
    if (!*alive)
        co_return;
    reread();
    setWorking(false);
}

} // namespace lumavert
