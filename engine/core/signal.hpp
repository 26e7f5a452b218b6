#pragma once
// Typed signals: a sender emits, and every connected receiver is called in the order it
// connected. Connecting gives a scoped handle that disconnects when it goes away. The receivers
// are shared between the signal and its handles, so either side may die first: a handle whose
// signal is gone is simply disconnected.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct SignalReceivers {
  virtual ~SignalReceivers() = default;
  virtual void Remove(std::uint64_t id) = 0;
  virtual bool Holds(std::uint64_t id) const = 0;
};
}  // namespace detail

class Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<detail::SignalReceivers> receivers, std::uint64_t id)
      : receivers_(std::move(receivers)), id_(id) {}
  ~Connection() { Disconnect(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& other) noexcept : receivers_(std::move(other.receivers_)), id_(other.id_) { other.id_ = 0; }
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      receivers_ = std::move(other.receivers_);
      id_ = other.id_;
      other.id_ = 0;
    }
    return *this;
  }

  void Disconnect() {
    if (id_ != 0)
      if (auto r = receivers_.lock()) r->Remove(id_);
    receivers_.reset();
    id_ = 0;
  }
  bool Connected() const {
    auto r = receivers_.lock();
    return id_ != 0 && r && r->Holds(id_);
  }

 private:
  std::weak_ptr<detail::SignalReceivers> receivers_;
  std::uint64_t id_ = 0;
};

template <class Signature>
class Signal;

// A signal whose receivers answer (R not void) replies with the answer of the receiver that
// connected last; every receiver is still called.
template <class R, class... Args>
class Signal<R(Args...)> {
 public:
  using Receiver = std::function<R(Args...)>;

  Signal() : receivers_(std::make_shared<Receivers>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // An empty receiver connects nothing: the handle reads disconnected.
  [[nodiscard]] Connection Connect(Receiver receiver) {
    if (!receiver) return {};
    const std::uint64_t id = ++receivers_->lastId;
    receivers_->entries.push_back({id, std::make_shared<Receiver>(std::move(receiver))});
    return Connection(receivers_, id);
  }

  bool HasReceivers() const {
    for (const auto& e : receivers_->entries)
      if (e.call) return true;
    return false;
  }

  // Void signals: whether any receiver was called. Others: the last receiver's answer, or
  // nothing when none is connected. A receiver connected during an emit is called from the next
  // one; one disconnected during an emit is not called again.
  auto Emit(Args... args) {
    Receivers& r = *receivers_;
    // Keeps the receivers alive when a receiver drops the signal's owner.
    std::shared_ptr<Receivers> hold = receivers_;
    r.emitting++;
    const std::size_t n = r.entries.size();
    if constexpr (std::is_void_v<R>) {
      bool called = false;
      for (std::size_t i = 0; i < n; ++i) {
        std::shared_ptr<Receiver> call = r.entries[i].call;
        if (!call) continue;
        (*call)(args...);
        called = true;
      }
      r.Finish();
      return called;
    } else {
      std::optional<R> answer;
      for (std::size_t i = 0; i < n; ++i) {
        std::shared_ptr<Receiver> call = r.entries[i].call;
        if (!call) continue;
        answer = (*call)(args...);
      }
      r.Finish();
      return answer;
    }
  }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Receiver> call;  // empty once disconnected during an emit
  };
  struct Receivers final : detail::SignalReceivers {
    std::vector<Entry> entries;
    std::uint64_t lastId = 0;
    int emitting = 0;
    bool holes = false;

    void Remove(std::uint64_t id) override {
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].id != id) continue;
        if (emitting > 0) {
          entries[i].call.reset();
          holes = true;
        } else {
          entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
      }
    }
    bool Holds(std::uint64_t id) const override {
      for (const auto& e : entries)
        if (e.id == id) return e.call != nullptr;
      return false;
    }
    void Finish() {
      if (--emitting > 0 || !holes) return;
      std::erase_if(entries, [](const Entry& e) { return !e.call; });
      holes = false;
    }
  };
  std::shared_ptr<Receivers> receivers_;
};

}  // namespace engine
