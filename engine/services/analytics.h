#pragma once
// Analytics design events and the social-network service started at boot.
#include <functional>
#include <memory>
#include <string>

namespace hs {

class Log;
class CheckedOutput;

class IAnalytics {
  public:
    virtual ~IAnalytics() = default;
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    // Events that arrive before Initialize are dropped with an error line in the log.
    virtual void NewDesignEvent(const std::string& eventId) = 0;

    // Told of every event that was recorded (the runner traces them).
    std::function<void(const std::string&)> onEvent;
};

class ISocialNetwork {
  public:
    virtual ~ISocialNetwork() = default;
    virtual bool IsInitialized() const = 0;
    // onInitialized runs once the service is up; onHideUnity(isGameShown) when the app is hidden or
    // shown.
    virtual void Init(std::function<void()> onInitialized,
                      std::function<void(bool)> onHideUnity) = 0;
    virtual void ActivateApp() = 0;
};

// Records design events as JSON lines appended to a file (or nowhere when no file is given).
// The file is opened at the first event; each line is written out at once. A write that fails
// stops the recording: the owner asks writeProblem() and reports it (it is not logged, so the
// failure is told once).
class LocalAnalytics : public IAnalytics {
  public:
    // `sinkName` names the file in messages ("--analytics events.jsonl"); default: the path.
    LocalAnalytics(Log& log, std::string sinkPath = {}, std::string sinkName = {});
    ~LocalAnalytics() override;
    void Initialize() override { initialized_ = true; }
    bool IsInitialized() const override { return initialized_; }
    void NewDesignEvent(const std::string& eventId) override;
    // "NAME: cannot write: REASON" once the file could not be written; empty while it could.
    const std::string& writeProblem() const { return writeProblem_; }

  private:
    Log& log_;
    std::string sinkPath_, sinkName_;
    std::unique_ptr<CheckedOutput> sink_;
    std::string writeProblem_;
    bool initialized_ = false;
};

// Comes up at once when asked to.
class LocalSocialNetwork : public ISocialNetwork {
  public:
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitialized, std::function<void(bool)> onHideUnity) override;
    void ActivateApp() override { ++activations_; }
    int activations() const { return activations_; }

  private:
    bool initialized_ = false;
    int activations_ = 0;
    std::function<void(bool)> onHide_;
};

}  // namespace hs
