#pragma once

#include <atomic>
#include <memory>

// A request's stop switch. The requester keeps it and cancels; a render only reads it,
// so a cancel can never be lost to a reset on the render's side. Copies share one switch.
class CancellationToken
{
public:
    CancellationToken() : flag (std::make_shared<std::atomic<bool>> (false)) {}

    void cancel() const noexcept { flag->store (true); }
    bool isCancelled() const noexcept { return flag->load(); }

private:
    std::shared_ptr<std::atomic<bool>> flag;
};
