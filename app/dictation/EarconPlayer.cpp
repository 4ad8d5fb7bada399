#include "app/dictation/EarconPlayer.h"

#include "core/foundation/SettingsStore.h"

#include <QSoundEffect>
#include <QUrl>

namespace lumavert {

EarconPlayer::EarconPlayer(QObject* parent)
    : QObject(parent)
{
    for (std::size_t i = 0; i < allEarcons.size(); ++i) {
        auto* effect = new QSoundEffect(this);
        effect->setSource(QUrl(QStringLiteral("qrc") + resource(allEarcons[i])));
        m_effects[i] = effect;
    }
}

void EarconPlayer::play(Earcon earcon)
{
    if (!SettingsStore().soundsEnabled())
        return;
    QSoundEffect* effect = m_effects[std::size_t(earcon)];
    if (effect->status() != QSoundEffect::Ready)
        return;
    effect->stop();
    effect->play();
}

QString EarconPlayer::resource(Earcon earcon)
{
    static const char* const names[]
        = { "start", "stop", "lock", "success", "cancel", "error", "celebration", "ready" };
    return QStringLiteral(":/earcons/") + QLatin1String(names[std::size_t(earcon)])
        + QStringLiteral(".wav");
}

} // namespace lumavert
