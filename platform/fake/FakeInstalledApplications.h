#pragma once

#include "platform/InstalledApplications.h"

#include <algorithm>

namespace lumavert {

// Installed applications set by the test, kept in the order given; hidden ones are found by id
// but not listed.
class FakeInstalledApplications final : public InstalledApplications
{
public:
    FakeInstalledApplications() = default;
    explicit FakeInstalledApplications(std::vector<Application> listed)
        : m_listed(std::move(listed))
    {
    }

    void add(const Application& application) { m_listed.push_back(application); }
    void addHidden(const Application& application) { m_hidden.push_back(application); }

    std::vector<Application> applications() override { return m_listed; }
    std::optional<Application> application(const QString& id) override
    {
        for (const auto* list : { &m_listed, &m_hidden }) {
            const auto found = std::find_if(list->begin(), list->end(),
                [&](const Application& application) { return application.id == id; });
            if (found != list->end())
                return *found;
        }
        return std::nullopt;
    }

private:
    std::vector<Application> m_listed;
    std::vector<Application> m_hidden;
};

} // namespace lumavert
