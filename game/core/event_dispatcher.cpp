/*
 * Keeps the listener lists behind the event hub, one table per key family, and calls them on
 * dispatch. Handlers may change a list while it is being walked, so each list counts its running
 * dispatches: while the count is above zero, removals only mark entries, and Finish erases them
 * when the outermost dispatch ends. Listeners whose engine object has been destroyed are skipped,
 * and are dropped by a later Add.
 */
#include "game/core/event_dispatcher.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "game/core/number_format.hpp"
#include "game/core/secured_double.hpp"

namespace park {

template <class Key>
void EventDispatcher::Table<Key>::Add(const Key& key, Entry entry) {
  List& list = lists_[key];
  // Registering again cancels a RemoveKey made earlier in a running dispatch, so Finish keeps the
  // list even if it ends up empty.
  list.dropped = false;
  for (Entry& e : list.entries)
    if (!e.removed && e.id == entry.id) {
      // Same object and method: the same handler, so it keeps its place.
      e = std::move(entry);
      return;
    }
  // Purges only while no dispatch is running, since erasing would shift the indexes that Dispatch
  // is walking.
  if (list.depth == 0)
    std::erase_if(list.entries, [](const Entry& e) { return e.removed || (e.tracked && !e.owner); });
  list.entries.push_back(std::move(entry));
}

template <class Key>
void EventDispatcher::Table<Key>::Remove(const Key& key, const ListenerId& id) {
  auto it = lists_.find(key);
  if (it == lists_.end()) return;
  List& list = it->second;
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    Entry& e = list.entries[i];
    if (e.removed || !(e.id == id)) continue;
    if (list.depth > 0) {
      e.removed = true;
      list.dirty = true;
    } else {
      // The key keeps its list even when this was the last entry, so a later Dispatch still
      // returns true; only RemoveKey makes the key unknown again.
      list.entries.erase(list.entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Add keeps at most one live entry per identity, so there is no second match to look for.
    return;
  }
}

template <class Key>
void EventDispatcher::Table<Key>::RemoveKey(const Key& key) {
  auto it = lists_.find(key);
  if (it == lists_.end()) return;
  List& list = it->second;
  if (list.depth == 0) {
    lists_.erase(it);
    return;
  }
  // A running Dispatch holds a reference to this list, so the list must outlive the call; marking
  // the entries silences them at once.
  for (Entry& e : list.entries) e.removed = true;
  list.dirty = true;
  list.dropped = true;
}

template <class Key>
bool EventDispatcher::Table<Key>::Dispatch(const Key& key, const void* payload) {
  auto it = lists_.find(key);
  if (it == lists_.end()) return false;
  List& list = it->second;  // map nodes stay put while other keys come and go
  // The destructor lowers the depth even when a handler throws. If a handler dispatches the same
  // key again, depth goes 1, 2, 1, 0, and Finish runs only at 0, when no loop is using the
  // entries.
  struct Guard {
    Table& table;
    const Key& key;
    List& list;
    ~Guard() {
      if (--list.depth == 0) table.Finish(key, list);
    }
  };
  ++list.depth;
  Guard guard{*this, key, list};
  // Entries added by a handler lie beyond `count`: they hear from the next dispatch on.
  const std::size_t count = list.entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Entry& e = list.entries[i];
    // Tested just before each call, so a handler removed or destroyed by an earlier one in this
    // dispatch is not called.
    if (e.removed || (e.tracked && !e.owner)) continue;
    void* object = e.object;
    const Thunk thunk = e.thunk;
    const MethodBytes method = e.id.method;  // the list may move while the handler runs
    thunk(object, method, payload);
  }
  return true;
}

template <class Key>
void EventDispatcher::Table<Key>::Finish(const Key& key, List& list) {
  if (list.dirty) {
    std::erase_if(list.entries, [](const Entry& e) { return e.removed; });
    list.dirty = false;
  }
  // Erasing destroys the list that the parameter refers to, so this has to stay the last step.
  if (list.dropped && list.entries.empty()) lists_.erase(key);
}

// Applies the same filter as Dispatch, so marked entries and those with destroyed owners are not
// counted.
template <class Key>
std::size_t EventDispatcher::Table<Key>::Count(const Key& key) const {
  auto it = lists_.find(key);
  if (it == lists_.end()) return 0;
  return static_cast<std::size_t>(std::count_if(it->second.entries.begin(), it->second.entries.end(),
                                                [](const Entry& e) { return !e.removed && (!e.tracked || e.owner); }));
}

// The member definitions live here while the header only declares them, so a table with a new key
// type needs its own line or it will not link.
template class EventDispatcher::Table<int>;
template class EventDispatcher::Table<std::string>;
template class EventDispatcher::Table<std::type_index>;

void EventDispatcher::Dispatch(int key, const std::any& value, bool showDebugLog) {
  // The dispatch comes first in the condition, so it runs whatever the log flag says. The payload
  // text is built only when a message is due.
  if (!ints_.Dispatch(key, &value) && showDebugLog)
    engine::Log::Info(std::string("[EventDispatcherInt32] No dispatch to send: (key:") + std::to_string(key) +
                      ", action:" + PayloadText(value) + ")");
}

void EventDispatcher::Dispatch(const std::string& key, const std::any& value, bool showDebugLog) {
  if (!strings_.Dispatch(key, &value) && showDebugLog)
    engine::Log::Info(std::string("[EventDispatcherString] No dispatch to send: (key:") + key + ", action:" + PayloadText(value) + ")");
}

// Compares the exact stored type without conversions: an int prints as a number, but a short
// matches no case and falls through to its type name.
std::string PayloadText(const std::any& value) {
  if (!value.has_value()) return "";
  const std::type_info& t = value.type();
  if (t == typeid(bool)) return std::any_cast<bool>(value) ? "True" : "False";
  if (t == typeid(int)) return std::to_string(std::any_cast<int>(value));
  if (t == typeid(long)) return std::to_string(std::any_cast<long>(value));
  if (t == typeid(long long)) return std::to_string(std::any_cast<long long>(value));
  if (t == typeid(unsigned)) return std::to_string(std::any_cast<unsigned>(value));
  if (t == typeid(float)) return FormatDouble(std::any_cast<float>(value), "G7");
  if (t == typeid(double)) return FormatGeneral(std::any_cast<double>(value));
  if (t == typeid(SecuredDouble)) return std::any_cast<SecuredDouble>(value).ToString();
  if (t == typeid(std::string)) return std::any_cast<std::string>(value);
  if (t == typeid(const char*)) return std::any_cast<const char*>(value);
  if (t == typeid(EventKey)) return std::to_string(static_cast<int>(std::any_cast<EventKey>(value)));
  return t.name();
}

}  // namespace park
