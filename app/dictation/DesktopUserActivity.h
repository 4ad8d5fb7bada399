#pragma once

#include "core/input/UserActivity.h"

#include <QObject>

#include <memory>

namespace lumavert {

// The keyboard's counts, with the presses and clicks in this application's own windows and the
// shortcuts the desktop kept back counted as reaching no other application. Made on the main
// thread, which delivers this application's input.
class DesktopUserActivity final : public QObject, public UserActivity
{
    Q_OBJECT

public:
    explicit DesktopUserActivity(std::shared_ptr<KeyEvents> input, QObject* parent = nullptr);
    ~DesktopUserActivity() override;

    Count now() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<KeyEvents> m_input;
    quint64 m_ownKeys = 0;
    quint64 m_ownClicks = 0;
};

} // namespace lumavert
