#pragma once

#include "app/transcribe/TranscriptPlayer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

namespace lumavert {

// The player bar's model: the row that plays an item's audio (play/pause, the position, the
// scrubber, the length and the speed menu), or one line saying why there is no audio. The view
// binds to it; the knob and the scrub arithmetic live here so they are tested without pixels.
class PlayerBar : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PlayerBarModel)
    Q_PROPERTY(TranscriptPlayer* player READ player WRITE setPlayer NOTIFY playerChanged)
    // The user deleted the item's audio.
    Q_PROPERTY(bool removed READ removed WRITE setRemoved NOTIFY removedChanged)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(QString missingText READ missingText NOTIFY removedChanged)
    Q_PROPERTY(QString playPauseIcon READ playPauseIcon NOTIFY changed)
    Q_PROPERTY(QString playPauseLabel READ playPauseLabel NOTIFY changed)
    // The dragged position while scrubbing, else the player's.
    Q_PROPERTY(double shownTime READ shownTime NOTIFY changed)
    Q_PROPERTY(bool scrubbing READ isScrubbing NOTIFY changed)
    Q_PROPERTY(double total READ total NOTIFY changed)
    Q_PROPERTY(QString timeLabel READ timeLabel NOTIFY changed)
    Q_PROPERTY(QString durationLabel READ durationLabel NOTIFY changed)
    Q_PROPERTY(QString speedText READ speedText NOTIFY changed)
    Q_PROPERTY(QStringList speedTitles READ speedTitles CONSTANT)
    // The filled share of the track, in [0, 1].
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
public:
    static constexpr std::array<float, 4> speeds { 1.0f, 1.25f, 1.5f, 2.0f };
    static constexpr double knobSize = 12;
    // Each accessibility step moves by this share of the track.
    static constexpr double adjustSteps = 20;

    explicit PlayerBar(QObject* parent = nullptr);

    TranscriptPlayer* player() const { return m_player; }
    void setPlayer(TranscriptPlayer* player);
    bool removed() const { return m_removed; }
    void setRemoved(bool removed);

    bool available() const;
    bool playing() const;
    QString missingText() const;
    QString playPauseIcon() const;
    QString playPauseLabel() const;
    double shownTime() const;
    bool isScrubbing() const { return m_scrubbing.has_value(); }
    std::optional<double> scrubbing() const { return m_scrubbing; }
    // The track's length, never below a tenth of a second.
    double total() const;
    QString timeLabel() const;
    QString durationLabel() const;
    QString speedText() const;
    QStringList speedTitles() const;

    Q_INVOKABLE void toggle();
    // A drag moved to `x` of a scrubber `width` wide: the shown position follows, the player not.
    Q_INVOKABLE void scrubTo(double x, double width);
    // The drag ended at `x`: seeks there and shows the player's time again.
    Q_INVOKABLE void scrubEnd(double x, double width);
    // An accessibility step: one twentieth of the track forwards or back, seeking at once.
    Q_INVOKABLE void adjust(bool increment);
    Q_INVOKABLE void chooseSpeed(int index);
    // Where the knob's left edge sits in a track `width` wide.
    Q_INVOKABLE double knobOffset(double width) const;
    double fraction() const;

    static QString timeText(double seconds);
    static QString speedLabel(float speed);
    static double seekValue(double x, double width, double total);
    static double knobX(double fraction, double width);

signals:
    void playerChanged();
    void removedChanged();
    void changed();

private:
    void done(double seconds);

    QPointer<TranscriptPlayer> m_player;
    bool m_removed = false;
    std::optional<double> m_scrubbing;
};

} // namespace lumavert
