#include "printing/ClaimRefresher.h"

#include <vector>

#include "printing/FolderClaims.h"

ClaimRefresher::ClaimRefresher(FolderClaims& claims, std::chrono::milliseconds every)
    : claims_(claims), every_(every)
{
    thread_ = std::thread([this] { Run(); });
}

ClaimRefresher::~ClaimRefresher()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ClaimRefresher::Add(const std::string& folder, const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    held_.insert({folder, name});
}

void ClaimRefresher::Remove(const std::string& folder, const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    held_.erase({folder, name});
}

unsigned long ClaimRefresher::Refreshes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return refreshes_;
}

unsigned long ClaimRefresher::Rounds() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return rounds_;
}

void ClaimRefresher::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, every_, [this] { return stopping_; });
        if (stopping_)
            break;
        // Refresh under the lock: a claim removed meanwhile is not touched after its release.
        for (const auto& claim : held_) {
            claims_.Refresh(claim.first, claim.second);
            ++refreshes_;
        }
        ++rounds_;
    }
}
