#include "platform/linux/QtNetworkMonitor.h"
#include "base/HandOver.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(lcNetwork, "ai.lumavert.mac.reachability")

NetworkMonitor::PathStatus statusOf(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Online:
    case QNetworkInformation::Reachability::Unknown: // no word either way: let the work try
        return NetworkMonitor::PathStatus::satisfied;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        break;
    }
    return NetworkMonitor::PathStatus::unsatisfied;
}

} // namespace

QtNetworkMonitor::QtNetworkMonitor(QObject* parent)
    : NetworkMonitor(parent)
{
}

void QtNetworkMonitor::start()
{
    if (m_started)
        return;
    m_started = true;
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information || !information->supports(QNetworkInformation::Feature::Reachability)) {
        if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            information = QNetworkInformation::instance();
        else
            information = nullptr;
    }
    m_hasBackend = information != nullptr;
    if (!information) {
        qCInfo(lcNetwork) << "no network information backend; reporting the network as usable";
        postTo(this, [this] { report(PathStatus::satisfied); });
        return;
    }
    connect(information, &QNetworkInformation::reachabilityChanged, this,
        [this](QNetworkInformation::Reachability reachability) { report(statusOf(reachability)); });
    // The first report, as a path monitor gives right after it starts.
    postTo(this, [this] {
        if (auto* current = QNetworkInformation::instance())
            report(statusOf(current->reachability()));
    });
}

void QtNetworkMonitor::report(PathStatus status)
{
    emit pathUpdated(status);
}

} // namespace lumavert
