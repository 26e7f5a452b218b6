#include "engine/store/preference_store.hpp"

#include "engine/app/app.hpp"

namespace engine {
PreferenceStore::PreferenceStore() = default;
PreferenceStore::~PreferenceStore() = default;
bool PreferenceStore::Open(const std::string&, std::string*) { return true; }
void PreferenceStore::Close() {}
void PreferenceStore::SetInt(const std::string& key, int value) { entries_[key] = Entry{1, value, 0, {}}; }
void PreferenceStore::SetFloat(const std::string& key, float value) { entries_[key] = Entry{2, 0, value, {}}; }
void PreferenceStore::SetString(const std::string& key, const std::string& value) { entries_[key] = Entry{3, 0, 0, value}; }
int PreferenceStore::GetInt(const std::string& key, int d) const {
  auto it = entries_.find(key);
  return it != entries_.end() && it->second.kind == 1 ? it->second.i : d;
}
float PreferenceStore::GetFloat(const std::string& key, float d) const {
  auto it = entries_.find(key);
  return it != entries_.end() && it->second.kind == 2 ? it->second.f : d;
}
std::string PreferenceStore::GetString(const std::string& key, const std::string& d) const {
  auto it = entries_.find(key);
  return it != entries_.end() && it->second.kind == 3 ? it->second.s : d;
}
bool PreferenceStore::HasKey(const std::string& key) const { return entries_.count(key) > 0; }
void PreferenceStore::DeleteKey(const std::string& key) { entries_.erase(key); }
void PreferenceStore::DeleteAll() { entries_.clear(); }
void PreferenceStore::Save() {}
void PreferenceStore::Tick(double) {}
PreferenceStore& Prefs() { return App::Current().prefs(); }
}  // namespace engine
