#pragma once

#include "app/microphone/MicRanking.h"
#include "base/MicMode.h"
#include "core/input/MicDevice.h"
#include "platform/AudioDevices.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// The microphone settings: a mirror of the sound server's inputs and of the three stored
// microphone settings. Every change is written to the settings first, then everything reloads.
class MicSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings window")
    Q_PROPERTY(QVariantList rows READ rowsForView NOTIFY changed)
    Q_PROPERTY(QVariantList usableDevices READ usableForView NOTIFY changed)
    Q_PROPERTY(QVariantList otherDevices READ othersForView NOTIFY changed)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    // The fixed microphone's uid; empty while the choice is automatic.
    Q_PROPERTY(QString selectedUid READ selectedUid NOTIFY changed)
    // The fixed microphone's stored name when it is not connected; empty otherwise.
    Q_PROPERTY(QString missingFixedName READ missingFixedName NOTIFY changed)
    Q_PROPERTY(bool orderShown READ orderShown NOTIFY changed)
    Q_PROPERTY(bool rankingEmpty READ rankingEmpty NOTIFY changed)
public:
    // Inert: keeps the initial values and observes nothing (previews).
    explicit MicSettingsModel(
        bool inert, std::shared_ptr<AudioDevices> backend = nullptr, QObject* parent = nullptr);
    ~MicSettingsModel() override;

    void reload();

    const std::vector<MicDevice>& devices() const { return m_devices; }
    std::optional<quint32> currentID() const { return m_currentID; }
    const MicMode& mode() const { return m_mode; }
    const QStringList& ranking() const { return m_ranking; }
    std::optional<QString> currentName() const;
    std::vector<MicRanking::Row> rows() const;

    // The empty uid stands for "Automatic".
    Q_INVOKABLE void select(const QString& uid);
    Q_INVOKABLE void moveOnto(const QString& moved, const QString& target);
    Q_INVOKABLE void moveBy(const QString& uid, int offset);
    Q_INVOKABLE void forget(const QString& uid);
    Q_INVOKABLE void followSystem();
    void saveOrder(const QStringList& order);

    bool hasCurrent() const { return currentName().has_value(); }
    QString title() const;
    QString explanation() const;
    QString selectedUid() const;
    QString missingFixedName() const;
    bool orderShown() const;
    bool rankingEmpty() const { return m_ranking.isEmpty(); }

signals:
    void changed();

private:
    QVariantList rowsForView() const;
    QVariantList usableForView() const;
    QVariantList othersForView() const;
    AudioDevices& backend() const;

    std::shared_ptr<AudioDevices> m_backend;
    std::vector<MicDevice> m_devices;
    std::optional<quint32> m_currentID;
    MicMode m_mode = MicMode::automatic();
    QStringList m_ranking;
    QMap<QString, QString> m_names;
    std::vector<quint64> m_observers;
};

} // namespace lumavert
