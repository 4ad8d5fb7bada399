#pragma once

#include <QString>

#include <tl/expected.hpp>

#include <memory>

namespace lumavert {

// Whether the application starts by itself when the user logs in.
class LoginItem
{
public:
    enum class Status { notRegistered, enabled };

    // What a start at login is given, so the launch can tell it from a start by the user.
    static constexpr const char* launchArgument = "--login-item";

    virtual ~LoginItem() = default;

    virtual Status status() = 0;
    virtual tl::expected<void, QString> registerItem() = 0;
    virtual tl::expected<void, QString> unregisterItem() = 0;

    // The process's backend, installed at start-up; one that is never registered until then.
    static std::shared_ptr<LoginItem> current();
    static void install(std::shared_ptr<LoginItem> item);
};

} // namespace lumavert
